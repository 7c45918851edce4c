/*
 * Runs queries against ResultHistory on real SQLite files and checks which addresses it calls new,
 * what it keeps within its bounds, and what it does with a file that is damaged or cannot be
 * opened or written. Most tests go through Run, which keeps the order a search needs: BeginRun,
 * then IsNew and Listed for each address, then EndRun. Rows and HistoryFile read the same file
 * past the class, so the tables themselves can be checked too. Histories on one path share nothing
 * but that file, and the tests use this to show that answers come from it. All files lie under one
 * temporary directory, each test or data row using a path of its own.
 */
#include "history/result_history.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/history_file.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using namespace quorlin;

namespace {

QString Address(const QString &token)
{
    return QStringLiteral("http://forum.example/") + token;
}

// Empty parts are skipped, so "" gives an empty list and not a list with one bare address. That is
// how a run with nothing listed, or nothing expected new, is written.
QStringList Addresses(const char *tokens)
{
    QStringList addresses;
    for (const QString &token : QString::fromUtf8(tokens).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        addresses.append(Address(token));
    return addresses;
}

// One run of a query: what it lists, and which of those it should find new, in listing order.
struct HistoryRun
{
    QString keywords;
    Combinator combinator = Combinator::Or;
    QStringList listed;
    // Compared as a list, so order and repeats count: an address listed twice in one run and new
    // both times has to stand here twice.
    QStringList expectedNew;
};
using HistoryRuns = QList<HistoryRun>;

// The keywords are the text as typed, comma and blanks included. They are parsed only when the run
// starts, so a row also covers the way from typed text to key.
HistoryRun Or(const char *keywords, const char *listed, const char *expectedNew)
{
    return {QString::fromUtf8(keywords), Combinator::Or, Addresses(listed), Addresses(expectedNew)};
}

HistoryRun And(const char *keywords, const char *listed, const char *expectedNew)
{
    return {QString::fromUtf8(keywords), Combinator::And, Addresses(listed), Addresses(expectedNew)};
}

// The ways in which a history can be kept from use. unavailableMarksNothing switches on the value
// twice: to set the obstacle up, and later to take it away again.
enum class Blocker {
    ParentIsAFile,
    PathIsAFolder,
    ReadOnlyFolder,
    ReadOnlyFolderWithHistory,
    ReadOnlyFile,
    DamagedInReadOnlyFolder
};

// The states a history's file can be found in before a run. All but EmptyFile are expected to end
// with the file moved aside.
enum class Damage {
    RandomBytes,
    RandomBytesWithJournal,
    Text,
    HalfADatabase,
    PartOfFirstPage,
    ScrambledPage,
    OtherDatabase,
    EmptyFile
};

} // namespace

// Qt Test carries the columns of a data table as QVariant, so each type used as a column has to be
// declared a metatype.
Q_DECLARE_METATYPE(HistoryRuns)
Q_DECLARE_METATYPE(FilledQueries)
Q_DECLARE_METATYPE(RowCounts)
Q_DECLARE_METATYPE(Blocker)
Q_DECLARE_METATYPE(Damage)

class TestResultHistory : public QObject
{
    Q_OBJECT

private:
    // Lasts as long as the test object and is shared by all its slots. Two tests that used the
    // same name below it would find each other's history.
    QTemporaryDir m_dir;

    // Only names the file and makes no folder. A test that writes the file before ResultHistory
    // does has to make the folder first, as WriteFile does.
    QString HistoryPath(const QString &name) const { return m_dir.filePath(name + QStringLiteral("/history.sqlite")); }

    // A file that cannot be opened reads as empty. Where the path is a folder or does not exist,
    // comparing the content before and after therefore compares empty with empty.
    static QByteArray ReadFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Makes the missing folders and replaces what the file held. The file is closed on return, so
    // a history opened afterwards sees the whole content.
    static bool WriteFile(const QString &path, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
    }

