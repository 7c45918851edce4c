#include "history/history_thread.h"
#include "tests/support/history_file.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace quorlin;

namespace {

QString Key(const QString &keywords)
{
    return ResultHistory::QueryKey(ParseQuery(keywords, Combinator::Or));
}

QStringList Addresses(const QString &tokens)
{
    QStringList addresses;
    for (const QString &token : tokens.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        addresses.append(QStringLiteral("http://forum.example/") + token);
    return addresses;
}

// What a run lists at those addresses, as the history keeps it.
QList<KeptResult> Listed(const QString &tokens)
{
    QList<KeptResult> listed;
    for (const QString &address : Addresses(tokens))
        listed.append({address, QStringLiteral("Caption of ") + address, QStringLiteral("http://forum.example/")});
    return listed;
}

// One run: the query, what it lists, and which of those it should find new.
struct Run
{
    QString keywords;
    QString listed;
    QString expectedNew;
};
using Runs = QList<Run>;

HistoryAnswer AnswerIn(const QSignalSpy &spy, qsizetype i)
{
    return spy.at(i).first().value<HistoryAnswer>();
}

} // namespace

Q_DECLARE_METATYPE(Runs)

class TestHistoryThread : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // In a folder of its own, made: another program may open the file first.
    QString PathFor(const char *name) const
    {
        const QString folder =
            m_dir.filePath(QStringLiteral("%1/%2").arg(QString::fromUtf8(name), QTest::currentDataTag()));
        QDir().mkpath(folder);
        return folder + QStringLiteral("/history.sqlite");
    }

private Q_SLOTS:
    // Every request is made at once, none waits for an answer: each begin still sees what the runs
    // before it wrote, as the requests are carried out in the order they were made.
    void requestsInOrder_data()
    {
        QTest::addColumn<Runs>("runs");
        QTest::newRow("one query twice") << Runs{{"apple", "a b", "a b"}, {"apple", "a b c", "c"}};
        QTest::newRow("another query between")
            << Runs{{"apple", "a", "a"}, {"pie", "a b", "a b"}, {"apple", "a b", "b"}, {"pie", "b c", "c"}};
        QTest::newRow("a run that listed nothing") << Runs{{"apple", "", ""}, {"apple", "a", "a"}, {"apple", "a", ""}};
    }

    void requestsInOrder()
    {
        QFETCH(Runs, runs);
        HistoryThread history(PathFor("order"));
        QSignalSpy begun(&history, &HistoryThread::begun);
        QSignalSpy ended(&history, &HistoryThread::ended);
        QList<quint64> numbers;
        for (const Run &run : runs) {
            numbers << history.BeginRun(Key(run.keywords));
            history.EndRun(numbers.last(), Listed(run.listed));
        }
        // Nothing is answered inside a request: answers come through the event loop.
        QCOMPARE(begun.size(), 0);
        QTRY_COMPARE(ended.size(), runs.size());
        QCOMPARE(begun.size(), runs.size());
        for (qsizetype i = 0; i < runs.size(); ++i) {
            const HistoryAnswer answer = AnswerIn(begun, i);
            QCOMPARE(answer.run, numbers[i]);
            QVERIFY(answer.ok);
            QCOMPARE(answer.error, QString());
            QStringList found;
            for (const QString &address : Addresses(runs[i].listed)) {
                if (!answer.earlier.contains(address))
                    found << address;
            }
            QCOMPARE(found, Addresses(runs[i].expectedNew));
            QCOMPARE(AnswerIn(ended, i).run, numbers[i]);
            QVERIFY(AnswerIn(ended, i).ok);
        }
    }

    // Going away right after the requests: what was handed over is written first.
    void destroyedAfterTheRequests()
    {
        const QString path = PathFor("destroyed");
        {
            HistoryThread history(path);
            history.EndRun(history.BeginRun(Key(QStringLiteral("apple"))), Listed(QStringLiteral("a b")));
        }
        ResultHistory look(path);
        QVERIFY(look.BeginRun(Key(QStringLiteral("apple"))));
        const QStringList written = Addresses(QStringLiteral("a b"));
        QCOMPARE(look.EarlierAddresses(), QSet<QString>(written.begin(), written.end()));
    }

