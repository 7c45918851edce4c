#include "watch/watch.h"
#include "watch/watch_schedule.h"

#include <QTest>
#include <QTimeZone>

using namespace quorlin;
using namespace std::chrono_literals;

namespace {

const QDateTime Start = QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc());

// Minutes after Start; "never" for a watch that never ran.
constexpr int Never = INT_MIN;

QDateTime At(int minutes)
{
    return minutes == Never ? QDateTime() : Start.addSecs(qint64(minutes) * 60);
}

} // namespace

// When watches are due and which runs next: pure rules on times the test chooses.
class TestWatchSchedule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nextDue_data()
    {
        // Each watch: when its last run ended (minutes after Start), and its interval in minutes.
        QTest::addColumn<QList<int>>("lastEnded");
        QTest::addColumn<QList<int>>("intervals");
        QTest::addColumn<int>("now");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<bool>("running");
        QTest::addColumn<int>("expected"); // the index that runs, -1 for none

        QTest::newRow("not yet due") << QList<int>{0} << QList<int>{60} << 59 << false << false << -1;
        QTest::newRow("due one interval after its end") << QList<int>{0} << QList<int>{60} << 60 << false << false << 0;
        QTest::newRow("never run: due at once") << QList<int>{Never} << QList<int>{60} << 0 << false << false << 0;
        QTest::newRow("the longest overdue first")
            << QList<int>{0, -120, -30} << QList<int>{60, 60, 60} << 100 << false << false << 1;
        QTest::newRow("shorter interval overdue longer")
            << QList<int>{0, 0} << QList<int>{120, 15} << 130 << false << false << 1;
        QTest::newRow("missed several runs: due, once")
            << QList<int>{0} << QList<int>{15} << 24 * 60 << false << false << 0;
        QTest::newRow("clock set back: its last end lies ahead")
            << QList<int>{600} << QList<int>{60} << 0 << false << false << 0;
        QTest::newRow("paused holds every watch")
            << QList<int>{Never, 0} << QList<int>{60, 15} << 500 << true << false << -1;
        QTest::newRow("a run going: it waits") << QList<int>{Never} << QList<int>{60} << 0 << false << true << -1;
        QTest::newRow("no watches") << QList<int>{} << QList<int>{} << 0 << false << false << -1;
    }

    void nextDue()
    {
        QFETCH(QList<int>, lastEnded);
        QFETCH(QList<int>, intervals);
        QFETCH(int, now);
        QFETCH(bool, paused);
        QFETCH(bool, running);
        QFETCH(int, expected);

        QList<WatchTiming> watches;
        for (qsizetype i = 0; i < lastEnded.size(); ++i)
            watches.append({At(lastEnded[i]), std::chrono::minutes(intervals[i])});
        const auto next = NextDue(watches, At(now), paused, running);
        QCOMPARE(next.value_or(-1), expected);
    }

    // Watches due together at start run one after another; after each run ends it is not due again
    // before its interval, and a failed run counts as a run: no retry loop.
    void dueWatchesRunOneAfterAnother()
    {
        QList<WatchTiming> watches{{At(Never), 60min}, {At(-500), 30min}, {At(-90), 60min}, {At(0), 60min}};
        QList<int> ran;
        int minute = 0;
        // A schedule that never ran out of due watches would run one again and again: a few more
        // looks than there are watches tell.
        for (int look = 0; look < 2 * watches.size(); ++look) {
            const auto next = NextDue(watches, At(minute), false, false);
            if (!next)
                break;
            ran << int(*next);
            minute += 2; // the run takes two minutes
            watches[*next].lastEnded = At(minute);
        }
        // Overdue the longest first; the one never run was due only from the start.
        QCOMPARE(ran, (QList<int>{1, 2, 0}));
        QCOMPARE(minute, 6);
        // The next look waits for the earliest to be due again: watch 1, ended at minute 2, every 30.
        QCOMPARE(TimeToNextLook(watches, At(minute), 24h), std::chrono::milliseconds((32 - minute) * 60'000));
        QCOMPARE(TimeToNextLook(watches, At(minute), 5min), std::chrono::milliseconds(5min));
        QCOMPARE(NextDue(watches, At(31), false, false), std::nullopt);
        QCOMPARE(NextDue(watches, At(32), false, false), std::optional<qsizetype>(1));
    }

    void intervals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("minutes"); // -1: refused

        QTest::newRow("minutes, bare") << "90" << 90;
        QTest::newRow("minutes") << "15m" << 15;
        QTest::newRow("hours") << "2h" << 120;
        QTest::newRow("hours and minutes") << "1h30m" << 90;
        QTest::newRow("hours and bare minutes") << "1h 30" << 90;
        QTest::newRow("a day") << "1d" << 24 * 60;
        QTest::newRow("upper case") << "2H" << 120;
        QTest::newRow("too short") << "14m" << -1;
        QTest::newRow("too long") << "1d1m" << -1;
        QTest::newRow("zero") << "0" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("words") << "hourly" << -1;
        QTest::newRow("negative") << "-30m" << -1;
        QTest::newRow("huge") << "99999999h" << -1;
    }

    void intervals()
    {
        QFETCH(QString, text);
        QFETCH(int, minutes);
        const auto parsed = ParseInterval(text);
        QCOMPARE(parsed ? int(parsed->count()) : -1, minutes);
        if (parsed)
            QCOMPARE(ParseInterval(IntervalText(*parsed)), parsed);
    }
};

QTEST_GUILESS_MAIN(TestWatchSchedule)
#include "test_watch_schedule.moc"
