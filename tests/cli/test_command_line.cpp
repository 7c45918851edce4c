/*
 * Tests the command line at two levels: the parser is called directly on argument lists, and the
 * built program is started as a separate process whose exit status, standard output and standard
 * error are compared. Before each test or data row, init makes a fresh home folder holding a store
 * with one site, while one fixture server stays up for the whole run. That server answers from
 * this process's event loop, so waits for a program that loads pages have to keep the loop
 * running. Later tests check what outlasts a run: the sites, the watches, the history, the browser
 * profile and the processes left behind. They do so by running further commands, by reading the
 * history directly or by asking the process mark.
 */
#include "cli/command_line.h"
#include "common/query.h"
#include "history/result_history.h"
#include "tests/support/fixture_server.h"
#include "tests/support/history_file.h"
#include "tests/support/started_programs.h"
#include "tests/support/waiting_forum.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>

using namespace quorlin;

namespace {

using Command = CommandLine::Command;
using Format = CommandLine::Format;

// The line counts in the tests below rest on this page: "apple" matches /t1, /t3 and /t4, "pears"
// matches only /t2, and "apple" AND "pie" only /t1. The quotes, commas, leading equals sign and
// non-ASCII letter put the output formats to the test. A changed link means changed counts there.
const QByteArray ForumPage = R"(<html><body>
<a href="/t1">Apple pie</a>
<a href="/t2">Pears only</a>
<a href="/t3">Apple "crumble", with, commas</a>
<a href="/t4">=HYPERLINK("x") äpple apple</a>
</body></html>)";

// What Python's own parsers make of the text: a JSON array of the CSV's rows, or of the JSON lines.
QJsonArray ReadByPython(const QByteArray &text, const char *program)
{
    // Blocking here is fine, unlike in RunProgram, because the script asks nothing of the fixture
    // server. A timeout or a Python exception, such as a line that is not JSON, gives an empty
    // array, which then fails the caller's comparison.
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(program)});
    python.write(text);
    python.closeWriteChannel();
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

// Reading bytes and decoding them as UTF-8 keeps the result independent of the locale. With
// newline='' the text reaches the csv module with its line endings untouched, so a line break
// inside a quoted field survives.
constexpr const char *CsvReader = "import csv, io, json, sys\n"
                                  "text = sys.stdin.buffer.read().decode('utf-8')\n"
                                  "print(json.dumps(list(csv.reader(io.StringIO(text, newline='')))))\n";
// Each line is parsed by itself, so one object spread over several lines would raise an error and
// yield no rows at all.
constexpr const char *JsonLinesReader = "import json, sys\n"
                                        "print(json.dumps([json.loads(line) for line in sys.stdin if line.strip()]))\n";

} // namespace

