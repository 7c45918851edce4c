#include "search/search_browsers.h"

#include "search/page_pool.h"
#include "search/pooled_browser.h"
#include "search/webengine_browser.h"

#include <QWebEngineProfile>

namespace quorlin {

HiddenBrowsers::HiddenBrowsers(int poolPages, const PageLimits &limits)
    : m_ownProfile(CreateHiddenBrowserProfile(nullptr))
{
    Build(m_ownProfile.get(), poolPages, limits);
}

HiddenBrowsers::HiddenBrowsers(QWebEngineProfile *profile, int poolPages, const PageLimits &limits)
{
    Build(profile, poolPages, limits);
}

void HiddenBrowsers::Build(QWebEngineProfile *profile, int poolPages, const PageLimits &limits)
{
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
}

} // namespace quorlin
