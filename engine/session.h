#pragma once

#include "common/query.h"
#include "common/site_table.h"
#include "config/settings_store.h"
#include "engine/run_feed.h"
#include "engine/search_controller.h"
#include "engine/search_request.h"
#include "engine/settings.h"
#include "search/profile_folders.h"
#include "search/reading_choice.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QWebEngineProfile;

namespace quorlin {

class HistoryThread;
class KeptDocuments;
class SearchBrowsers;
class WatchEngine;
class WatchDelivery;
class Watcher;

// The engine of one program run, built at start before any window: it owns the settings store,
// the hidden browsers, the result history, the site table the searches read, the controller of
// the runs and the watches. Windows get it by reference and show it; nothing of it needs a window.
class Session final : public QObject
{
    Q_OBJECT

public:
    // The site table is loaded from the store at once.
    Session(SettingsStore store, std::unique_ptr<SearchBrowsers> browsers, const QString &historyPath,
            QObject *parent = nullptr);
    // A run still going ends first, and what the history was handed is written (a bounded wait).
    ~Session() override;

    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    const SettingsStore &Store() const { return m_settings.Store(); }
    // The user's settings: every change goes through them, and the session acts on it.
    Settings &UserSettings() { return m_settings; }
    const Settings &UserSettings() const { return m_settings; }
    SearchController &Controller() { return *m_controller; }

    // The one door to a search, for the window, the command line and the watches: the keywords are
    // read by the one rule (see ReadKeywords), and a deep search's site is searched as a forum when
    // its row is one. What the rule left out is for the caller to say.
    SearchController::Start Start(const SearchRequest &request);
    // What the controller reports of the user's runs, and of the watches', apart: a window that
    // lists the user's results never sees a watch's.
    RunFeed &UserRuns() { return m_userRuns; }
    RunFeed &WatchRuns() { return m_watchRuns; }
    // Whether the site is a forum by its row in the site table.
    bool IsForum(const QString &site) const;
    // The result history, on a thread of its own.
    HistoryThread &History() { return *m_history; }
    // The watches of the store, run through the controller on the machine's clock.
    Watcher &Watches() { return *m_watcher; }
    // Tells the watches' other channels of their runs' news; failures are kept on their rows.
    WatchDelivery &Delivery() { return *m_delivery; }
    // What a watcher is given of the session (a test's watcher runs on a clock of its own).
    WatchEngine &ForWatcher() { return *m_watchEngine; }

    // Closing the program, however it is asked: no watch starts again, and the run going ends
    // with what it listed written to the history (a bounded wait) before this returns. Later
    // calls do nothing more.
    void Shutdown();

    // The hidden pages' browser profile, for a login window that shares their cookies; none on
    // browsers that are not Chromium's.
    QWebEngineProfile *BrowserProfile();
    // Whether logins and cached pages are kept across runs.
    bool KeepsLogins() const;
    // Logins are to be kept, but another process keeps the profile: this one reads pages off the
    // record. Empty when not so.
    QString ProfileNotice() const;
    // Forgets every login and cached page: the next search sees the sites as a stranger. `done`
    // is called once that is done.
    void ForgetLogins(std::function<void()> done);

    // Which reader the next runs use: the setting ReadDocuments chooses it, and UseReader sets it
    // for this process alone, as the command line's --reader does. A session without a document
    // reader reads with the browser. A change during a run takes effect with the next run.
    void UseReader(Reader reader);
    // Where the site (a host) stands with the document reader: read from documents since when and
    // checked on how many pages, or when the two readers last differed.
    SiteProof ProofOf(const QString &host) const;
    // The same, said of a row's address for the user; empty for an address that is not a web page's.
    QString ReadingNote(const QString &address) const;

    // The searched pages' ads and trackers are blocked (the setting BlockAds) by the lists read at
    // start-up off this thread; searches before then run unblocked. The setting takes effect at
    // once. Said when blocking is on but the lists could not all be read; empty otherwise.
    QString AdListsNotice() const;

    // What the latest load of the site table gave: the sites a deep search can take, in row
    // order, whether every value was read, and what went wrong otherwise.
    struct SiteLoad
    {
        QList<SiteRow> deepSites;
        bool complete = false;
        QString error;
    };
    const SiteLoad &Sites() const { return m_sites; }
    // Loads the site table from the store again: a store too large leaves the table empty, a
    // value that is not text ends the load at that value. A run going on meets the new rows. Done
    // by itself when the site rows are changed through the settings.
    const SiteLoad &ReloadSites();

Q_SIGNALS:
    // The site rows were changed through the settings, and the table loaded again.
    void sitesChanged();

private:
    void Route();
    void SettingChanged(SettingKey key);

    Settings m_settings;
    std::unique_ptr<HistoryThread> m_history;       // outlives the controller: its destruction waits for the writes
    std::unique_ptr<KeptDocuments> m_keptDocuments; // the document reader's, in the history's file
    std::unique_ptr<SearchBrowsers> m_browsers;
    std::unique_ptr<SearchController> m_controller; // uses the two above: declared after them
    SiteLoad m_sites;
    RunFeed m_userRuns;
    RunFeed m_watchRuns;
    std::unique_ptr<WatchEngine> m_watchEngine;
    std::unique_ptr<Watcher> m_watcher; // uses all of the above
    std::unique_ptr<WatchDelivery> m_delivery;
    QString m_adListsNotice;
    Reader m_reader = Reader::Browser; // the next run's
    bool m_shuttingDown = false;
};

// Where the hidden pages keep cookies and cache: $XDG_DATA_HOME/Quorlin/browser and
// $XDG_CACHE_HOME/Quorlin/browser.
ProfileFolders UserProfileFolders();

// Whether a session reads pages. One that reads none starts no Chromium and leaves the browser
// profile, and the logins in it, to another process.
enum class Pages { Read, None };

// The user's own session: the user's settings store, hidden browsers on Qt WebEngine with a pool
// sized for this machine (on a profile that keeps logins, unless the store says not to or another
// process keeps it), and the history in the user's data folder.
std::unique_ptr<Session> OpenUserSession(Pages pages = Pages::Read);

} // namespace quorlin
