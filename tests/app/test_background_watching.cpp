#include "app/background_watching.h"
#include "app/main_window.h"
#include "app/quorlin_app.h"
#include "app/result_list_model.h"
#include "config/settings_keys.h"
#include "config/stored_sites.h"
#include "desktop/desktop_notifications.h"
#include "engine/search_controller.h"
#include "engine/session.h"
#include "engine/watcher.h"
#include "history/result_history.h"
#include "search/search_browsers.h"
#include "tests/support/child.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/fixture_server.h"
#include "tests/support/history_file.h"
#include "tests/support/test_main.h"
#include "watch/watch_store.h"

#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>

using namespace quorlin;

namespace {

// The summaries of the notices dunst has shown and closed, oldest first.
QStringList ClosedSummaries()
{
    QStringList summaries;
    for (const QJsonObject &notice : DunstHistory())
        summaries.append(DunstField(notice, QStringLiteral("summary")));
    return summaries;
}

} // namespace

// Watching in the background on a real desktop: a notification daemon (dunst) and an XEmbed tray
// (trayer), started for the test by desktop_session.sh, and real pages on the test's server.
class TestBackgroundWatching : public QObject
{
    Q_OBJECT

private:
    FixtureServer m_server;
    QTemporaryDir m_dir;
    // The program as it runs, on a session of the test's own; its end is the test's to see.
    std::unique_ptr<QuorlinApp> m_program;
    Session *m_session = nullptr;
    MainWindow *m_window = nullptr;

    QString Forum() const { return m_server.Address(QStringLiteral("/forum")); }
    QString HistoryPath() const { return m_dir.filePath(QStringLiteral("history.sqlite")); }

    // What the history holds for a query and an address: 1 or 0.
    qint64 Kept(const QString &keywords, const QString &path)
    {
        HistoryFile look(HistoryPath());
        return look.Number(QStringLiteral("SELECT COUNT(*) FROM listed JOIN queries ON id = query_id "
                                          "WHERE key = ? AND address = ?"),
                           {ResultHistory::QueryKey(ParseQuery(keywords, Combinator::Or)), m_server.Address(path)});
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.Listen());
        m_server.Page(QStringLiteral("/forum"), R"(<a href="/t1">Apple pie</a> <a href="/t2">Apple tart</a>
            <a href="/t3">Apple crumble</a> <a href="/p1">Pear thread</a> <a href="/k1">Kiwi one</a>)");
        FixtureServer::Response slow;
        slow.body = R"(<a href="/k2">Kiwi two</a>)";
        slow.delayMs = 60000;
        m_server.Set(QStringLiteral("/slow"), slow);

        const QString storePath = m_dir.filePath(QStringLiteral("Quorlin.conf"));
        QFile store(storePath);
        QVERIFY(store.open(QIODevice::WriteOnly));
        store.write(QStringLiteral("[General]\nURL1=%1\nMenu1=*\nURL2=%2\n")
                        .arg(Forum(), m_server.Address(QStringLiteral("/slow")))
                        .toUtf8());
        store.close();
        Watch apple;
        apple.name = QStringLiteral("apple");
        apple.keywords = QStringLiteral("apple");
        WatchStore(SettingsStore(storePath)).Save({apple});

