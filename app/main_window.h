#pragma once

#include "engine/search_controller.h"

#include <QElapsedTimer>

#include <QMainWindow>
#include <QModelIndexList>
#include <functional>

class QAction;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QTreeView;

namespace quorlin {

class AboutDialog;
class InputUrlsDialog;
class ResultListModel;
class Session;
class SponsorBanner;
class WatchesWindow;
struct Watch;

// The main window: the sponsor banner, the search rows, the result list and the status bar. It
// holds the widgets and wires them to the session's searches, the dialogs, help and the opener.
class MainWindow final : public QMainWindow
{
    Q_OBJECT

public:
    // The session outlives the window.
    explicit MainWindow(Session &session, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The dialogs are created after the main window; they are shown from its menu.
    void SetDialogs(AboutDialog *about, InputUrlsDialog *inputUrls);
    void SetWatchesWindow(WatchesWindow *watches);
    // Asked when the user closes the window: true keeps the program running without it (watching
    // in the tray, the engine untouched); otherwise closing ends the program, as Exit does.
    void SetKeepRunningOnClose(std::function<bool()> keepRunning) { m_keepRunningOnClose = std::move(keepRunning); }

    // Lists the results of a watch's run, new ones marked, in place of what the list showed.
    void ShowWatchResults(const QString &watchName, const RunOutcome &outcome);
    // Brings the window up, from the tray or a notification.
    void Reopen();
    // Opens a login window on the site's address, on the hidden pages' profile.
    void OpenLoginWindow(const QString &address, QWidget *owner = nullptr);
    // Opens the Watches window on a new watch of the query in the fields.
    void WatchThisSearch();

    QString StatusText() const;
    const ResultListModel &Results() const { return *m_results; }
    quorlin::Combinator Combinator() const { return m_controller.Combinator(); }

    // The program is ending: a close closes from now on, and never hides to the tray.
    void SetClosing() { m_closing = true; }

Q_SIGNALS:
    // Exit, or a close that does not keep the program in the tray: the program is to end.
    void quitRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *BuildSearchRows(QWidget *parent);
    QWidget *BuildResultArea(QWidget *parent);
    void BuildResultActions();
    void BuildMenu();
    void BuildToolsMenu(QMenuBar *bar);
    void FillToolsMenu();
    void BuildStatusBar();
    void RouteF1ToHelp();
    void ConnectController();

    // The deep-search sites of the session's latest load of the site table, and what went wrong.
    void ShowSites();
    // Fits the window to the banner and the left column to the logo; runs at every showing.
    void LayOut();
    // The caption and host columns span the list, 2 pixels narrower; the user cannot drag them.
    void FitResultColumns();
    void ShowState(SearchController::State state);
    void ShowProgress(const SearchProgress &progress);
    void ShowNewCount();
    void CountUserRun();
    void OpenResult(const QModelIndex &index);
    void ShowResultMenu(const QPoint &at);
    void CopyResults(const QModelIndexList &cells);
    void SaveResults();
    void StartSearch(bool deep);
    void RestoreQuery();
    void ShowAboutDialog();
    void ShowInputUrlsDialog();
    void ShowWatchesWindow();
    Watch SearchInFields() const;
    void Exit();

    Session &m_session;
    SearchController &m_controller;
    AboutDialog *m_aboutDialog = nullptr;
    InputUrlsDialog *m_inputUrlsDialog = nullptr;
    WatchesWindow *m_watchesWindow = nullptr;
    std::function<bool()> m_keepRunningOnClose;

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
    QAction *m_watchSearchAction = nullptr;
    QMenu *m_toolsMenu = nullptr;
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
    bool m_lastSearchDeep = false; // what "Watch this search" makes
    // The count of the list shown: of the user's latest run, or of the watch whose results it shows.
    struct Count
    {
        qsizetype fresh = 0;
        qsizetype listed = 0;
        bool marksNew = false;
    } m_count;
    bool m_closing = false;
};

} // namespace quorlin
