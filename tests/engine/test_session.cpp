#include "tests/support/test_session.h"
#include "engine/search_controller.h"
#include "engine/session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace quorlin;

namespace {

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
    QTemporaryDir m_dir;

private Q_SLOTS:
    // The site table as the store holds it, under the names users' files already have.
    void loadsTheSiteTable_data()
    {
        QTest::addColumn<QByteArray>("store");
        QTest::addColumn<QStringList>("deepSites");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("row2");

        QTest::newRow("rows") << QByteArray("[General]\nURL1=http://a.example/\nURL2=http://b.example/\nMenu2=*\n")
                              << QStringList{"http://a.example/", "http://b.example/"} << true << QString()
                              << "http://b.example/";
        QTest::newRow("a value that is not text ends the load")
            << QByteArray("[General]\nURL1=http://a.example/\nForum1=a, b\nURL2=http://b.example/\n")
            << QStringList{"http://a.example/"} << false << "Invalid data type for 'Forum1'" << QString();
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
        connect(&controller, &SearchController::finished, [&](const RunOutcome &outcome) { outcomes << outcome; });

        for (int run = 0; run < 2; ++run) {
            QCOMPARE(controller.StartQuickSearch(ParseQuery(QStringLiteral("apple"), Combinator::Or)),
                     SearchController::Start::Started);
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

    // The last query is kept in a group of its own, as stores already hold it, for the next start.
    void lastQueryComesBack_data()
    {
        QTest::addColumn<QString>("keywords");
        QTest::addColumn<bool>("conjunction");

        QTest::newRow("two keywords and AND") << "apple, pie" << true;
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
            TestSession session(path);
            QCOMPARE(session->LastQuery().keywords, QString());
            QCOMPARE(session->LastQuery().choice, Combinator::Or);
            session->RememberQuery({keywords, choice});
        }
        TestSession again(path);
        QCOMPARE(again->LastQuery().keywords, keywords);
        QCOMPARE(again->LastQuery().choice, choice);
        QSettings file(path, QSettings::IniFormat);
        QCOMPARE(file.value(QStringLiteral("LastQuery/Keywords")).toString(), keywords);
        QCOMPARE(file.value(QStringLiteral("LastQuery/Combinator")).toString(), conjunction ? "AND" : "OR");
    }
};

QTEST_GUILESS_MAIN(TestSessionWithoutWindow)
#include "test_session.moc"
