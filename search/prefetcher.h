#pragma once

#include "search/browser.h"

#include <QStringList>

// Told by a search which pages it will read next, so that they can load ahead while it works.
class Prefetcher
{
public:
    enum Group { RowsAhead, SecondLevel, PhaseTwo, PhaseThree };

    virtual ~Prefetcher() = default;

    // The pages of a group in the order the search will read them, replacing what the group
    // wanted before. Groups of lower urgency are needed sooner.
    virtual void Want(Group group, int urgency, const QStringList &addresses, Browser::Read read) = 0;
    virtual void Abandon(Group group) = 0;
    virtual void AbandonAll() = 0;
};
