/*
 * Checks three exports of a result list: the tab-separated text, the suggested file name and the
 * CSV file. Most tests are tables, where a _data slot fills the rows and the slot of the same name
 * runs once for each. CSV is checked twice: its bytes directly, and a saved file as Python's csv
 * module reads it, so that the export is not judged by its own rules alone. The save tests each
 * work in a temporary folder and look at the content, the mode and anything left beside the file.
 * The umask test changes a setting of the whole process and must put it back before its checks.
 */
#include "engine/result_export.h"

#include "tests/support/file_size_limit.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace quorlin;

// The test tables store their values as meta types, and this lets a list of results be a column.
// The macro specialises a global template, so it has to stand outside the namespace below.
Q_DECLARE_METATYPE(ListedResult)

namespace {

using Rows = QList<ListedResult>;

// The comma and the quotes force the address field to be quoted in each read-back test, whatever
// the caption is.
const QString ExampleAddress = QStringLiteral("https://forum.example/t?id=1,2&p=\"x\"");

// The file's rows as Python's csv module reads them, each row a list of its fields.
QList<QStringList> ReadCsvWithPython(const QString &path)
{
    // strict=True makes the reader fail on malformed quoting instead of making the best of it, and
    // newline='' hands it the line breaks inside fields unchanged. JSON carries the fields back,
    // as a plain listing would blur where a field with line breaks ends.
    const QString script = QStringLiteral("import csv, json, sys\n"
                                          "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                          "    json.dump(list(csv.reader(f, strict=True)), sys.stdout)\n");
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, path});
    // The wait has no time limit. If python3 cannot start, crashes or rejects the file, the empty
    // list returned can't pass for a good read, since the expected rows always hold at least the
    // header.
    if (!python.waitForFinished(-1) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        qWarning("python3 could not read the file: %s", python.readAllStandardError().constData());
        return {};
    }
    QList<QStringList> rows;
    for (const QJsonValue row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList fields;
        for (const QJsonValue field : row.toArray())
            fields << field.toString();
        rows << fields;
    }
    return rows;
}

// What a spreadsheet is to see of a field that would start a formula.
QString Guarded(const QString &field)
{
    // Only the first character counts: "-3" becomes "'-3", while "a=b" stays. The test for an
    // empty field has to come first, because front() may not be called on an empty string.
    const bool formula = !field.isEmpty() && QStringLiteral("=+-@\t\r").contains(field.front());
    return formula ? QLatin1Char('\'') + field : field;
}

// Builds the expected rows without calling the export, so that a mistake there can't cancel itself
// out. The yes/no field is the only one not passed through Guarded.
QList<QStringList> ExpectedCsvRows(const Rows &rows)
{
    QList<QStringList> expected{{"Caption", "Address", "New", "Site"}};
    for (const ListedResult &row : rows)
        expected << QStringList{Guarded(row.caption), Guarded(row.address), row.isNew ? "yes" : "no",
                                Guarded(row.site)};
    return expected;
}

