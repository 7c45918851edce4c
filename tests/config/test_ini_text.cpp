/*
 * Exercises three free functions on INI text: RawIniValues reads the values, SpliceIniValues puts
 * new ones in, and IsPlainIniName vets a key's name. Each test is a pair: a slot ending in _data
 * fills a table, and the slot named without that ending is run by QtTest once per row, fetching
 * the columns by name. The INI texts go in and come out as byte arrays, so quotes, backslashes,
 * line breaks and a byte order mark are compared exactly. The rows touch no file and share no
 * state.
 */
#include "config/ini_text.h"

#include <QTest>

using namespace quorlin;

class TestIniText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The value a key has as QSettings reads the lines, spelt as it is written.
    // clang-format off
    void rawValues_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QByteArray>("raw");

        QTest::newRow("plain") << QByteArray("URL1=a\n") << QByteArray("URL1") << true << QByteArray("a");
        // Of `  URL1 =  a b ; the forum` the raw value is `a b `: the two blanks after the equals
        // sign are skipped, the one before ';' belongs to the value. The splice rows rest on the
        // same bounds, so there a replacement takes that last blank away too.
        QTest::newRow("blanks after the equals sign left out, before a comment kept")
            << QByteArray("  URL1 =  a b ; the forum\n") << QByteArray("URL1") << true << QByteArray("a b ");
        QTest::newRow("quoted ';' and '=' are part of the value")
            << QByteArray("URL1=\"a;b=c\" ; note\n") << QByteArray("URL1") << true << QByteArray("\"a;b=c\" ");
        QTest::newRow("quoted line break is part of the value")
            << QByteArray("URL1=\"a\nb\"\nURL2=c\n") << QByteArray("URL1") << true << QByteArray("\"a\nb\"");
        QTest::newRow("backslash carries the line on")
            << QByteArray("URL1=a\\\nb\nURL2=c\n") << QByteArray("URL1") << true << QByteArray("a\\\nb");
        // The CR LF after the backslash stays inside the value, while the CR LF after `b` ends it,
        // so neither of those last two bytes may show up in the result.
        QTest::newRow("backslash before CR LF takes both")
            << QByteArray("URL1=a\\\r\nb\r\nURL2=c\r\n") << QByteArray("URL1") << true << QByteArray("a\\\r\nb");
        // The text is `URL1=a\";b`. Were the escaped quote to open a quoted part, the ';' would be
        // swallowed by it; as it does not, ';' starts a comment and `a\"` remains.
        QTest::newRow("escaped quote does not open a quoted part")
            << QByteArray("URL1=a\\\";b\n") << QByteArray("URL1") << true << QByteArray("a\\\"");
        QTest::newRow("the later of a key wins")
            << QByteArray("URL1=first\nURL1=second\n") << QByteArray("URL1") << true << QByteArray("second");
        QTest::newRow("empty value") << QByteArray("URL1=\nURL2=b\n") << QByteArray("URL1") << true << QByteArray();
        QTest::newRow("no line break at the end") << QByteArray("URL1=a") << QByteArray("URL1") << true
                                                  << QByteArray("a");
        QTest::newRow("key of a section") << QByteArray("URL1=a\n[LastQuery]\nURL1=b\n")
                                          << QByteArray("LastQuery/URL1") << true << QByteArray("b");
        QTest::newRow("root key beside a section's") << QByteArray("URL1=a\n[LastQuery]\nURL1=b\n")
                                                     << QByteArray("URL1") << true << QByteArray("a");
        QTest::newRow("[General] in any case is the root")
            << QByteArray("[Other]\nx=1\n[gENERAL]\nURL1=a\n") << QByteArray("URL1") << true << QByteArray("a");
        // The C++ hex escape ends at 'U' because that is no hex digit. A key starting with A to F
        // would be drawn into the escape and need a split literal.
        QTest::newRow("byte order mark before the first key")
            << QByteArray("\xef\xbb\xbfURL1=a\n") << QByteArray("URL1") << true << QByteArray("a");
        QTest::newRow("';' line is a comment") << QByteArray("; URL1=a\n") << QByteArray("URL1") << false
                                               << QByteArray();
        QTest::newRow("line without an equals sign is no key") << QByteArray("URL1\n") << QByteArray("URL1") << false
                                                               << QByteArray();
    }
    // clang-format on

    void rawValues()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, key);
        QFETCH(bool, present);
        QFETCH(QByteArray, raw);
        const QHash<QByteArray, QByteArray> values = RawIniValues(text);
        // Presence is compared on its own because value() gives an empty array for an absent key
        // too: `URL1=` and a commented-out URL1 would otherwise look the same.
        QCOMPARE(values.contains(key), present);
        QCOMPARE(values.value(key), raw);
    }

    // Only the values change; every other byte stays where it was.
    // clang-format off
    void splice_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<IniKeyValues>("values");
        QTest::addColumn<QByteArray>("after");

        const IniKeyValues url1{{"URL1", "new"}};
        // Going from `URL1 =  a ; the forum` to `URL1 =  new; the forum` keeps both blanks before
        // the value but not the one after it. The `# URL1 = old` line has an equals sign too, yet
        // must not be taken for the key URL1.
        QTest::newRow("value replaced; comments and other lines kept")
            << QByteArray("; my sites\n[General]\n# URL1 = old\nURL1 =  a ; the forum\nURL2=b\n") << url1
            << QByteArray("; my sites\n[General]\n# URL1 = old\nURL1 =  new; the forum\nURL2=b\n");
        QTest::newRow("quoted value with ';' and '=' replaced whole")
            << QByteArray("[General]\nURL1=\"a;b=c\" ; note\nURL2=x\n") << url1
            << QByteArray("[General]\nURL1=new; note\nURL2=x\n");
        QTest::newRow("value over continued lines replaced whole")
            << QByteArray("[General]\nURL1=a\\\nb\nURL2=c\n") << url1 << QByteArray("[General]\nURL1=new\nURL2=c\n");
        QTest::newRow("the later of a key replaced")
            << QByteArray("[General]\nURL1=first\nURL1=second\n") << url1
            << QByteArray("[General]\nURL1=first\nURL1=new\n");
        // URL3 is given before URL2 and must be written before it. Both go right after URL1, ahead
        // of the blank line and the comment, so these stay attached to what follows them.
        QTest::newRow("missing keys after the last key of their section, in the order given")
            << QByteArray("[General]\nURL1=a\n\n; the rest\n[Other]\nx=1\n")
            << IniKeyValues{{"URL3", "c"}, {"URL2", "b"}, {"Other/y", "2"}}
            << QByteArray("[General]\nURL1=a\nURL3=c\nURL2=b\n\n; the rest\n[Other]\nx=1\ny=2\n");
        // The root key is given last, yet [General] is added before [LastQuery]: the order given
        // does not decide the order of new sections here.
        QTest::newRow("missing sections added at the end, the root one as [General]")
            << QByteArray("[Other]\nx=1\n") << IniKeyValues{{"LastQuery/Keywords", "pie"}, {"URL1", "new"}}
            << QByteArray("[Other]\nx=1\n[General]\nURL1=new\n[LastQuery]\nKeywords=pie\n");
        QTest::newRow("keys before any section are the root's")
            << QByteArray("URL1=a\n[Other]\nx=1\n") << IniKeyValues{{"URL2", "b"}}
            << QByteArray("URL1=a\nURL2=b\n[Other]\nx=1\n");
        QTest::newRow("[general] in another case is the root")
            << QByteArray("[general]\nURL1=a\n[Other]\nx=1\n") << IniKeyValues{{"URL2", "b"}}
            << QByteArray("[general]\nURL1=a\nURL2=b\n[Other]\nx=1\n");
        // One replaced value, one added key and one added section: the header and both new lines
        // must take the CR LF of the rest.
        QTest::newRow("CRLF file stays CRLF")
            << QByteArray("[General]\r\nURL1=a\r\n") << IniKeyValues{{"URL1", "new"}, {"URL2", "b"}, {"Q/K", "k"}}
            << QByteArray("[General]\r\nURL1=new\r\nURL2=b\r\n[Q]\r\nK=k\r\n");
        QTest::newRow("no line break at the end: one before the added lines")
            << QByteArray("[General]\nURL1=a") << IniKeyValues{{"URL2", "b"}, {"Q/K", "k"}}
            << QByteArray("[General]\nURL1=a\nURL2=b\n[Q]\nK=k\n");
        QTest::newRow("byte order mark kept, the key after it found")
            << QByteArray("\xef\xbb\xbfURL1=a\n") << url1 << QByteArray("\xef\xbb\xbfURL1=new\n");
        QTest::newRow("empty text") << QByteArray() << url1 << QByteArray("[General]\nURL1=new\n");
    }
    // clang-format on

    void splice()
    {
        QFETCH(QByteArray, before);
        QFETCH(IniKeyValues, values);
        QFETCH(QByteArray, after);
        QCOMPARE(SpliceIniValues(before, values), after);
    }

    // Anything else could be spelt otherwise in the file, or break a line of it.
    // clang-format off
    void plainNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");

        // QtTest turns a plain string literal streamed into a row into a QString, which is why
        // these fit the QString column without a conversion.
        QTest::newRow("key") << "URL7" << true;
        QTest::newRow("key of a section") << "LastQuery/Keywords" << true;
        QTest::newRow("underscore") << "Menu_1" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("starts with a digit") << "7URL" << false;
        QTest::newRow("two sections") << "a/b/c" << false;
        QTest::newRow("empty section") << "/URL1" << false;
        QTest::newRow("blank") << "URL 7" << false;
        QTest::newRow("equals sign") << "URL=7" << false;
        QTest::newRow("semicolon") << "URL;7" << false;
        QTest::newRow("line break") << "URL\n7" << false;
        QTest::newRow("not ASCII") << QStringLiteral(u"Adresse\u00e9") << false;
    }
    // clang-format on

    void plainNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QCOMPARE(IsPlainIniName(name), plain);
    }
};

// The guiless main creates no GUI application, so these tests need no display. The .moc include
// after it is required because a Q_OBJECT class declared in a .cpp file gets its meta-object code
// there.
QTEST_GUILESS_MAIN(TestIniText)
#include "test_ini_text.moc"
