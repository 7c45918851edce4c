/*
 * Checks that DisplayCaption turns the HTML of a link into plain text on one line, with markup
 * dropped, references decoded and blanks collapsed. Qt Test runs a test slot once per row added by
 * the slot of the same name plus _data, and the two share only the column names. The first pair of
 * slots uses short inputs, from stray ampersands to unclosed tags. The second pair sends inputs of
 * around a megabyte through the same comparison, where a scan that starts over at each '<' would
 * show as a very slow row.
 */
#include "common/caption_text.h"

#include <QTest>

using namespace quorlin;

namespace {

// Taking a QString lets the rows pass plain literals, which convert at the call. A count of zero
// gives an empty string.
QString Repeated(const QString &part, qsizetype times)
{
    return part.repeated(times);
}

} // namespace

class TestCaptionText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // clang-format off
    void displayCaption_data()
    {
        // Columns must be declared before the first row, and their types and names must match the
        // QFETCH lines of displayCaption(), or the fetch fails at run time.
        QTest::addColumn<QString>("linkHtml");
        QTest::addColumn<QString>("caption");

        QTest::newRow("plain text") << "Tom likes apples" << "Tom likes apples";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("only blanks") << " \t\r\n " << "";
        QTest::newRow("blanks collapsed and trimmed") << "  Fresh \t apples\n\n today " << "Fresh apples today";
        QTest::newRow("no-break spaces") << QStringLiteral(u"\u00a0a\u00a0\u00a0b\u00a0") << "a b";
        // The literal is split because a hex escape takes as many hex digits as follow it: "\x1fb"
        // would read the b as part of the number.
        QTest::newRow("control characters are blanks") << "a\x01\x1f" "b" << "a b";
        QTest::newRow("other spaces kept") << QStringLiteral(u"a\u3000b") << QStringLiteral(u"a\u3000b");
        // Every mark that reorders text, alone in plain text and as a reference: none is shown.
        for (const char16_t control : {u'\u061C', u'\u200E', u'\u200F', u'\u202A', u'\u202B', u'\u202C', u'\u202D',
                                       u'\u202E', u'\u2066', u'\u2067', u'\u2068', u'\u2069'}) {
            // The number is not padded, so U+061C gives the row name "U+61C dropped" and the
            // reference &#x61C;, which names the same character.
            const QString hex = QString::number(control, 16).toUpper();
            QTest::addRow("U+%s dropped", qPrintable(hex)) << QStringLiteral("apple ") + QChar(control) + "gnp.exe"
                                                          << "apple gnp.exe";
            // The mark must also go when it only appears after decoding, so dropping marks from
            // the raw HTML alone would fail here.
            QTest::addRow("U+%s as a reference dropped", qPrintable(hex))
                << QStringLiteral("apple &#x%1;gnp.exe").arg(hex) << "apple gnp.exe";
        }
        QTest::newRow("bidi isolates and marks dropped")
            << QStringLiteral(u"\u2066a\u2069\u200Eb\u200F\u061C") << "ab";

        QTest::newRow("amp") << "Tom &amp; Apple" << "Tom & Apple";
        QTest::newRow("markup characters") << "&lt;b&gt; &quot;x&quot; &apos;y&apos;" << "<b> \"x\" 'y'";
        // Decoding makes one pass: &amp;lt; becomes &lt; and stays so, and the <b> made from
        // &lt;b&gt; is text, not a tag to strip.
        QTest::newRow("decoded text is not read again") << "&amp;lt; &lt;b&gt;x&lt;/b&gt;" << "&lt; <b>x</b>";
        QTest::newRow("accents and symbols")
            << "caf&eacute; &Eacute;t&eacute; &euro;5 &hellip; &copy; &thetasym; &yuml;"
            << QStringLiteral(u"café Été €5 … © \u03d1 ÿ");
        // Two no-break spaces, a newline, two blanks, a <br> and another blank all fall into one
        // run, which comes out as a single space.
        QTest::newRow("nbsp references collapse with blanks")
            << "Fresh&nbsp;&nbsp;apples\n  <br> today" << "Fresh apples today";
        QTest::newRow("nbsp at the ends") << "&nbsp;apples&nbsp;" << "apples";
        QTest::newRow("names are case-sensitive") << "&EACUTE; &Amp;" << "&EACUTE; &Amp;";

        QTest::newRow("decimal and hex") << "&#x41;&#66;&#X43;&#x64;" << "ABCd";
        QTest::newRow("leading zeros") << "&#0065;&#x0000042;" << "AB";
        // Both references name one character, as 0x1F600 is 128512. It lies above U+FFFF, so a
        // QString holds it as two units.
        QTest::newRow("beyond the BMP") << "&#x1F600; &#128512;" << QStringLiteral(u"\U0001F600 \U0001F600");
        QTest::newRow("last code point") << "&#x10FFFF;" << QStringLiteral(u"\U0010FFFF");
        QTest::newRow("zero") << "a&#0;b" << QStringLiteral(u"a\ufffdb");
        // 57343 is 0xDFFF, the last surrogate, and 0xD800 is the first. Neither is a character
        // alone, so each gives the replacement character U+FFFD.
        QTest::newRow("surrogates") << "&#xD800;&#57343;" << QStringLiteral(u"\ufffd\ufffd");
        QTest::newRow("past the last code point") << "&#x110000;" << QStringLiteral(u"\ufffd");
        // The hex number has 20 digits, or 80 bits. The value must stay out of range however many
        // digits follow, since one that wrapped round could land on a valid character.
        QTest::newRow("number overflowing 64 bits")
            << "&#99999999999999999999999;&#xFFFFFFFFFFFFFFFFFF41;" << QStringLiteral(u"\ufffd\ufffd");
        // HTML reads numbers 128 to 159 as Windows-1252 bytes where that code page defines them:
        // 150 is an en dash, 146 a right quote and 128 the euro sign.
        QTest::newRow("Windows-1252 numbers") << "&#150; &#146;s &#128;" << QStringLiteral(u"\u2013 \u2019s \u20ac");
        QTest::newRow("numeric blanks collapse") << "a&#32;&#9;&#160;&#x0A;b" << "a b";

        QTest::newRow("bare ampersand") << "AT&T & co &" << "AT&T & co &";
        // A known name at the start of a longer one does not count: &nbspx; is left whole instead
        // of becoming a blank and "x;".
        QTest::newRow("unknown name") << "&bogus; &nbspx;" << "&bogus; &nbspx;";
        QTest::newRow("name too long") << "&thetasymx; &amplifier;" << "&thetasymx; &amplifier;";
        QTest::newRow("named without semicolon") << "&amp &lt" << "&amp &lt";
        QTest::newRow("numeric without semicolon") << "&#65 &#x41" << "&#65 &#x41";
        QTest::newRow("numeric without digits") << "&#; &#x; &#xG;" << "&#; &#x; &#xG;";
        QTest::newRow("decimal with hex digits") << "&#4A;" << "&#4A;";
        // The first '&' starts no reference and stays, &amp; gives the second, and the extra ';'
        // is plain text.
        QTest::newRow("ampersand before a reference") << "&&amp;;" << "&&;";

        QTest::newRow("inline tags join") << "b<b>apple</b>" << "bapple";
        QTest::newRow("nested") << "<a href=\"/x\"><span><b><i>deep</i></b></span></a> down" << "deep down";
        QTest::newRow("upper-case tags") << "<B>bold</B><BR>next" << "bold next";
        QTest::newRow("line breaks separate words") << "one<br>two<br/>three<BR />four" << "one two three four";
        // Block tags act as a blank, so "one" and "two" do not run together, while the inline <b>
        // in "b<b>apple</b>" adds nothing.
        QTest::newRow("blocks separate words") << "<p>one</p><p>two</p><div>three</div><li>four" << "one two three four";
        QTest::newRow("blanks between tags") << "a <b> </b>  <i></i> b" << "a b";
        QTest::newRow("only markup") << "<img src=x>" << "";
        QTest::newRow("only markup and blanks") << " <img src=\"a.png\" alt=\"Apple\"> <br> <!-- x --> " << "";

        QTest::newRow("comment") << "a<!-- x -->b" << "ab";
        QTest::newRow("markup inside a comment") << "a <!-- <b>not</b> > --> b" << "a b";
        // HTML also takes <!--> and <!---> as complete, empty comments. Looking only for a later
        // "-->" would swallow the b and the c.
        QTest::newRow("empty comments") << "<!---->a<!-->b<!--->c" << "abc";
        QTest::newRow("unterminated comment") << "seen<!-- never closed <b>x</b>" << "seen";
        QTest::newRow("declarations") << "<!DOCTYPE html>a<?xml version=\"1.0\"?>b<![CDATA[x]]>c" << "abc";

        QTest::newRow("quoted > in an attribute") << "<span class=\"a>b\">text</span>" << "text";
        QTest::newRow("single-quoted > in an attribute") << "<span title='1 > 0'>text</span>" << "text";
        QTest::newRow("blanks around =") << "<a href = \">\" >text</a>" << "text";
        // A quote opens a quoted value only right after the '=' and its blanks. Here it is part of
        // the value x"y, so the next '>' ends the tag and the last quote is text.
        QTest::newRow("quote inside an unquoted value") << "<a href=x\"y>text</a>\"" << "text\"";
        QTest::newRow("quote outside a value") << "<a b\"c>text</a>" << "text";
        QTest::newRow("other quote inside a value") << "<a title=\"it's > that\">text</a>" << "text";
        QTest::newRow("attributes on an end tag") << "<b>x</b class=\">\">y" << "xy";
        QTest::newRow("unterminated quoted value") << "seen<a title=\"never closed>text" << "seen";

        // Inside a script neither "x<y" nor "</b>" is read as a tag; only the script's own end tag
        // closes it. The end tag may differ in case and hold a blank, as </style > does.
        QTest::newRow("script and style are not text")
            << "a<script>if (x<y) z = '</b>';</script>b<STYLE>p > b {}</style >c" << "abc";
        QTest::newRow("longer name is not the script's end") << "<script>x</scripts>y</script>z" << "z";
        QTest::newRow("unterminated script") << "seen<script>var a = 1;" << "seen";

        QTest::newRow("< with blanks is text") << "a < b" << "a < b";
        // Only a letter, '/', '!' or '?' after '<' starts markup in these rows. In "<<b>" the
        // first '<' is followed by another one, so it stays as text and the second opens the tag.
        QTest::newRow("< before a digit or symbol is text") << "1 <= 2 <3 <<b>x</b>" << "1 <= 2 <3 <x";
        QTest::newRow("< before a non-ASCII letter is text") << QStringLiteral(u"<é>") << QStringLiteral(u"<é>");
        QTest::newRow("< at the end is text") << "a <" << "a <";
        QTest::newRow("</ at the end is text") << "a </" << "a </";
        QTest::newRow("empty end tag") << "a</>b" << "ab";
        // "</" before a character that cannot start a name is skipped up to the next '>', so " b"
        // is lost and only a and c remain.
        QTest::newRow("</ before a blank is a comment") << "a</ b>c" << "ac";
        QTest::newRow("unclosed tag runs to the end") << "x<y" << "x";
        QTest::newRow("unclosed tag with attributes") << "apples <b class=x" << "apples";
        QTest::newRow("escaped < is text") << "x&lt;y" << "x<y";
    }
    // clang-format on

    void displayCaption()
    {
        QFETCH(QString, linkHtml);
        QFETCH(QString, caption);
        QCOMPARE(DisplayCaption(linkHtml), caption);
    }

    // Large and hostile captions: each must come out right, and in one pass, not one per tag or '<'.
    // clang-format off
    void hostileCaption_data()
    {
        QTest::addColumn<QString>("linkHtml");
        QTest::addColumn<QString>("caption");

        const qsizetype megabyte = 1 << 20;
        QTest::newRow("100,000 nested tags")
            << Repeated("<b>", 100000) + "deep" + Repeated("</b>", 100000) << "deep";
        // The caption is trimmed at its end, so the blank closing the last repeat is chopped from
        // the expected text too.
        QTest::newRow("a megabyte of words and references")
            << Repeated("apple&amp;\n pie&nbsp; ", megabyte / 20) << Repeated("apple& pie ", megabyte / 20).chopped(1);
        QTest::newRow("a megabyte of plain text")
            << Repeated("x", megabyte) << Repeated("x", megabyte);
        QTest::newRow("unterminated < before a megabyte")
            << "before <a" + Repeated("x", megabyte) << "before";
        QTest::newRow("unterminated quoted value before a megabyte")
            << "before <a title=\"" + Repeated("<b>", megabyte / 3) << "before";
        QTest::newRow("unterminated comment before a megabyte")
            << "before<!--" + Repeated("<!-- -- >", megabyte / 9) << "before";
        // There are 262,144 '<' here and no '>' at all. Searching ahead for a '>' from each of
        // them would take quadratic time.
        QTest::newRow("a megabyte of < as text")
            << Repeated("a < ", megabyte / 4) << Repeated("a < ", megabyte / 4).chopped(1);
        // Each piece runs straight into the next '&', so no reference ever meets its ';' and the
        // text must come back unchanged.
        QTest::newRow("a megabyte of references without ;")
            << Repeated("&#12345&amp", megabyte / 11) << Repeated("&#12345&amp", megabyte / 11);
        // "</scrip" runs into the next "<script>", so it never forms the end tag. The first script
        // stays open and takes the rest with it.
        QTest::newRow("a megabyte of unclosed scripts")
            << "x" + Repeated("<script></scrip", megabyte / 15) << "x";
    }
    // clang-format on

    void hostileCaption()
    {
        QFETCH(QString, linkHtml);
        QFETCH(QString, caption);
        QCOMPARE(DisplayCaption(linkHtml), caption);
    }
};

// The main made here creates no application object. The class is declared in a .cpp file, so its
// moc output has to be included after it.
QTEST_APPLESS_MAIN(TestCaptionText)
#include "test_caption_text.moc"
