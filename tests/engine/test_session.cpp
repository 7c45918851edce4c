/*
 * Drives the engine through TestSession with no window, giving every case a settings file of its
 * own inside one temporary directory. Where a store must exist beforehand, its INI text is written
 * first and the session is built on that path afterwards. Searches read links registered through
 * AddPage, and WaitForRunEnd stands between a start and the checks on its results. Persistence is
 * checked by building a second session on the same path.
 */
#include "tests/support/test_session.h"
#include "engine/run_feed.h"
#include "engine/search_controller.h"
#include "engine/search_request.h"
#include "engine/session.h"
#include "engine/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace quorlin;

namespace {

// Creates the parent directory first, since each case picks a subdirectory that does not exist yet
// and QFile will not make one. WriteOnly truncates, so a second call on the same path replaces the
// whole store. The file closes on return, so the bytes are out before a session reads them.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

} // namespace

// The engine without a window: what a session loads, keeps and searches.
class TestSessionWithoutWindow : public QObject
{
    Q_OBJECT

private:
    // Shared by all cases and deleted with the test object. Cases stay independent only because
    // each path has a distinct subdirectory, built from a fixed name or a data row's tag, so tags
    // must be unique within a table.
    QTemporaryDir m_dir;

private Q_SLOTS:
    // The site table as the store holds it, under the names users' files already have.
    void loadsTheSiteTable_data()
    {
        QTest::addColumn<QByteArray>("store");
        QTest::addColumn<QStringList>("deepSites");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QString>("error");
        // Address expected in the controller's row 2; empty also means that the row must not be
        // marked for searching.
        QTest::addColumn<QString>("row2");

        // Only row 2 has a Menu entry, yet both addresses are expected, so the deep list does not
        // depend on that mark.
        QTest::newRow("rows") << QByteArray("[General]\nURL1=http://a.example/\nURL2=http://b.example/\nMenu2=*\n")
                              << QStringList{"http://a.example/", "http://b.example/"} << true << QString()
                              << "http://b.example/";
        // QSettings reads an unquoted comma as a list separator, so Forum1 comes back as a string
        // list, not text. URL1 is kept from before the failure, while URL2 never reaches the
        // table.
        QTest::newRow("a value that is not text ends the load")
            << QByteArray("[General]\nURL1=http://a.example/\nForum1=a, b\nURL2=http://b.example/\n")
            << QStringList{"http://a.example/"} << false << "Invalid data type for 'Forum1'" << QString();
        // The semicolons form a comment line and add no keys. URL2 is well formed, so an empty
        // list here can only come from the size limit.
        QTest::newRow("a store far too large is not read")
            << QByteArray("[General]\nURL2=http://b.example/\n") + QByteArray(2 * 1024 * 1024, ';') << QStringList{}
            << false << "more than the limit" << QString();
    }

    void loadsTheSiteTable()
    {
        QFETCH(QByteArray, store);
        QFETCH(QStringList, deepSites);
        QFETCH(bool, complete);
        QFETCH(QString, error);
        QFETCH(QString, row2);

        const QString path = m_dir.filePath(QStringLiteral("%1/Quorlin.conf").arg(QTest::currentDataTag()));
        WriteFile(path, store);
        TestSession session(path);
        const Session::SiteLoad &sites = session->Sites();
        QStringList listed;
        for (const SiteRow &site : sites.deepSites)
            listed << site.address;
        QCOMPARE(listed, deepSites);
        QCOMPARE(sites.complete, complete);
        QVERIFY2(sites.error.contains(error), qPrintable(sites.error));
        // The check above looks for a fragment, and an empty fragment is found in any text. This
        // one makes rows that expect no error insist on an empty message.
        QCOMPARE(sites.error.isEmpty(), error.isEmpty());
        QCOMPARE(session->Controller().Sites().Row(2).address, row2);
        QCOMPARE(session->Controller().Sites().Row(2).search, !row2.isEmpty());
    }

    // A search needs no window: it runs on the session's own site table and history.
    void searchesWithoutAWindow()
    {
        const QString path = m_dir.filePath(QStringLiteral("search/Quorlin.conf"));
        WriteFile(path, "[General]\nURL1=http://a.example/\nMenu1=*\n");
        TestSession session(path);
        session.First().AddPage(QStringLiteral("http://a.example/"),
                                {{QStringLiteral("http://a.example/1"), QStringLiteral("apple one")},
                                 {QStringLiteral("http://a.example/2"), QStringLiteral("pear")}});
        SearchController &controller = session->Controller();
        QList<RunOutcome> outcomes;
        // Connected before the first start so that both outcomes are collected, in order.
        connect(&controller, &SearchController::finished, [&](const RunOutcome &outcome) { outcomes << outcome; });

        for (int run = 0; run < 2; ++run) {
            QCOMPARE(controller.StartQuickSearch(ParseQuery(QStringLiteral("apple"), Combinator::Or)),
                     SearchController::Start::Started);
            // Waiting inside the loop lets the first run end before the second is asked to start,
            // and puts its result in the history before the second counts what is new.
            QVERIFY(WaitForRunEnd(controller));
        }
        QCOMPARE(outcomes.size(), 2);
        QCOMPARE(outcomes[0].end, RunOutcome::End::Done);
        QCOMPARE(outcomes[0].results.size(), 1);
        QCOMPARE(outcomes[0].results.first().address, QStringLiteral("http://a.example/1"));
        QCOMPARE(outcomes[0].newResults, 1);
        QCOMPARE(outcomes[1].newResults, 0); // the history kept the first run
        QCOMPARE(controller.StatusText(), QStringLiteral("Done."));
    }