// The command line: what it reads from the arguments, and the program run from a terminal with no
// display at all, on pages of the test's own server.
class TestCommandLine : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests, so a page set by one test is still served in the next. A test that
    // changes /forum has to put ForumPage back.
    FixtureServer m_server;
    // Replaced by init before each test and data row. Destroying the old object deletes its
    // folder, and with it that row's store, history and browser profile.
    std::unique_ptr<QTemporaryDir> m_home;
    ProcessMark m_mark; // carried by every program this test starts, and by Chromium's processes

    QString Site() const { return m_server.Address(QStringLiteral("/forum")); }

    // Replaces the whole file, so whatever a command had put there before is lost. A failed
    // QVERIFY in here marks the test as failed but returns only from this helper; the caller goes
    // on.
    void WriteStore(const QByteArray &content)
    {
        QDir().mkpath(m_home->filePath(QStringLiteral("config/Quorlin")));
        QFile file(m_home->filePath(QStringLiteral("config/Quorlin/Quorlin.conf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // What one finished run of the program left: the two output streams are kept apart because the
    // tests check which of them a message goes to.
    struct Run
    {
        int status = -1;
        QByteArray out;
        QByteArray err;
    };

    // Built anew for each start, since m_home changes from row to row. The mark goes in first, so
    // that LeftBehind can later find the processes that inherited it.
    QProcessEnvironment Environment() const
    {
        return HomeEnvironment(m_mark.Marked(QProcessEnvironment::systemEnvironment()), m_home->path(), Desktop::None);
    }

    // Runs the program and waits for it in the event loop, which serves its pages meanwhile.
    Run RunProgram(const QStringList &arguments)
    {
        // The spy is connected before the start, so an early end cannot be missed. Waiting on the
        // signal rather than with waitForFinished keeps the event loop turning; otherwise the
        // program would wait for pages that this process is not serving.
        QProcess process;
        process.setProcessEnvironment(Environment());
        QSignalSpy finished(&process, &QProcess::finished);
        process.start(QStringLiteral(QUORLIN_EXECUTABLE), arguments);
        if (!finished.wait(120000))
            process.kill();
        // After death by a signal, exitCode holds the signal's number: SIGINT is 2, which would
        // pass for the program's own error status 2. Such an end therefore becomes -1, which no
        // test expects.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
                process.readAllStandardError()};
    }

private Q_SLOTS:
    // Qt Test calls this once, before the first init. The address that init writes to the store is
    // that of this listening server.
    void initTestCase()
    {
        QVERIFY(m_server.Listen());
        m_server.Page(QStringLiteral("/forum"), ForumPage);
    }

    // This and the two helpers below stand among the slots, but Qt Test runs as tests only slots
    // that return void and take no arguments.
    QString HistoryPath() const { return m_home->filePath(QStringLiteral("data/Quorlin/history.sqlite")); }

    // The addresses of the text format's lines, in order.
    static QStringList Addresses(const QByteArray &text)
    {
        QStringList addresses;
        // The output ends with a line break, so the split leaves an empty last part, which is
        // skipped. The address is the second of the tab-separated fields; value(1) gives an empty
        // one for a line without a tab instead of asserting.
        for (const QByteArray &line : text.split('\n'))
            if (!line.isEmpty())
                addresses << QString::fromUtf8(line.split('\t').value(1));
        return addresses;
    }

    // Waits for the program to end by itself: false when it did not within the time given.
    static bool Ended(QProcess &process, int timeoutMs = 120000)
    {
        // The finished signal comes once. If it was already delivered, a new spy would wait out
        // the whole timeout and report false for a program that had ended long ago.
        if (process.state() == QProcess::NotRunning)
            return true;
        QSignalSpy finished(&process, &QProcess::finished);
        return finished.wait(timeoutMs);
    }

    // Qt Test calls this before each data row too, not just before each test function, so no row
    // sees the watches or the history of another.
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        // One site, in row 1. Tests that need a different table write the store again before they
        // start the program.
        WriteStore(QStringLiteral("[General]\nURL1=%1\nMenu1=*\n").arg(Site()).toUtf8());
    }

    void parses_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Command>("command");
        // An empty detail means that nothing beyond the command is compared, except for errors and
        // searches, where parses looks at it in any case.
        QTest::addColumn<QString>("detail"); // the keywords, the watch's name, or part of the error

        QTest::newRow("no command") << QStringList{} << Command::Window << QString();
        QTest::newRow("tray") << QStringList{"--tray"} << Command::Window << QString();
        QTest::newRow("help") << QStringList{"--help"} << Command::Help << QString();
        QTest::newRow("help of a command") << QStringList{"search", "-h"} << Command::Help << QString();
        QTest::newRow("version") << QStringList{"--version"} << Command::Version << QString();
        QTest::newRow("one keyword") << QStringList{"search", "apple"} << Command::Search << "apple";
        QTest::newRow("two words, two keywords")
            << QStringList{"search", "apple", "pear"} << Command::Search << "apple, pear";
        // A comma inside one argument separates keywords just as a space between arguments does,
        // while a space inside an argument, as in the next row, keeps a phrase together.
        QTest::newRow("as the window's field")
            << QStringList{"search", "apple,pear"} << Command::Search << "apple, pear";
        QTest::newRow("a phrase") << QStringList{"search", "apple pie"} << Command::Search << "apple pie";
        QTest::newRow("options after the keywords")
            << QStringList{"search", "apple", "--format", "json", "--new-only"} << Command::Search << "apple";
        // The keyword rule reads them when the search starts, as the window's.
        QTest::newRow("three keywords") << QStringList{"search", "a", "b", "c"} << Command::Search << "a, b, c";
        QTest::newRow("no keyword") << QStringList{"search", "--and"} << Command::Error << "No keyword";
        // The parser accepts this; the remark that AND needs two keywords comes when the search
        // runs, as a row of exitStatuses_data checks.
        QTest::newRow("and with one keyword") << QStringList{"search", "--and", "apple"} << Command::Search << "apple";
        QTest::newRow("unknown option") << QStringList{"search", "--bogus", "apple"} << Command::Error << "bogus";
        QTest::newRow("unknown format") << QStringList{"search", "--format", "xml", "apple"} << Command::Error << "xml";
        // A blank site counts as none. Without that check the space would be taken for an address.
        QTest::newRow("deep without a site")
            << QStringList{"search", "--deep", " ", "apple"} << Command::Error << "--deep needs a site";
        QTest::newRow("unknown command") << QStringList{"serch", "apple"} << Command::Error << "serch";
        QTest::newRow("watch list") << QStringList{"watch", "list"} << Command::WatchList << QString();
        QTest::newRow("watch list as csv")
            << QStringList{"watch", "list", "--format", "csv"} << Command::Error << "text or json";
        // Once the options are read, the first word is the watch's name and the rest are its
        // keywords, so only "fruit" is expected as the name.
        QTest::newRow("watch add") << QStringList{"watch", "add", "--every", "2h", "fruit", "apple", "pear"}
                                   << Command::WatchAdd << "fruit";
        // The bounds lie between these rows and the accepted ones: 5m is refused while 15m passes
        // in exitStatuses_data, and 2d is refused while 2h passes above.
        QTest::newRow("watch add too often")
            << QStringList{"watch", "add", "--every", "5m", "fruit", "apple"} << Command::Error << "5m is too often";
        QTest::newRow("watch add too seldom")
            << QStringList{"watch", "add", "--every", "2d", "fruit", "apple"} << Command::Error << "2d is too seldom";
        QTest::newRow("watch add, no interval")
            << QStringList{"watch", "add", "--every", "soon", "fruit", "apple"} << Command::Error << "Unknown interval";
        // The single word is taken as the name, which leaves no keywords.
        QTest::newRow("watch add without keywords")
            << QStringList{"watch", "add", "fruit"} << Command::Error << "No keyword";
        QTest::newRow("watch remove") << QStringList{"watch", "remove", "my fruit"} << Command::WatchRemove
                                      << "my fruit";
        QTest::newRow("watch remove, no name") << QStringList{"watch", "remove"} << Command::Error << "needs the name";
        QTest::newRow("watch run all") << QStringList{"watch", "run"} << Command::WatchRun << QString();
        QTest::newRow("watch run takes no option")
            << QStringList{"watch", "run", "--and"} << Command::Error << "takes no --and";
        QTest::newRow("watch without a verb") << QStringList{"watch"} << Command::Error << "list, add";
        QTest::newRow("watch, unknown verb") << QStringList{"watch", "show"} << Command::Error << "show";
    }

    void parses()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Command, command);
        QFETCH(QString, detail);
        // The parser expects the program's name as the first argument, as in
        // QCoreApplication::arguments(), so it is put in front here.
        const CommandLine line = ParseCommandLine(QStringList{"quorlin"} + arguments);
        QCOMPARE(line.command, command);
        // An error is matched by a part of its text, so its wording can change around that part.
        // Keywords and watch names have to match in full.
        if (command == Command::Error)
            QVERIFY2(line.error.contains(detail), qPrintable(line.error));
        else if (command == Command::Search)
            QCOMPARE(line.keywords, detail);
        else if (!detail.isEmpty())
            QCOMPARE(line.watchName, detail);
    }

    void readsOptions()
    {
        // The format is given in capitals on purpose: its name is read without regard to case.
        const CommandLine line = ParseCommandLine(
            {"quorlin", "search", "--and", "--deep", "http://f.example/", "--new-only", "--format", "CSV", "a", "b"});
        QCOMPARE(line.choice, Combinator::And);
        QCOMPARE(line.deepSite, QStringLiteral("http://f.example/"));
        QVERIFY(line.newOnly);
        QCOMPARE(line.format, Format::Csv);
        QCOMPARE(ParseCommandLine({"quorlin", "--tray"}).tray, true);
        // The interval is counted in minutes: 1h30m is 60 + 30 = 90.
        QCOMPARE(ParseCommandLine({"quorlin", "watch", "add", "--every", "1h30m", "x", "y"}).every.count(), 90);
    }

    // The exit statuses, as grep's, each with what the program printed.
    void exitStatuses_data()
    {
        // Besides commands, an entry can be one of four words in capitals, such as SITE-DOWN, for
        // which exitStatuses writes a different store instead of running the program.
        QTest::addColumn<QStringList>("before"); // commands run first, a line each
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("lines");     // of standard output
        QTest::addColumn<QString>("error"); // part of standard error; empty: nothing there

        // Status 0 means that something was found, 1 that nothing was, and 2 that something went
        // wrong, even if other results were printed. The three lines are /t1, /t3 and /t4.
        QTest::newRow("results") << QStringList{} << QStringList{"search", "apple"} << 0 << 3 << QString();
        QTest::newRow("both keywords") << QStringList{} << QStringList{"search", "--and", "apple", "pie"} << 0 << 1
                                       << QString();
        QTest::newRow("deep search") << QStringList{} << QStringList{"search", "--deep", "SITE", "pears"} << 0 << 1
                                     << QString();
        QTest::newRow("none") << QStringList{} << QStringList{"search", "zebra"} << 1 << 0 << QString();
        // The window's keyword rule, said on standard error.
        QTest::newRow("a third keyword is ignored")
            << QStringList{} << QStringList{"search", "--and", "apple", "pie", "zebra"} << 0 << 1
            << "ignored: \u201czebra\u201d";
        QTest::newRow("AND with one keyword searches for it")
            << QStringList{} << QStringList{"search", "--and", "apple"} << 0 << 3 << "AND needs two keywords";
        QTest::newRow("new only, first search")
            << QStringList{} << QStringList{"search", "--new-only", "apple"} << 0 << 3 << QString();
        // The earlier search records the three threads in the history, so the second one finds
        // them all but prints none, and ends with 1 as if it had found nothing.
        QTest::newRow("new only, nothing new")
            << QStringList{"search apple"} << QStringList{"search", "--new-only", "apple"} << 1 << 0 << QString();
        QTest::newRow("bad option") << QStringList{} << QStringList{"search", "--bogus", "apple"} << 2 << 0
                                    << "Unknown option";
        QTest::newRow("unreadable store")
            << QStringList{"STORE-TOO-LARGE"} << QStringList{"search", "apple"} << 2 << 0 << "limit";
        QTest::newRow("unknown watch") << QStringList{} << QStringList{"watch", "run", "nosuch"} << 2 << 0
                                       << "no watch named";
        QTest::newRow("remove an unknown watch")
            << QStringList{} << QStringList{"watch", "remove", "nosuch"} << 2 << 0 << "no watch named";
        // Without --format, a watch run prints one summary line for each watch on standard output,
        // so the count is 1 although three results are new.
        QTest::newRow("a watch finds new results")
            << QStringList{"watch add fruit apple"} << QStringList{"watch", "run"} << 0 << 1 << QString();
        // With --format, standard output belongs to the results, three lines here, and the summary
        // moves to standard error so that a parser does not meet it.
        QTest::newRow("a watch lists its new results")
            << QStringList{"watch add fruit apple"} << QStringList{"watch", "run", "--format", "json"} << 0 << 3
            << "fruit: 3 new of 3";
        QTest::newRow("a watch lists no result that is not new")
            << QStringList{"watch add fruit apple", "watch run"} << QStringList{"watch", "run", "--format", "text"} << 1
            << 0 << "fruit: 0 new of 3";
        QTest::newRow("watch run has no csv")
            << QStringList{} << QStringList{"watch", "run", "--format", "csv"} << 2 << 0 << "use text or json";
        // Nothing new gives status 1, yet the summary line is still printed, unlike a search that
        // finds nothing.
        QTest::newRow("a watch finds nothing new") << QStringList{"watch add fruit apple", "watch run"}
                                                   << QStringList{"watch", "run", "fruit"} << 1 << 1 << QString();
        // SITE-DOWN stands before the command that adds the watch because it rewrites the whole
        // store file.
        QTest::newRow("a watch on a site that does not answer")
            << QStringList{"SITE-DOWN", "watch add fruit apple"} << QStringList{"watch", "run"} << 2 << 1 << QString();
        // A failed watch outweighs another's new results: a script must hear of it.
        QTest::newRow("a watch fails, another finds new results")
            << QStringList{"watch add fruit apple", "watch add --deep DEAD-SITE gone apple"}
            << QStringList{"watch", "run"} << 2 << 2 << QString();
        QTest::newRow("a search with no site loaded")
            << QStringList{"SITE-DOWN"} << QStringList{"search", "apple"} << 2 << 0
            << "Could not read http://127.0.0.1:CLOSED/: the connection was refused";
        // The dead site is named on standard error, but the status stays 0 because the other site
        // was read and gave its three lines. Only when no site could be read, as in the row above,
        // is it 2.
        QTest::newRow("one site down among others: said, not an error")
            << QStringList{"ONE-SITE-DOWN"} << QStringList{"search", "apple"} << 0 << 3
            << "Could not read http://127.0.0.1:CLOSED/: the connection was refused";
        QTest::newRow("a row that is not a web address")
            << QStringList{"NOT-WEB"} << QStringList{"search", "apple"} << 2 << 0
            << "Could not read htp://127.0.0.1/: not an http or https address";
        QTest::newRow("a deep search of a site that does not answer")
            << QStringList{} << QStringList{"search", "--deep", "DEAD-SITE", "apple"} << 2 << 0
            << "Could not read DEAD-SITE: the connection was refused";
        QTest::newRow("a watch added says so")
            << QStringList{} << QStringList{"watch", "add", "--every", "2h", "fruit", "apple"} << 0 << 1 << QString();
        QTest::newRow("watches listed") << QStringList{"watch add fruit apple", "watch add --every 15m nuts walnut"}
                                        << QStringList{"watch", "list"} << 0 << 2 << QString();
        // An empty list counts as nothing found, hence 1 and no output; the same holds for the
        // empty site table two rows below.
        QTest::newRow("no watches") << QStringList{} << QStringList{"watch", "list"} << 1 << 0 << QString();
        QTest::newRow("sites listed") << QStringList{} << QStringList{"site", "list"} << 0 << 1 << QString();
        QTest::newRow("no sites listed") << QStringList{"site clear 1"} << QStringList{"site", "list"} << 1 << 0
                                         << QString();
        QTest::newRow("a site that is not a web address")
            << QStringList{} << QStringList{"site", "set", "2", "htp://a.example/"} << 2 << 0 << "Not a web address";
        // The table has 15 rows, so 16 is the first number past its end.
        QTest::newRow("a row out of the table")
            << QStringList{} << QStringList{"site", "set", "16", "http://a.example/"} << 2 << 0 << "from 1 to 15";
        QTest::newRow("a file that is not there")
            << QStringList{} << QStringList{"site", "import", "/nonexistent/sites.txt"} << 2 << 0 << "Cannot read";
        QTest::newRow("opposite flags") << QStringList{}
                                        << QStringList{"site", "set", "2", "a.example", "--forum", "--no-forum"} << 2
                                        << 0 << "opposite";
        QTest::newRow("watch of the same name")
            << QStringList{"watch add fruit apple"} << QStringList{"watch", "add", "fruit", "pear"} << 2 << 0
            << "already a watch";
    }

    void exitStatuses()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(int, lines);
        QFETCH(QString, error);
        // One closed port for the row: its sites and what is said of them.
        const quint16 closed = FixtureServer::ClosedPort();
        const QString deadSite = QStringLiteral("http://127.0.0.1:%1/").arg(closed);

        // Prepares the row's state in the order given: a word in capitals replaces the store,
        // anything else is run as a command and has to succeed.
        for (const QString &command : before) {
            if (command == QLatin1String("STORE-TOO-LARGE")) {
                // 2 << 20 is 2 × 1,048,576 = 2,097,152 bytes of padding after a valid beginning,
                // so the file is refused for its size and not for its content. The row expects
                // "limit" in the message.
                WriteStore(QStringLiteral("[General]\nURL1=%1\n").arg(Site()).toUtf8() + QByteArray(2 << 20, ';'));
                continue;
            }
            if (command == QLatin1String("ONE-SITE-DOWN")) {
                WriteStore(QStringLiteral("[General]\nURL1=%1\nMenu1=*\nURL2=http://127.0.0.1:%2/\nMenu2=*\n")
                               .arg(Site())
                               .arg(closed)
                               .toUtf8());
                continue;
            }
            if (command == QLatin1String("NOT-WEB")) {
                WriteStore(QByteArrayLiteral("[General]\nURL1=htp://127.0.0.1/\nMenu1=*\n"));
                continue;
            }
            if (command == QLatin1String("SITE-DOWN")) {
                WriteStore(QStringLiteral("[General]\nURL1=http://127.0.0.1:%1/\nMenu1=*\n").arg(closed).toUtf8());
                continue;
            }
            // The split is at spaces, with no quoting as in a shell, so a phrase cannot be given
            // in these commands. Of the placeholders only DEAD-SITE is replaced here.
            QStringList words = command.split(QLatin1Char(' '));
            words.replaceInStrings(QStringLiteral("DEAD-SITE"), deadSite);
            const Run first = RunProgram(words);
            QVERIFY2(first.status == 0, first.err.constData());
        }
        // DEAD-SITE has to be replaced before SITE, which it contains; the other way round it
        // would turn into "DEAD-" followed by the forum's address.
        arguments.replaceInStrings(QStringLiteral("DEAD-SITE"), deadSite);
        arguments.replaceInStrings(QStringLiteral("SITE"), Site());
        const Run run = RunProgram(arguments);
        // On a mismatch both output streams are shown, since the status alone seldom tells what
        // went wrong.
        QVERIFY2(run.status == status, run.err.constData() + QByteArray("\n") + run.out);
        // Line breaks are counted, so a last line without one would be missed and fail the row.
        QCOMPARE(run.out.count('\n'), lines);
        error.replace(QStringLiteral("DEAD-SITE"), deadSite);
        error.replace(QStringLiteral("CLOSED"), QString::number(closed));
        // An empty expectation is strict: a single warning on standard error, from a library too,
        // fails the row.
        if (error.isEmpty())
            QCOMPARE(run.err, QByteArray());
        else
            QVERIFY2(QString::fromUtf8(run.err).contains(error), run.err.constData());
    }

    // The site commands change the rows as the Input URLs dialog does; what export writes, import
    // takes back.
    void siteCommandsChangeTheTable_data()
    {
        QTest::addColumn<QStringList>("commands");
        // The table as "site export" prints it: one line for each filled row, in row order, with
        // the address first and then its flags.
        QTest::addColumn<QString>("exported");

        QTest::newRow("set an empty row: searched")
            << QStringList{"site set 2 forum.example/board"} << "SITE\nforum.example/board\n";
        QTest::newRow("flags given") << QStringList{"site set 2 http://b.example/ --forum --no-search --all-links"}
                                     << "SITE\nhttp://b.example/ forum no-search all-links\n";
        // The second command replaces the address alone; the forum flag set by the first stays
        // with the row.
        QTest::newRow("flags not given are kept")
            << QStringList{"site set 1 SITE --forum", "site set 1 http://c.example/"} << "http://c.example/ forum\n";
        QTest::newRow("a wrong address changes nothing") << QStringList{"site set 1 ftp://c.example/"} << "SITE\n";
        QTest::newRow("cleared") << QStringList{"site set 3 http://d.example/", "site clear 1"}
                                 << "http://d.example/\n";
        QTest::newRow("import fills the empty rows, not twice")
            << QStringList{"site clear 1", "site set 2 http://e.example/", "site import LINES", "site import LINES"}
            << "http://a.example/ forum\nhttp://e.example/\nhttp://b.example/ no-search\n";
        // The first line of that file is a good address, but the second is not, so neither is
        // taken: an import is all or nothing.
        QTest::newRow("a list with a wrong line is not taken") << QStringList{"site import WRONG-LINES"} << "SITE\n";
        // Both rows are cleared in between, so what the last command brings back, flags included,
        // can only come from the exported file.
        QTest::newRow("export and import, as OPML")
            << QStringList{"site set 2 http://f.example/ --forum --all-links", "site export --format opml > OUT",
                           "site clear 1", "site clear 2", "site import OUT"}
            << "SITE\nhttp://f.example/ forum all-links\n";
    }

    void siteCommandsChangeTheTable()
    {
        QFETCH(QStringList, commands);
        QFETCH(QString, exported);
        const QString lines = m_home->filePath(QStringLiteral("sites.txt"));
        const QString wrongLines = m_home->filePath(QStringLiteral("wrong.txt"));
        const QString out = m_home->filePath(QStringLiteral("out.opml"));
        {
            // The inner block closes both files at its end, so their content is on disk before a
            // program reads them.
            QFile file(lines);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Holds a comment, an empty line and an address in mixed case, so that the import has
            // to skip the first two and recognise the third.
            file.write("# sites\nhttp://a.example/ forum\n\nHTTP://E.example/\nhttp://b.example/ no-search\n");
            QFile wrong(wrongLines);
            QVERIFY(wrong.open(QIODevice::WriteOnly));
            wrong.write("http://a.example/\nmailto:someone@example.com\n");
        }
        for (const QString &command : commands) {
            QStringList words = command.split(QLatin1Char(' '));
            // WRONG-LINES goes before LINES, which is a part of it; otherwise the path of the good
            // list would be put into the middle of the word.
            words.replaceInStrings(QStringLiteral("SITE"), Site());
            words.replaceInStrings(QStringLiteral("WRONG-LINES"), wrongLines);
            words.replaceInStrings(QStringLiteral("LINES"), lines);
            QString saveTo;
            // No shell is involved, so "> OUT" is acted out here: the last two words are cut off
            // and the output is saved to the file afterwards. Passed on, they would reach the
            // program as arguments.
            if (words.size() > 2 && words[words.size() - 2] == QLatin1String(">")) {
                saveTo = out;
                words = words.mid(0, words.size() - 2);
            }
            words.replaceInStrings(QStringLiteral("OUT"), out);
            // The status is not checked, because some rows contain a command that is meant to
            // fail. The export below shows whether the table was left as it should be.
            const Run run = RunProgram(words);
            if (!saveTo.isEmpty()) {
                QFile file(saveTo);
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(run.out);
            }
        }
        const Run run = RunProgram({"site", "export"});
        QCOMPARE(QString::fromUtf8(run.out), QString(exported).replace(QStringLiteral("SITE"), Site()));
    }

    // A watch run tells the watch's channels: its feed file is written with what the history keeps,
    // its webhook gets the new results; a hook that cannot be reached is said and kept on the
    // watch's row, and is no failed search.
    void newsReachesItsChannels()
    {
        QList<FixtureServer::Request> posted;
        FixtureServer::Response answer;
        // Called from the event loop while RunProgram waits. It keeps the request for the checks
        // below and gives the program a well-formed JSON answer.
        answer.handle = [&posted](const FixtureServer::Request &request) {
            posted << request;
            FixtureServer::Response ok;
            ok.contentType = "application/json";
            ok.body = "{}";
            return ok;
        };
        m_server.Set(QStringLiteral("/hook"), answer);
        const QString feed = m_home->filePath(QStringLiteral("feeds/fruit.atom"));
        QVERIFY(QDir().mkpath(QFileInfo(feed).absolutePath()));
        const QString deadHook = QStringLiteral("http://127.0.0.1:%1/hook").arg(FixtureServer::ClosedPort());
        // The first watch has two channels that work, the second only a hook on a closed port. One
        // run over both shows that the failure of one watch's channel does not hold up the
        // other's.
        for (const QStringList &add :
             {QStringList{"watch", "add", "--notify", "feed,webhook", "--feed", feed, "--webhook",
                          m_server.Address(QStringLiteral("/hook")), "fruit", "apple"},
              QStringList{"watch", "add", "--notify", "webhook", "--webhook", deadHook, "nuts", "pears"}})
            QCOMPARE(RunProgram(add).status, 0);

        const Run run = RunProgram({"watch", "run"});
        QVERIFY2(run.status == 0, run.err.constData()); // a delivery that failed is no failed search
        QVERIFY2(run.err.contains("quorlin: nuts: webhook: "), run.err.constData() + QByteArray("\n") + run.out);

        // One request carries all three new results together; they are not posted one by one.
        QCOMPARE(posted.size(), 1);
        QCOMPARE(posted[0].method, QByteArray("POST"));
        const QJsonObject body = QJsonDocument::fromJson(posted[0].body).object();
        QCOMPARE(body.value(QStringLiteral("watch")).toString(), QStringLiteral("fruit"));
        QCOMPARE(body.value(QStringLiteral("results")).toArray().size(), 3);
        QVERIFY(!posted[0].headers.contains("x-quorlin-secret")); // none was given

        // Gives -1 for a file that cannot be opened, which tells a missing feed from one that was
        // written without entries.
        const auto entries = [&feed] {
            QFile file(feed);
            return file.open(QIODevice::ReadOnly) ? file.readAll().count("<entry>") : -1;
        };
        QCOMPARE(entries(), 3);

        const Run list = RunProgram({"watch", "list", "--format", "json"});
        // Each watch is reduced to its name and the part of lastDelivery before the first colon. A
        // failure text beginning "webhook: " gives "nuts=webhook"; an empty one gives "fruit=",
        // meaning that nothing failed.
        QStringList deliveries;
        for (const QJsonValue &value : ReadByPython(list.out, JsonLinesReader))
            deliveries << value.toObject().value(QStringLiteral("name")).toString() + QLatin1Char('=')
                              + value.toObject()
                                    .value(QStringLiteral("lastDelivery"))
                                    .toString()
                                    .section(QLatin1Char(':'), 0, 0);
        QCOMPARE(deliveries, (QStringList{"fruit=", "nuts=webhook"}));

        // Nothing new the second time: the hook is not told, the feed is written again as it was.
        posted.clear();
        // Status 1 because the first run put the three results into the history. Only "fruit" is
        // run, so the dead hook plays no part.
        QCOMPARE(RunProgram({"watch", "run", "fruit"}).status, 1);
        QVERIFY(posted.isEmpty());
        QCOMPARE(entries(), 3);
    }

    // Several processes at once on one store and one history: every watch added is kept, every
    // search is recorded, none fails on the other's lock.
    void processesAtOnce()
    {
        // A QProcess can be neither copied nor moved, so the vector holds pointers and can grow
        // while programs are running.
        std::vector<std::unique_ptr<QProcess>> processes;
        // Starts a program without waiting for it; that is what makes the runs overlap, unlike
        // RunProgram.
        const auto start = [&](const QStringList &arguments) {
            processes.push_back(std::make_unique<QProcess>());
            processes.back()->setProcessEnvironment(Environment());
            processes.back()->start(QStringLiteral(QUORLIN_EXECUTABLE), arguments);
        };
        // Enough at once that a lock any two of them could hold together loses some.
        QStringList names;
        for (int i = 1; i <= 24; ++i)
            names << QStringLiteral("watch%1").arg(i);
        for (const QString &name : names)
            start({"watch", "add", name, "apple"});
        // Row 1 is the site from init. The loop fills rows 2 to 15, the rest of the table, each
        // from a process of its own. With 24 watches and two searches, 24 + 14 + 2 = 40 programs
        // are started.
        QStringList sites{Site()};
        for (int row = 2; row <= 15; ++row) {
            sites << QStringLiteral("http://row%1.example/").arg(row);
            start({"site", "set", QString::number(row), sites.last()});
        }
        start({"search", "apple"});
        start({"search", "--format", "json", "apple"});
        for (const auto &process : processes) {
            // Waiting for one program keeps the event loop running for the others too, so some
            // have ended before their turn comes. For those the state is checked instead of the
            // signal.
            QSignalSpy finished(process.get(), &QProcess::finished);
            QVERIFY(process->state() == QProcess::NotRunning || finished.wait(120000));
            QVERIFY2(process->exitCode() == 0, process->readAllStandardError().constData());
        }
        const Run list = RunProgram({"watch", "list", "--format", "json"});
        QStringList listed;
        for (const QJsonValue &value : ReadByPython(list.out, JsonLinesReader))
            listed << value.toObject().value(QStringLiteral("name")).toString();
        // The watches are added in whatever order the processes get their turn, so both lists are
        // sorted. The order is that of text, "watch10" before "watch2", which does no harm as both
        // sides follow it.
        listed.sort();
        QStringList expected = names;
        expected.sort();
        QCOMPARE(listed, expected);
        // No sorting here: each site was set in a numbered row, so the export's order does not
        // depend on which process came first.
        QCOMPARE(QString::fromUtf8(RunProgram({"site", "export"}).out), sites.join(QLatin1Char('\n')) + '\n');
        // Both searches recorded the results: nothing is new to a third.
        QCOMPARE(RunProgram({"search", "--new-only", "apple"}).status, 1);
    }

    // Each format as a real parser reads it: every result with its caption, address, site and
    // whether it is new, whatever its caption holds.
    void formatsReadBack_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("csv") << "csv";
        QTest::newRow("json") << "json";
        QTest::newRow("text") << "text";
    }

    void formatsReadBack()
    {
        QFETCH(QString, format);
        // Listed before: the thread of pears, then the only one.
        m_server.Page(QStringLiteral("/forum"), R"(<a href="/t2">Pears only</a>)");
        // Uses the same keywords as the run below, since the history keeps what was listed
        // separately for each query. With only /t2 on the page, that thread is old in the next run
        // and the other three are new.
        QVERIFY(RunProgram({"search", "apple", "pears"}).status == 0);
        // Puts the full page back for the run under test, and for the later tests, which share the
        // server.
        m_server.Page(QStringLiteral("/forum"), ForumPage);
        const Run run = RunProgram({"search", "--format", format, "apple", "pears"});
        QVERIFY2(run.status == 0, run.err.constData());

        QList<QStringList> rows; // caption, address, site, new
        if (format == QLatin1String("csv")) {
            const QJsonArray read = ReadByPython(run.out, CsvReader);
            QVERIFY(!read.isEmpty());
            // The CSV has the new mark before the site, the other way round from the text format,
            // so the loop below picks columns 0, 1, 3 and 2 to bring each row into the common
            // order.
            QCOMPARE(read.first().toVariant().toStringList(), (QStringList{"Caption", "Address", "New", "Site"}));
            for (qsizetype i = 1; i < read.size(); ++i) {
                const QStringList row = read[i].toVariant().toStringList();
                rows << QStringList{row[0], row[1], row[3], row[2] == QLatin1String("yes") ? "new" : "old"};
            }
        } else if (format == QLatin1String("json")) {
            for (const QJsonValue &value : ReadByPython(run.out, JsonLinesReader)) {
                const QJsonObject object = value.toObject();
                // toBool() returns false for a value that is no boolean, so the string "true"
                // would pass for an old result without this check.
                QVERIFY(object.value(QStringLiteral("new")).isBool());
                rows << QStringList{object.value(QStringLiteral("caption")).toString(),
                                    object.value(QStringLiteral("address")).toString(),
                                    object.value(QStringLiteral("site")).toString(),
                                    object.value(QStringLiteral("new")).toBool() ? "new" : "old"};
            }
        } else {
            for (const QString &line : QString::fromUtf8(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                const QStringList fields = line.split(QLatin1Char('\t'));
                // A tab or line break left in a caption would shift the fields, and this count
                // would then be wrong.
                QCOMPARE(fields.size(), 4);
                rows << QStringList{fields[0], fields[1], fields[2], fields[3] == QLatin1String("new") ? "new" : "old"};
            }
        }
        // In page order, with the links resolved to full addresses. Only /t2 is old, from the
        // first search.
        const QList<QStringList> expected{
            {"Apple pie", m_server.Address("/t1"), Site(), "new"},
            {"Pears only", m_server.Address("/t2"), Site(), "old"},
            {"Apple \"crumble\", with, commas", m_server.Address("/t3"), Site(), "new"},
            {"=HYPERLINK(\"x\") äpple apple", m_server.Address("/t4"), Site(), "new"},
        };
        QCOMPARE(rows.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            // The CSV export keeps a formula from running in a spreadsheet: a leading apostrophe.
            const bool guarded = format == QLatin1String("csv") && expected[i][0].startsWith(QLatin1Char('='));
            // For CSV the fourth caption is expected as '=HYPERLINK("x") äpple apple. The other
            // formats have to give it unchanged.
            QCOMPARE(rows[i][0], guarded ? QLatin1Char('\'') + expected[i][0] : expected[i][0]);
            QCOMPARE(rows[i].mid(1), expected[i].mid(1));
        }
    }

    // SIGTERM, SIGINT and SIGHUP end a search as its end does: what it listed is printed and kept
    // in the history, the logins are kept, no Chromium process is left, and the program ends by the
    // signal, as a script expects.
    void signalsEndASearchWithWhatItListed_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void signalsEndASearchWithWhatItListed()
    {
        QFETCH(int, signal);
        // A forum that holds back part of its answers until Answer is called, so the signal
        // arrives while the search is still at work. Its own store replaces the one from init.
        WaitingForum forum(m_server);
        WriteStore(forum.Store());
        QProcess process;
        process.setProcessEnvironment(Environment());
        process.start(QStringLiteral(QUORLIN_EXECUTABLE), {"search", "apple"});
        // The wait runs the event loop, without which the forum could not serve the program at
        // all.
        QTRY_VERIFY_WITH_TIMEOUT(forum.Waiting(), 120000);
        QVERIFY(::kill(pid_t(process.processId()), signal) == 0);
        QVERIFY(Ended(process));
        // QProcess reports death by a signal as CrashExit, with the signal's number as the exit
        // code. A program that caught SIGTERM and then returned 143 by itself would show as
        // NormalExit and fail here.
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        QCOMPARE(process.exitCode(), signal);
        // At least the first thread was listed by then; the others perhaps.
        const QStringList printed = Addresses(process.readAllStandardOutput());
        QVERIFY(printed.contains(forum.Threads().constFirst()));
        QVERIFY(m_mark.LeftBehind().isEmpty());

        // Kept: nothing printed is new to the next search, which the site knows as its member.
        forum.Answer();
        // The number of requests seen so far marks where those of the next run begin. The first
        // request of all came without a cookie, so a cookie sent after this point has to come from
        // the login kept by the interrupted run.
        const qsizetype before = forum.Cookies().size();
        QCOMPARE(forum.Cookies().constFirst(), QString());
        const Run next = RunProgram({"search", "--new-only", "apple"});
        // Both 0 and 1 are right, depending on whether the interrupted search had listed all the
        // threads or only some.
        QVERIFY2(next.status <= 1, next.err.constData());
        const QStringList newOnes = Addresses(next.out);
        // Each thread has to be in exactly one of the two lists. In both, it was printed but not
        // kept; in neither, it was kept but not printed.
        for (const QString &address : forum.Threads())
            QVERIFY2(printed.contains(address) != newOnes.contains(address), qPrintable(address));
        QVERIFY2(forum.CookieSentFrom(before), qPrintable(forum.Cookies().join(u'|')));
    }

    // A second signal while the program ends itself (here waiting on a history another program
    // holds) ends it at once, by that signal: nothing is printed, nothing waited for.
    void aSecondSignalEndsAtOnce()
    {
        QVERIFY(RunProgram({"search", "zebra"}).status == 1); // makes the history
        WaitingForum forum(m_server);
        WriteStore(forum.Store());
        HistoryFile other(HistoryPath());
        // With the history locked, the first signal leaves the program waiting to write, which
        // gives the second signal something to interrupt.
        QVERIFY(other.Lock());
        QProcess process;
        process.setProcessEnvironment(Environment());
        process.start(QStringLiteral(QUORLIN_EXECUTABLE), {"search", "apple"});
        QTRY_VERIFY_WITH_TIMEOUT(forum.Waiting(), 120000);
        // Two kinds, as the kernel merges two pending signals of one kind; either may be taken first.
        QVERIFY(::kill(pid_t(process.processId()), SIGINT) == 0);
        QVERIFY(::kill(pid_t(process.processId()), SIGTERM) == 0);
        QVERIFY(Ended(process));
        // As above, CrashExit shows that a signal ended the program; without the second one it
        // would have come to its own end after waiting for the lock.
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        QVERIFY2(process.exitCode() == SIGINT || process.exitCode() == SIGTERM,
                 qPrintable(QString::number(process.exitCode())));
        // Results are printed once the history has them, and it could not be written, so the
        // output has to be empty.
        QCOMPARE(process.readAllStandardOutput(), QByteArray());
        QVERIFY(!process.readAllStandardError().contains("did not answer"));
        QVERIFY(m_mark.LeftBehind().isEmpty());
        QVERIFY(other.Unlock());
        forum.Answer();
    }

    // A history another program holds for the whole run: the results are still printed, and the
    // command says that they are not kept, with an error status.
    void aHistoryThatCannotBeWrittenIsAnError()
    {
        QVERIFY(RunProgram({"search", "zebra"}).status == 1); // makes the history
        HistoryFile other(HistoryPath());
        QVERIFY(other.Lock());
        const Run run = RunProgram({"search", "apple"});
        // Unlocked before the checks, as a failed one leaves the function at once, and the search
        // at the end needs to write.
        QVERIFY(other.Unlock());
        // Finding three results would give 0; not being able to keep them outweighs that. The
        // message has to name the history file.
        QCOMPARE(run.status, 2);
        QCOMPARE(run.out.count('\n'), 3);
        QVERIFY2(run.err.contains(QFile::encodeName(HistoryPath())), run.err.constData());
        // Not kept: the next search lists them as new, rightly.
        QCOMPARE(RunProgram({"search", "--new-only", "apple"}).out.count('\n'), 3);
    }

    // The results are printed only once the history holds them: a search killed the moment its
    // first line appears has lost nothing. Another program holds the history for a while, so that
    // printing first and writing after would be caught.
    void resultsArePrintedOnceKept()
    {
        QVERIFY(RunProgram({"search", "zebra"}).status == 1); // makes the history
        // Held by pointer so that the lock can be let go at a chosen moment, by destroying the
        // connection.
        auto other = std::make_unique<HistoryFile>(HistoryPath());
        QVERIFY(other->Exec(QStringLiteral("BEGIN IMMEDIATE"))); // writers wait; readers do not
        QProcess process;
        process.setProcessEnvironment(Environment());
        process.start(QStringLiteral(QUORLIN_EXECUTABLE), {"search", "apple"});
        // No pages are served during this short wait; the qWait that follows runs the event loop
        // and lets the search get its page.
        QVERIFY(process.waitForStarted());
        // Well inside the history's wait for a lock, which then succeeds.
        QTest::qWait(2000);
        // If something was printed while the history was locked, the lock stays in place until the
        // program is killed. The rows are then missing and the counts below are 0, which fails the
        // test. Otherwise the lock is released and the program can write, then print.
        if (process.bytesAvailable() == 0)
            other.reset();
        QTRY_VERIFY_WITH_TIMEOUT(process.bytesAvailable() > 0 || process.state() == QProcess::NotRunning, 120000);
        // Killed at the first sign of output, leaving no time to write afterwards. The output
        // already received can still be read from the QProcess.
        process.kill();
        QVERIFY(Ended(process));
        other.reset();
        const QByteArray printed = process.readAllStandardOutput();
        QVERIFY(!printed.isEmpty());
        HistoryFile look(HistoryPath());
        // Built with the program's own functions, so it is the same key the search stored its
        // results under.
        const QString key = ResultHistory::QueryKey(ParseQuery(QStringLiteral("apple"), Combinator::Or));
        for (const QByteArray &line : printed.split('\n')) {
            if (line.isEmpty())
                continue;
            const QString address = QString::fromUtf8(line.split('\t').value(1));
            // Exactly 1 is expected for each printed address: 0 would mean printed but not kept,
            // and more would mean kept twice for one query.
            QCOMPARE(look.Number(QStringLiteral("SELECT COUNT(*) FROM listed JOIN queries ON id = query_id "
                                                "WHERE key = ? AND address = ?"),
                                 {key, address}),
                     1);
        }
    }

    // Run after run, no icon of a site is asked for: the hidden pages fetch only what a read sees.
    void asksForNoIconRunAfterRun()
    {
        // The page names an icon of its own, and the threads' page holds a picture, so a browser
        // that loads what it is offered would ask for both.
        QByteArray forum = R"(<html><head><link rel="icon" href="/icon.png"></head><body>)";
        for (int thread = 1; thread <= 8; ++thread)
            forum += QStringLiteral("<a href=\"/i?%1\">Apple %1</a>\n").arg(thread).toUtf8();
        m_server.Page(QStringLiteral("/icon-forum"), forum + "</body></html>");
        m_server.Page(QStringLiteral("/i"), R"(<p>A thread <img src="/picture.png"></p>)");
        WriteStore(QStringLiteral("[General]\nURL1=%1\nMenu1=*\nForum1=*\n")
                       .arg(m_server.Address(QStringLiteral("/icon-forum")))
                       .toUtf8());
        // A connection kept open lets a request made as the program ends still reach the server.
        m_server.SetKeepAlive(true);
        // A failed check returns from the function early, and the server is shared, so the guard
        // turns the setting back on each way out.
        const auto closing = qScopeGuard([this] { m_server.SetKeepAlive(false); });
        m_server.ClearRequests();
        // The browser's pages alone: the document reader asks for no icon either, but would leave
        // the browser too little to show one.
        for (int run = 0; run < 10; ++run)
            QCOMPARE(RunProgram({"search", "--reader", "browser", "apple"}).status, 0);
        // Collected after all ten runs, since a request for an icon may come late, as a program is
        // ending.
        const QStringList requests = m_server.Requests();
        // One request for each run shows that the pages were in fact loaded. Without it, the three
        // checks below would also pass if nothing had been fetched.
        QCOMPARE(requests.count(QStringLiteral("/icon-forum")), 10);
        QVERIFY2(!requests.contains(QStringLiteral("/picture.png")), qPrintable(requests.join(' ')));
        QVERIFY2(!requests.contains(QStringLiteral("/favicon.ico")), qPrintable(requests.join(' ')));
        QVERIFY2(!requests.contains(QStringLiteral("/icon.png")), qPrintable(requests.join(' ')));
    }

    // Commands that load no page leave the browser profile to the process that loads pages: they
    // do not even make its folder.
    void commandsThatLoadNoPageLeaveTheProfileAlone()
    {
        const QString profile = m_home->filePath(QStringLiteral("data/Quorlin/browser"));
        // The order matters: the list has to find the watch that was just added, as an empty list
        // ends with status 1, and the removal needs it as well.
        for (const QStringList &command :
             QList<QStringList>{{"watch", "add", "fruit", "apple"}, {"watch", "list"}, {"watch", "remove", "fruit"}}) {
            const Run run = RunProgram(command);
            QVERIFY2(run.status == 0, run.err.constData());
        }
        QVERIFY(!QFileInfo::exists(profile));
        QVERIFY(m_mark.LeftBehind().isEmpty());
        // The counterpart: a search does make the folder. If the path above were wrong, the
        // earlier check would pass for no reason, and this one would fail.
        QCOMPARE(RunProgram({"search", "apple"}).status, 0);
        QVERIFY(QFileInfo::exists(profile));
    }
};

// Runs the tests under a QCoreApplication, so the test itself needs no display either. The include
// that follows brings in the meta-object code, needed here because the Q_OBJECT class is defined
// in a source file and not in a header.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
