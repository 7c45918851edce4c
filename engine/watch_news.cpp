#include "engine/watch_news.h"

#include <QStringList>

namespace quorlin {

std::optional<WatchNews> NewsOf(const Watch &watch, const RunOutcome &outcome)
{
    if (outcome.newResults <= 0)
        return std::nullopt;
    WatchNews news;
    news.summary = QStringLiteral("%1 new for %2").arg(outcome.newResults).arg(watch.name);
    QStringList lines;
    for (const ListedResult &result : outcome.results) {
        if (!result.isNew)
            continue;
        if (lines.size() == WatchNews::MaxCaptions) {
            lines << QStringLiteral("…");
            break;
        }
        QString caption = result.caption.simplified();
        if (caption.size() > WatchNews::MaxCaptionLength)
            caption = caption.left(WatchNews::MaxCaptionLength - 1) + QStringLiteral("…");
        lines << caption;
    }
    news.body = lines.join(QLatin1Char('\n'));
    return news;
}

bool NoSiteLoaded(const RunOutcome &outcome)
{
    return outcome.sitesRead > 0 && outcome.unloadedSites.size() == outcome.sitesRead;
}

QString UnloadedSitesText(const RunOutcome &outcome)
{
    const qsizetype unloaded = outcome.unloadedSites.size();
    if (unloaded == 0)
        return {};
    if (!NoSiteLoaded(outcome))
        return QStringLiteral("%1 of %2 sites could not be loaded.").arg(unloaded).arg(outcome.sitesRead);
    return unloaded == 1 ? QStringLiteral("%1 could not be loaded.").arg(outcome.unloadedSites[0])
                         : QStringLiteral("None of the %1 sites could be loaded.").arg(unloaded);
}

} // namespace quorlin
