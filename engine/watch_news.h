#pragma once

#include "engine/listed_result.h"
#include "watch/watch.h"

#include <QString>

#include <optional>

namespace quorlin {

// What a desktop notification says of a watch run: "3 new for apple", with the first captions of
// the new results, a line each. Nothing when the run found nothing new.
struct WatchNews
{
    static constexpr int MaxCaptions = 3;
    static constexpr int MaxCaptionLength = 120;

    QString summary;
    QString body;
};

std::optional<WatchNews> NewsOf(const Watch &watch, const RunOutcome &outcome);

} // namespace quorlin
