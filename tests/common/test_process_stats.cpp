/*
 * Tests reading process data from the text of a stat file and from the running system. Fixed lines
 * go through ParseProcStat, whose result gives the name, state, parent and tick counts. A real
 * child process then checks that listing processes, walking down to descendants and reading the
 * parent agree with each other.
 */
#include "common/process_stats.h"

#include <QProcess>
#include <QTest>

#include <unistd.h>

using namespace quorlin;

class TestProcessStats : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A process names itself: its name may hold blanks and parentheses, and the fields are read
    // after the last of them.
    void parsesStatLines_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<qint64>("parent");
        QTest::addColumn<double>("userTicks");
        // Fields count from zero at the state: S is 0, the parent 42 is 1 and the user ticks 15
        // are 11, the index parsesStatLines() passes to Ticks.
        const QByteArray tail = " S 42 7 7 0 -1 4194560 100 0 0 0 15 3 0 0 20 0 1 0 9\n";
        QTest::newRow("plain") << QByteArray("123 (quorlin)") + tail << "quorlin" << QByteArray("S") << qint64(42)
                               << 15.0;
        QTest::newRow("blanks and parentheses")
            << QByteArray("123 (a (b) c) d)") + tail << "a (b) c) d" << QByteArray("S") << qint64(42) << 15.0;
        // The line stops after six fields, so index 11 does not exist and the ticks read as 0.
        QTest::newRow("a zombie") << QByteArray("9 (gone) Z 1 9 9 0 -1\n") << "gone" << QByteArray("Z") << qint64(1)
                                  << 0.0;
        QTest::newRow("no stat") << QByteArray("garbage") << "" << QByteArray() << qint64(0) << 0.0;
        QTest::newRow("nothing") << QByteArray() << "" << QByteArray() << qint64(0) << 0.0;
    }

    void parsesStatLines()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, name);
        QFETCH(QByteArray, state);
        QFETCH(qint64, parent);
        QFETCH(double, userTicks);
        const ProcStat stat = ParseProcStat(text);
        QCOMPARE(stat.name, name);
        QCOMPARE(stat.State(), state);
        QCOMPARE(stat.Parent(), parent);
        QCOMPARE(stat.Ticks(11), userTicks);
    }

    // A child this process started is found below it, and this process's own stat names its parent.
    void findsChildrenAndParents()
    {
        QProcess child;
        child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        // The process id is only valid once the child has started. If a check fails and returns
        // early, the QProcess destructor kills the child.
        QVERIFY(child.waitForStarted());
        QVERIFY(ProcessIds().contains(child.processId()));
        QVERIFY(DescendantsOf(getpid()).contains(child.processId()));
        QCOMPARE(ParseProcStat(ProcFile(child.processId(), "stat")).Parent(), qint64(getpid()));
        QVERIFY(!DescendantsOf(child.processId()).contains(getpid()));
        child.kill();
        child.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(TestProcessStats)
#include "test_process_stats.moc"
