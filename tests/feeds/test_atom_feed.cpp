/*
 * Checks feed files by writing them with WriteAtomFeed and comparing what another parser makes of
 * them. WriteAndRead is the usual route: it writes into the shared temporary folder, has ReadBack
 * run a Python script over the file, and hands the resulting JSON to the test, which picks values
 * out with Field. Its own checks cannot stop the calling test, so callers look at
 * QTest::currentTestFailed() straight after it. Dates count back from the fixed Now, which makes
 * the expected strings exact. The last tests do without the parser and compare generated text, or
 * the bytes of a file before and after a failed write.
 */
#include "feeds/atom_feed.h"
#include "tests/support/file_size_limit.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace quorlin;

namespace {

const QDateTime Now(QDate(2026, 3, 14), QTime(15, 9, 26), Qt::UTC);

// Debian's interpreter carries python3-feedparser; another python3 first on the path may not.
QString Python()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

// The file as feedparser read it, or an empty object with the parser's complaint in *problem.
QJsonObject ReadBack(const QString &path, QString *problem)
{
    QProcess python;
    // READ_FEED_SCRIPT has to be a string literal defined by the build.
    python.start(Python(), {QStringLiteral(READ_FEED_SCRIPT), path});
    // An exit code has a meaning only after the process has ended, so the wait is tested first; it
    // gives up after 60 seconds.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        *problem = QString::fromUtf8(python.readAllStandardError());
        return {};
    }
    // Output that is not a JSON object also comes back as an empty object, but then *problem is
    // left untouched.
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

FeedEntry Entry(const QString &caption, const QString &address, int minutesBeforeNow)
{
    return {caption, address, QStringLiteral("https://forum.example/"), Now.addSecs(-60 * minutesBeforeNow)};
}

// A file that cannot be opened looks the same as an empty one, so a caller comparing two reads
// must first know that one of them is not empty.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QUrl SelfLink(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&file);
    // Goes into the feed element but steps over its other children whole. Without the skip the
    // next call would descend into an entry, and a link there could be taken for the feed's own.
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("link")
            && xml.attributes().value(QLatin1String("rel")) == QLatin1String("self"))
            return QUrl(xml.attributes().value(QLatin1String("href")).toString(), QUrl::StrictMode);
        if (xml.name() != QLatin1String("feed"))
            xml.skipCurrentElement();
    }
    return {};
}

} // namespace