        m_program = std::make_unique<QuorlinApp>(
            std::make_unique<Session>(SettingsStore(storePath), std::make_unique<HiddenBrowsers>(1), HistoryPath()));
        m_session = &m_program->Engine();
        m_window = &m_program->Window();
        Dunstctl({QStringLiteral("history-clear")});
    }

    void cleanupTestCase() { m_program.reset(); }

    // Run on a desktop without a tray: closing the window quits as it always did, watches or not.
    void withoutATrayClosingQuits()
    {
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        m_program->Show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QVERIFY(!m_program->Watching().HasTray());
        QVERIFY(!m_session->Watches().Watches().isEmpty());
        QSignalSpy ended(m_program.get(), &QuorlinApp::ended);
        QVERIFY(m_window->close());
        QCOMPARE(ended.size(), 1);
        QVERIFY(!m_session->Controller().IsRunning());
    }

    // A watch run finds three new threads: one notification, and the list the user looks at stays.
    void aRunWithNewResultsNotifiesOnce()
    {
        SearchController &controller = m_session->Controller();
        QCOMPARE(controller.StartQuickSearch(ParseQuery("pear", Combinator::Or)), SearchController::Start::Started);
        QSignalSpy userRun(&controller, &SearchController::finished);
        QVERIFY(userRun.wait(60000));
        QTRY_COMPARE(m_window->Results().rowCount(), 1);

        QSignalSpy ended(&m_session->Watches(), &Watcher::runEnded);
        m_program->Show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QVERIFY(m_program->Watching().HasTray());
        QVERIFY(m_program->Watching().TrayShown());
        QVERIFY(ended.wait(60000));
        const auto outcome = ended.first().at(1).value<RunOutcome>();
        QCOMPARE(outcome.newResults, 3);
        QVERIFY(outcome.written);
        QCOMPARE(m_window->Results().rowCount(), 1);
        QCOMPARE(m_window->Results().Row(0).caption, QStringLiteral("Pear thread"));

        QTRY_COMPARE_WITH_TIMEOUT(DunstDisplayed(), 1, 30000);
        // The program learns the notice's id from the daemon's answer; a click needs it.
        auto *notifications = m_program->Watching().findChild<DesktopNotifications *>();
        QVERIFY(notifications);
        QTRY_COMPARE_WITH_TIMEOUT(notifications->Pending(), 0, 30000);
        // Activating it opens the window on that run's results, new ones marked.
        m_window->hide();
        Dunstctl({QStringLiteral("action"), QStringLiteral("0")});
        QTRY_COMPARE_WITH_TIMEOUT(m_window->Results().rowCount(), 3, 30000);
        QVERIFY(m_window->isVisible());
        for (int row = 0; row < 3; ++row)
            QVERIFY(m_window->Results().Row(row).isNew);
        Dunstctl({QStringLiteral("close-all")});
        QTRY_COMPARE(ClosedSummaries(), QStringList{"3 new for apple"});
    }

    // Nothing new: no notification at all.
    void aRunWithNothingNewIsQuiet()
    {
        QSignalSpy ended(&m_session->Watches(), &Watcher::runEnded);
        m_session->Watches().RunAllNow();
        QVERIFY(ended.wait(60000));
        QCOMPARE(ended.first().at(1).value<RunOutcome>().newResults, 0);
        QTest::qWait(1000);
        QCOMPARE(DunstDisplayed(), 0);
        QCOMPARE(ClosedSummaries(), QStringList{"3 new for apple"});
    }

    // While watches are active, closing the window keeps the program in the tray, said once, and
    // the engine goes on: a watch still runs.
    void closingKeepsWatchingInTheTray()
    {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QSignalSpy ended(m_program.get(), &QuorlinApp::ended);
        QVERIFY(!m_window->close());
        QVERIFY(m_window->isHidden());
        QVERIFY(IsFlagSet(m_session->Store().ReadString(SettingName(SettingKey::TrayNoticeShown))));
        QSignalSpy ran(&m_session->Watches(), &Watcher::runEnded);
        m_session->Watches().RunAllNow();
        QVERIFY(ran.wait(60000));
        QCOMPARE(ran.first().at(0).value<Watch>().lastEnd, Watch::End::Done);

        QVERIFY(ended.isEmpty());

        // Paused, nothing watches: closing would end the program as it always did.
        QCOMPARE(m_session->Watches().SetPaused(true), QString());
        QVERIFY(!m_program->Watching().KeepRunningOnClose());
        QCOMPARE(m_session->Watches().SetPaused(false), QString());
    }

    // Exit, with watches active and a tray that closing the window would keep the program in: the
    // program ends, once, with the run going ended and written.
    void exitEndsTheProgramThoughTheTrayWouldKeepIt()
    {
        // The watch has never run: it runs at start, over both rows.
        m_session->Store().WriteString(SettingName(SettingKey::SiteSearched, 2), QStringLiteral("*"));
        m_program->Show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QVERIFY(m_program->Watching().KeepRunningOnClose());
        // At the second row: the forum's results are listed.
        QTRY_COMPARE_WITH_TIMEOUT(m_session->Controller().StatusText(),
                                  QStringLiteral("Searching ") + m_server.Address(QStringLiteral("/slow")), 60000);
        QSignalSpy ended(m_program.get(), &QuorlinApp::ended);
        QTest::mouseClick(Child<QPushButton>(*m_window, "exitButton"), Qt::LeftButton);
        QCOMPARE(ended.size(), 1);
        QVERIFY(!m_session->Controller().IsRunning());
        QCOMPARE(Kept(QStringLiteral("apple"), QStringLiteral("/t1")), 1);
        QVERIFY(m_window->close());
        QCOMPARE(ended.size(), 1);
    }

    // Quit from the tray icon's menu, opened with the mouse on the tray, in the middle of a run and
    // with the window shown: the program ends, once, though the window would hide to the tray,
    // and the run ends with what it listed kept in the history.
    void quitFromTheTrayMenuEndsTheProgramAndWritesTheHistory()
    {
        m_program->Show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_session->Store().WriteString(SettingName(SettingKey::SiteSearched, 2), QStringLiteral("*"));
        Watch kiwi;
        kiwi.name = QStringLiteral("kiwi");
        kiwi.keywords = QStringLiteral("kiwi");
        QCOMPARE(m_session->Watches().Add(kiwi), QString());
        m_session->Watches().RunNow(QStringLiteral("kiwi"));
        // At the second row: the forum's results are listed.
        QTRY_COMPARE_WITH_TIMEOUT(m_session->Controller().StatusText(),
                                  QStringLiteral("Searching ") + m_server.Address(QStringLiteral("/slow")), 60000);
        QCOMPARE(m_session->Watches().Running(), QStringLiteral("kiwi"));

        auto *tray = m_program->Watching().findChild<QSystemTrayIcon *>();
        QVERIFY(tray);
        QTRY_VERIFY(tray->geometry().isValid());
        const QPoint centre = tray->geometry().center();
        RunTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(centre.x()),
                                            QString::number(centre.y()), QStringLiteral("click"), QStringLiteral("3")});
        QMenu *menu = m_program->Watching().TrayMenu();
        QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), 10000);
        QSignalSpy ended(m_program.get(), &QuorlinApp::ended);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(m_program->Watching().QuitAction()).center());
        QTRY_COMPARE(ended.size(), 1);
        QVERIFY(!m_session->Controller().IsRunning());
        QCOMPARE(Kept(QStringLiteral("kiwi"), QStringLiteral("/k1")), 1);

        // A second Quit, and the window's close, change nothing: the program is ending.
        m_program->Watching().QuitAction()->trigger();
        QVERIFY(m_window->close());
        QCOMPARE(ended.size(), 1);
        // Nothing runs again.
        m_session->Watches().RunAllNow();
        QCOMPARE(m_session->Controller().StartQuickSearch(ParseQuery("apple", Combinator::Or)),
                 SearchController::Start::Closing);
        QVERIFY(m_session->Watches().Running().isEmpty());
    }
};

QUORLIN_TEST_MAIN(TestBackgroundWatching)
#include "test_background_watching.moc"