// A file that can't be opened gives empty bytes. The callers compare with bytes that are never
// empty, so this shows as a failed check.
QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The destructor of QFile closes the file on return, so the save under test finds the content in
// place.
bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Hidden and system entries count too, so a temporary file that a save left behind would show even
// under a name with a leading dot.
QStringList FolderEntries(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

// Holds no state between tests: each one that saves makes its own folder, so any of them can be
// run alone and in any order.
class TestResultExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // clang-format off
    void text_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QString>("text");

        // Unlike the CSV, the text has no header, so no rows give an empty text. Each row brings
        // its own closing line feed.
        QTest::newRow("no rows") << Rows{} << "";
        QTest::newRow("one row") << Rows{{"Apple pie", "https://a.example/1", true, "Forum"}}
                                 << "Apple pie\thttps://a.example/1\n";
        QTest::newRow("rows in order, site and new left out")
            << Rows{{"one", "https://a.example/1", false, "A"}, {"two", "https://b.example/2", true, "B"}}
            << "one\thttps://a.example/1\ntwo\thttps://b.example/2\n";
        // CR LF counts as one break: "d\r\ne" gives "d e" with a single blank. A tab or break left
        // in a field would look like the end of the field or the row.
        QTest::newRow("tab and line breaks become spaces")
            << Rows{{"a\tb\nc\rd\r\ne", "https://a.example/\t1", false, ""}}
            << "a b c d e\thttps://a.example/ 1\n";
        QTest::newRow("Unicode line separators become spaces")
            << Rows{{QStringLiteral(u"a\u2028b\u2029c\u0085d"), "https://a.example/", false, ""}}
            << "a b c d\thttps://a.example/\n";
        // An empty caption still gets its tab, so the address stays in the second column. Blanks
        // at the ends and quotes pass unchanged, as this format has no quoting.
        QTest::newRow("empty caption and other text kept")
            << Rows{{"", "https://a.example/", false, ""}, {QStringLiteral(u" é, \"日本\" "), "x", false, ""}}
            << QStringLiteral(u"\thttps://a.example/\n é, \"日本\" \tx\n");
    }
    // clang-format on

    void text()
    {
        QFETCH(Rows, rows);
        QFETCH(QString, text);
        QCOMPARE(ResultsAsText(rows), text);
    }

    // The name offered for a save: the keywords as a reader would write them, and nothing a file
    // system refuses or that would hide or disguise the file.
    // clang-format off
    void suggestedName_data()
    {
        QTest::addColumn<QString>("keywords");
        QTest::addColumn<QString>("name");

        // One short of the limit, so that whatever follows starts on the last place allowed. The
        // rows that use it check what becomes of a blank or half a character there.
        const QString longWord = QString(SuggestedNameKeywordsMax - 1, QLatin1Char('a'));
        QTest::newRow("two keywords") << "apple, pie" << "quorlin apple pie 2026-12-18.csv";
        QTest::newRow("a phrase") << "apple pie" << "quorlin apple pie 2026-12-18.csv";
        QTest::newRow("blanks trimmed and joined") << "  apple ,   pie  " << "quorlin apple pie 2026-12-18.csv";
        QTest::newRow("no keywords") << "" << "quorlin 2026-12-18.csv";
        QTest::newRow("only blanks and commas") << " , , " << "quorlin 2026-12-18.csv";
        // Only the separators turn into blanks, while the dots stay. They do no harm after the
        // leading "quorlin", which keeps the name from starting with a dot.
        QTest::newRow("path separators") << "../../etc/passwd, a\\b" << "quorlin .. .. etc passwd a b 2026-12-18.csv";
        QTest::newRow("what some file system refuses") << "a:b*c?d\"e<f>g|h" << "quorlin a b c d e f g h 2026-12-18.csv";
        QTest::newRow("control characters") << QStringLiteral(u"a\tb\nc\rd\u0000e\u007ff") << "quorlin a b c d e f 2026-12-18.csv";
        // U+202E makes the text after it run from right to left, so "vsc.exe" would be displayed
        // as "exe.csv" and pass for a table.
        QTest::newRow("direction override")
            << QStringLiteral(u"apple\u202Evsc.exe") << "quorlin apple vsc.exe 2026-12-18.csv";
        QTest::newRow("letters of any language kept") << QStringLiteral(u"Äpfel, 日本")
                                                      << QStringLiteral(u"quorlin Äpfel 日本 2026-12-18.csv");
        // Half of a surrogate pair is no character and has no UTF-8 form, so it is replaced by a
        // blank like the characters a file system refuses.
        QTest::newRow("a lone surrogate") << QStringLiteral(u"a") + QChar(0xD83D) + QStringLiteral(u"b")
                                          << "quorlin a b 2026-12-18.csv";
        // The 200 has to stay above SuggestedNameKeywordsMax, or nothing would be cut here.
        QTest::newRow("long keywords cut")
            << QString(200, QLatin1Char('x')) << "quorlin " + QString(SuggestedNameKeywordsMax, QLatin1Char('x')) + " 2026-12-18.csv";
        // The cut falls right after the blank. If that blank stayed, the name would have two in a
        // row before the date.
        QTest::newRow("cut before a blank")
            << longWord + " tail" << "quorlin " + longWord + " 2026-12-18.csv";
        // The emoji takes two UTF-16 units and only one still fits, so it is dropped whole rather
        // than cut to a lone surrogate.
        QTest::newRow("cut never splits a character")
            << longWord + QStringLiteral(u"\U0001F34E") << "quorlin " + longWord + " 2026-12-18.csv";
        // Here the two units end exactly at the limit: Max - 2 letters plus 2 units make Max, so
        // nothing is cut.
        QTest::newRow("a whole character at the end kept")
            << QString(SuggestedNameKeywordsMax - 2, QLatin1Char('a')) + QStringLiteral(u"\U0001F34E")
            << "quorlin " + QString(SuggestedNameKeywordsMax - 2, QLatin1Char('a')) + QStringLiteral(u"\U0001F34E") + " 2026-12-18.csv";
    }
    // clang-format on

    void suggestedName()
    {
        QFETCH(QString, keywords);
        QFETCH(QString, name);
        // The date is passed in, which keeps the expected names the same on any day.
        QCOMPARE(SuggestedResultFileName(keywords, QDate(2026, 12, 18)), name);
    }

    // The bytes themselves, where a reader of the file cannot tell: line ends, no byte order mark,
    // and which fields are quoted.
    // clang-format off
    void csvBytes_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QByteArray>("csv");

        QTest::newRow("header only") << Rows{} << QByteArray("Caption,Address,New,Site\r\n");
        QTest::newRow("plain fields unquoted")
            << Rows{{"Apple pie", "https://a.example/1", true, "Forum"}, {"b", "c", false, ""}}
            << QByteArray("Caption,Address,New,Site\r\nApple pie,https://a.example/1,yes,Forum\r\nb,c,no,\r\n");
        // A quote inside a quoted field is doubled, and line breaks there stay as they are: the
        // lone LF before z is not turned into CR LF. The "no" between them shows that quoting is
        // decided field by field.
        QTest::newRow("comma, quote and line breaks quoted")
            << Rows{{"a,b", "say \"hi\"", false, "x\r\ny\nz"}}
            << QByteArray("Caption,Address,New,Site\r\n\"a,b\",\"say \"\"hi\"\"\",no,\"x\r\ny\nz\"\r\n");
        // Blanks at either end lead to quoting, a leading tab to an apostrophe. Once guarded, the
        // field no longer starts with the tab and needs no quotes.
        QTest::newRow("blanks at the ends quoted, a leading tab guarded")
            << Rows{{" lead", "trail ", false, "\tmid dle"}}
            << QByteArray("Caption,Address,New,Site\r\n\" lead\",\"trail \",no,'\tmid dle\r\n");
        QTest::newRow("UTF-8 without byte order mark")
            << Rows{{QStringLiteral(u"café"), "u", false, ""}}
            << QByteArray("Caption,Address,New,Site\r\ncaf\xc3\xa9,u,no,\r\n");
        QTest::newRow("formulas guarded")
            << Rows{{"=1+2", "@x", false, "-3"}, {"+SUM(A1)", "a=b", false, "x-1"}}
            << QByteArray("Caption,Address,New,Site\r\n'=1+2,'@x,no,'-3\r\n'+SUM(A1),a=b,no,x-1\r\n");
        // The guard comes before the quoting, so the apostrophe stands inside the quotes. The
        // other way round, a reader would meet a quote in the middle of an unquoted field.
        QTest::newRow("a live link guarded, quoted")
            << Rows{{"=HYPERLINK(\"http://x.example\",\"pie\")", "u", false, ""}}
            << QByteArray("Caption,Address,New,Site\r\n\"'=HYPERLINK(\"\"http://x.example\"\",\"\"pie\"\")\",u,no,\r\n");
    }
    // clang-format on

    void csvBytes()
    {
        QFETCH(Rows, rows);
        QFETCH(QByteArray, csv);
        QCOMPARE(ResultsAsCsv(rows), csv);
    }

    // Each caption sits between two plain rows, so a field that ends early or late shows in its
    // neighbours too.
    // clang-format off
    void csvReadBack_data()
    {
        QTest::addColumn<QString>("caption");

        QTest::newRow("plain") << "Apple pie";
        QTest::newRow("commas") << "apples, pears, and pie,";
        QTest::newRow("quotes") << "\"Best\" pie \"\"ever\"";
        // By the rules in csvBytes this is written as four quotes: one opens, two stand for the
        // quote itself, one closes.
        QTest::newRow("only a quote") << "\"";
        QTest::newRow("LF") << "first line\nsecond line\n";
        QTest::newRow("CRLF") << "first line\r\nsecond line";
        QTest::newRow("lone CR") << "first\rsecond";
        QTest::newRow("everything") << "\"a\",\r\nb\n,\"";
        QTest::newRow("accents") << QStringLiteral(u"Crème brûlée à café");
        QTest::newRow("Japanese") << QStringLiteral(u"日本のりんご");
        QTest::newRow("emoji") << QStringLiteral(u"pie \U0001F967 and \U0001F34E");
        QTest::newRow("empty") << "";
        QTest::newRow("leading and trailing spaces") << "   spaced out  ";
        QTest::newRow("tab") << "\ttabbed\t";
        QTest::newRow("header text") << "Caption,Address,New,Site";
        QTest::newRow("formula") << "=HYPERLINK(\"http://x.example\",\"pie\")";
        // The first character is the carriage return, not the equals sign, so a guard that looked
        // only for formula signs would let this one through.
        QTest::newRow("formula after a carriage return") << "\r=1+2";
    }
    // clang-format on

    void csvReadBack()
    {
        QFETCH(QString, caption);
        // The caption is used in the first and the last column of the middle row, so it is tested
        // both before a comma and before a line end.
        const Rows rows{
            {"before", "https://a.example/1", false, "Forum one"},
            {caption, ExampleAddress, true, caption},
            {"after", "https://a.example/2", true, QStringLiteral(u"Forum, \"two\" é")},
        };
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("results.csv"));
        QString error;
        QVERIFY2(SaveResultsCsv(path, rows, &error), qPrintable(error));
        // The apostrophe of the guard is part of what Python reads, so the expected rows carry it
        // as well.
        QCOMPARE(ReadCsvWithPython(path), ExpectedCsvRows(rows));
    }

    void saveIntoMissingFolder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Nobody makes the folder "missing", so the save has no place to write to.
        const QString path = dir.filePath(QStringLiteral("missing/results.csv"));
        QString error;
        QVERIFY(!SaveResultsCsv(path, {{"a", "b", false, "c"}}, &error));
        const QString start =
            QStringLiteral("The results could not be saved to '%1': ").arg(QDir::toNativeSeparators(path));
        // The cause comes from the system, so its words are not fixed here. The size check asks
        // for at least one character between the opening and the full stop: an opening followed by
        // "." alone fails.
        QVERIFY2(error.startsWith(start) && error.size() > start.size() + 1 && error.endsWith(QLatin1Char('.')),
                 qPrintable(error));
        QCOMPARE(FolderEntries(dir.path()), QStringList());
    }

    void saveOverExistingFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("results.csv"));
        // About 3000 bytes, far more than the new rows need, so a save that wrote over the start
        // without dropping the rest would leave a visible tail.
        QVERIFY(WriteBytes(path, QByteArray("an older and much longer file\n").repeated(100)));
        const Rows rows{{"new", "https://a.example/", true, "Forum"}};
        QString error;
        QVERIFY2(SaveResultsCsv(path, rows, &error), qPrintable(error));
        QCOMPARE(ReadBytes(path), ResultsAsCsv(rows));
        QCOMPARE(FolderEntries(dir.path()), QStringList{QStringLiteral("results.csv")});
    }

    // What QSaveFile did before: a new file gets the mode any new file gets, a replaced one keeps its
    // permissions, and a link stays a link to the file that gets the rows.
    // clang-format off
    void savedFileMode_data()
    {
        QTest::addColumn<QString>("before"); // "none", "file", "link" to a file or "dangling link"
        QTest::addColumn<int>("oldMode");
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("mode");

        // A new file asks for 0666 and loses the bits of the umask: 0666 without 022 is 0644, and
        // without 077 in the next row it is 0600.
        QTest::newRow("new file") << "none" << 0 << 022 << 0644;
        QTest::newRow("new file under a strict umask") << "none" << 0 << 077 << 0600;
        // A new file would get 0644 under this umask, so 0640 shows that the mode was carried
        // over.
        QTest::newRow("replaced file keeps its mode") << "file" << 0640 << 022 << 0640;
        QTest::newRow("setuid bit not kept") << "file" << 04755 << 022 << 0755;
        QTest::newRow("file named by a link keeps its mode") << "link" << 0600 << 022 << 0600;
        QTest::newRow("file named by a dangling link made") << "dangling link" << 0 << 022 << 0644;
    }
    // clang-format on

    void savedFileMode()
    {
        QFETCH(QString, before);
        QFETCH(int, oldMode);
        QFETCH(int, mask);
        QFETCH(int, mode);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("results.csv"));
        const QString named = dir.filePath(QStringLiteral("named.csv"));
        if (before == QLatin1String("file") || before == QLatin1String("link")) {
            const QString file = before == QLatin1String("file") ? path : named;
            QVERIFY(WriteBytes(file, "old\r\n"));
            // chmod sets the mode exactly, whereas the mode of the file just made depends on the
            // umask the tests were started with.
            QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(oldMode)), 0);
        }
        // True for "link" and for "dangling link". The target is a relative name, which is looked
        // up in the folder of the link.
        if (before.endsWith(QLatin1String("link")))
            QVERIFY(QFile::link(QStringLiteral("named.csv"), path));

        const Rows rows{{"new", "https://a.example/", true, "Forum"}};
        QString error;
        // The umask belongs to the whole process. It is put back before the first check, because a
        // failing check returns at once and would leave the later tests under the changed mask.
        const mode_t savedMask = ::umask(mode_t(mask));
        const bool saved = SaveResultsCsv(path, rows, &error);
        ::umask(savedMask);
        QVERIFY2(saved, qPrintable(error));

        const QString written = before.endsWith(QLatin1String("link")) ? named : path;
        // Covers both cases in one line: a link must still be a link, and a plain file must not
        // have become one.
        QCOMPARE(QFileInfo(path).isSymLink(), written != path);
        QCOMPARE(ReadBytes(written), ResultsAsCsv(rows));
        struct stat status
        {
        };
        QCOMPARE(::stat(QFile::encodeName(written).constData(), &status), 0);
        // The mask drops the file type but keeps the setuid, setgid and sticky bits, so a setuid
        // bit that survived would show.
        QCOMPARE(int(status.st_mode & 07777), mode);
    }

    // A write that fails half way, here on a full disk, leaves the old file as it was.
    void failedSaveKeepsExistingFile()
    {
        if (!FileSizeLimit::Supported)
            QSKIP("no file size limit on this system");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("results.csv"));
        const QByteArray old("the old results\r\n");
        QVERIFY(WriteBytes(path, old));
        // Each row takes 68 bytes in the file, so 1000 rows come to about 68000, far beyond the
        // limit of 4096.
        const Rows rows(1000, {"a caption long enough to fill the disk", "https://a.example/", false, "Forum"});
        QString error;
        bool saved = true;
        {
            // The inner block ends the life of fullDisk right after the save, before the checks
            // and the further file work.
            const FileSizeLimit fullDisk(4096);
            saved = SaveResultsCsv(path, rows, &error);
        }
        QVERIFY(!saved);
        // "File too large" is the system's text for a write beyond the size limit, so the reason
        // given must be that of the failed write itself.
        QCOMPARE(error, QStringLiteral("The results could not be saved to '%1': File too large.")
                            .arg(QDir::toNativeSeparators(path)));
        QCOMPARE(ReadBytes(path), old);
        QCOMPARE(FolderEntries(dir.path()), QStringList{QStringLiteral("results.csv")});
    }
};

// Runs with a QCoreApplication and no display. The moc output is included below because the class
// with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestResultExport)
#include "test_result_export.moc"
