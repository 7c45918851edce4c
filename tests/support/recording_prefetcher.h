#pragma once

#include "search/prefetcher.h"

#include <QStringList>

namespace quorlin {

// Records every address a search names to the prefetcher, in order; loads nothing.
struct RecordingPrefetcher : Prefetcher
{
    QStringList wanted;

    void Want(Group, int, const QStringList &addresses, Browser::Read) override { wanted << addresses; }
    void Abandon(Group) override {}
    void AbandonAll() override {}
};

} // namespace quorlin
