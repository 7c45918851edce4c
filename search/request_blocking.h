#pragma once

#include "filters/filter_list.h"

#include <QMutex>
#include <QUrl>

#include <memory>

namespace quorlin {

// Whether the hidden pages' requests are held to the ad and tracker lists, and the lists: read
// by every page's request filter, on any thread, and set by the session once the lists are parsed
// and whenever the user turns blocking on or off. The searches' own navigations are never blocked.
class RequestBlocking final
{
public:
    void SetList(std::shared_ptr<const FilterList> list);
    void SetEnabled(bool enabled);
    bool Enabled() const;

    bool Blocks(const QUrl &request, const QUrl &page, ResourceKind kind) const;

private:
    mutable QMutex m_lock;
    std::shared_ptr<const FilterList> m_list;
    bool m_enabled = true;
};

} // namespace quorlin
