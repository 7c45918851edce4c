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

// Whether the run tried sites and could load none of them (the network down): nothing it found
// means anything.
bool NoSiteLoaded(const RunOutcome &outcome);
// What the run says of the sites it could not load; empty when it loaded every one.
QString UnloadedSitesText(const RunOutcome &outcome);

} // namespace quorlin
