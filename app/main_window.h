#pragma once

#include "engine/search_controller.h"

#include <QElapsedTimer>
#include <QMainWindow>

#include <functional>

class QAction;
class QLabel;
class QProgressBar;

namespace quorlin {

class AboutDialog;
class InputUrlsDialog;
class ResultListModel;
class ResultPane;
class SearchBar;
class Session;
class SponsorBanner;
class ToolsMenu;
class WatchesWindow;
struct Watch;

// The main window: a frame of parts, each in its own file (the sponsor banner, the search bar, the
// result pane with its menu, the Tools menu), the menu bar and the status line. It wires them to
// the session: the user's runs fill the list; a watch's run shows only on the status line.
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
    const ResultListModel &Results() const;
    quorlin::Combinator Combinator() const { return m_controller.Combinator(); }

    // The program is ending: a close closes from now on, and never hides to the tray.
    void SetClosing();

Q_SIGNALS:
    // Exit, or a close that does not keep the program in the tray: the program is to end.
    void quitRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildMenu();
    void BuildStatusBar();
    void RouteF1ToHelp();
    void ConnectRuns();
    void ConnectParts();

    // The deep-search sites of the session's latest load of the site table, and what went wrong.
    void ShowSites();
    // Fits the window to the banner and the left columns to the logo; runs at every showing.
    void LayOut();
    void ShowState(SearchController::State state);
    void ShowProgress(const SearchProgress &progress);
    void ShowUnreadSites(const RunOutcome &outcome);
    void ShowNewCount();
    void CountUserRun();
    void StartSearch(bool deep);
    void RestoreQuery();
    void RestorePlace();
    void KeepPlace();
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
    SearchBar *m_searchBar = nullptr;
    ResultPane *m_resultPane = nullptr;
    ToolsMenu *m_toolsMenu = nullptr;
    QLabel *m_statusText = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_newCount = nullptr;
    QLabel *m_unreadSites = nullptr; // how many sites the run could not read, and why

    QElapsedTimer m_runClock; // how long the current run has taken
    bool m_centred = false;
    bool m_placeRestored = false;  // the user's last size and place: kept, not fitted or centred
    bool m_lastSearchDeep = false; // what "Watch this search" makes
    QString m_shownKey;            // the history's key of the results in the list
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
