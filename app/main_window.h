#pragma once

#include "app/search_controller.h"
#include "config/settings_store.h"
#include "search/result_history.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QModelIndexList>

#include <memory>

class AboutDialog;
class InputUrlsDialog;
class QAction;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeView;
class ResultListModel;
class QWebEngineProfile;
class SearchBrowsers;
class SponsorBanner;

// The main window: the sponsor banner, the search rows, the result list and the status bar. It
// holds the widgets and wires them to the search controller, the dialogs, help and the opener.
class MainWindow final : public QMainWindow
{
    Q_OBJECT

public:
    // poolPages: hidden pages that load for the searches; 1 loads one page at a time, nothing ahead.
    // historyPath: the database of what earlier runs listed.
    explicit MainWindow(SettingsStore store, QWidget *parent = nullptr, int poolPages = DefaultPoolPages(),
                        const QString &historyPath = DefaultHistoryPath());
    static int DefaultPoolPages();
    ~MainWindow() override;

    // The dialogs are created after the main window; they are shown from its menu.
    void SetDialogs(AboutDialog *about, InputUrlsDialog *inputUrls);

    const SiteTable &Sites() const { return m_controller->Sites(); }
    const SettingsStore &Store() const { return m_store; }
    QString StatusText() const;
    const ResultListModel &Results() const { return *m_results; }
    ::Combinator Combinator() const { return m_controller->Combinator(); }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *BuildSearchRows(QWidget *parent);
    QWidget *BuildResultArea(QWidget *parent);
    void BuildResultActions();
    void BuildMenu();
    void BuildStatusBar();
    void RouteF1ToHelp();
    void ConnectController();

    void LoadSites();
    // Fits the window to the banner and the left column to the logo; runs at every showing.
    void LayOut();
    // The single result column spans the list, 2 pixels narrower, whatever the user drags.
    void FitResultColumn();
    void ShowState(SearchController::State state);
    void ShowProgress(const SearchProgress &progress);
    void ShowNewCount();
    void OpenResult(const QModelIndex &index);
    void ShowResultMenu(const QPoint &at);
    void CopyResults(const QModelIndexList &rows);
    void SaveResults();
    void RememberQuery();
    void RestoreQuery();
    void ShowAboutDialog();
    void ShowInputUrlsDialog();
    void Exit();

    SettingsStore m_store;
    AboutDialog *m_aboutDialog = nullptr;
    InputUrlsDialog *m_inputUrlsDialog = nullptr;

    // Declared before the browsers: their pages must go first.
    ResultHistory m_history;
    QWebEngineProfile *m_browserProfile = nullptr;
    std::unique_ptr<SearchBrowsers> m_browsers;
    std::unique_ptr<SearchController> m_controller;

    SponsorBanner *m_banner = nullptr;
    QWidget *m_keywordsColumn = nullptr;
    QLabel *m_keywordsLabel = nullptr;
    QLineEdit *m_keywordsEdit = nullptr;
    QComboBox *m_combinatorBox = nullptr;
    QPushButton *m_searchButton = nullptr;
    QPushButton *m_nextButton = nullptr;
    QPushButton *m_stopButton = nullptr;
    QPushButton *m_exitButton = nullptr;
    QComboBox *m_deepSiteBox = nullptr;
    QPushButton *m_deepSearchButton = nullptr;
    QWidget *m_resultsColumn = nullptr;
    QLabel *m_resultsLabel = nullptr;
    ResultListModel *m_results = nullptr;
    QTreeView *m_resultList = nullptr;
    QLabel *m_statusText = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_newCount = nullptr;

    QAction *m_inputUrlsAction = nullptr;
    QAction *m_helpAction = nullptr;
    QAction *m_aboutAction = nullptr;
    QAction *m_sponsorAction = nullptr;
    QAction *m_alertsAction = nullptr;
    QAction *m_openAction = nullptr;
    QAction *m_copyAddressAction = nullptr;
    QAction *m_copyAllAction = nullptr;
    QAction *m_saveAction = nullptr;

    QElapsedTimer m_runClock; // how long the current run has taken
    QElapsedTimer m_lastOpening;
    int m_lastOpenedRow = -1;

    bool m_centred = false;
};
