#include "search/search_browsers.h"

#include "reader/document_fetch.h"
#include "search/choosing_browser.h"
#include "search/choosing_prefetcher.h"
#include "search/memory_budget.h"
#include "search/page_checks.h"
#include "search/page_pool.h"
#include "search/pooled_browser.h"
#include "search/profile_cookie_jar.h"
#include "search/request_blocking.h"
#include "search/webengine_browser.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorlin {

void SearchBrowsers::FreePages()
{
    First().FreePage();
    Second().FreePage();
}

namespace {

class UnloadedBrowser final : public Browser
{
public:
    void Navigate(const QString &) override
    {
        m_loading = true;
        QTimer::singleShot(0, this, [this] {
            m_loading = false;
            Q_EMIT completed();
        });
    }
    void Stop() override { m_loading = false; }
    bool IsComplete() const override { return !m_loading; }
    quint64 RequestContent(Read) override
    {
        const quint64 ticket = ++m_lastTicket;
        QTimer::singleShot(0, this, [this, ticket] {
            PageContent unloaded;
            unloaded.unloaded = true;
            Q_EMIT contentReady(ticket, unloaded);
        });
        return ticket;
    }

private:
    bool m_loading = false;
    quint64 m_lastTicket = 0;
};

} // namespace

NoBrowsers::NoBrowsers()
    : m_first(std::make_unique<UnloadedBrowser>())
    , m_second(std::make_unique<UnloadedBrowser>())
{
}

NoBrowsers::~NoBrowsers() = default;

HiddenBrowsers::HiddenBrowsers(int poolPages, const PageLimits &limits)
    : m_ownProfile(CreateHiddenBrowserProfile(nullptr))
{
    Build(m_ownProfile.get(), poolPages, limits);
}

