/*
 * Feeds byte strings, as plain lines or OPML, to ReadSiteList and checks the rows and problems
 * that come back, then checks that both exports survive that same reader and that AddSites places
 * or refuses rows. Qt Test pairs reads_data with reads by name and runs reads once for each data
 * row. The other two tests build their own tables, so no test depends on another having run.
 */
#include "config/site_exchange.h"

#include <QTest>

using namespace quorlin;

using Rows = QList<SiteRow>;
// Test data columns store values by meta type. The macro specialises a Qt template, so it has to
// stay outside any namespace.
Q_DECLARE_METATYPE(Rows)

namespace {

// The defaults match what the reader gives an address without flags: searched, not a forum, not
// all links followed.
SiteRow Row(const char *address, bool search = true, bool forum = false, bool allLinks = false)
{
    return {QString::fromUtf8(address), search, forum, allLinks};
}

} // namespace

class TestSiteExchange : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reads_data()
    {
        // QFETCH looks columns up by these names and types, so a change here needs the same change
        // in reads().
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QStringList>("problems"); // the start of each

        QTest::newRow("lines with flags, comments and blanks")
            << QByteArray("# mine\n\n  http://a.example/  forum\r\nb.example/board no-search all-links\n")
            << Rows{Row("http://a.example/", true, true), Row("b.example/board", false, false, true)} << QStringList{};
        // A wrong line costs only itself, and an unknown word drops the whole line: c.example
        // yields a problem but no row.
        QTest::newRow("a wrong line, named by its number")
            << QByteArray("http://a.example/\nfile:///etc/passwd\nhttp:///nohost\nhttp://c.example/ maybe\n")
            << Rows{Row("http://a.example/")}
            << QStringList{"line 2: Not a web address", "line 3: No site named", "line 4: unknown word"};
        // The folder has no address and gives neither row nor problem. Site A takes htmlUrl over
        // xmlUrl; B has only xmlUrl, so that is used.
        QTest::newRow("OPML of a feed reader: folders, xmlUrl only, no flags") << QByteArray(
            "<?xml version=\"1.0\"?><opml version=\"1.0\"><head/><body> <outline text=\"Forums\"><outline text=\"A\" type=\"rss\" xmlUrl=\"http://a.example/feed\" htmlUrl=\"http://a.example/\"/> <outline text=\"B\" type=\"rss\" xmlUrl=\"http://b.example/rss\"/></outline></body></opml>")
                                                                               << Rows{Row("http://a.example/"),
                                                                                       Row("http://b.example/rss")}
                                                                               << QStringList{};
        QTest::newRow("OPML with a wrong outline") << QByteArray(
            "<opml><body><outline url=\"javascript:alert(1)\"/><outline url=\"http://a.example/\" quorlinForum=\"true\" quorlinSearch=\"false\"/></body></opml>")
                                                   << Rows{Row("http://a.example/", false, true)}
                                                   << QStringList{"outline 1: Not a web address"};
        // Rows complete before the break are kept. Only the start of the problem is fixed, leaving
        // the rest of its wording free.
        QTest::newRow("OPML cut short") << QByteArray("<opml><body><outline url=\"http://a.example/\"/><outl")
                                        << Rows{Row("http://a.example/")} << QStringList{"line 1:"};
    }

    void reads()
    {
        QFETCH(QByteArray, data);
        QFETCH(Rows, rows);
        QFETCH(QStringList, problems);
        const SiteImport import = ReadSiteList(data);
        // A failed QCOMPARE leaves the function, so the loop below never indexes past a shorter
        // result.
        QCOMPARE(import.rows.size(), rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QCOMPARE(import.rows[i].address, rows[i].address);
            QCOMPARE(import.rows[i].search, rows[i].search);
            QCOMPARE(import.rows[i].forum, rows[i].forum);
            QCOMPARE(import.rows[i].followAllLinks, rows[i].followAllLinks);
        }
        QCOMPARE(import.problems.size(), problems.size());
        for (qsizetype i = 0; i < problems.size(); ++i)
            QVERIFY2(import.problems[i].startsWith(problems[i]), qPrintable(import.problems[i]));
    }

    // What either export writes, an import reads back as the same rows; an address with the
    // characters of markup survives the OPML.
    void exportsReadBack()
    {
        SiteTable table;
        // Rows 2 and 9 leave gaps on purpose: the import returns them at indexes 0 and 1, in table
        // order without their numbers.
        table.Row(2) = Row("http://a.example/?a=1&b=<2>\"", false, true, true);
        table.Row(9) = Row("forum.example/board");
        const QList<NumberedSite> sites = ListedSites(table);
        QCOMPARE(sites.size(), 2);
        for (const QByteArray &data : {SitesAsLines(sites).toUtf8(), SitesAsOpml(sites)}) {
            const SiteImport import = ReadSiteList(data);
            QCOMPARE(import.problems, QStringList());
            QCOMPARE(import.rows.size(), 2);
            QCOMPARE(import.rows[0].address, table.Row(2).address);
            QVERIFY(!import.rows[0].search && import.rows[0].forum && import.rows[0].followAllLinks);
            QCOMPARE(import.rows[1].address, table.Row(9).address);
            QVERIFY(import.rows[1].search && !import.rows[1].forum);
        }
    }

    // Sites go to the empty rows in order, those in the table already once; a list that does not
    // fit changes nothing.
    void addsToTheEmptyRows()
    {
        SiteTable table;
        table.Row(1) = Row("http://a.example/");
        table.Row(3) = Row("http://c.example/");
        // Rows 1 and 3 are taken. The first address matches row 1 despite its case and missing
        // slash, b fills row 2, its repeat counts as already there, and d skips to row 4.
        const SitesAdded added = AddSites(table, {Row("HTTP://A.example"), Row("http://b.example/"),
                                                  Row("http://b.example/"), Row("http://d.example/", true, true)});
        QVERIFY(added.fits);
        QCOMPARE(added.added, 2);
        QCOMPARE(added.alreadyThere, 2);
        QCOMPARE(table.Row(2).address, QStringLiteral("http://b.example/"));
        QCOMPARE(table.Row(4).address, QStringLiteral("http://d.example/"));
        QVERIFY(table.Row(4).forum);

        Rows many;
        // These addresses are all new and as many as the table has rows, so with four rows taken
        // they cannot fit.
        for (int i = 0; i < SiteRowCount; ++i)
            many << Row(QStringLiteral("http://s%1.example/").arg(i).toUtf8().constData());
        // AddSites changes the table in place, so the copy must be taken before the call. Rows
        // count from 1, hence the inclusive bound below.
        const SiteTable before = table;
        QVERIFY(!AddSites(table, many).fits);
        for (int number = 1; number <= SiteRowCount; ++number)
            QCOMPARE(table.Row(number).address, before.Row(number).address);
    }
};

QTEST_GUILESS_MAIN(TestSiteExchange)
#include "test_site_exchange.moc"
