/*
 * Joins the settings, history, browsers, search controller and watches into one session. A request
 * enters through Start, which reads its keywords and hands it to the controller; the controller's
 * signals come back through Route to the user's feed or the watches'. A watch's recorded run goes
 * on to the watch engine, and what the watcher reports as ended is delivered, with failures stored
 * on the watch. Changed settings arrive through SettingChanged, while m_reader and m_sites hold
 * the reader last asked for and the sites last loaded. Shutdown closes the watcher before the
 * controller, and the destructor calls it too.
 */
#include "engine/session.h"

#include "common/web_address.h"
#include "config/settings_keys.h"
#include "config/stored_sites.h"
#include "engine/kept_documents.h"
#include "engine/search_controller.h"
#include "engine/watch_delivery.h"
#include "engine/watcher.h"
#include "filters/filter_loading.h"
#include "history/history_thread.h"
#include "reader/document_fetch.h"
#include "search/pool_limits.h"
#include "search/search_browsers.h"
#include "watch/watch_store.h"

#include <QFutureWatcher>
#include <QLocale>
#include <QStandardPaths>

namespace quorlin {

// The browsers may have no document fetcher, reading choice or request blocking: each comes as a
// null pointer, and the wiring that depends on it is then left out.
Session::Session(SettingsStore store, std::unique_ptr<SearchBrowsers> browsers, const QString &historyPath,
                 QObject *parent)
    : QObject(parent)
    , m_settings(std::move(store))
    , m_history(std::make_unique<HistoryThread>(historyPath))
    , m_browsers(std::move(browsers))
    , m_controller(std::make_unique<SearchController>(*m_browsers, m_history.get()))
{
    m_settings.Store().RemoveInterruptedSaves();
    ReloadSites();
    Route();
    connect(&m_settings, &Settings::changed, this, &Session::SettingChanged);
    // One store serves both sides: the fetcher keeps its reads there, and the controller gives it
    // the validators that arrive with the history's answer to a run's begin.
    if (DocumentFetcher *documents = m_browsers->Documents()) {
        m_keptDocuments = std::make_unique<KeptDocuments>(*m_history);
        documents->SetStore(m_keptDocuments.get());
        m_controller->SetKeptDocuments(m_keptDocuments.get());
    }
    if (ReadingChoice *choice = m_browsers->Choice()) {
        // m_reader is the reader wanted, the choice holds the one in force; they differ only while
        // a run is going.
        m_reader = m_settings.IsOn(Settings::Switch::ReadDocuments) ? Reader::Auto : Reader::Browser;
        choice->SetReader(m_reader);
        // A change during a run takes effect with the next: a run keeps one reader throughout.
        connect(m_controller.get(), &SearchController::finished, this, [this, choice] { choice->SetReader(m_reader); });
        // Where the sites stand, for a window that shows it before any run; each run's begin
        // reads it again.
        m_history->LoadSites(this, [choice](const QList<SiteStanding> &sites) { choice->SetProofs(ProofsOf(sites)); });
    }
    // A watch's run sees the site table as stored now: another process, or the user, may have
    // changed it since the last run.
    m_watchEngine = std::make_unique<WatchEngine>(
        m_settings.Store(),
        [this](const SearchRequest &request) {
            // The controller's table is read row by row during a run, so a start that meets a run
            // still going must not replace it.
            if (!m_controller->IsRunning())
                ReloadSites();
            return Start(request);
        },
        [this] { return m_controller->IsRunning() || m_controller->CurrentState() != SearchController::State::Idle; });
    connect(&m_watchRuns, &RunFeed::recorded, m_watchEngine.get(), &WatchEngine::recorded);
    connect(&m_userRuns, &RunFeed::recorded, m_watchEngine.get(), &WatchEngine::freed);
    // A run that ended by an error stays searching until Stop.
    connect(m_controller.get(), &SearchController::stateChanged, m_watchEngine.get(),
            [engine = m_watchEngine.get()](SearchController::State state) {
                // Idle can come before the run concludes, after Stop or a search that ran to its
                // end, so freed may be emitted while IsRunning() is still true; the busy test
                // above looks at both.
                if (state == SearchController::State::Idle)
                    Q_EMIT engine->freed();
            });
    static const SystemClock systemClock;
    m_watcher = std::make_unique<Watcher>(*m_watchEngine, systemClock);
    m_delivery = std::make_unique<WatchDelivery>(m_settings.Store(), *m_history);
    connect(m_watcher.get(), &Watcher::runEnded, m_delivery.get(), &WatchDelivery::Deliver);
    // What did not arrive is kept on the watch's row, apart from how its search ended.
    connect(m_delivery.get(), &WatchDelivery::delivered, this,
            [this](const QString &watch, const QStringList &failures) {
                // Several failures become one text, "a; b" for a and b; a delivery without
                // failures saves an empty one.
                try {
                    WatchStore(m_settings.Store()).SaveDelivery(watch, failures.join(QStringLiteral("; ")));
                } catch (const StoreError &) {
                    return; // kept at the next delivery
                }
                // The row was written through a separate WatchStore, so the watcher has to read it
                // again.
                m_watcher->Reload();
            });
    if (RequestBlocking *blocking = m_browsers->Blocking()) {
        blocking->SetEnabled(m_settings.IsOn(Settings::Switch::BlockAds));
        // Owned by the session: if that goes before the lists are loaded, the watcher and its
        // connection go with it and the lambda never runs.
        auto *lists = new QFutureWatcher<LoadedFilters>(this);
        connect(lists, &QFutureWatcher<LoadedFilters>::finished, this, [this, lists, blocking] {
            const LoadedFilters loaded = lists->result();
            blocking->SetList(loaded.list);
            if (!loaded.missing.isEmpty())
                m_adListsNotice = tr("Ads and trackers are not blocked in full: ") + loaded.Status();
            // Deleted later because this runs inside the watcher's own signal.
            lists->deleteLater();
        });
        // Set only after connecting, so that a load that finishes at once is not missed.
        lists->setFuture(LoadFilterListsInBackground());
    }
}

Session::~Session()
{
    // Done while all members still exist: ending a run emits finished and recorded, which pass
    // through the feeds.
    Shutdown();
}

// Each report of the controller reaches the listeners of its run's kind alone.
void Session::Route()
{
    SearchController *controller = m_controller.get();
    // Asked anew at each signal. This works because the controller sets the new run's origin
    // before it emits resultsCleared, the first report of that run routed here.
    const auto feed = [this, controller]() -> RunFeed & {
        return controller->Origin().IsWatch() ? m_watchRuns : m_userRuns;
    };
    // A record can arrive after the next run has begun. If a user's run ends, a watch starts and
    // then the history answers for the first, Origin() already names the watch; the outcome still
    // names the user.
    const auto feedOf = [this](const RunOutcome &outcome) -> RunFeed & {
        return outcome.origin.IsWatch() ? m_watchRuns : m_userRuns;
    };
    connect(controller, &SearchController::statusTextChanged, this,
            [feed](const QString &text) { Q_EMIT feed().statusTextChanged(text); });
    connect(controller, &SearchController::resultsCleared, this, [feed] { Q_EMIT feed().resultsCleared(); });
    connect(controller, &SearchController::resultAdded, this,
            [feed](const ListedResult &result) { Q_EMIT feed().resultAdded(result); });
    connect(controller, &SearchController::newResultsMarked, this,
            [feed](const QStringList &addresses) { Q_EMIT feed().newResultsMarked(addresses); });
    connect(controller, &SearchController::errorOccurred, this,
            [feed](const QString &message) { Q_EMIT feed().errorOccurred(message); });
    connect(controller, &SearchController::finished, this,
            [feedOf](const RunOutcome &outcome) { Q_EMIT feedOf(outcome).finished(outcome); });
    connect(controller, &SearchController::recorded, this,
            [feedOf](const RunOutcome &outcome) { Q_EMIT feedOf(outcome).recorded(outcome); });
}

void Session::SettingChanged(SettingKey key)
{
    switch (key) {
    case SettingKey::BlockAds:
        if (RequestBlocking *blocking = m_browsers->Blocking())
            blocking->SetEnabled(m_settings.IsOn(Settings::Switch::BlockAds));
        break;
    case SettingKey::ReadDocuments:
        UseReader(m_settings.IsOn(Settings::Switch::ReadDocuments) ? Reader::Auto : Reader::Browser);
        break;
    case SettingKey::SiteAddress:
        // Reloaded before the signal, so listeners find the new table. During a run it reaches the
        // rows not yet searched.
        ReloadSites();
        Q_EMIT sitesChanged();
        break;
    default:
        break;
    }
}

SearchController::Start Session::Start(const SearchRequest &request)
{
    const SearchQuery query = request.Reading().query;
    if (request.kind == SearchRequest::Kind::Quick)
        return m_controller->StartQuickSearch(query, request.origin);
    // The forum flag is not part of the request; it is looked up in the table last loaded.
    return m_controller->StartDeepSearch(query, request.site, IsForum(request.site), request.origin);
}

// Compares without surrounding blanks but with case; the first matching row decides, and a site
// not in the table is no forum.
bool Session::IsForum(const QString &site) const
{
    const QString wanted = site.trimmed();
    for (const SiteRow &row : m_sites.deepSites)
        if (row.address.trimmed() == wanted)
            return row.forum;
    return false;
}

void Session::Shutdown()
{
    if (m_shuttingDown)
        return;
    // Set before anything closes, so a call made from a signal during closing, or later by the
    // destructor, returns at once.
    m_shuttingDown = true;
    m_watcher->Shutdown();
    m_controller->Shutdown();
}

QWebEngineProfile *Session::BrowserProfile()
{
    return m_browsers->Profile();
}

bool Session::KeepsLogins() const
{
    return m_browsers->KeepsLogins();
}

QString Session::ProfileNotice() const
{
    if (KeepsLogins() || !m_browsers->Profile() || !m_settings.IsOn(Settings::Switch::KeepLogins))
        return {};
    return tr("Another Quorlin is using the browser profile: this one reads pages off the record, without logins.");
}

void Session::ForgetLogins(std::function<void()> done)
{
    m_browsers->ForgetLogins(std::move(done));
}

void Session::UseReader(Reader reader)
{
    // Remembered even during a run; the finished connection made in the constructor then applies
    // it. A start that concludes the old run first emits finished before it begins, so the new run
    // already has this reader.
    m_reader = reader;
    if (ReadingChoice *choice = m_browsers->Choice(); choice && !m_controller->IsRunning())
        choice->SetReader(reader);
}

SiteProof Session::ProofOf(const QString &host) const
{
    const ReadingChoice *choice = m_browsers->Choice();
    return choice ? choice->ProofOf(host) : SiteProof();
}

QString Session::ReadingNote(const QString &address) const
{
    // Accepts an address typed without its scheme, which fromUserInput adds.
    const QUrl page = QUrl::fromUserInput(address.trimmed());
    if (address.trimmed().isEmpty() || !IsWebAddress(page) || page.host().isEmpty())
        return {};
    const QString host = page.host().toLower();
    if (!m_browsers->Choice() || !m_settings.IsOn(Settings::Switch::ReadDocuments))
        return host + tr(": read by the browser (reading without it is off in the Tools menu)");
    const SiteProof proof = ProofOf(host);
    const auto when = [](const QDateTime &at) { return QLocale().toString(at.toLocalTime(), QLocale::ShortFormat); };
    // Proof comes first: a host that is proved now is reported so even if a difference was once
    // noted.
    if (proof.IsProved())
        return host
               + tr(": read from documents since %1, checked on %2 pages")
                     .arg(when(proof.provedAt))
                     .arg(proof.checkedPages);
    // Both values go into one arg call, so a percent sign and digit inside the difference text are
    // not taken for a placeholder.
    if (proof.differedAt.isValid())
        return host
               + tr(": read by the browser; its documents read differently on %1 (%2)")
                     .arg(when(proof.differedAt), proof.difference);
    return host + tr(": read by the browser until its documents are shown to read the same");
}

QString Session::AdListsNotice() const
{
    // The notice is kept while blocking is off and shows again when it is turned on.
    return m_settings.IsOn(Settings::Switch::BlockAds) ? m_adListsNotice : QString();
}

const Session::SiteLoad &Session::ReloadSites()
{
    // Starts from the controller's present table: after a StoreError, whatever the load did not
    // overwrite stays in use. The deep sites start empty instead, and complete is set only if
    // nothing was thrown.
    SiteTable sites = m_controller->Sites();
    m_sites = {};
    try {
        LoadSiteTable(m_settings.Store(), sites, m_sites.deepSites);
        m_sites.complete = true;
    } catch (const StoreTooLarge &tooLarge) {
        // Refused whole, before any value: the searches go on with an empty table.
        sites = SiteTable();
        m_sites.error = QString::fromUtf8(tooLarge.what());
    } catch (const StoreError &storeError) {
        m_sites.error = QString::fromUtf8(storeError.what());
    }
    m_controller->SetSites(sites);
    // Refers to the member, so the next reload changes what the caller holds.
    return m_sites;
}

ProfileFolders UserProfileFolders()
{
    // Both locations depend on the application's name, which must be set before this is called.
    return {QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/browser"),
            QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/browser")};
}

std::unique_ptr<Session> OpenUserSession(Pages pages)
{
    SettingsStore store = SettingsStore::UserStore();
    if (pages == Pages::None)
        return std::make_unique<Session>(std::move(store), std::make_unique<NoBrowsers>(), DefaultHistoryPath());
    // Read before the store is moved into the session.
    const bool keep = Settings::IsOn(store, Settings::Switch::KeepLogins);
    const int poolPages = PoolLimits::DefaultPoolPages();
    std::unique_ptr<HiddenBrowsers> browsers = keep ? std::make_unique<HiddenBrowsers>(UserProfileFolders(), poolPages)
                                                    : std::make_unique<HiddenBrowsers>(poolPages);
    return std::make_unique<Session>(std::move(store), std::move(browsers), DefaultHistoryPath());
}

} // namespace quorlin
