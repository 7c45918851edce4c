#pragma once

#include "search/search_view.h"

#include <functional>
#include <vector>

namespace quorlin {

// What a part of a search lists, held back until the checks of the pages it read from their
// documents have ended: then shown in full, or dropped for the part to be read again. The status
// text and the progress pass at once; they are no result.
class HeldView final : public SearchView
{
public:
    explicit HeldView(SearchView &view)
        : m_view(&view)
    {
    }

    void SetStatusText(const QString &text) override { m_view->SetStatusText(text); }
    void SetProgress(const SearchProgress &progress) override { m_view->SetProgress(progress); }
    void AppendResult(const ResultEntry &entry) override
    {
        m_held.push_back([entry](SearchView &view) { view.AppendResult(entry); });
    }
    void SiteRead(const QString &address, LoadFailure failure) override
    {
        m_held.push_back([address, failure](SearchView &view) { view.SiteRead(address, failure); });
    }
    void LinksDropped(const QString &site, int count) override
    {
        m_held.push_back([site, count](SearchView &view) { view.LinksDropped(site, count); });
    }
    void PageEnded(const QString &address, PageBound bound) override
    {
        m_held.push_back([address, bound](SearchView &view) { view.PageEnded(address, bound); });
    }

    // Shows what was held, in order.
    void Commit()
    {
        for (const auto &told : m_held)
            told(*m_view);
        m_held.clear();
    }

private:
    SearchView *m_view;
    std::vector<std::function<void(SearchView &)>> m_held;
};

} // namespace quorlin