    static QStringList FolderEntries(const QString &path)
    {
        // Hidden and system entries are asked for as well, so that no leftover file goes unseen.
        // Sorting by name puts a file moved aside before its journal, whose name is the same with
        // "-journal" added; damagedFileIsMovedAside takes the first entry for that reason.
        return QDir(QFileInfo(path).absolutePath())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    static QByteArray RandomBytes(int size)
    {
        // The array starts uninitialized because the loop sets every byte. The global generator is
        // seeded by the system, so each run of the tests damages files with other bytes.
        QByteArray bytes(size, Qt::Uninitialized);
        for (char &byte : bytes)
            byte = char(QRandomGenerator::global()->bounded(256));
        return bytes;
    }

    // Joins the keywords with OR, so "apple" gives "OR apple". Tests that need an AND key call
    // QueryKey themselves.
    static QString Key(const char *keywords)
    {
        return ResultHistory::QueryKey(ParseQuery(QString::fromUtf8(keywords), Combinator::Or));
    }

    // A run that lists the addresses; which of them it found new.
    static QStringList Run(ResultHistory &history, const QString &key, const QStringList &listed)
    {
        // A failed BeginRun or EndRun comes back as a list with the message as its one entry. It
        // cannot equal a list of addresses, so the caller's comparison fails and prints the
        // reason.
        QStringList found;
        if (!history.BeginRun(key))
            return {QStringLiteral("BeginRun failed: ") + history.Error()};
        for (const QString &address : listed) {
            // Asked before the address is handed to Listed. On a repeat within the run Listed has
            // already been called, and the answer is still expected to be that of the first time.
            if (history.IsNew(address))
                found.append(address);
            history.Listed(address);
        }
        if (!history.EndRun())
            return {QStringLiteral("EndRun failed: ") + history.Error()};
        return found;
    }

    // A history with many addresses, spread over many pages of the file.
    static void MakeLargeHistory(const QString &path)
    {
        // The number i ends each address, so all 3000 differ and the run finds every one new. At
        // 54 characters or more each they come to over 160,000 bytes, well past the 40,000 that
        // the tests cutting the file check for.
        QStringList listed;
        for (int i = 0; i < 3000; ++i)
            listed.append(Address(QStringLiteral("board/%1/topic-with-a-long-title-%2").arg(i % 17).arg(i)));
        ResultHistory history(path);
        QCOMPARE(Run(history, Key("apple"), listed), listed);
    }

    // The rows a statement gives, read straight from the file.
    static QList<QVariantList> Rows(const QString &path, const QString &sql)
    {
        const QString connection = QStringLiteral("test-reader");
        QList<QVariantList> rows;
        {
            // The query and the database object must be gone before removeDatabase is called,
            // since Qt counts a connection as in use while objects for it exist. The inner block
            // sees to that.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(path);
            // A file that does not open and a statement that fails both give an empty list, so
            // callers check the number of rows or another effect. A statement without results,
            // such as CREATE TABLE, is carried out and gives an empty list too.
            if (db.open()) {
                QSqlQuery query(db);
                if (query.exec(sql)) {
                    while (query.next()) {
                        QVariantList row;
                        for (int column = 0; column < query.record().count(); ++column)
                            row.append(query.value(column));
                        rows.append(row);
                    }
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
        return rows;
    }

    // Which of the addresses a run of the query would mark new, asked of a history of its own.
    static QStringList Marks(const QString &path, const QString &keywords, const QStringList &addresses)
    {
        // Opened with the default limits, whatever limits the history under test has. No address
        // is listed and the run is never ended, so asking adds no address to the file.
        ResultHistory history(path);
        if (!history.BeginRun(ResultHistory::QueryKey(ParseQuery(keywords, Combinator::Or))))
            return {QStringLiteral("BeginRun failed: ") + history.Error()};
        QStringList found;
        for (const QString &address : addresses) {
            if (history.IsNew(address))
                found.append(address);
        }
        return found;
    }

    // Whether the folder's permissions stop this process; they do not stop root.
    static bool PermissionsBind(const QString &folder)
    {
        // Finds out by trying: mode bits alone do not tell, because root may write in spite of
        // them. A file that could be made is removed at once, so the folder is left as it was
        // found.
        QFile probe(folder + QStringLiteral("/probe"));
        if (!probe.open(QIODevice::WriteOnly))
            return true;
        probe.close();
        probe.remove();
        return false;
    }

private Q_SLOTS:
    // clang-format off
    void queryKey_data()
    {
        QTest::addColumn<QString>("keywords1");
        QTest::addColumn<bool>("and1");
        QTest::addColumn<QString>("keywords2");
        QTest::addColumn<bool>("and2");
        QTest::addColumn<bool>("shared");

        QTest::newRow("double blank and case") << "Apple  pie" << false << "apple pie" << false << true;
        QTest::newRow("tabs, line breaks, ends") << "\tapple \n pie \r\n" << true << "apple pie" << true << true;
        QTest::newRow("letters beyond ASCII") << QStringLiteral(u"ÄPFEL, Ωmega") << false << QStringLiteral(u"äpfel, ωmega") << false << true;
        QTest::newRow("AND and OR") << "apple, pie" << true << "apple, pie" << false << false;
        QTest::newRow("blank inside a word") << "apple pie" << false << "applepie" << false << false;
        QTest::newRow("other keywords") << "apple" << false << "apple, pie" << false << false;
        // The first key is "OR and apple", the second "AND apple". The choice stands in capitals
        // and the keywords in lower case, so a typed "and" cannot pass for the choice.
        QTest::newRow("choice spelled in the keywords") << "and apple" << false << "apple" << true << false;
    }
    // clang-format on

    void queryKey()
    {
        QFETCH(QString, keywords1);
        QFETCH(bool, and1);
        QFETCH(QString, keywords2);
        QFETCH(bool, and2);
        QFETCH(bool, shared);
        // Both texts take the way through ParseQuery, so blanks and case may be evened out there
        // or in QueryKey; only the finished keys are compared.
        const QString key1 = ResultHistory::QueryKey(ParseQuery(keywords1, and1 ? Combinator::And : Combinator::Or));
        const QString key2 = ResultHistory::QueryKey(ParseQuery(keywords2, and2 ? Combinator::And : Combinator::Or));
        // Compares two booleans, so that the same line also catches keys that are equal where they
        // must differ.
        QCOMPARE(key1 == key2, shared);
    }

    // The keys that histories already hold: a query typed as before finds its earlier results.
    void queryKeyStoredForm_data()
    {
        QTest::addColumn<QString>("keywords");
        QTest::addColumn<bool>("conjunction");
        QTest::addColumn<QString>("key");

        QTest::newRow("one keyword") << " Apple " << false << "OR apple";
        // Case, the doubled blank after the comma and the blank at the end all disappear, and the
        // two keywords are joined by a comma and one blank.
        QTest::newRow("two keywords") << "Apple Pie,  Crumble " << true << "AND apple pie, crumble";
        // The empty first keyword keeps its place in front of the comma, so this query does not
        // share a history with a plain "pie", which would be "OR pie".
        QTest::newRow("only the second") << ", pie" << false << "OR , pie";
        // The no-break space at the end of the first keyword still leaves a character before the
        // comma, so the key differs from "OR apple, pie".
        QTest::newRow("blank that is not trimmed") << QStringLiteral(u"apple\u00a0, pie") << false << "OR apple , pie";
    }

    void queryKeyStoredForm()
    {
        QFETCH(QString, keywords);
        QFETCH(bool, conjunction);
        QFETCH(QString, key);
        QCOMPARE(ResultHistory::QueryKey(ParseQuery(keywords, conjunction ? Combinator::And : Combinator::Or)), key);
    }

    // Runs one after another on one file. They alternate between one history object kept for the
    // whole row and a new one per run: each must see what the other wrote.
    void runs_data()
    {
        // The two bounds given to each history. Rows that are not about bounds use 10000 and 200,
        // far more than they list, so that nothing is forgotten in them.
        QTest::addColumn<int>("addressesPerQuery");
        QTest::addColumn<int>("queries");
        QTest::addColumn<HistoryRuns>("runs");

        // clang-format off
        QTest::newRow("first run: all new") << 10000 << 200 << HistoryRuns{
            Or("apple", "a b c", "a b c")};
        QTest::newRow("second run: none new") << 10000 << 200 << HistoryRuns{
            Or("apple", "a b c", "a b c"), Or("apple", "c b a", "")};
        QTest::newRow("only the address that appeared is new") << 10000 << 200 << HistoryRuns{
            Or("apple", "a b c", "a b c"), Or("apple", "a x b c", "x"), Or("apple", "x a y", "y")};
        QTest::newRow("addresses compared exactly") << 10000 << 200 << HistoryRuns{
            Or("apple", "p?id=1", "p?id=1"), Or("apple", "p?id=1 P?id=1 p?id=1#top p?id=1/", "P?id=1 p?id=1#top p?id=1/")};
        QTest::newRow("another query has its own history") << 10000 << 200 << HistoryRuns{
            Or("apple", "a b", "a b"), Or("pie", "a b", "a b"), Or("apple", "a b c", "c"), Or("pie", "c", "c")};
        QTest::newRow("AND and OR apart") << 10000 << 200 << HistoryRuns{
            Or("apple, pie", "a", "a"), And("apple, pie", "a b", "a b"), Or("apple, pie", "a b", "b")};
        QTest::newRow("other case and blanks share a history") << 10000 << 200 << HistoryRuns{
            Or("Apple  Pie", "a", "a"), Or(" apple pie\t", "a b", "b"), Or("APPLE PIE", "a b", "")};
        QTest::newRow("stopped run keeps what it listed") << 10000 << 200 << HistoryRuns{
            Or("apple", "a b", "a b"), Or("apple", "a b c d", "c d")};
        QTest::newRow("run with nothing listed forgets nothing") << 10000 << 200 << HistoryRuns{
            Or("apple", "a b", "a b"), Or("apple", "", ""), Or("apple", "a b", "")};
        // Whether an address is new depends on what was known when the run began. The second "a"
        // is therefore new as well, and only the next run knows it.
        QTest::newRow("listed twice in one run: new both times") << 10000 << 200 << HistoryRuns{
            Or("apple", "a b a", "a b a"), Or("apple", "a b", "")};
        // With room for three, the first run leaves c, d and e. The second run lists all five
        // again and finds a and b new.
        QTest::newRow("address bound: a run keeps its last listed") << 3 << 200 << HistoryRuns{
            Or("apple", "a b c d e", "a b c d e"), Or("apple", "a b c d e", "a b")};
        // The last places at which the addresses were listed give the order b, c, a. With room for
        // two, b goes although a was listed before it.
        QTest::newRow("address bound: a repeat counts where last listed") << 2 << 200 << HistoryRuns{
            Or("apple", "a b c a", "a b c a"), Or("apple", "a b c", "b")};
        // Four listings but two addresses: both fit in the bound of two, so c alone is new
        // afterwards. Counting listings would have pushed b out.
        QTest::newRow("address bound: repeats count once") << 2 << 200 << HistoryRuns{
            Or("apple", "a b a a", "a b a a"), Or("apple", "a b c", "c")};
        // After the second run d is the latest, and of the earlier three a was listed first. With
        // room for three a goes, while b, c and d stay.
        QTest::newRow("address bound: the least recently seen go") << 3 << 200 << HistoryRuns{
            Or("apple", "a b c", "a b c"), Or("apple", "d", "d"), Or("apple", "a b c d", "a")};
        // Listing a again puts it behind b and c, so the order before d arrives is b, c, a. It is
        // b that has to make room.
        QTest::newRow("address bound: seen again is seen recently") << 3 << 200 << HistoryRuns{
            Or("apple", "a b c", "a b c"), Or("apple", "a", ""), Or("apple", "d", "d"), Or("apple", "a b c d", "b")};
        // The run of tart pushes out apple. Running apple again then finds its address new and
        // pushes out pie, so tart is still known at the end.
        QTest::newRow("query bound: the least recently used goes") << 10000 << 2 << HistoryRuns{
            Or("apple", "a", "a"), Or("pie", "a", "a"), Or("tart", "a", "a"), Or("apple", "a", "a"), Or("tart", "a", "")};
        // The empty run makes apple more recent than pie, so tart pushes out pie and apple still
        // knows its address.
        QTest::newRow("query bound: a run with nothing listed is a use") << 10000 << 2 << HistoryRuns{
            Or("apple", "a", "a"), Or("pie", "a", "a"), Or("apple", "", ""), Or("tart", "a", "a"), Or("apple", "a", ""),
            Or("pie", "a", "a")};
        // clang-format on

        // Far more than the bound in one run: only the last five are remembered.
        QStringList many;
        // The first run lists 5000 addresses and keeps t4995 to t4999, so the second finds the
        // other 4995 new.
        for (int i = 0; i < 5000; ++i)
            many.append(Address(QStringLiteral("t%1").arg(i)));
        QTest::newRow("address bound: a long run")
            << 5 << 200
            << HistoryRuns{{QStringLiteral("apple"), Combinator::Or, many, many},
                           {QStringLiteral("apple"), Combinator::Or, many, many.first(many.size() - 5)}};
    }

    void runs()
    {
        QFETCH(int, addressesPerQuery);
        QFETCH(int, queries);
        QFETCH(HistoryRuns, runs);
        const QString path = HistoryPath(QStringLiteral("runs/%1").arg(QTest::currentDataTag()));
        const HistoryLimits limits{addressesPerQuery, queries};
        // Stays open on the file for all runs of the row and takes the first, third and fifth. The
        // runs between go through a history made on the spot, so an answer from this object's
        // memory alone would miss what they wrote.
        ResultHistory kept(path, limits);
        for (qsizetype i = 0; i < runs.size(); ++i) {
            const HistoryRun &run = runs[i];
            ResultHistory fresh(path, limits);
            ResultHistory &history = i % 2 == 0 ? kept : fresh;
            const QStringList found =
                Run(history, ResultHistory::QueryKey(ParseQuery(run.keywords, run.combinator)), run.listed);
            // The message is cut to 300 characters because the long row would otherwise print
            // thousands of addresses.
            QVERIFY2(
                found == run.expectedNew,
                qPrintable(
                    QStringLiteral("run %1 found new: %2").arg(i + 1).arg(found.join(QLatin1Char(' ')).left(300))));
            QVERIFY(history.Available());
            QCOMPARE(history.Error(), QString());
            QCOMPARE(history.Notice(), QString());
        }
    }

    void firstSeenStaysLastSeenMoves()
    {
        const QString path = HistoryPath(QStringLiteral("times"));
        ResultHistory history(path);
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        QCOMPARE(Run(history, Key("apple"), Addresses("a b")), Addresses("a b"));
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        const QString times = QStringLiteral("SELECT address, first_seen, last_seen FROM listed ORDER BY address");
        const QList<QVariantList> first = Rows(path, times);
        QCOMPARE(first.size(), 2);
        for (const QVariantList &row : first) {
            // The time in the file has to lie between the two clock readings taken around the run,
            // both in milliseconds since the epoch.
            QVERIFY(row[1].toLongLong() >= before && row[1].toLongLong() <= after);
            // At the first sighting both times are the same, which makes a later change to either
            // of them visible.
            QCOMPARE(row[2], row[1]);
        }

        QCOMPARE(Run(history, Key("apple"), Addresses("a")), QStringList());
        const QList<QVariantList> second = Rows(path, times);
        QCOMPARE(second.size(), 2);
        QCOMPARE(second[0][0].toString(), Address("a"));
        QCOMPARE(second[0][1], first[0][1]);
        QVERIFY(second[0][2].toLongLong() > first[0][2].toLongLong());
        // Compares address and both times at once: a run that does not list an address leaves its
        // row alone.
        QCOMPARE(second[1], first[1]); // b was not listed again
    }

    // What the runs listed is kept with its caption, site and read state, across openings: the
    // latest caption wins, the first sighting stays, reading is per query.
    void keptResults()
    {
        const QString path = HistoryPath(QStringLiteral("kept"));
        // Each run goes through an object that ends with the call, so everything Kept returns
        // later has passed through the file.
        const auto run = [&](const char *keywords, const QList<KeptResult> &listed) {
            ResultHistory history(path);
            QVERIFY(history.BeginRun(Key(keywords)));
            for (const KeptResult &result : listed)
                history.Listed(result.address, result.caption, result.site);
            QVERIFY(history.EndRun());
        };
        const QString site = QStringLiteral("http://forum.example:8080/board");
        run("apple", {{Address("a"), QStringLiteral("Apple <b>pie</b>"), site},
                      {Address("b"), QStringLiteral("Apple tart"), site}});
        run("pie", {{Address("a"), QStringLiteral("Pie"), QString()}});
        ResultHistory history(path);
        const QList<KeptResult> first = history.Kept(Key("apple"));
        QCOMPARE(first.size(), 2);
        QCOMPARE(first[0].address, Address("a")); // one run: in listing order
        QCOMPARE(first[0].caption, QStringLiteral("Apple <b>pie</b>"));
        QCOMPARE(first[0].site, site);
        QVERIFY(!first[0].read && !first[1].read);
        QVERIFY(first[0].firstSeen > 0 && first[0].lastSeen == first[0].firstSeen);

        // Times are compared in whole milliseconds. Without the wait both runs could fall into the
        // same one, and neither the later last sighting nor the order by first sighting would be
        // certain.
        QTest::qWait(2);
        // Written by another object while the history above is open on the file, so the next call
        // to Kept has to read the file again to give three results.
        run("apple", {{Address("c"), QStringLiteral("Apple crumble"), site},
                      {Address("a"), QStringLiteral("Apple pie, edited"), site}});
        // An address the query never listed is passed over: the call succeeds, and the count of
        // three below shows that no result was added for it.
        QVERIFY(history.MarkRead(Key("apple"), {Address("b"), Address("nowhere")}));
        const QList<KeptResult> second = history.Kept(Key("apple"));
        QCOMPARE(second.size(), 3);
        QCOMPARE(second[0].address, Address("c")); // the most recently first seen first
        QCOMPARE(second[1].caption, QStringLiteral("Apple pie, edited"));
        QCOMPARE(second[1].firstSeen, first[0].firstSeen);
        QVERIFY(second[1].lastSeen > first[0].lastSeen);
        // The order is now c, a, b, and b alone was marked. Listing a again did not mark it read.
        QVERIFY(!second[0].read && !second[1].read && second[2].read);

        // Without a list of addresses, every result of the query is marked.
        QVERIFY(history.MarkRead(Key("apple")));
        for (const KeptResult &result : history.Kept(Key("apple")))
            QVERIFY2(result.read, qPrintable(result.address));
        const QList<KeptResult> other = history.Kept(Key("pie"));
        QCOMPARE(other.size(), 1);
        QVERIFY(!other[0].read); // read under one query, still unread under another
        QVERIFY(history.Kept(Key("never searched")).isEmpty());
        // Marking a query that has no history counts as done, not as an error.
        QVERIFY(history.MarkRead(Key("never searched")));
        QCOMPARE(history.Error(), QString());
    }

    // Looking at a query's results is not a use of it: the query bound still forgets it first.
    void lookingIsNotAUse()
    {
        const QString path = HistoryPath(QStringLiteral("looking"));
        ResultHistory history(path, {10000, 2});
        QCOMPARE(Run(history, Key("apple"), Addresses("a")).size(), 1);
        QCOMPARE(Run(history, Key("pie"), Addresses("a")).size(), 1);
        QCOMPARE(history.Kept(Key("apple")).size(), 1);
        QVERIFY(history.MarkRead(Key("apple")));
        // With room for two queries, tart needs a place. Had Kept or MarkRead counted as a use,
        // apple would be more recent than pie, and pie would be pushed out in its stead.
        QCOMPARE(Run(history, Key("tart"), Addresses("a")).size(), 1);
        QVERIFY(history.Kept(Key("apple")).isEmpty());
        QCOMPARE(history.Kept(Key("pie")).size(), 1);
    }

    // A history written before results were kept goes on: its addresses stay known, count as
    // read, and show their address for a caption until listed again.
    void historyOfAnEarlierVersion()
    {
        const QString path = HistoryPath(QStringLiteral("earlier"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("earlier"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery sql(db);
            // These tables have no columns for caption, site or read state. The time 1000 lies far
            // before any time the run below can write, so the old row can be told by it.
            for (const QString &statement : {
                     QStringLiteral("CREATE TABLE queries (id INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE, "
                                    "last_used INTEGER NOT NULL)"),
                     QStringLiteral("CREATE TABLE listed (query_id INTEGER NOT NULL REFERENCES queries (id) ON "
                                    "DELETE CASCADE, address TEXT NOT NULL, first_seen INTEGER NOT NULL, last_seen "
                                    "INTEGER NOT NULL, seen_order INTEGER NOT NULL, PRIMARY KEY (query_id, address)) "
                                    "WITHOUT ROWID"),
                     QStringLiteral("INSERT INTO queries VALUES (1, '%1', 1000)").arg(Key("apple")),
                     QStringLiteral("INSERT INTO listed VALUES (1, '%1', 1000, 1000, 0)").arg(Address("a")),
                 })
                QVERIFY2(sql.exec(statement), qPrintable(sql.lastError().text()));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("earlier"));

        ResultHistory history(path);
        // Finding b alone new shows that a was read from the old table, under the key it was
        // stored with.
        QCOMPARE(Run(history, Key("apple"), Addresses("a b")), Addresses("b"));
        QCOMPARE(history.Notice(), QString()); // not taken for damage
        const QList<KeptResult> kept = history.Kept(Key("apple"));
        QCOMPARE(kept.size(), 2);
        // The old address comes second because b was first seen just now and a at 1000.
        QCOMPARE(kept[1].address, Address("a"));
        QCOMPARE(kept[1].firstSeen, 1000);
        // The run has listed a again, and that does not turn it back to unread.
        QVERIFY(kept[1].read);
        QVERIFY(!kept[0].read);
    }

    // What the file holds after the bounds: nothing of a dropped query stays behind.
    void boundsHoldInTheFile()
    {
        const QString path = HistoryPath(QStringLiteral("bounds"));
        ResultHistory history(path, {3, 2});
        for (const char *keywords : {"apple", "pie", "tart"})
            QCOMPARE(Run(history, Key(keywords), Addresses("a b c d e")).size(), 5);
        // The left join also shows a query with no addresses left, with a count of 0. Addresses
        // whose query is gone do not appear in it, which is why the table is counted by itself
        // below: 2 queries with 3 addresses each make 6.
        const QList<QVariantList> rows = Rows(path, QStringLiteral("SELECT q.key, COUNT(l.address) FROM queries q "
                                                                   "LEFT JOIN listed l ON l.query_id = q.id "
                                                                   "GROUP BY q.id ORDER BY q.key"));
        QCOMPARE(rows, (QList<QVariantList>{{Key("pie"), 3}, {Key("tart"), 3}}));
        QCOMPARE(Rows(path, QStringLiteral("SELECT COUNT(*) FROM listed")), (QList<QVariantList>{{6}}));
    }

    // A history far beyond its bounds is pruned a step at a time: each step deletes at most
    // PruneStepRows addresses and lets go of the file, so that another connection can write
    // between two steps. What a run marks is the same before, during and after the pruning, and
    // in the end the file holds what the bounds keep.
    void pruningInSteps_data()
    {
        QTest::addColumn<int>("addressesPerQuery");
        QTest::addColumn<int>("queries");
        QTest::addColumn<FilledQueries>("filled");
        QTest::addColumn<QString>("probed"); // the query whose marks are asked for
        QTest::addColumn<QStringList>("probes");
        QTest::addColumn<QStringList>("expectedNew");
        QTest::addColumn<RowCounts>("kept");

        // Spells the addresses the filled history is expected to hold, numbered from 1, the higher
        // ones being the more recently seen.
        const auto old = [](const char *keywords, int n) {
            return QStringLiteral("http://forum.example/%1/%2").arg(QString::fromUtf8(keywords)).arg(n);
        };
        // The run lists one address of apple's again and one new one: 2 of the 10,000 kept.
        QTest::newRow("a query far beyond its bound")
            << 10000 << 200 << FilledQueries{{QStringLiteral("apple"), 300000, 1}} << QStringLiteral("apple")
            << QStringList{old("apple", 1), old("apple", 290001), old("apple", 290002), old("apple", 300000),
                           Address("new")}
            << QStringList{old("apple", 1), old("apple", 290001)} << RowCounts{{QStringLiteral("apple"), 10000}};
        // Two queries beyond the bound of two: forgotten at once, their addresses deleted in steps.
        QTest::newRow("forgotten queries") << 10000 << 2
                                           << FilledQueries{{QStringLiteral("pie"), 150000, 1},
                                                            {QStringLiteral("tart"), 150000, 2},
                                                            {QStringLiteral("plum"), 10, 3}}
                                           << QStringLiteral("pie") << QStringList{old("pie", 1), old("pie", 150000)}
                                           << QStringList{old("pie", 1), old("pie", 150000)}
                                           << RowCounts{{QStringLiteral("apple"), 2}, {QStringLiteral("plum"), 10}};
    }

    void pruningInSteps()
    {
        QFETCH(int, addressesPerQuery);
        QFETCH(int, queries);
        QFETCH(FilledQueries, filled);
        QFETCH(QString, probed);
        QFETCH(QStringList, probes);
        QFETCH(QStringList, expectedNew);
        QFETCH(RowCounts, kept);
        const QString path = HistoryPath(QStringLiteral("pruning/%1").arg(QTest::currentDataTag()));
        QVERIFY(FillHistory(path, filled));
        qint64 total = 0;
        for (const FilledQuery &query : filled)
            total += query.rows;

        ResultHistory history(path, {addressesPerQuery, queries});
        QVERIFY(history.BeginRun(Key("apple")));
        // On the first row 10,000 stay: the new address, 300000, and the 9,998 from 290002 to
        // 299999. So 290001 is the last one forgotten and 290002 the first one known.
        history.Listed(QStringLiteral("http://forum.example/apple/300000"));
        history.Listed(Address("new"));
        // Writes the run without pruning, so that the steps can be taken one by one below. EndRun
        // would leave the file within its bounds already, as boundsHoldInTheFile shows.
        QVERIFY(history.WriteRun());
        // The rows beyond the bounds are still in the file here, and yet their addresses already
        // have to count as forgotten.
        QCOMPARE(Marks(path, probed, probes), expectedNew);

        // A second connection to the file, used to count rows from outside and to try for the
        // write lock.
        HistoryFile look(path);
        qint64 pruningMs = 0;
        const qint64 atStart = look.Number(QStringLiteral("SELECT COUNT(*) FROM listed"));
        // The run has added at least one address and deleted none: the first row goes from 300,000
        // to 300,001, the second from 300,010 to 300,012.
        QVERIFY(atStart > total);
        qint64 before = atStart;
        int steps = 0;
        for (ResultHistory::Pruning pruning = ResultHistory::Pruning::More; pruning == ResultHistory::Pruning::More;) {
            QElapsedTimer took;
            took.start();
            pruning = history.PruneStep();
            pruningMs += took.elapsed();
            QVERIFY(pruning != ResultHistory::Pruning::Failed);
            ++steps;
            const qint64 after = look.Number(QStringLiteral("SELECT COUNT(*) FROM listed"));
            // Measured as the difference between two counts of the whole table, so it also covers
            // addresses whose query is no longer in the file.
            QVERIFY2(before - after <= ResultHistory::PruneStepRows,
                     qPrintable(QStringLiteral("step %1 deleted %2").arg(steps).arg(before - after)));
            before = after;
            // Nothing of the history holds the file between two steps.
            QVERIFY(look.Exec(QStringLiteral("BEGIN IMMEDIATE")));
            // BEGIN IMMEDIATE takes SQLite's write lock at once, so it would fail if the history
            // still held the file. The commit gives the lock back, without which the next step
            // could not write.
            QVERIFY(look.Exec(QStringLiteral("COMMIT")));
            // Asked in the middle of the work. More than 20 steps are demanded below, so at this
            // point part of the surplus is still in the file.
            if (steps == 20)
                QCOMPARE(Marks(path, probed, probes), expectedNew);
        }
        qInfo("pruned %lld of %lld addresses in %d steps, %lld ms in all", atStart - before, atStart, steps, pruningMs);
        QVERIFY(steps > 20);
        QCOMPARE(look.Counts(), kept);
        QCOMPARE(Marks(path, probed, probes), expectedNew);
        // A further step on a file within its bounds finds nothing to do and says so again.
        QCOMPARE(history.PruneStep(), ResultHistory::Pruning::Done);
    }

    // A query forgotten before its addresses are deleted has forgotten them all the same: run
    // again it finds them new, and so does a query new to the file, though it may come to take the
    // place of the forgotten one at the end of the table.
    void forgottenBeforePruned_data()
    {
        QTest::addColumn<QString>("next");
        QTest::newRow("the forgotten query again") << QStringLiteral("pie");
        QTest::newRow("a query new to the file") << QStringLiteral("tart");
    }

    void forgottenBeforePruned()
    {
        QFETCH(QString, next);
        const QString path = HistoryPath(QStringLiteral("forgotten/%1").arg(QTest::currentDataTag()));
        // With the default limits both queries fit, so the file starts out with apple and pie in
        // full.
        ResultHistory roomy(path);
        QCOMPARE(Run(roomy, Key("apple"), Addresses("a")), Addresses("a"));
        QCOMPARE(Run(roomy, Key("pie"), Addresses("p q")), Addresses("p q"));
        // With room for one query, apple's use forgets pie, the last query in the table.
        ResultHistory narrow(path, {10000, 1});
        QVERIFY(narrow.BeginRun(Key("apple")));
        narrow.Listed(Address("a"));
        // Forgets pie but leaves p and q in the table, as pruning is not part of this call. The
        // counts below show them under "?", as addresses that belong to no query.
        QVERIFY(narrow.WriteRun());
        QCOMPARE(HistoryFile(path).Counts(), (RowCounts{{QStringLiteral("apple"), 1}, {QStringLiteral("?"), 2}}));

        // By default SQLite gives a new row the largest id plus one. If apple had 1 and pie 2, the
        // next query would get 2 again, and p and q, still stored under it, would pass for its
        // own.
        QCOMPARE(Run(narrow, ResultHistory::QueryKey(ParseQuery(next, Combinator::Or)), Addresses("p q")),
                 Addresses("p q"));
        // Ending the run has also dropped apple, the narrow history having room for one query, and
        // none of the old addresses is left over.
        QCOMPARE(HistoryFile(path).Counts(), (RowCounts{{next, 2}}));
    }

    // The search runs without a history that cannot be used: nothing is marked, Error() says why,
    // files are left as they were, and once the cause is gone the same object works again.
    void unavailableMarksNothing_data()
    {
        QTest::addColumn<Blocker>("blocker");
        // The middle part of the message: what went wrong and the reason in brackets. The test
        // puts the path before it and the consequence after it.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("newAfterwards"); // whether "a" is new once the cause is gone

        // clang-format off
        QTest::newRow("folder cannot be made") << Blocker::ParentIsAFile << "could not be opened (its folder could not be made)" << true;
        QTest::newRow("path is a folder") << Blocker::PathIsAFolder << "could not be opened (it is a folder, not a file)" << true;
        QTest::newRow("read-only folder") << Blocker::ReadOnlyFolder << "could not be opened (its folder is read-only)" << true;
        // SQLite makes its journal beside the database, so a folder that takes no new files
        // prevents writing even where the history in it can be read.
        QTest::newRow("read-only folder holding a history") << Blocker::ReadOnlyFolderWithHistory << "could not be written (its folder is read-only)" << false;
        QTest::newRow("read-only file") << Blocker::ReadOnlyFile << "could not be written (the file is read-only)" << false;
        // Afterwards "a" is new, because the damaged file is then moved aside and the history
        // starts empty.
        QTest::newRow("damaged file in a read-only folder") << Blocker::DamagedInReadOnlyFolder << "is damaged and could not be moved aside (its folder is read-only)" << true;
        // clang-format on
    }

    void unavailableMarksNothing()
    {
        QFETCH(Blocker, blocker);
        QFETCH(QString, failure);
        QFETCH(bool, newAfterwards);
        const QString folder = m_dir.filePath(QStringLiteral("unavailable/%1").arg(QTest::currentDataTag()));
        QString path = folder + QStringLiteral("/history.sqlite");
        QVERIFY(QDir().mkpath(folder));

        // Everything that has to be written is written here, before the permissions are taken
        // away.
        switch (blocker) {
        case Blocker::ParentIsAFile:
            path = folder + QStringLiteral("/file/history.sqlite");
            QVERIFY(WriteFile(folder + QStringLiteral("/file"), "not a folder"));
            break;
        case Blocker::PathIsAFolder:
            QVERIFY(QDir().mkpath(path));
            break;
        case Blocker::ReadOnlyFolderWithHistory:
        case Blocker::ReadOnlyFile: {
            // Lists "a" and is closed at the end of this block, so that the history under test is
            // the only one on the file.
            ResultHistory earlier(path);
            QCOMPARE(Run(earlier, Key("apple"), Addresses("a")), Addresses("a"));
            break;
        }
        case Blocker::DamagedInReadOnlyFolder:
            QVERIFY(WriteFile(path, RandomBytes(4096)));
            break;
        case Blocker::ReadOnlyFolder:
            break;
        }
        const QString restored = blocker == Blocker::ReadOnlyFile ? path : folder; // whose permissions change
        const QFile::Permissions restore = QFile::permissions(restored);
        // The folder keeps its read and execute rights, so files in it can still be reached; only
        // making, renaming and removing entries is ruled out.
        if (blocker == Blocker::ReadOnlyFile)
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        else if (blocker != Blocker::ParentIsAFile && blocker != Blocker::PathIsAFolder)
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                                      | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        // Runs on every way out, a skip or a failed check included. A folder left read-only could
        // not be emptied when the temporary directory is removed. Restoring twice does no harm.
        const auto restorePermissions = qScopeGuard([&] { QFile::setPermissions(restored, restore); });
        // Run by without_root_powers.sh, permissions must bind: a skip there would hide these cases.
        const bool mustBind = qEnvironmentVariableIsSet("QUORLIN_PERMISSIONS_BIND");
        if (blocker == Blocker::ReadOnlyFile) {
            // Opening for reading and writing tries the permission without changing the content,
            // which is recorded only further down.
            QFile probe(path);
            if (probe.open(QIODevice::ReadWrite)) {
                if (mustBind)
                    QFAIL("a read-only file could be opened for writing: permissions do not bind");
                QSKIP("File permissions do not stop this process (root?): a read-only file cannot be made");
            }
        } else if (blocker != Blocker::ParentIsAFile && blocker != Blocker::PathIsAFolder && !PermissionsBind(folder)) {
            if (mustBind)
                QFAIL("a read-only folder took a new file: permissions do not bind");
            QSKIP("File permissions do not stop this process (root?): a read-only folder cannot be made");
        }
        const QByteArray content = ReadFile(path);

        ResultHistory history(path);
        const QString error =
            QStringLiteral("The search history %1 %2: new results are not marked.").arg(path, failure);
        QVERIFY(!history.BeginRun(Key("apple")));
        QVERIFY(!history.Available());
        QCOMPARE(history.Error(), error);
        QCOMPARE(history.Notice(), QString());
        // After a failed BeginRun a search may go on calling these methods: no address is new,
        // listing has no visible effect, and EndRun fails with the same message.
        for (const QString &address : Addresses("a b")) {
            QVERIFY(!history.IsNew(address));
            history.Listed(address);
        }
        QVERIFY(!history.EndRun());
        QCOMPARE(history.Error(), error);
        QCOMPARE(ReadFile(path), content);

        // Takes away only the obstacle. The history object is the one that has just failed, and
        // its next BeginRun has to try the file afresh.
        switch (blocker) {
        case Blocker::ParentIsAFile:
            QVERIFY(QFile::remove(folder + QStringLiteral("/file")));
            break;
        case Blocker::PathIsAFolder:
            QVERIFY(QDir(path).removeRecursively());
            break;
        default:
            QVERIFY(QFile::setPermissions(restored, restore));
        }
        QVERIFY(history.BeginRun(Key("apple")));
        QVERIFY(history.Available());
        QCOMPARE(history.Error(), QString());
        QCOMPARE(history.IsNew(Address("a")), newAfterwards);
        // A notice is expected on one row alone: once the folder can be written, the damaged file
        // is moved aside, and the user is told.
        QCOMPARE(history.Notice().isEmpty(), blocker != Blocker::DamagedInReadOnlyFolder);
        history.Listed(Address("a"));
        QVERIFY(history.EndRun());
    }

    // A damaged file is moved aside whole, beside the history, and a new history starts: this run
    // marks everything new, the next one remembers it.
    void damagedFileIsMovedAside_data()
    {
        QTest::addColumn<Damage>("damage");
        QTest::addColumn<bool>("moved");

        QTest::newRow("random bytes") << Damage::RandomBytes << true;
        QTest::newRow("random bytes with a journal") << Damage::RandomBytesWithJournal << true;
        QTest::newRow("text") << Damage::Text << true;
        QTest::newRow("database cut in half") << Damage::HalfADatabase << true;
        QTest::newRow("database cut inside its first page") << Damage::PartOfFirstPage << true;
        QTest::newRow("database with a scrambled page") << Damage::ScrambledPage << true;
        // A sound SQLite file, but its table named listed has other columns, so it cannot serve as
        // a history.
        QTest::newRow("another program's database") << Damage::OtherDatabase << true;
        // SQLite takes a file of zero bytes for a new, empty database, so there is nothing to move
        // aside.
        QTest::newRow("empty file: a new history in place") << Damage::EmptyFile << false;
    }

    void damagedFileIsMovedAside()
    {
        QFETCH(Damage, damage);
        QFETCH(bool, moved);
        const QString path = HistoryPath(QStringLiteral("damaged/%1").arg(QTest::currentDataTag()));
        // A finished journal, its header zeroed, as SQLite leaves one in PERSIST mode: SQLite itself
        // neither plays it back nor removes it.
        const QByteArray journal = QByteArray(512, '\0') + RandomBytes(2500);
        switch (damage) {
        case Damage::RandomBytes:
            QVERIFY(WriteFile(path, RandomBytes(20000)));
            break;
        case Damage::RandomBytesWithJournal:
            QVERIFY(WriteFile(path, RandomBytes(20000)));
            QVERIFY(WriteFile(path + QStringLiteral("-journal"), journal));
            break;
        case Damage::Text:
            QVERIFY(WriteFile(path, "http://forum.example/a\nhttp://forum.example/b\n"));
            break;
        case Damage::HalfADatabase:
        case Damage::PartOfFirstPage: {
            MakeLargeHistory(path);
            QFile file(path);
            // Makes sure the file has many pages before it is cut. Cut to half it ends among them,
            // and cut to 2000 bytes it keeps the 100-byte header but not the whole first page.
            QVERIFY(file.size() > 40000);
            QVERIFY(file.resize(damage == Damage::HalfADatabase ? file.size() / 2 : 2000));
            break;
        }
        case Damage::ScrambledPage: {
            // Whole in size and header: only a check of every page finds it.
            MakeLargeHistory(path);
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // The integer division rounds down to the start of a page of 4096 bytes. In a file of
            // 200,704 bytes, half is 100,352, which gives page 24 and the offset 98,304.
            QVERIFY(file.seek(file.size() / 2 / 4096 * 4096));
            QCOMPARE(file.write(RandomBytes(4096)), qint64(4096));
            break;
        }
        case Damage::OtherDatabase:
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            Rows(path, QStringLiteral("CREATE TABLE listed (name TEXT)"));
            // Rows does not report a failed statement, so the size shows that the table was really
            // written.
            QVERIFY(QFileInfo(path).size() > 0);
            break;
        case Damage::EmptyFile:
            QVERIFY(WriteFile(path, QByteArray()));
            break;
        }
        const QByteArray content = ReadFile(path);

        ResultHistory history(path);
        // Damage is not a failure of the run: BeginRun succeeds and leaves the error empty, and
        // what happened is told by Notice alone.
        QVERIFY(history.BeginRun(Key("apple")));
        QCOMPARE(history.Error(), QString());
        QStringList others = FolderEntries(path);
        others.removeOne(QStringLiteral("history.sqlite"));
        if (moved) {
            const bool withJournal = damage == Damage::RandomBytesWithJournal;
            QCOMPARE(others.size(), withJournal ? 2 : 1);
            const QString aside = QFileInfo(path).absolutePath() + QLatin1Char('/') + others.first();
            // The name is the old one with the date in eight digits and the time in six. The
            // pattern ends there, so the journal's longer name would not match it.
            QVERIFY2(QRegularExpression(QStringLiteral("^history\\.sqlite\\.damaged-\\d{8}-\\d{6}$"))
                         .match(others.first())
                         .hasMatch(),
                     qPrintable(others.first()));
            // The damaged file is kept byte for byte, so whatever can still be got out of it is
            // not lost.
            QCOMPARE(ReadFile(aside), content);
            // Its journal goes with it: it belongs to the damaged file, not to the new one.
            if (withJournal)
                QCOMPARE(ReadFile(aside + QStringLiteral("-journal")), journal);
            QCOMPARE(history.Notice(),
                     QStringLiteral("The search history %1 was damaged; it was moved to %2 and a new one was started.")
                         .arg(path, aside));
        } else {
            QCOMPARE(others, QStringList());
            QCOMPARE(history.Notice(), QString());
        }
        for (const QString &address : Addresses("a b")) {
            QVERIFY(history.IsNew(address));
            history.Listed(address);
        }
        QVERIFY(history.EndRun());

        // A new object on the same path: it finds the new history whole, with a and b known and no
        // second notice.
        ResultHistory next(path);
        QCOMPARE(Run(next, Key("apple"), Addresses("a b c")), Addresses("c"));
        QCOMPARE(next.Notice(), QString());
    }

    // Damaged again within the same second: the second file gets a name of its own.
    void damagedTwiceKeepsBoth()
    {
        const QString path = HistoryPath(QStringLiteral("damaged twice"));
        // The two contents differ in length, so they cannot be equal by chance and the search for
        // each at the end is clear.
        const QByteArray first = RandomBytes(5000);
        const QByteArray second = RandomBytes(6000);
        QVERIFY(WriteFile(path, first));
        {
            ResultHistory history(path);
            QVERIFY(history.BeginRun(Key("apple")));
        }
        // Replaces the new history that the first run has just started with damaged bytes again.
        QVERIFY(WriteFile(path, second));
        {
            ResultHistory history(path);
            QVERIFY(history.BeginRun(Key("apple")));
            QVERIFY(!history.Notice().isEmpty());
        }
        QStringList asides = FolderEntries(path);
        asides.removeOne(QStringLiteral("history.sqlite"));
        // Had the second file taken the name of the first, one of the two would be lost and a
        // single entry would remain.
        QCOMPARE(asides.size(), 2);
        QList<QByteArray> contents;
        for (const QString &aside : asides)
            contents.append(ReadFile(QFileInfo(path).absolutePath() + QLatin1Char('/') + aside));
        QVERIFY(contents.contains(first));
        QVERIFY(contents.contains(second));
    }

    // A disk that fills up: the write fails and says so, the run's addresses are not half written,
    // and once there is room again the same object writes.
    void fullDisk_data()
    {
        QTest::addColumn<bool>("whenBegun");
        QTest::newRow("while the run is written") << false;
        QTest::newRow("when the run begins") << true;
    }

    void fullDisk()
    {
        if (!FileSizeLimit::Supported)
            QSKIP("needs a file size limit");
        QFETCH(bool, whenBegun);
        const QString path = HistoryPath(QStringLiteral("full/%1").arg(QTest::currentDataTag()));
        ResultHistory history(path);
        // Puts a history with one address on the disk while there is still room, so the failures
        // below concern writing to it and not making it.
        QCOMPARE(Run(history, Key("apple"), Addresses("a")), Addresses("a"));
        QStringList many;
        for (int i = 0; i < 2000; ++i)
            many.append(Address(QStringLiteral("board/topic-with-a-long-title-%1").arg(i)));

        if (whenBegun) {
            // Holds until the end of the block. With no byte allowed, BeginRun can fail only if it
            // tries to write, so it has to find out at the start that the file takes nothing.
            const FileSizeLimit diskFull(0);
            QVERIFY(!history.BeginRun(Key("apple")));
        } else {
            QVERIFY(history.BeginRun(Key("apple")));
            for (const QString &address : many)
                history.Listed(address);
            // Set after all addresses are listed, so that EndRun is the step that fails. The file
            // may keep its present size but not grow, and 2000 long addresses need new pages.
            const FileSizeLimit diskFull(QFileInfo(path).size());
            QVERIFY(!history.EndRun());
        }
        QVERIFY(!history.Available());
        // This address was never kept, yet it is not called new: once the history has failed,
        // nothing is marked.
        QVERIFY(!history.IsNew(many.first()));
        const QString error = history.Error();
        const QString start = QStringLiteral("The search history %1 could not be written (").arg(path);
        // The ending is 30 characters long, so a message more than 32 longer than its start has at
        // least three characters of reason between the brackets.
        QVERIFY2(error.startsWith(start) && error.endsWith(QStringLiteral("): new results are not marked."))
                     && error.size() > start.size() + 32,
                 qPrintable(error));

        // The same object works again now that there is room. That all 2000 are new and "a" is not
        // shows that the failed write left none of them behind and did not harm what was there.
        QCOMPARE(Run(history, Key("apple"), QStringList{Address("a")} + many), many);
        QCOMPARE(history.Error(), QString());
        QCOMPARE(Run(history, Key("apple"), many), QStringList());
    }
};

// Runs the tests with a QCoreApplication, which Qt needs in order to load its SQLite driver, and
// without a display.
QTEST_GUILESS_MAIN(TestResultHistory)
#include "test_result_history.moc"
