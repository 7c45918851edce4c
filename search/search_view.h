#pragma once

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
    // The first page of a site was read, or could not be loaded at all.
    virtual void SiteRead(const QString &address, bool loaded)
    {
        Q_UNUSED(address);
        Q_UNUSED(loaded);
    }
};

} // namespace quorlin
