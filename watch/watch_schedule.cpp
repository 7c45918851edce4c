/*
 * Works out which watch runs next and how long to wait; both answers rest on DueAt and the
 * caller's `now`, and nothing is kept between calls.
 */
#include "watch/watch_schedule.h"

#include <algorithm>

namespace quorlin {

QDateTime DueAt(const WatchTiming &watch, const QDateTime &now)
{
    if (!watch.lastEnded.isValid() || watch.lastEnded > now)
        return now;
    return watch.lastEnded.addSecs(std::chrono::duration_cast<std::chrono::seconds>(watch.interval).count());
}

std::optional<qsizetype> NextDue(const QList<WatchTiming> &watches, const QDateTime &now, bool paused, bool running)
{
    if (paused || running)
        return std::nullopt;
    std::optional<qsizetype> next;
    QDateTime earliest;
    for (qsizetype i = 0; i < watches.size(); ++i) {
        const QDateTime due = DueAt(watches[i], now);
        // A tie goes to the watch listed first; one that never ran is due now, so an overdue one
        // precedes it.
        if (due <= now && (!next || due < earliest)) {
            next = i;
            earliest = due;
        }
    }
    return next;
}

std::chrono::milliseconds TimeToNextLook(const QList<WatchTiming> &watches, const QDateTime &now,
                                         std::chrono::milliseconds most)
{
    std::chrono::milliseconds wait = most;
    // An overdue watch gives a wait of 0, not a negative one.
    for (const WatchTiming &watch : watches)
        wait = std::min(wait, std::chrono::milliseconds(std::max<qint64>(0, now.msecsTo(DueAt(watch, now)))));
    return wait;
}

} // namespace quorlin
