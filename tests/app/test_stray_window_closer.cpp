#include "app/main_window.h"
#include "branding/about_dialog.h"
#include "config/input_urls_dialog.h"
#include "tests/support/temp_stores.h"
#include "tests/support/test_main.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

#include <signal.h>

// Runs on a real X server with no window manager (xvfb-run), against windows of a second process.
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

    // Starts the helper and waits until its window is up and the focus is where it was told.
    static bool StartHelper(QProcess &helper, const QStringList &arguments)
    {
        helper.setProgram(QStringLiteral(X11_WINDOW_HELPER));
        helper.setArguments(arguments);
        helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        helper.start();
        if (!helper.waitForStarted(5000))
            return false;
        while (!helper.canReadLine()) {
            if (!helper.waitForReadyRead(5000))
                return false;
        }
        return helper.readLine().trimmed() == "ready";
    }

    // A window that was asked to close has gone within moments; one that was not is still there
    // a second later.
    static void VerifyClosed(QProcess &helper, bool closed)
    {
        if (closed) {
            QTRY_COMPARE_WITH_TIMEOUT(helper.state(), QProcess::NotRunning, 5000);
            QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
            QCOMPARE(helper.exitCode(), 0);
            QCOMPARE(helper.readAll().trimmed(), QByteArray("closed"));
        } else {
            QTest::qWait(1000);
            QCOMPARE(helper.state(), QProcess::Running);
            helper.kill();
            helper.waitForFinished(5000);
        }
    }

private Q_SLOTS:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }

    void activationTakenByAnotherProgram_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("closed");

        const QString ie = QStringLiteral("Start page - Internet Explorer");
        // First, so that the rows after them also meet the announcement that a killed window
        // manager leaves behind on the root window.
        QTest::newRow("window manager's close request") << QStringList{"--fake-wm", "--net-title", ie} << true;
        QTest::newRow("window manager, other title")
            << QStringList{"--fake-wm", "--net-title", "Terminal", "--wm-title", ie} << false;
        QTest::newRow("window manager names no active window")
            << QStringList{"--fake-wm", "--no-active", "--net-title", ie} << false;
        QTest::newRow("title ends in the text") << QStringList{"--net-title", ie, "--wm-title", ie} << true;
        QTest::newRow("text inside, _NET_WM_NAME only")
            << QStringList{"--net-title", "Internet Explorer cannot display the webpage"} << true;
        QTest::newRow("WM_NAME only") << QStringList{"--wm-title", ie} << true;
        QTest::newRow("focus on a sub-window") << QStringList{"--wm-title", ie, "--focus", "child"} << true;
        QTest::newRow("lower case") << QStringList{"--net-title", "start page - internet explorer"} << false;
        QTest::newRow("upper case") << QStringList{"--wm-title", "START PAGE - INTERNET EXPLORER"} << false;
        QTest::newRow("other program") << QStringList{"--net-title", "Terminal", "--wm-title", "Terminal"} << false;
        QTest::newRow("_NET_WM_NAME goes before WM_NAME")
            << QStringList{"--net-title", "Notes", "--wm-title", ie} << false;
        QTest::newRow("activation to no window") << QStringList{"--net-title", ie, "--focus", "none"} << false;
        QTest::newRow("window keeps no focus") << QStringList{"--net-title", ie, "--focus", "keep"} << false;
    }

    void activationTakenByAnotherProgram()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, closed);

        TForm1 form(NewStore());
        QVERIFY(ShowActive(form));
        QProcess helper;
        QVERIFY(StartHelper(helper, arguments));
        if (!arguments.contains(QStringLiteral("keep")))
            QTRY_VERIFY(!form.isActiveWindow());
        else
            QTest::qWait(600);
        VerifyClosed(helper, closed);
    }

    // A window of Quorlin's own takes the activation while a browser window stands by.
    void ownDialogs_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("About") << "About";
        QTest::newRow("Input URLs") << "Input URLs";
    }

    void ownDialogs()
    {
        QFETCH(QString, dialog);

        TForm1 form(NewStore());
        TForm2 about(&form);
        TForm3 inputUrls(form.Store(), &form);
        QDialog *shown = dialog == QLatin1String("About") ? static_cast<QDialog *>(&about) : &inputUrls;
        QVERIFY(ShowActive(form));
        QProcess helper;
        QVERIFY(StartHelper(helper, {"--net-title", "Start page - Internet Explorer", "--focus", "keep"}));

        shown->show();
        shown->activateWindow();
        // A dialog counts as active while its parent is; wait for the activation itself to move.
        QTRY_COMPARE(QApplication::activeWindow(), shown);
        QVERIFY(!form.isActiveWindow());
        VerifyClosed(helper, false);
        QVERIFY(shown->isVisible());
    }

    // The close request is only queued: a program that does not answer cannot hold Quorlin up,
    // and its window closes once it runs again.
    void hungProgram()
    {
        TForm1 form(NewStore());
        QVERIFY(ShowActive(form));
        QProcess helper;
        QVERIFY(StartHelper(helper, {"--net-title", "Start page - Internet Explorer", "--stop"}));
        QTRY_VERIFY(!form.isActiveWindow());
        // Still answering, while the other program has not taken the request.
        QElapsedTimer responsive;
        responsive.start();
        QTest::qWait(300);
        QVERIFY(responsive.elapsed() < 2000);
        QCOMPARE(helper.state(), QProcess::Running);
        ::kill(static_cast<pid_t>(helper.processId()), SIGCONT);
        VerifyClosed(helper, true);
    }
};

QUORLIN_TEST_MAIN(TestStrayWindowCloser)
#include "test_stray_window_closer.moc"
