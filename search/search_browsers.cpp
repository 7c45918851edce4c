#include "search/search_browsers.h"

#include "search/page_pool.h"
#include "search/pooled_browser.h"
#include "search/webengine_browser.h"

SearchBrowsers::SearchBrowsers(QWebEngineProfile *profile, int poolPages)
{
    if (poolPages > 1) {
        m_pool = std::make_unique<PagePool>(poolPages,
                                            [profile](QObject *parent) { return new WebEngineBrowser(profile, parent); });
        m_first = std::make_unique<PooledBrowser>(*m_pool);
        m_second = std::make_unique<PooledBrowser>(*m_pool);
    } else {
        m_first = std::make_unique<WebEngineBrowser>(profile);
        m_second = std::make_unique<WebEngineBrowser>(profile);
    }
}

SearchBrowsers::~SearchBrowsers()
{
    // Nothing more is wanted: giving the browsers' pages back must not start loads ahead.
    if (m_pool)
        m_pool->AbandonAll();
    m_first.reset();
    m_second.reset();
}