namespace {

// The folder made (with its parents) for this user alone, opened and locked; -1 when it cannot be,
// or another process holds it. Chromium keeps one profile's files for one process.
int ClaimFolder(const QString &path)
{
    if (path.isEmpty() || !QDir().mkpath(path))
        return -1;
    const QByteArray name = QFile::encodeName(path);
    ::chmod(name.constData(), 0700);
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// Qt WebEngine 6.4 cannot clear what sites keep in their storage while the profile lives: Forget
// leaves this mark, and the next start removes that storage before the profile opens it.
const QString ForgetStorageMark = QStringLiteral(".forget-site-storage");

void RemoveMarkedSiteStorage(const QString &storage)
{
    QDir folder(storage);
    if (!folder.exists(ForgetStorageMark))
        return;
    for (const QString &name :
         {QStringLiteral("Local Storage"), QStringLiteral("Session Storage"), QStringLiteral("IndexedDB"),
          QStringLiteral("Service Worker"), QStringLiteral("databases"), QStringLiteral("File System"),
          QStringLiteral("blob_storage")})
        QDir(folder.filePath(name)).removeRecursively();
    folder.remove(ForgetStorageMark);
}

// Chromium's disk cache keeps an entry as a file named by a hash and a stream number.
bool HasCacheEntries(const QString &cache)
{
    static const QRegularExpression entry(QStringLiteral("^[0-9a-f]{16}_[0-9s]$"));
    for (QDirIterator it(cache, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        if (entry.match(QFileInfo(it.next()).fileName()).hasMatch())
            return true;
    return false;
}

constexpr qint64 ForgetWaitMs = 5000;

} // namespace

HiddenBrowsers::HiddenBrowsers(const ProfileFolders &folders, int poolPages, const PageLimits &limits)
    : m_profileLock(ClaimFolder(folders.storage))
{
    ProfileFolders kept;
    if (m_profileLock >= 0 && QDir().mkpath(folders.cache)) {
        ::chmod(QFile::encodeName(folders.cache).constData(), 0700);
        RemoveMarkedSiteStorage(folders.storage);
        kept = folders;
    }
    m_ownProfile.reset(CreateBrowserProfile(kept, nullptr));
    Build(m_ownProfile.get(), poolPages, limits);
}

HiddenBrowsers::HiddenBrowsers(QWebEngineProfile *profile, int poolPages, const PageLimits &limits)
{
    Build(profile, poolPages, limits);
}

void HiddenBrowsers::ForgetLogins(std::function<void()> done)
{
    m_profile->cookieStore()->deleteAllCookies();
    m_profile->clearAllVisitedLinks();
    m_profile->clearHttpCache();
    if (m_profile->isOffTheRecord()) {
        // Handed to Chromium's own threads, ahead of any request a later page makes.
        QTimer::singleShot(0, m_profile, std::move(done));
        return;
    }
    QFile mark(QDir(m_profile->persistentStoragePath()).filePath(ForgetStorageMark));
    if (mark.open(QIODevice::WriteOnly))
        mark.close();
    // Qt 6.4 says nothing of when the disk cache is cleared: done once its entries are gone from
    // the folder, or after a few seconds at most.
    auto *watch = new QTimer(m_profile);
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    QObject::connect(watch, &QTimer::timeout, m_profile,
                     [watch, waited, cache = m_profile->cachePath(), done = std::move(done)] {
                         if (HasCacheEntries(cache) && !waited->hasExpired(ForgetWaitMs))
                             return;
                         watch->deleteLater();
                         done();
                     });
    watch->start(50);
}

void HiddenBrowsers::Build(QWebEngineProfile *profile, int poolPages, const PageLimits &limits)
{
    m_profile = profile;
    auto budget = std::make_shared<MemoryBudget>(limits.pagesMemoryBytes, limits.checkIntervalMs);
    const std::shared_ptr<const RequestBlocking> blocking = m_blocking;
    const auto page = [profile, limits, budget, blocking](QObject *parent) {
        return new WebEngineBrowser(profile, parent, limits, budget, blocking);
    };
    if (poolPages > 1) {
        m_pool = std::make_unique<PagePool>(poolPages, page);
        m_first = std::make_unique<PooledBrowser>(*m_pool);
        m_second = std::make_unique<PooledBrowser>(*m_pool);
        m_checkBrowser = std::make_unique<PooledBrowser>(*m_pool);
    } else {
        m_first.reset(page(nullptr));
        m_second.reset(page(nullptr));
        m_checkBrowser.reset(page(nullptr));
    }

    // The document reader asks as the hidden pages ask, with the profile's cookies.
    m_network = std::make_unique<QNetworkAccessManager>();
    m_network->setCookieJar(new ProfileCookieJar(*profile->cookieStore(), m_network.get()));
    m_fetcher = std::make_unique<DocumentFetcher>(*m_network, limits);
    m_fetcher->SetUserAgent(profile->httpUserAgent().toUtf8());
    QString languages = profile->httpAcceptLanguage();
    if (languages.isEmpty())
        languages = QLocale::system().uiLanguages().join(QLatin1Char(','));
    m_fetcher->SetAcceptLanguage(languages.toUtf8());
    m_choice.SetReader(Reader::Browser);
    m_checks = std::make_unique<PageChecks>(*m_checkBrowser, *m_fetcher, m_choice);
    m_prefetch = std::make_unique<ChoosingPrefetcher>(m_pool.get(), *m_fetcher, m_choice);
    m_chosenFirst = std::make_unique<ChoosingBrowser>(*m_first, *m_fetcher, m_prefetch.get(), m_choice, *m_checks);
    m_chosenSecond = std::make_unique<ChoosingBrowser>(*m_second, *m_fetcher, m_prefetch.get(), m_choice, *m_checks);
}

Browser &HiddenBrowsers::First()
{
    return *m_chosenFirst;
}

Browser &HiddenBrowsers::Second()
{
    return *m_chosenSecond;
}

Prefetcher *HiddenBrowsers::Pool()
{
    return m_prefetch.get();
}

PageChecks *HiddenBrowsers::Checks()
{
    return m_checks.get();
}

void HiddenBrowsers::FreePages()
{
    m_checks->Abandon();
    // Nor any connection of the document reader: a watcher idles for hours between runs.
    m_network->clearConnectionCache();
    SearchBrowsers::FreePages();
    m_checkBrowser->FreePage();
    if (m_pool)
        m_pool->FreePages();
}

HiddenBrowsers::~HiddenBrowsers()
{
    // Nothing more is wanted: giving the browsers' pages back must not start loads ahead.
    m_prefetch->AbandonAll();
    m_chosenFirst.reset();
    m_chosenSecond.reset();
    m_prefetch.reset();
    m_checks.reset();
    m_checkBrowser.reset();
    m_first.reset();
    m_second.reset();
    m_pool.reset();
    m_fetcher.reset();
    m_network.reset();
    m_ownProfile.reset();
    if (m_profileLock >= 0)
        ::close(m_profileLock);
}

} // namespace quorlin