    // Another program holds the file: the thread that asks goes on turning its event loop, and
    // once the file is free the answer comes.
    void lockedFileHoldsNoOne()
    {
        const QString path = PathFor("locked");
        HistoryThread history(path);
        QSignalSpy ended(&history, &HistoryThread::ended);
        history.EndRun(history.BeginRun(Key(QStringLiteral("apple"))), Listed(QStringLiteral("a")));
        QVERIFY(ended.wait());

        HistoryFile other(path);
        QTRY_VERIFY(other.Lock()); // once the pruning after the write lets go
        QSignalSpy begun(&history, &HistoryThread::begun);
        int ticks = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
        tick.start(10);
        QTimer::singleShot(ResultHistory::BusyTimeoutMs / 5, [&other] { other.Unlock(); });
        history.BeginRun(Key(QStringLiteral("apple")));
        QVERIFY(begun.wait(ResultHistory::BusyTimeoutMs));
        // The answer waited for the lock, and the event loop turned meanwhile.
        QVERIFY(ticks > 0);
        const HistoryAnswer answer = AnswerIn(begun, 0);
        QVERIFY2(answer.ok, qPrintable(answer.error));
        QCOMPARE(answer.earlier.size(), 1);
    }

    // Closing while the file stays locked: the wait gives up at the deadline, says why, and later
    // waits do not wait again; once the file is free, the answers come after all.
    void waitGivesUpOnALockedFile()
    {
        const QString path = PathFor("stuck");
        HistoryFile other(path);
        QVERIFY(other.Lock());
        HistoryThread history(path);
        QSignalSpy begun(&history, &HistoryThread::begun);
        history.BeginRun(Key(QStringLiteral("apple")));
        QVERIFY(!history.Finish(QDeadlineTimer(200)));
        QCOMPARE(begun.size(), 0);
        QVERIFY(history.NoAnswerError().contains(path));
        QVERIFY(!history.Finish(QDeadlineTimer(QDeadlineTimer::Forever)));

        QVERIFY(other.Unlock());
        QTRY_VERIFY_WITH_TIMEOUT(history.Finish(QDeadlineTimer(0)), ResultHistory::BusyTimeoutMs);
        QCOMPARE(begun.size(), 1);
        QVERIFY(AnswerIn(begun, 0).ok);
    }

    // A file locked past the busy timeout: the begin fails and says why; the run's end writes
    // nothing; the next run, on a free file, works.
    void lockedPastTheBusyTimeout()
    {
        const QString path = PathFor("locked long");
        HistoryThread history(path);
        QSignalSpy begun(&history, &HistoryThread::begun);
        QSignalSpy ended(&history, &HistoryThread::ended);
        {
            HistoryFile other(path);
            QVERIFY(other.Lock());
            history.EndRun(history.BeginRun(Key(QStringLiteral("apple"))), Listed(QStringLiteral("a")));
            QVERIFY(ended.wait(2 * ResultHistory::BusyTimeoutMs));
        }
        QVERIFY(!AnswerIn(begun, 0).ok);
        QVERIFY2(AnswerIn(begun, 0).error.contains(QStringLiteral("another program is using it")),
                 qPrintable(AnswerIn(begun, 0).error));
        QVERIFY(!AnswerIn(ended, 0).ok);

        history.EndRun(history.BeginRun(Key(QStringLiteral("apple"))), Listed(QStringLiteral("a")));
        QVERIFY(ended.wait());
        QVERIFY(AnswerIn(begun, 1).ok);
        QVERIFY(AnswerIn(begun, 1).earlier.isEmpty());
        QCOMPARE(AnswerIn(begun, 1).error, QString());
        QVERIFY(AnswerIn(ended, 1).ok);
    }

    // A long pruning goes a step at a time, and a run that begins meanwhile is answered between
    // two steps rather than after the last.
    void requestsGoBetweenPruningSteps()
    {
        const QString path = PathFor("pruning");
        QVERIFY(FillHistory(path, {{QStringLiteral("apple"), 300000, 1}}));
        HistoryThread history(path);
        QSignalSpy begun(&history, &HistoryThread::begun);
        history.EndRun(history.BeginRun(Key(QStringLiteral("apple"))), Listed(QStringLiteral("a")));
        history.BeginRun(Key(QStringLiteral("pie")));
        HistoryFile look(path, ResultHistory::BusyTimeoutMs); // waits out a step's commit
        qint64 whenAnswered = -1;
        connect(&history, &HistoryThread::begun, [&](const HistoryAnswer &answer) {
            if (answer.earlier.isEmpty())
                whenAnswered = look.Number(QStringLiteral("SELECT COUNT(*) FROM listed"));
        });
        QTRY_COMPARE(begun.size(), 2);
        QVERIFY2(whenAnswered > 10000 + ResultHistory::PruneStepRows, qPrintable(QString::number(whenAnswered)));
        QTRY_COMPARE_WITH_TIMEOUT(look.Counts(), (RowCounts{{QStringLiteral("apple"), 10000}}), 120000);
    }
};

QTEST_GUILESS_MAIN(TestHistoryThread)
#include "test_history_thread.moc"
