#pragma once

#include <QDateTime>
#include <QList>

#include <chrono>
#include <optional>

namespace quorlin {

// The time of day as the schedule reads it; tests give one they move by hand.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime Now() const = 0; // UTC
};

// The machine's clock.
class SystemClock final : public Clock
{
public:
    QDateTime Now() const override { return QDateTime::currentDateTimeUtc(); }
};

// What the schedule needs of a watch.
struct WatchTiming
{
    QDateTime lastEnded; // invalid: it never ran
    std::chrono::minutes interval{60};
};

// When the watch is due: one interval after its last run ended, whatever that run's end. A watch
// that never ran is due at once; so is one whose last run seems to end in the future, the clock
// having been set back, so that its times start again from its next run.
QDateTime DueAt(const WatchTiming &watch, const QDateTime &now);

// Which watch runs now: none while paused or while a run is going; otherwise the one overdue the
// longest, so that watches due together run one after another. A watch that missed several runs
// (the machine asleep, the clock moved on) is simply due, and runs once.
std::optional<qsizetype> NextDue(const QList<WatchTiming> &watches, const QDateTime &now, bool paused, bool running);

// How long until the schedule should look again: the time to the earliest due watch, never more
// than `most`, so that a sleep or a clock change is noticed within it.
std::chrono::milliseconds TimeToNextLook(const QList<WatchTiming> &watches, const QDateTime &now,
                                         std::chrono::milliseconds most);

} // namespace quorlin
