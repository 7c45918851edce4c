/*
 * Tests how typed text becomes a search query and how that query matches a caption or other text.
 * SplitKeywords cuts the text at commas into two keywords, and ReadKeywords adds the combinator
 * and reports what was left out. ParseQuery must give the same query as ReadKeywords, and
 * MatchesQuery applies it to a text. The combinator names are tested by themselves, since the
 * other tests use them to turn a column's text into a value.
 */
#include "common/query.h"

#include <QTest>

using namespace quorlin;

class TestQuery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // clang-format off
    void split_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("keyword1");
        QTest::addColumn<QString>("keyword2");

        QTest::newRow("empty") << "" << "" << "";
        QTest::newRow("blanks") << "   " << "" << "";
        QTest::newRow("lone comma") << "," << "" << "";
        QTest::newRow("comma among blanks") << "  ,  " << "" << "";
        QTest::newRow("one word") << "apple" << "apple" << "";
        QTest::newRow("trailing comma") << "apple," << "apple" << "";
        QTest::newRow("leading comma") << ",pie" << "" << "pie";
        QTest::newRow("third field ignored") << "apple, pie, tart" << "apple" << "pie";
        // Keywords go by position, and empty fields keep their place: the pie is in the third
        // field, so both keywords stay empty.
        QTest::newRow("word only in third field") << ",,pie" << "" << "";
        QTest::newRow("phrases keep inner blanks and case") << "  Apple Pie  ,  Crumble  " << "Apple Pie" << "Crumble";
        QTest::newRow("control characters trimmed") << "\tapple\x01,\npie\r" << "apple" << "pie";
        // Only ordinary blanks and control characters are trimmed, so a no-break space stays part
        // of the keyword.
        QTest::newRow("non-breaking space is not trimmed")
            << QStringLiteral(u"\u00a0apple") << QStringLiteral(u"\u00a0apple") << "";
        QTest::newRow("fullwidth comma is no separator")
            << QStringLiteral(u"a\uff0cb") << QStringLiteral(u"a\uff0cb") << "";
    }
    // clang-format on

    void split()
    {
        QFETCH(QString, text);
        QFETCH(QString, keyword1);
        QFETCH(QString, keyword2);
        const SearchQuery query = SplitKeywords(text);
        QCOMPARE(query.keyword1, keyword1);
        QCOMPARE(query.keyword2, keyword2);
        // One keyword in either place is enough, so ",pie" counts as a query although keyword1 is
        // empty.
        QCOMPARE(HasKeyword(query), !keyword1.isEmpty() || !keyword2.isEmpty());
    }

    // clang-format off
    void parse_data()
    {
        // The expected column is the combinator left after reading, which may differ from the
        // choice made.
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("ignored");
        QTest::addColumn<bool>("andDropped");
        QTest::newRow("OR") << "OR" << "apple, pie" << "OR" << QStringList() << false;
        QTest::newRow("AND with two") << "AND" << "apple, pie" << "AND" << QStringList() << false;
        // AND needs two keywords. With one it falls back to OR, and andDropped records that the
        // choice was not kept.
        QTest::newRow("AND with one") << "AND" << "apple" << "OR" << QStringList() << true;
        QTest::newRow("AND with only the second") << "AND" << ",pie" << "OR" << QStringList() << true;
        QTest::newRow("AND with a blank second") << "AND" << "apple, \t" << "OR" << QStringList() << true;
        // With no keyword at all the combinator still becomes OR, but andDropped stays false, as
        // there is no search to which the change matters.
        QTest::newRow("AND with no keyword") << "AND" << " , " << "OR" << QStringList() << false;
        QTest::newRow("a third keyword") << "OR" << "apple, pie, tart" << "OR" << QStringList{"tart"} << false;
        // The fields are a, b, an empty one, c and a tab. Blank ones are not reported, so the
        // ignored list holds just c, already trimmed.
        QTest::newRow("blank fields after the second") << "AND" << "a,b,, c ,\t" << "AND" << QStringList{"c"} << false;
        QTest::newRow("a third with one keyword") << "AND" << "apple,,tart" << "OR" << QStringList{"tart"} << true;
    }
    // clang-format on

    void parse()
    {
        QFETCH(QString, choice);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QFETCH(QStringList, ignored);
        QFETCH(bool, andDropped);
        const auto combinator = CombinatorNamed(choice);
        // An unknown name gives an empty optional. QVERIFY returns from the slot on failure, so
        // the dereferences below are never reached without a value.
        QVERIFY(combinator);
        const KeywordReading reading = ReadKeywords(text, *combinator);
        QCOMPARE(reading.ignored, ignored);
        QCOMPARE(reading.andDropped, andDropped);
        const SearchQuery query = ParseQuery(text, *combinator);
        QCOMPARE(query, reading.query);
        QCOMPARE(CombinatorName(query.combinator), expected);
        // Reading the combinator must not alter the keywords, even when AND is dropped.
        QCOMPARE(query.keyword1, SplitKeywords(text).keyword1);
        QCOMPARE(query.keyword2, SplitKeywords(text).keyword2);
    }

    // The names are the AND/OR list's texts and what the settings store keeps.
    void combinatorNames()
    {
        QCOMPARE(CombinatorName(Combinator::Or), QStringLiteral("OR"));
        QCOMPARE(CombinatorName(Combinator::And), QStringLiteral("AND"));
        QCOMPARE(CombinatorNamed(u"AND"), std::optional(Combinator::And));
        QCOMPARE(CombinatorNamed(u"OR"), std::optional(Combinator::Or));
        // Names are compared exactly, with no case folding, and an unknown or empty one gives no
        // value instead of a default.
        QCOMPARE(CombinatorNamed(u"and"), std::nullopt);
        QCOMPARE(CombinatorNamed(u""), std::nullopt);
    }

    // clang-format off
    void match_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("combinator");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");

        QTest::newRow("OR first, other case") << "apple, pie" << "OR" << "I like APPLE" << true;
        QTest::newRow("OR second") << "apple, pie" << "OR" << "Pie day" << true;
        QTest::newRow("OR neither") << "apple, pie" << "OR" << "crumble" << false;
        QTest::newRow("AND both in any order") << "apple, pie" << "AND" << "Pie with apple" << true;
        QTest::newRow("AND one missing") << "apple, pie" << "AND" << "apple" << false;
        // The keywords are looked for independently and may share characters: "apple" is found
        // inside the same "pineapple" that meets the second keyword.
        QTest::newRow("AND overlapping") << "apple, pineapple" << "AND" << "pineapple" << true;
        QTest::newRow("inside a longer word") << "apple" << "OR" << "pineapple" << true;
        // Inner blanks are compared as they stand, so two blanks in the keyword do not match the
        // single one in the text.
        QTest::newRow("blanks inside count") << "apple  pie" << "OR" << "apple pie" << false;
        QTest::newRow("empty text") << "apple" << "OR" << "" << false;
        QTest::newRow("only second keyword") << ",pie" << "OR" << "cherry pie" << true;
        // Case folding has to cover more than ASCII: é must match É here, and ж must match Ж in
        // the next row.
        QTest::newRow("accented capitals")
            << QStringLiteral(u"éclair") << "OR" << QStringLiteral(u"ÉCLAIR au café") << true;
        QTest::newRow("Cyrillic") << QStringLiteral(u"жук") << "OR" << QStringLiteral(u"Большой ЖУК") << true;
        QTest::newRow("keyword case folded") << "APPLE" << "OR" << "apple" << true;
        // Matching works on the text as given. Were tags stripped first, "b>apple" could not be
        // found.
        QTest::newRow("markup left as it stands") << "b>apple" << "OR" << "<b>apple</b>" << true;
    }
    // clang-format on

    void match()
    {
        QFETCH(QString, query);
        QFETCH(QString, combinator);
        QFETCH(QString, text);
        QFETCH(bool, matches);
        // The combinator is set by hand after the split, so a row tests it as written, without the
        // fallback from AND to OR. A misspelt name in a row makes value() throw.
        SearchQuery parsed = SplitKeywords(query);
        parsed.combinator = CombinatorNamed(combinator).value();
        QCOMPARE(MatchesQuery(text, parsed), matches);
    }
};

QTEST_APPLESS_MAIN(TestQuery)
#include "test_query.moc"
