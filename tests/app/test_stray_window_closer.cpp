#include "app/input_urls_dialog.h"
#include "app/main_window.h"
#include "app/stray_window_closer.h"
#include "branding/about_dialog.h"
#include "tests/support/temp_stores.h"
#include "tests/support/test_main.h"
#include "tests/support/test_session.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <signal.h>
#include <unistd.h>

using namespace quorlin;

namespace {

// The fields of /proc/<pid>/stat after the process's name, or nothing when there is no such process.
std::string StatAfterName(qint64 pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(file, stat))
        return {};
    const auto nameEnd = stat.rfind(')');
    return nameEnd != std::string::npos ? stat.substr(nameEnd + 1) : std::string();
}

// The state letter of the process, or 0 when there is no such process.
char ProcessState(qint64 pid)
{
    std::istringstream fields(StatAfterName(pid));
    char state = 0;
    fields >> state;
    return state;
}

qint64 ParentProcess(qint64 pid)
{
    std::istringstream fields(StatAfterName(pid));
    char state = 0;
    qint64 parent = 0;
    fields >> state >> parent;
    return parent;
}

// The helper program and its window. Started as a child of the test, its window is one of
// Quorlin's own, as a browser helper process's would be; started detached, so that it is no
// descendant of the test, it is another program. Its output goes to a file either way.
class WindowHelper final
{
public:
    explicit WindowHelper(bool detached = false)
        : m_detached(detached)
    {
    }
    ~WindowHelper() { Kill(); }

    // Starts the helper and waits until its window is up and the focus is where it was told. The
    // events of the test are left waiting meanwhile.
    bool Start(const QStringList &arguments)
    {
        if (!m_dir.isValid())
            return false;
        m_process.setProgram(QStringLiteral(X11_WINDOW_HELPER));
        m_process.setArguments(arguments);
        m_process.setStandardOutputFile(m_dir.filePath(QStringLiteral("output")));
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (m_detached) {
            if (!m_process.startDetached(&m_pid))
                return false;
        } else {
            m_process.start();
            if (!m_process.waitForStarted(5000))
                return false;
            m_pid = m_process.processId();
        }
        QElapsedTimer waited;
        waited.start();
        while (Output() != "ready\n") {
            if (waited.elapsed() > 5000 || !Running())
                return false;
            QThread::msleep(10);
        }
        return true;
    }

    bool Detached() const { return m_detached; }
    qint64 Pid() const { return m_pid; }
    QProcess &Process() { return m_process; }

    // A process that has exited and is left for its parent to collect no longer runs.
    bool Running() const
    {
        const char state = m_pid > 0 ? ProcessState(m_pid) : 0;
        return state != 0 && state != 'Z' && state != 'X';
    }

