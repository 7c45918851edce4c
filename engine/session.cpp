#include "engine/session.h"

#include "common/web_address.h"
#include "config/settings_keys.h"
#include "config/site_table.h"
#include "engine/kept_documents.h"
#include "engine/search_controller.h"
#include "engine/watcher.h"
#include "filters/filter_loading.h"
#include "history/history_thread.h"
#include "reader/document_fetch.h"
#include "search/pool_limits.h"
#include "search/search_browsers.h"

#include <QFutureWatcher>
#include <QLocale>
#include <QStandardPaths>

namespace quorlin {

namespace {

// A switch of the Tools menu as stored: its default when unset, on when unreadable.
bool SwitchSetting(const SettingsStore &store, SettingKey key)
{
    try {
        const QString stored = store.ReadString(SettingName(key));
        return IsFlagSet(stored.isEmpty() ? SettingDefault(key) : stored);
    } catch (const StoreError &) {
        return true;
    }
}

} // namespace

Session::Session(SettingsStore store, std::unique_ptr<SearchBrowsers> browsers, const QString &historyPath,
                 QObject *parent)
    : QObject(parent)
    , m_store(std::move(store))
    , m_history(std::make_unique<HistoryThread>(historyPath))
    , m_browsers(std::move(browsers))
    , m_controller(std::make_unique<SearchController>(*m_browsers, m_history.get()))
{
    m_store.RemoveInterruptedSaves();
    ReloadSites();
    if (DocumentFetcher *documents = m_browsers->Documents()) {
        m_keptDocuments = std::make_unique<KeptDocuments>(*m_history);
        documents->SetStore(m_keptDocuments.get());
        m_controller->SetKeptDocuments(m_keptDocuments.get());
    }
    if (ReadingChoice *choice = m_browsers->Choice()) {
        m_reader = ReadsDocuments() ? Reader::Auto : Reader::Browser;
        choice->SetReader(m_reader);
        // A change during a run takes effect with the next: a run keeps one reader throughout.
        connect(m_controller.get(), &SearchController::finished, this, [this, choice] { choice->SetReader(m_reader); });
        // Where the sites stand, for a window that shows it before any run; each run's begin
        // reads it again.
        m_history->LoadSites(this, [choice](const QList<SiteStanding> &sites) { choice->SetProofs(ProofsOf(sites)); });
    }
    static const SystemClock systemClock;
    m_watcher = std::make_unique<Watcher>(*this, systemClock);
    if (RequestBlocking *blocking = m_browsers->Blocking()) {
        blocking->SetEnabled(BlocksAds());
        auto *lists = new QFutureWatcher<LoadedFilters>(this);
        connect(lists, &QFutureWatcher<LoadedFilters>::finished, this, [this, lists, blocking] {
            const LoadedFilters loaded = lists->result();
            blocking->SetList(loaded.list);
            if (!loaded.missing.isEmpty())
                m_adListsNotice = QStringLiteral("Ads and trackers are not blocked in full: ") + loaded.Status();
            lists->deleteLater();
        });
        lists->setFuture(LoadFilterListsInBackground());
    }
}

Session::~Session()
{
    Shutdown();
}

void Session::Shutdown()
{
    if (m_shuttingDown)
        return;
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
    if (KeepsLogins() || !m_browsers->Profile() || !KeepsLoginsSetting(m_store))
        return {};
    return QStringLiteral("Another Quorlin is using the browser profile: this one reads pages off the record, "
                          "without logins.");
}

void Session::ForgetLogins(std::function<void()> done)
{
    m_browsers->ForgetLogins(std::move(done));
}

bool Session::BlocksAds() const
{
    return SwitchSetting(m_store, SettingKey::BlockAds);
}

void Session::SetBlocksAds(bool on)
{
    if (RequestBlocking *blocking = m_browsers->Blocking())
        blocking->SetEnabled(on);
    m_store.WriteString(SettingName(SettingKey::BlockAds), QString(FlagChar(on)));
}

bool Session::ReadsDocuments() const
{
    return SwitchSetting(m_store, SettingKey::ReadDocuments);
}

void Session::SetReadsDocuments(bool on)
{
    UseReader(on ? Reader::Auto : Reader::Browser);
    m_store.WriteString(SettingName(SettingKey::ReadDocuments), QString(FlagChar(on)));
}

void Session::UseReader(Reader reader)
{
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
    const QUrl page = QUrl::fromUserInput(address.trimmed());
    if (address.trimmed().isEmpty() || !IsWebAddress(page) || page.host().isEmpty())
        return {};
    const QString host = page.host().toLower();
    if (!m_browsers->Choice() || !ReadsDocuments())
        return host + QStringLiteral(": read by the browser (reading without it is off in the Tools menu)");
    const SiteProof proof = ProofOf(host);
    const auto when = [](const QDateTime &at) { return QLocale().toString(at.toLocalTime(), QLocale::ShortFormat); };
    if (proof.IsProved())
        return host
               + QStringLiteral(": read from documents since %1, checked on %2 pages")
                     .arg(when(proof.provedAt))
                     .arg(proof.checkedPages);
    if (proof.differedAt.isValid())
        return host
               + QStringLiteral(": read by the browser; its documents read differently on %1 (%2)")
                     .arg(when(proof.differedAt), proof.difference);
    return host + QStringLiteral(": read by the browser until its documents are shown to read the same");
}

QString Session::AdListsNotice() const
{
    return BlocksAds() ? m_adListsNotice : QString();
}

const Session::SiteLoad &Session::ReloadSites()
{
    SiteTable sites = m_controller->Sites();
    m_sites = {};
    try {
        LoadSiteTable(m_store, sites, m_sites.deepSites);
        m_sites.complete = true;
    } catch (const StoreTooLarge &tooLarge) {
        // Refused whole, before any value: the searches go on with an empty table.
        sites = SiteTable();
        m_sites.error = QString::fromUtf8(tooLarge.what());
    } catch (const StoreError &storeError) {
        m_sites.error = QString::fromUtf8(storeError.what());
    }
    m_controller->SetSites(sites);
    return m_sites;
}

Session::Query Session::LastQuery() const
{
    const QString keywordsName = SettingName(SettingKey::LastKeywords);
    const QString choiceName = SettingName(SettingKey::LastCombinator);
    Query query;
    try {
        const StoredStrings last = m_store.ReadStrings({keywordsName, choiceName});
        query.keywords = last.value(keywordsName).text;
        const QString choice = last.value(choiceName).text;
        query.choice = CombinatorNamed(choice.isEmpty() ? SettingDefault(SettingKey::LastCombinator) : choice)
                           .value_or(Combinator::Or);
    } catch (const StoreError &) {
    }
    return query;
}

void Session::RememberQuery(const Query &query)
{
    try {
        m_store.WriteStrings({{SettingName(SettingKey::LastKeywords), query.keywords},
                              {SettingName(SettingKey::LastCombinator), CombinatorName(query.choice)}});
    } catch (const StoreError &) {
    }
}

ProfileFolders UserProfileFolders()
{
    return {QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/browser"),
            QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/browser")};
}

bool KeepsLoginsSetting(const SettingsStore &store)
{
    return SwitchSetting(store, SettingKey::KeepLogins);
}

std::unique_ptr<Session> OpenUserSession(Pages pages)
{
    SettingsStore store = SettingsStore::UserStore();
    if (pages == Pages::None)
        return std::make_unique<Session>(std::move(store), std::make_unique<NoBrowsers>(), DefaultHistoryPath());
    const bool keep = KeepsLoginsSetting(store);
    const int poolPages = PoolLimits::DefaultPoolPages();
    std::unique_ptr<HiddenBrowsers> browsers = keep ? std::make_unique<HiddenBrowsers>(UserProfileFolders(), poolPages)
                                                    : std::make_unique<HiddenBrowsers>(poolPages);
    return std::make_unique<Session>(std::move(store), std::move(browsers), DefaultHistoryPath());
}

} // namespace quorlin
