/*
 * Checks whole-word search in TextBuffer: a word is found only where no letter or digit touches
 * it, in any case, and the result is its offset in UTF-16 units or -1. The table of short texts
 * feeds findText row by row, each with a fresh buffer, and a last test searches a text of over ten
 * million characters. No test needs an application object or an event loop.
 */
#include "search/text_buffer.h"

#include <QTest>

using namespace quorlin;

class TestTextBuffer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("position");

        QTest::newRow("alone") << "cat"
                               << "cat" << 0;
        QTest::newRow("inside a longer word") << "category list"
                                              << "cat" << -1;
        // The match at 0 is rejected because "e" follows it, and the search has to go on from
        // there: "category," fills 0 to 8, "then" 10 to 13, so the whole word starts at 15.
        QTest::newRow("later whole word") << "category, then cat."
                                          << "cat" << 15;
        QTest::newRow("ignores case") << "The CAT sat"
                                      << "cat" << 4;
        QTest::newRow("punctuation around") << "(cat)!"
                                            << "cat" << 1;
        QTest::newRow("underscore is no letter") << "big_cat_food"
                                                 << "cat" << 4;
        QTest::newRow("digit next to it") << "cat9 and 9cat"
                                          << "cat" << -1;
        QTest::newRow("phrase") << "an apple pie here"
                                << "apple pie" << 3;
        QTest::newRow("phrase inside words") << "pineapple pies"
                                             << "apple pie" << -1;
        QTest::newRow("non-ASCII letter next to it") << QStringLiteral(u"chatcaté") << "cat" << -1;
        QTest::newRow("non-ASCII word") << QStringLiteral(u"Un ÉCLAIR, svp") << QStringLiteral(u"éclair") << 3;
        QTest::newRow("Cyrillic neighbours") << QStringLiteral(u"котик кот") << QStringLiteral(u"кот") << 6;
        // U+1D400 is a letter stored as two UTF-16 units. Looking at the next unit alone would
        // show half a pair, not a letter, and would wrongly give 0.
        QTest::newRow("letter outside the basic plane") << QStringLiteral(u"cat\U0001D400") << "cat" << -1;
        QTest::newRow("empty text") << ""
                                    << "cat" << -1;
        QTest::newRow("empty word") << "cat"
                                    << "" << -1;
        QTest::newRow("line breaks around") << "x\ncat\ny"
                                            << "cat" << 2;
    }

    void findText()
    {
        QFETCH(QString, text);
        QFETCH(QString, word);
        QFETCH(int, position);
        TextBuffer buffer;
        buffer.SetText(text);
        QCOMPARE(buffer.FindText(word), qsizetype(position));
    }

    void holdsALargePage()
    {
        QString text(10 * 1024 * 1024, QLatin1Char('x'));
        text += QStringLiteral(" needle");
        TextBuffer buffer;
        buffer.SetText(text);
        QCOMPARE(buffer.FindText(QStringLiteral("needle")), qsizetype(10 * 1024 * 1024 + 1));
        // The same word lies just past this range, which covers only the run of x's, so the search
        // must not look beyond its end.
        QCOMPARE(buffer.FindText(QStringLiteral("needle"), 0, 10 * 1024 * 1024), qsizetype(-1));
    }
};

QTEST_APPLESS_MAIN(TestTextBuffer)
#include "test_text_buffer.moc"
