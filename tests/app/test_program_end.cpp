#include "common/query.h"
#include "history/result_history.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/fixture_server.h"
#include "tests/support/history_file.h"
#include "tests/support/started_programs.h"
#include "tests/support/waiting_forum.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>

using namespace quorlin;

// The built program on a desktop of its own (desktop_session.sh: a tray and a notification
// daemon), ended in the middle of a watch's run every way a desktop ends it: from the tray's Quit
// with the window shown, and by SIGTERM, SIGINT and SIGHUP. Each way ends the process with the
// run's results kept in the history, the site's login cookie kept in the profile, and no Chromium
// process left behind.
class TestProgramEnd : public QObject
{
    Q_OBJECT

private:
    FixtureServer m_server;
    std::unique_ptr<QTemporaryDir> m_home;
    ProcessMark m_mark;

    QString HistoryPath() const { return m_home->filePath(QStringLiteral("data/Quorlin/history.sqlite")); }

    QProcessEnvironment Environment() const
    {
        return HomeEnvironment(m_mark.Marked(QProcessEnvironment::systemEnvironment()), m_home->path(), Desktop::Kept);
    }

    // The forum in the store and a watch of apples on it that has never run: it runs at start.
    void Prepare(const WaitingForum &forum)
    {
        QDir().mkpath(m_home->filePath(QStringLiteral("config/Quorlin")));
        QFile store(m_home->filePath(QStringLiteral("config/Quorlin/Quorlin.conf")));
        QVERIFY(store.open(QIODevice::WriteOnly));
        store.write(forum.Store() + "[Watches]\nName1=apple\nKeywords1=apple\nCombinator1=OR\nInterval1=60\n");
    }

    // The program with its window, as a user starts it; once the watch's run waits at the forum's
    // third thread.
    void StartDuringARun(QProcess &program, const WaitingForum &forum)
    {
        program.setProcessEnvironment(Environment());
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(QUORLIN_EXECUTABLE), {});
        QVERIFY(program.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(forum.Waiting(), 120000);
    }

    static bool Ended(QProcess &process)
    {
        if (process.state() == QProcess::NotRunning)
            return true;
        QSignalSpy finished(&process, &QProcess::finished);
        return finished.wait(120000);
    }

    // Which of the forum's threads the history holds for the watch's query.
    QStringList Kept(const WaitingForum &forum)
    {
        HistoryFile look(HistoryPath());
        const QString key = ResultHistory::QueryKey(ParseQuery(QStringLiteral("apple"), Combinator::Or));
        QStringList kept;
        for (const QString &address : forum.Threads())
            if (look.Number(QStringLiteral("SELECT COUNT(*) FROM listed JOIN queries ON id = query_id "
                                           "WHERE key = ? AND address = ?"),
                            {key, address})
                == 1)
                kept << address;
        return kept;
    }

    // What a user sees next: the session cookie the forum gave is sent again, and nothing the
    // ended run listed is new. The run had listed at least the first thread.
    void CheckKept(WaitingForum &forum)
    {
        const QStringList kept = Kept(forum);
        QVERIFY(kept.contains(forum.Threads().constFirst()));
        forum.Answer();
        const qsizetype before = forum.Cookies().size();
        QCOMPARE(forum.Cookies().constFirst(), QString());
        QProcess next;
        next.setProcessEnvironment(Environment());
        next.start(QStringLiteral(QUORLIN_EXECUTABLE), {"search", "--new-only", "apple"});
        QVERIFY(Ended(next));
        QVERIFY2(next.exitCode() <= 1, next.readAllStandardError().constData());
        const QByteArray newOnes = next.readAllStandardOutput();
        for (const QString &address : forum.Threads())
            QVERIFY2(kept.contains(address) != newOnes.contains(address.toUtf8() + '\t'), qPrintable(address));
        QVERIFY2(forum.CookieSentFrom(before), qPrintable(forum.Cookies().join(u'|')));
        QVERIFY(m_mark.LeftBehind().isEmpty());
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.Listen()); }

    void init() { m_home = std::make_unique<QTemporaryDir>(); }

    // Quit in the tray icon's menu, with the main window shown: the window would hide to the tray
    // on a close, and must not hold the program.
    void trayQuitEndsTheProgram()
    {
        WaitingForum forum(m_server);
        Prepare(forum);
        QProcess program;
        StartDuringARun(program, forum);

        // trayer holds the program's icon, the only one, at the top right of the screen.
        const auto found = RunTool(QStringLiteral("xdotool"),
                                   {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                    QStringLiteral("--class"), QStringLiteral("trayer")});
        QVERIFY(found && !found->trimmed().isEmpty());
        const QString tray = QString::fromLatin1(found->trimmed().split('\n').constFirst());
        const auto geometry =
            RunTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), tray});
        QVERIFY(geometry);
        QHash<QByteArray, int> shell;
        for (const QByteArray &line : geometry->split('\n'))
            if (const qsizetype equals = line.indexOf('='); equals > 0)
                shell.insert(line.left(equals), line.mid(equals + 1).toInt());
        QVERIFY(shell.value("WIDTH") > 0);
        const int x = shell.value("X") + shell.value("WIDTH") / 2;
        const int y = shell.value("Y") + shell.value("HEIGHT") / 2;
        QVERIFY(RunTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(x), QString::number(y),
                                                    QStringLiteral("click"), QStringLiteral("3")}));
        // The menu's Quit, by its mnemonic, once the menu is up: pressed until it is.
        for (int tries = 0; tries < 20 && program.state() != QProcess::NotRunning; ++tries) {
            RunTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("q")});
            program.waitForFinished(1000);
        }
        QVERIFY(Ended(program));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(m_mark.LeftBehind().isEmpty());
        CheckKept(forum);
    }

    void signalsEndTheProgramAsQuitDoes_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    // The exit status is the signal's, as whoever sent it expects.
    void signalsEndTheProgramAsQuitDoes()
    {
        QFETCH(int, signal);
        WaitingForum forum(m_server);
        Prepare(forum);
        QProcess program;
        StartDuringARun(program, forum);
        QVERIFY(::kill(pid_t(program.processId()), signal) == 0);
        QVERIFY(Ended(program));
        QCOMPARE(program.exitStatus(), QProcess::CrashExit);
        QCOMPARE(program.exitCode(), signal);
        QVERIFY(m_mark.LeftBehind().isEmpty());
        CheckKept(forum);
    }
};

QTEST_GUILESS_MAIN(TestProgramEnd)
#include "test_program_end.moc"
