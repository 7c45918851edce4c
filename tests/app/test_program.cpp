#include "app/main_window.h"
#include "app/quorlin_app.h"
#include "tests/support/test_main.h"

#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace quorlin;

// The program as a whole: the real start path, and the real executable.
class TestProgram : public QObject
{
    Q_OBJECT

private:
    static QProcessEnvironment Environment(const QTemporaryDir &home)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
        env.insert(QStringLiteral("HOME"), home.path());
        return env;
    }

private Q_SLOTS:
    void executableWithoutADisplaySaysSo()
    {
        QTemporaryDir home;
        QProcessEnvironment env = Environment(home);
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(QUORLIN_EXECUTABLE), {});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        QVERIFY(process.readAllStandardError().contains("needs a graphical display"));
    }

    void executableStartsAndCreatesItsStore()
    {
        QTemporaryDir home;
        QProcess process;
        process.setProcessEnvironment(Environment(home));
        process.start(QStringLiteral(QUORLIN_EXECUTABLE), {});
        QVERIFY(process.waitForStarted());
        // The site table is read at creation, which creates the store.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(home.filePath(QStringLiteral("Quorlin/Quorlin.conf"))), 30000);
        QTest::qWait(500);
        QCOMPARE(process.state(), QProcess::Running);
        process.terminate();
        QVERIFY(process.waitForFinished(30000));
    }

    // Runs last: once the application has been told to quit, no event loop runs again.
    void startShowsTheMainWindowAndExitEndsIt()
    {
        QTemporaryDir home;
        qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
        QStandardPaths::setTestModeEnabled(false);
        bool shown = false;
        QList<QSize> iconSizes;
        QTimer::singleShot(0, [&shown, &iconSizes] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (auto *form = qobject_cast<MainWindow *>(window)) {
                    shown = QTest::qWaitForWindowExposed(form);
                    iconSizes = form->windowIcon().availableSizes();
                    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("exitButton")), Qt::LeftButton);
                }
            }
        });
        QCOMPARE(RunQuorlin(*qApp), 0);
        QVERIFY(shown);
        // The window icon comes from the resources of a static library: every rendered size must
        // have reached the program, from the menu's smallest to the largest.
        for (const QSize size : {QSize(16, 16), QSize(32, 32), QSize(48, 48), QSize(256, 256)})
            QVERIFY2(iconSizes.contains(size), qPrintable(QStringLiteral("%1 px missing").arg(size.width())));
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("example.quorlin.Quorlin"));
    }
};

QUORLIN_TEST_MAIN(TestProgram)
#include "test_program.moc"
