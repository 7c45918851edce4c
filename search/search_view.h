#pragma once

#include "pages/browser.h"
#include "search/result_entry.h"

namespace quorlin {

// How far a run has come: `done` of `total` steps of phase `phase` of `phases` (no phases: the
// run is one stage).
struct SearchProgress
{
    int phase = 0;
    int phases = 0;
    qsizetype done = 0;
    qsizetype total = 0;

    friend bool operator==(const SearchProgress &, const SearchProgress &) = default;
};

// What a running search shows the user: the status text, the rows of the result list and how far
// it has come.
class SearchView
{
public:
    virtual ~SearchView() = default;
    virtual void SetStatusText(const QString &text) = 0;
    virtual void AppendResult(const ResultEntry &entry) = 0;
    virtual void SetProgress(const SearchProgress &progress) = 0;
    // The first page of a site was read (failure None), or could not be loaded at all, and why.
    virtual void SiteRead(const QString &address, LoadFailure failure)
    {
        Q_UNUSED(address);
        Q_UNUSED(failure);
    }
    // The quick search left out `count` links of a row's first page whose text matched, for their
    // addresses ending in "/" or ".html": the row does not follow all links. Told once per row,
    // after its first page, and only when there were any.
    virtual void LinksDropped(const QString &site, int count)
    {
        Q_UNUSED(site);
        Q_UNUSED(count);
    }
    // A bound ended a page (see EndsPage): it was read as empty, and the search went on.
    virtual void PageEnded(const QString &address, PageBound bound)
    {
        Q_UNUSED(address);
        Q_UNUSED(bound);
    }
};

// Tells the view when what was read of a page is empty because a bound ended it.
inline void ReportPageEnd(SearchView &view, const QString &address, const PageContent &content)
{
    if (EndsPage(content.bound))
        view.PageEnded(address, content.bound);
}

} // namespace quorlin