    // Every search goes through one door with one keyword rule, and its reports reach the
    // listeners of its kind alone: a watch's rows never reach the user's list.
    void oneDoorForEverySearch_data()
    {
        QTest::addColumn<QString>("keywords");
        QTest::addColumn<bool>("conjunction");
        QTest::addColumn<QString>("watch"); // who starts it: empty for the user
        // Rows expected on the starter's own feed.
        QTest::addColumn<int>("listed");

        // Matching ignores case: of the three links registered below, "apple one" and "Apple and
        // pear" match, which gives 2.
        QTest::newRow("one keyword") << "apple" << false << "" << 2;
        QTest::newRow("both keywords") << "apple, pear" << true << "" << 1;
        QTest::newRow("either keyword") << "apple, pear" << false << "" << 3;
        // No link contains zebra, so a third keyword under AND would give 0. The expected 1 is the
        // link holding both apple and pear.
        QTest::newRow("a third keyword is ignored") << "apple, pear, zebra" << true << "" << 1;
        QTest::newRow("AND with one keyword searches for it") << "apple" << true << "" << 2;
        // The blank second field still takes up a place, so apple is third and dropped. Were
        // blanks skipped first, apple would count and list 2 rows.
        QTest::newRow("only the first two fields count") << "zebra, , apple" << false << "" << 0;
        QTest::newRow("a watch's run") << "apple, pear, zebra" << true << "fruit" << 1;
    }

    void oneDoorForEverySearch()
    {
        QFETCH(QString, keywords);
        QFETCH(bool, conjunction);
        QFETCH(QString, watch);
        QFETCH(int, listed);
        const QString path = m_dir.filePath(QStringLiteral("door-%1/Quorlin.conf").arg(QTest::currentDataTag()));
        WriteFile(path, "[General]\nURL1=http://a.example/\nMenu1=*\n");
        TestSession session(path);
        session.First().AddPage(QStringLiteral("http://a.example/"),
                                {{QStringLiteral("http://a.example/1"), QStringLiteral("apple one")},
                                 {QStringLiteral("http://a.example/2"), QStringLiteral("pear two")},
                                 {QStringLiteral("http://a.example/3"), QStringLiteral("Apple and pear")}});
        // Both feeds are watched from before the start, so the checks can prove silence on the
        // wrong feed as well as rows on the right one.
        QSignalSpy userRows(&session->UserRuns(), &RunFeed::resultAdded);
        QSignalSpy watchRows(&session->WatchRuns(), &RunFeed::resultAdded);
        QSignalSpy userEnds(&session->UserRuns(), &RunFeed::finished);
        QSignalSpy watchEnds(&session->WatchRuns(), &RunFeed::finished);
        const auto request =
            SearchRequest::Quick(keywords, conjunction ? Combinator::And : Combinator::Or, RunOrigin{watch});
        QCOMPARE(session->Start(request), SearchController::Start::Started);
        QVERIFY(WaitForRunEnd(session->Controller()));
        QSignalSpy &rows = watch.isEmpty() ? userRows : watchRows;
        QCOMPARE(rows.size(), listed);
        QCOMPARE((watch.isEmpty() ? watchRows : userRows).size(), 0);
        QCOMPARE((watch.isEmpty() ? userEnds : watchEnds).size(), 1);
        QCOMPARE((watch.isEmpty() ? watchEnds : userEnds).size(), 0);
    }

    // A deep search with no site chosen is refused, never made a quick search.
    void deepSearchWithoutASiteIsRefused()
    {
        const QString path = m_dir.filePath(QStringLiteral("nosite/Quorlin.conf"));
        WriteFile(path, "[General]\nURL1=http://a.example/\nMenu1=*\n");
        TestSession session(path);
        // The site is two blanks, which count as no site even though the table holds one marked
        // for searching.
        QCOMPARE(session->Start(SearchRequest::Deep(QStringLiteral("apple"), Combinator::Or, QStringLiteral("  "))),
                 SearchController::Start::NoSite);
        QVERIFY(!session->Controller().IsRunning());
    }