class TestAtomFeed : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // Writes the feed and reads it back; fails the test if either goes wrong or the feed is not
    // well-formed Atom.
    QJsonObject WriteAndRead(const QString &name, const QString &watch, const QString &query,
                             const QList<FeedEntry> &entries)
    {
        const QString path = m_dir.filePath(name);
        QString error;
        // QVERIFY2 returns without a value, which a function returning QJsonObject does not allow,
        // so it runs in a lambda. A failure leaves the lambda but not this function, hence the
        // question that follows.
        [&] { QVERIFY2(WriteAtomFeed(path, watch, query, entries, Now, &error), qPrintable(error)); }();
        // Without this return, a failed write could go on to read a file that an earlier data row
        // left under the same name.
        if (QTest::currentTestFailed())
            return {};
        QString problem;
        const QJsonObject read = ReadBack(path, &problem);
        [&] {
            // Emptiness is checked before the flags: an empty object has no bozo key, and a
            // missing value reads as false, which would pass for a well-formed feed.
            QVERIFY2(!read.isEmpty(), qPrintable(problem));
            QVERIFY2(!read.value(QStringLiteral("bozo")).toBool(),
                     qPrintable(read.value(QStringLiteral("problem")).toString()));
            QCOMPARE(read.value(QStringLiteral("version")).toString(), QStringLiteral("atom10"));
        }();
        return read;
    }

    // One value for each entry, in the parser's order. A missing field becomes an empty string
    // rather than being left out, so lists of different fields match index by index.
    static QStringList Field(const QJsonObject &read, const char *name)
    {
        QStringList values;
        for (const QJsonValue &entry : read.value(QStringLiteral("entries")).toArray())
            values << entry.toObject().value(QLatin1String(name)).toString();
        return values;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // What a reader shows: the feed's title, subtitle, author, self link and date, and each entry
    // newest first with its id, link, dates and site, whatever order the results came in.
    void readBack()
    {
        // The ages run 90, 5, 30, which is neither newest first nor oldest first, so keeping or
        // reversing the given order cannot pass.
        const QList<FeedEntry> entries{
            Entry(QStringLiteral("Older apples"), QStringLiteral("https://forum.example/t/1"), 90),
            Entry(QStringLiteral("Newest apples"), QStringLiteral("https://forum.example/t/3?page=2"), 5),
            Entry(QStringLiteral("Middle apples"), QStringLiteral("http://other.example/t/2"), 30),
        };
        const QJsonObject read = WriteAndRead(QStringLiteral("read back.atom"), QStringLiteral("Apples"),
                                              QStringLiteral("apple pie"), entries);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(read.value(QStringLiteral("title")).toString(), QStringLiteral("Quorlin: Apples"));
        QVERIFY(read.value(QStringLiteral("subtitle")).toString().contains(QStringLiteral("apple pie")));
        QCOMPARE(read.value(QStringLiteral("author")).toString(), QStringLiteral("Quorlin"));
        QVERIFY(!read.value(QStringLiteral("id")).toString().isEmpty());
        // feedparser folds file:/// to file://, so the link is read from the file itself.
        QCOMPARE(read.value(QStringLiteral("self")).toArray().size(), 1);
        QCOMPARE(SelfLink(m_dir.filePath(QStringLiteral("read back.atom"))),
                 QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("read back.atom"))));
        // The feed's date is that of its newest entry, 5 minutes before Now, and not the time of
        // writing.
        QCOMPARE(read.value(QStringLiteral("updated")).toString(), QStringLiteral("2026-03-14T15:04:26Z"));
        QCOMPARE(Field(read, "title"), (QStringList{"Newest apples", "Middle apples", "Older apples"}));
        QCOMPARE(Field(read, "link"), (QStringList{"https://forum.example/t/3?page=2", "http://other.example/t/2",
                                                   "https://forum.example/t/1"}));
        QCOMPARE(Field(read, "id"), Field(read, "link"));
        QCOMPARE(Field(read, "updated"),
                 (QStringList{"2026-03-14T15:04:26Z", "2026-03-14T14:39:26Z", "2026-03-14T13:39:26Z"}));
        QCOMPARE(Field(read, "published"), Field(read, "updated"));
        QCOMPARE(Field(read, "titleType"), (QStringList{"text/plain", "text/plain", "text/plain"}));
        for (const QString &summary : Field(read, "summary"))
            QVERIFY2(summary.contains(QStringLiteral("https://forum.example/")), qPrintable(summary));
    }

    // A watch with nothing found yet is still a valid feed, dated now.
    void empty()
    {
        const QJsonObject read =
            WriteAndRead(QStringLiteral("empty.atom"), QStringLiteral("Nothing"), QString(), QList<FeedEntry>());
        QVERIFY(!QTest::currentTestFailed());
        // With no entry to take a date from, the feed takes the time passed in.
        QCOMPARE(read.value(QStringLiteral("updated")).toString(), Now.toString(Qt::ISODate));
        QVERIFY(read.value(QStringLiteral("entries")).toArray().isEmpty());
    }

    // Whatever a forum put in a link's text comes out as that text, never as markup, and never
    // breaks the feed. Characters XML 1.0 cannot carry at all are left out.
    void hostileCaptions_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("expected");
        const auto same = [](const char *tag, const QString &text) { QTest::newRow(tag) << text << text; };
        same("script", QStringLiteral("<script>alert('x')</script> apples"));
        // Text that already looks escaped has to be escaped again, or the reader would see a plain
        // ampersand where the caption spelled out an entity.
        same("entity", QStringLiteral("Apples &amp; pears &lt;b&gt; &#60;i&#62;"));
        same("cdata end", QStringLiteral("before ]]> after <![CDATA[ inside"));
        same("quotes", QStringLiteral(R"(He said "apples" and 'pears' `x`)"));
        same("markup tags", QStringLiteral("<b>bold</b> <img src=x onerror=alert(1)> <a href=\"y\">z</a>"));
        same("right to left", QStringLiteral("\u202Eelppa\u202C \u200Fשלום\u200E apples"));
        same("non-BMP", QStringLiteral("apples 🍎🍐 𝔘𝔫𝔦𝔠𝔬𝔡𝔢 \U00020000"));
        // An XML parser turns a raw carriage return, alone or before a line feed, into a line
        // feed. This row passes only if carriage returns are written as character references.
        same("line breaks", QStringLiteral("first\nsecond\r\nthird\rfourth\ttab"));
        // The seven characters put in at 5000 replace seven others, so the text stays 10000 long
        // with its markup in the middle.
        same("long", QString(10000, QLatin1Char('a')).replace(5000, 7, QStringLiteral("<&>\"']]")));
        QString controlled;
        QString letters;
        // Puts a new letter before each control character, the next in the alphabet as
        // letters.size() grows: the nine controls give a to i, and abcdefghi is expected back. XML
        // 1.0 does permit 0x7F, 0x85 and 0x9F, but this row wants them left out as well.
        for (const char16_t control : {0x01, 0x08, 0x0B, 0x0C, 0x1B, 0x1F, 0x7F, 0x85, 0x9F}) {
            letters += QChar(char16_t(u'a' + letters.size()));
            controlled += letters.back();
            controlled += QChar(control);
        }
        QTest::newRow("control characters") << controlled << letters;
        QTest::newRow("lone surrogate") << (QStringLiteral("apple") + QChar(0xD83C) + QStringLiteral("pie"))
                                        << QStringLiteral("applepie");
        QTest::newRow("not characters") << QStringLiteral("a\uFFFEb\uFFFFc") << QStringLiteral("abc");
    }

    void hostileCaptions()
    {
        QFETCH(QString, caption);
        QFETCH(QString, expected);
        // The same text as the watch's name and the address, which go into the feed too.
        const QString address = QStringLiteral("https://forum.example/t?a=1&b=\"2\"<3>");
        const QJsonObject read = WriteAndRead(QStringLiteral("hostile.atom"), caption, QStringLiteral("apple"),
                                              {Entry(caption, address, 1)});
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(Field(read, "title"), QStringList{expected});
        QCOMPARE(read.value(QStringLiteral("title")).toString(), QStringLiteral("Quorlin: ") + expected);
        QCOMPARE(Field(read, "link"), QStringList{address});
    }

    // An entry keeps its id from one write to the next, whatever else changed, so that a reader
    // does not show it as new again; no two entries share one; an address that is not a web URL
    // still gives a valid, lasting id.
    void ids()
    {
        const QList<FeedEntry> first{
            Entry(QStringLiteral("Web"), QStringLiteral("https://forum.example/t/1"), 10),
            Entry(QStringLiteral("Relative"), QStringLiteral("/t/2"), 20),
            Entry(QStringLiteral("Not a URL"), QStringLiteral("apples and <pears>"), 30),
            Entry(QStringLiteral("Mail"), QStringLiteral("mailto:someone@forum.example"), 40),
            Entry(QStringLiteral("Empty"), QString(), 50),
        };
        QList<FeedEntry> second = first;
        // Moves the copied entries up by one: from here second[1] is the web entry and second[2]
        // the relative one.
        second.prepend(Entry(QStringLiteral("Newer"), QStringLiteral("https://forum.example/t/9"), 1));
        second[1].caption = QStringLiteral("Web, renamed");
        // 20 minutes plus an hour makes 80, past the 50 of the entry with no address.
        second[2].firstSeen = second[2].firstSeen.addSecs(-3600); // now the oldest
        const QJsonObject readFirst = WriteAndRead(QStringLiteral("ids.atom"), QStringLiteral("Ids"), {}, first);
        QVERIFY(!QTest::currentTestFailed());
        const QJsonObject readSecond = WriteAndRead(QStringLiteral("ids.atom"), QStringLiteral("Ids"), {}, second);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(readSecond.value(QStringLiteral("id")), readFirst.value(QStringLiteral("id")));

        QHash<QString, QString> firstIds; // by link
        const QStringList links = Field(readFirst, "link");
        const QStringList ids = Field(readFirst, "id");
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), first.size());
        for (qsizetype i = 0; i < ids.size(); ++i) {
            // The link is the key because the second list changes a caption and the order.
            firstIds.insert(links[i], ids[i]);
            QVERIFY2(ids[i] == links[i] || ids[i].startsWith(QLatin1String("urn:sha1:")), qPrintable(ids[i]));
            // An IRI has no spaces nor angle brackets.
            QVERIFY2(!ids[i].contains(QLatin1Char(' ')) && !ids[i].contains(QLatin1Char('<')), qPrintable(ids[i]));
        }
        const QStringList secondLinks = Field(readSecond, "link");
        const QStringList secondIds = Field(readSecond, "id");
        QCOMPARE(QSet<QString>(secondIds.begin(), secondIds.end()).size(), second.size());
        // The entry added in between has no earlier id, so links unknown to the first feed are
        // passed over.
        for (qsizetype i = 0; i < secondIds.size(); ++i)
            if (firstIds.contains(secondLinks[i]))
                QCOMPARE(secondIds[i], firstIds.value(secondLinks[i]));
        QCOMPARE(Field(readSecond, "title").last(), QStringLiteral("Relative"));
    }

    // One address listed twice is one entry, at its first sighting.
    void oneEntryPerAddress()
    {
        const QString address = QStringLiteral("https://forum.example/t/1");
        // The shared address is seen 5 and 60 minutes ago. The 60 wins together with its caption,
        // First, which puts the entry behind Other at 10 minutes.
        const QJsonObject read =
            WriteAndRead(QStringLiteral("twice.atom"), QStringLiteral("Twice"), {},
                         {Entry(QStringLiteral("Later"), address, 5), Entry(QStringLiteral("Other"), "/t/2", 10),
                          Entry(QStringLiteral("First"), address, 60)});
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(Field(read, "title"), (QStringList{"Other", "First"}));
        QCOMPARE(Field(read, "updated").last(), Now.addSecs(-3600).toString(Qt::ISODate));
    }

    // A watch that found many results lists the newest MaxEntries of them.
    void bounded()
    {
        QList<FeedEntry> entries;
        // Result 0 gets the greatest age and the last result an age of 1 minute. Dropping the 50
        // oldest leaves Result 50 up to MaxEntries + 49, listed from the newest.
        for (int i = 0; i < AtomFeed::MaxEntries + 50; ++i) // oldest first, as a history might give them
            entries << Entry(QStringLiteral("Result %1").arg(i), QStringLiteral("https://forum.example/t/%1").arg(i),
                             AtomFeed::MaxEntries + 50 - i);
        const QJsonObject read = WriteAndRead(QStringLiteral("many.atom"), QStringLiteral("Many"), {}, entries);
        QVERIFY(!QTest::currentTestFailed());
        const QStringList titles = Field(read, "title");
        QCOMPARE(titles.size(), AtomFeed::MaxEntries);
        QCOMPARE(titles.first(), QStringLiteral("Result %1").arg(AtomFeed::MaxEntries + 49));
        QCOMPARE(titles.last(), QStringLiteral("Result 50"));
    }

    // The same results make the same file, so that a rewrite changes nothing a reader sees.
    void deterministic()
    {
        // B and A have the same first sighting, so their order has to be settled by something in
        // the entries and not by the order they are passed in.
        const QList<FeedEntry> entries{Entry(QStringLiteral("B"), QStringLiteral("https://forum.example/b"), 5),
                                       Entry(QStringLiteral("A"), QStringLiteral("https://forum.example/a"), 5),
                                       Entry(QStringLiteral("C"), QStringLiteral("/c"), 7)};
        QList<FeedEntry> reversed(entries.rbegin(), entries.rend());
        // The second call is also given a time one day later, which must not show in a feed that
        // has entries.
        QCOMPARE(AtomFeedText(QStringLiteral("W"), QStringLiteral("q"), entries, Now, QStringLiteral("/f.atom")),
                 AtomFeedText(QStringLiteral("W"), QStringLiteral("q"), reversed, Now.addDays(1),
                              QStringLiteral("/f.atom")));
    }

    // A feed that cannot be written leaves the old file as it was, says which file and why, and
    // leaves no part-written file beside it.
    void failedWriteKeepsOldFile_data()
    {
        QTest::addColumn<QString>("blocker");
        QTest::newRow("read-only folder") << "read-only";
        QTest::newRow("full disk") << "full";
        QTest::newRow("missing folder") << "missing";
    }

    void failedWriteKeepsOldFile()
    {
        QFETCH(QString, blocker);
        const QString folder = m_dir.filePath(QStringLiteral("blocked-") + blocker);
        QVERIFY(QDir().mkpath(folder));
        QString path = folder + QStringLiteral("/watch.atom");
        QString error;
        const QList<FeedEntry> old{Entry(QStringLiteral("Old"), QStringLiteral("https://forum.example/old"), 1)};
        QVERIFY2(WriteAtomFeed(path, QStringLiteral("W"), {}, old, Now, &error), qPrintable(error));
        const QByteArray before = ReadFile(path);
        QVERIFY(!before.isEmpty());

        // A hundred entries make a feed well over the room left by the size limit below.
        QList<FeedEntry> many;
        for (int i = 0; i < 100; ++i)
            many << Entry(QStringLiteral("New %1").arg(i), QStringLiteral("https://forum.example/%1").arg(i), i);
        const QFile::Permissions restore = QFile::permissions(folder);
        // Set before the first change, so that an early return by a failed check or a skip still
        // gives the folder its permissions back and the temporary folder can be removed.
        const auto restorePermissions = qScopeGuard([&] { QFile::setPermissions(folder, restore); });
        std::unique_ptr<FileSizeLimit> limit;
        if (blocker == QLatin1String("read-only")) {
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                                      | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
            // Root is not held by folder permissions, so a trial file shows whether the block
            // works at all. Where it does not, the row is skipped, or fails if the environment
            // variable is set.
            QFile probe(folder + QStringLiteral("/probe"));
            if (probe.open(QIODevice::WriteOnly)) {
                probe.remove();
                if (qEnvironmentVariableIsSet("QUORLIN_PERMISSIONS_BIND"))
                    QFAIL("a read-only folder took a new file: permissions do not bind");
                QSKIP("File permissions do not stop this process (root?): a read-only folder cannot be made");
            }
        } else if (blocker == QLatin1String("full")) {
            if (!FileSizeLimit::Supported)
                QSKIP("needs a file size limit");
            // 100 bytes more than the old feed lets the new one begin and then cuts it off part
            // way.
            limit = std::make_unique<FileSizeLimit>(before.size() + 100);
        } else {
            path = folder + QStringLiteral("/gone/watch.atom");
        }
        error.clear();
        // The result is kept and checked after the limit is lifted, so that output from the checks
        // does not fall under it.
        const bool written = WriteAtomFeed(path, QStringLiteral("W"), {}, many, Now, &error);
        limit.reset();
        QVERIFY(!written);
        QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
        QVERIFY2(error.size() > QDir::toNativeSeparators(path).size() + 25, qPrintable(error)); // and a cause
        // Built from the folder, since path points elsewhere in the missing-folder row.
        QCOMPARE(ReadFile(folder + QStringLiteral("/watch.atom")), before);
        // Hidden files are listed as well, because a part-written file could have a name starting
        // with a dot.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("watch.atom")});
    }
};

QTEST_GUILESS_MAIN(TestAtomFeed)
#include "test_atom_feed.moc"
