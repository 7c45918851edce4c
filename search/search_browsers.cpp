#include "search/search_browsers.h"

#include "search/page_pool.h"
#include "search/pooled_browser.h"
#include "search/webengine_browser.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorlin {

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

} // namespace

HiddenBrowsers::HiddenBrowsers(const ProfileFolders &folders, int poolPages, const PageLimits &limits)
    : m_profileLock(ClaimFolder(folders.storage))
{
    ProfileFolders kept;
    if (m_profileLock >= 0 && QDir().mkpath(folders.cache)) {
        ::chmod(QFile::encodeName(folders.cache).constData(), 0700);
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
    // Both are handed to Chromium's own threads, ahead of any request a later page makes; Qt 6.4
    // says no more of when they end.
    QTimer::singleShot(0, m_profile, std::move(done));
}

void HiddenBrowsers::Build(QWebEngineProfile *profile, int poolPages, const PageLimits &limits)
{
    m_profile = profile;
    if (poolPages > 1) {
        m_pool = std::make_unique<PagePool>(
            poolPages, [profile, limits](QObject *parent) { return new WebEngineBrowser(profile, parent, limits); });
        m_first = std::make_unique<PooledBrowser>(*m_pool);
        m_second = std::make_unique<PooledBrowser>(*m_pool);
    } else {
        m_first = std::make_unique<WebEngineBrowser>(profile, nullptr, limits);
        m_second = std::make_unique<WebEngineBrowser>(profile, nullptr, limits);
    }
}

HiddenBrowsers::~HiddenBrowsers()
{
    // Nothing more is wanted: giving the browsers' pages back must not start loads ahead.
    if (m_pool)
        m_pool->AbandonAll();
    m_first.reset();
    m_second.reset();
    m_pool.reset();
    m_ownProfile.reset();
    if (m_profileLock >= 0)
        ::close(m_profileLock);
}

} // namespace quorlin