    // A deep search's site is a forum by its row, written as the row holds it or trimmed.
    void forumByItsRow_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<bool>("forum");
        QTest::newRow("the forum's row") << "http://f.example/" << true;
        QTest::newRow("blanks around it") << "  http://f.example/ " << true;
        QTest::newRow("a plain site") << "http://a.example/" << false;
        QTest::newRow("not in the table") << "http://z.example/" << false;
        QTest::newRow("nothing") << "" << false;
    }

    void forumByItsRow()
    {
        QFETCH(QString, site);
        QFETCH(bool, forum);
        const QString path = m_dir.filePath(QStringLiteral("forum-%1/Quorlin.conf").arg(QTest::currentDataTag()));
        // Row 2 alone has a Forum entry, so f.example is a forum and a.example is not, although
        // both are in the table.
        WriteFile(path, "[General]\nURL1=http://a.example/\nURL2= http://f.example/\nMenu2=*\nForum2=*\n");
        TestSession session(path);
        QCOMPARE(session->IsForum(site), forum);
    }

    // A switch is on by default and when unreadable; a change is kept, and said once.
    void switchesAreKeptAndSaid_data()
    {
        // The enum travels as an int, which QtTest can store without a registered metatype, and is
        // cast back in the test.
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("name");
        QTest::newRow("keep logins") << int(Settings::Switch::KeepLogins) << "KeepLogins";
        QTest::newRow("block ads") << int(Settings::Switch::BlockAds) << "BlockAds";
        QTest::newRow("read documents") << int(Settings::Switch::ReadDocuments) << "ReadDocuments";
    }

    void switchesAreKeptAndSaid()
    {
        QFETCH(int, which);
        QFETCH(QString, name);
        const auto key = Settings::Switch(which);
        const QString path = m_dir.filePath(QStringLiteral("switch-%1/Quorlin.conf").arg(QTest::currentDataTag()));
        // No store is written first, so the switch is read with no value present and must be on.
        TestSession session(path);
        Settings &settings = session->UserSettings();
        QVERIFY(settings.IsOn(key));
        QSignalSpy changed(&settings, &Settings::changed);
        settings.SetOn(key, false);
        QCOMPARE(changed.size(), 1);
        QVERIFY(!settings.IsOn(key));
        // Opened while the first session still exists; it must see the off value through the
        // shared path.
        TestSession again(path);
        QVERIFY(!again->UserSettings().IsOn(key));
        // QSettings turns this text into a byte array, not a string. The same session answered off
        // just before, so IsOn must follow the changed store and not hold on to its earlier
        // answer.
        WriteFile(path, "[Browser]\n" + name.toUtf8() + "=@ByteArray(abc)\n");
        QVERIFY(again->UserSettings().IsOn(key)); // unreadable: on
    }

    // The last query is kept in a group of its own, as stores already hold it, for the next start.
    void lastQueryComesBack_data()
    {
        QTest::addColumn<QString>("keywords");
        QTest::addColumn<bool>("conjunction");

        QTest::newRow("two keywords and AND") << "apple, pie" << true;
        // The blanks are part of the expected value: the query must come back exactly as typed,
        // untrimmed.
        QTest::newRow("one keyword and OR") << " apple " << false;
        QTest::newRow("nothing") << "" << false;
    }

    void lastQueryComesBack()
    {
        QFETCH(QString, keywords);
        QFETCH(bool, conjunction);
        const QString path = m_dir.filePath(QStringLiteral("last-%1/Quorlin.conf").arg(QTest::currentDataTag()));
        const Combinator choice = conjunction ? Combinator::And : Combinator::Or;
        {
            // The inner scope destroys the first session before the next one opens, as a restart
            // would. With nothing stored yet, the query is empty and the choice is OR.
            TestSession session(path);
            QCOMPARE(session->UserSettings().LastQuery().keywords, QString());
            QCOMPARE(session->UserSettings().LastQuery().choice, Combinator::Or);
            session->UserSettings().RememberQuery({keywords, choice});
        }
        TestSession again(path);
        QCOMPARE(again->UserSettings().LastQuery().keywords, keywords);
        QCOMPARE(again->UserSettings().LastQuery().choice, choice);
        // Reads the store without the engine, which pins the group, the keys and the words AND and
        // OR. A renamed key would still survive a round trip through two sessions, but would lose
        // the query in existing stores.
        QSettings file(path, QSettings::IniFormat);
        QCOMPARE(file.value(QStringLiteral("LastQuery/Keywords")).toString(), keywords);
        QCOMPARE(file.value(QStringLiteral("LastQuery/Combinator")).toString(), conjunction ? "AND" : "OR");
    }
};

// The guiless main provides a core application without needing a display. The moc output is
// included below because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestSessionWithoutWindow)
#include "test_session.moc"
