#pragma once

#include "pages/browser.h"

#include <QStringList>

namespace quorlin {

// Told by a search which pages it will read next, so that they can load ahead while it works.
class Prefetcher
{
public:
    enum Group {
        RowsAhead,     // the sites of the quick search's rows still to come
        SecondLevel,   // the pages a forum row links to, read for their links
        GatheredPages, // the pages the deep search gathered from its site, read for their links
        LinkedPages,   // the pages those link to, read for their text
    };

    virtual ~Prefetcher() = default;

    // The pages of a group in the order the search will read them, replacing what the group
    // wanted before. Groups of lower urgency are needed sooner.
    virtual void Want(Group group, int urgency, const QStringList &addresses, Browser::Read read) = 0;
    virtual void Abandon(Group group) = 0;
    virtual void AbandonAll() = 0;
};

} // namespace quorlin
