#pragma once

#include "search/browser.h"
#include "search/page_limits.h"

#include <memory>

class PagePool;
class QWebEngineProfile;

// The two hidden browsers the searches read pages with: over a pool of pages that load ahead,
// or, with a pool of one page, two plain browsers that load one page at a time.
class SearchBrowsers final
{
public:
    SearchBrowsers(QWebEngineProfile *profile, int poolPages, const PageLimits &limits = {});
    ~SearchBrowsers();

    Browser &First() const { return *m_first; }
    Browser &Second() const { return *m_second; }
    PagePool *Pool() const { return m_pool.get(); } // none with a pool of one page

private:
    std::unique_ptr<PagePool> m_pool; // outlives the browsers that take pages from it
    std::unique_ptr<Browser> m_first;
    std::unique_ptr<Browser> m_second;
};