    QByteArray Output() const
    {
        QFile file(m_dir.filePath(QStringLiteral("output")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void Kill()
    {
        if (Running())
            ::kill(static_cast<pid_t>(m_pid), SIGKILL);
        if (!m_detached) {
            m_process.waitForFinished(5000);
            return;
        }
        // Gone with its connection to the X server, so that it plays no window manager any more.
        QElapsedTimer waited;
        waited.start();
        while (Running() && waited.elapsed() < 5000)
            QThread::msleep(10);
    }

private:
    bool m_detached;
    QTemporaryDir m_dir;
    QProcess m_process;
    qint64 m_pid = 0;
};

} // namespace

// Runs on a real X server with no window manager (xvfb-run), against windows of the test process
// itself and of helper processes, children of the test (which count as Quorlin's own) or detached
// from it (other programs).
class TestStrayWindowCloser : public QObject
{
    Q_OBJECT

private:
    TempStores m_stores;

    SettingsStore NewStore() { return m_stores.New(); }

    static bool ShowActive(QWidget &window)
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    // A window that was asked to close has gone within moments; one that was not is still there
    // a second later.
    static void VerifyClosed(WindowHelper &helper, bool closed)
    {
        if (closed) {
            QTRY_VERIFY_WITH_TIMEOUT(!helper.Running(), 5000);
            QCOMPARE(helper.Output(), QByteArray("ready\nclosed\n"));
            if (!helper.Detached()) {
                QTRY_COMPARE_WITH_TIMEOUT(helper.Process().state(), QProcess::NotRunning, 5000);
                QCOMPARE(helper.Process().exitStatus(), QProcess::NormalExit);
                QCOMPARE(helper.Process().exitCode(), 0);
            }
        } else {
            QTest::qWait(1000);
            QVERIFY(helper.Running());
            QCOMPARE(helper.Output(), QByteArray("ready\n"));
            helper.Kill();
        }
    }

private Q_SLOTS:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }

    // Ownership follows the parent links in /proc, whatever the processes are called.
    void ownProcess()
    {
        QVERIFY(StrayWindowCloser::OwnProcess(QCoreApplication::applicationPid()));
        QVERIFY(!StrayWindowCloser::OwnProcess(::getppid()));
        QVERIFY(!StrayWindowCloser::OwnProcess(1));
        QVERIFY(!StrayWindowCloser::OwnProcess(0));
        QVERIFY(!StrayWindowCloser::OwnProcess(-1));
        QVERIFY(!StrayWindowCloser::OwnProcess(4294967295));

        // A name with spaces and parentheses cannot pass for the fields that follow it.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString odd = dir.filePath(QStringLiteral("x) S 1 (y"));
        QVERIFY(QFile::link(QStringLiteral("/bin/sleep"), odd));
        QProcess child;
        child.start(odd, {QStringLiteral("30")});
        QVERIFY(child.waitForStarted(5000));
        QVERIFY(StrayWindowCloser::OwnProcess(child.processId()));
        child.kill();
        child.waitForFinished(5000);
    }

    void activationTaken_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("detached");
        QTest::addColumn<bool>("closed");

        const QString ie = QStringLiteral("Start page - Internet Explorer");
        const QString firefox = QStringLiteral("Internet Explorer - Wikipedia - Mozilla Firefox");
        const QString self = QString::number(QCoreApplication::applicationPid());
        // First, so that the rows after them also meet the announcement that a killed window
        // manager leaves behind on the root window.
        QTest::newRow("window manager's close request") << QStringList{"--fake-wm", "--net-title", ie} << false << true;
        QTest::newRow("window manager, another program")
            << QStringList{"--fake-wm", "--net-title", firefox} << true << false;
        QTest::newRow("window manager, other title")
            << QStringList{"--fake-wm", "--net-title", "Terminal", "--wm-title", ie} << false << false;
        QTest::newRow("window manager names no active window")
            << QStringList{"--fake-wm", "--no-active", "--net-title", ie} << false << false;

        // The title, on windows of Quorlin's own.
        QTest::newRow("title ends in the text") << QStringList{"--net-title", ie, "--wm-title", ie} << false << true;
        QTest::newRow("text inside, _NET_WM_NAME only")
            << QStringList{"--net-title", "Internet Explorer cannot display the webpage"} << false << true;
        QTest::newRow("WM_NAME only") << QStringList{"--wm-title", ie} << false << true;
        QTest::newRow("focus on a sub-window") << QStringList{"--wm-title", ie, "--focus", "child"} << false << true;
        QTest::newRow("lower case") << QStringList{"--net-title", "start page - internet explorer"} << false << false;
        QTest::newRow("upper case") << QStringList{"--wm-title", "START PAGE - INTERNET EXPLORER"} << false << false;
        QTest::newRow("other title") << QStringList{"--net-title", "Terminal", "--wm-title", "Terminal"} << false
                                     << false;
        QTest::newRow("_NET_WM_NAME goes before WM_NAME")
            << QStringList{"--net-title", "Notes", "--wm-title", ie} << false << false;
        QTest::newRow("activation to no window") << QStringList{"--net-title", ie, "--focus", "none"} << false << false;
        QTest::newRow("window keeps no focus") << QStringList{"--net-title", ie, "--focus", "keep"} << false << false;

        // Whose window it is.
        QTest::newRow("own, a web page's title") << QStringList{"--net-title", firefox} << false << true;
        QTest::newRow("another program, a web page's title") << QStringList{"--net-title", firefox} << true << false;
        QTest::newRow("another program, WM_NAME only") << QStringList{"--wm-title", ie} << true << false;
        QTest::newRow("another program, focus on a sub-window")
            << QStringList{"--wm-title", ie, "--focus", "child"} << true << false;
        QTest::newRow("grandchild process") << QStringList{"--net-title", ie, "--fork"} << false << true;
        // The pid counts, not the connection: this also shows that the closing of a detached
        // helper's window would be seen.
        QTest::newRow("another program names our pid") << QStringList{"--net-title", ie, "--pid", self} << true << true;
        QTest::newRow("names our parent's pid")
            << QStringList{"--net-title", ie, "--pid", QString::number(::getppid())} << false << false;
        QTest::newRow("names pid 1") << QStringList{"--net-title", ie, "--pid", "1"} << false << false;
        QTest::newRow("names no process") << QStringList{"--net-title", ie, "--pid", "4294967295"} << false << false;
        QTest::newRow("no _NET_WM_PID") << QStringList{"--net-title", ie, "--pid", "none"} << false << false;
        QTest::newRow("no WM_CLIENT_MACHINE") << QStringList{"--net-title", ie, "--machine", "none"} << false << true;
        QTest::newRow("another machine") << QStringList{"--net-title", ie, "--machine", "elsewhere.example"} << false
                                         << false;
        QTest::newRow("our pid from another machine")
            << QStringList{"--net-title", ie, "--pid", self, "--machine", "elsewhere.example"} << true << false;
    }

    void activationTaken()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, detached);
        QFETCH(bool, closed);

        TestSession session;
        MainWindow form(*session);
        QVERIFY(ShowActive(form));
        WindowHelper helper(detached);
        QVERIFY(helper.Start(arguments));
        QCOMPARE(ParentProcess(helper.Pid()) == QCoreApplication::applicationPid(), !detached);
        if (!arguments.contains(QStringLiteral("keep")))
            QTRY_VERIFY(!form.isActiveWindow());
        else
            QTest::qWait(600);
        VerifyClosed(helper, closed);
    }

    // A window of the test process itself, as Qt makes it, with the title.
    void ownWindowInThisProcess()
    {
        TestSession session;
        MainWindow form(*session);
        QVERIFY(ShowActive(form));
        QWidget stray;
        stray.setWindowTitle(QStringLiteral("Internet Explorer - Wikipedia - Mozilla Firefox"));
        stray.resize(240, 120);
        QVERIFY(ShowActive(stray));
        QVERIFY(!form.isActiveWindow());
        QTRY_VERIFY_WITH_TIMEOUT(!stray.isVisible(), 5000);
        QVERIFY(form.isVisible());
    }

    // A window of Quorlin's own takes the activation while a browser window of its own, one that
    // would be closed had it taken the activation, stands by.
    void ownDialogs_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("About") << "About";
        QTest::newRow("Input URLs") << "Input URLs";
    }

    void ownDialogs()
    {
        QFETCH(QString, dialog);

        TestSession session;
        MainWindow form(*session);
        AboutDialog about(&form);
        InputUrlsDialog inputUrls(session->UserSettings(), &form);
        QDialog *shown = dialog == QLatin1String("About") ? static_cast<QDialog *>(&about) : &inputUrls;
        QVERIFY(ShowActive(form));
        WindowHelper helper;
        QVERIFY(helper.Start({"--net-title", "Start page - Internet Explorer", "--focus", "keep"}));

        shown->show();
        shown->activateWindow();
        // A dialog counts as active while its parent is; wait for the activation itself to move.
        QTRY_COMPARE(QApplication::activeWindow(), shown);
        QVERIFY(!form.isActiveWindow());
        VerifyClosed(helper, false);
        QVERIFY(shown->isVisible());
    }

    // The close request is only queued: a helper process that does not answer cannot hold Quorlin
    // up, and its window closes once it runs again.
    void hungProgram()
    {
        TestSession session;
        MainWindow form(*session);
        QVERIFY(ShowActive(form));
        WindowHelper helper;
        QVERIFY(helper.Start({"--net-title", "Start page - Internet Explorer", "--stop"}));
        QTRY_VERIFY(!form.isActiveWindow());
        // Still answering, while the helper has not taken the request.
        bool answered = false;
        QTimer::singleShot(0, &form, [&answered] { answered = true; });
        QTRY_VERIFY(answered);
        QCOMPARE(helper.Process().state(), QProcess::Running);
        ::kill(static_cast<pid_t>(helper.Pid()), SIGCONT);
        VerifyClosed(helper, true);
    }
};

QUORLIN_TEST_MAIN(TestStrayWindowCloser)
#include "test_stray_window_closer.moc"
