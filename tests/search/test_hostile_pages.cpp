#include "common/query.h"
#include "config/stored_sites.h"
#include "search/deep_search.h"
#include "search/page_checks.h"
#include "search/page_pool.h"
#include "search/quick_search.h"
#include "search/reading_choice.h"
#include "search/run_control.h"
#include "search/search_browsers.h"
#include "search/webengine_browser.h"
#include "tests/support/fixture_server.h"
#include "tests/support/recording_view.h"
#include "tests/support/test_main.h"

#include <QCoroTask>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineProfile>

using namespace quorlin;

void AddHostileFixturePages(FixtureServer &server, const QString &slow, const QString &secretFile);
void AddNeverAnsweringPages(FixtureServer &server);

namespace {

// Short enough for a test, long enough for a page served on 127.0.0.1.
PageLimits TestLimits()
{
    PageLimits limits;
    limits.documentGraceMs = 1000;
    limits.navigationLimitMs = 4000;
    limits.readLimitMs = 3000;
    return limits;
}

struct Run
{
    QStringList statuses;
    QStringList captions;
    QStringList addresses;
    QList<QPair<QString, PageBound>> ended;
    bool stoppedByTest = false;
};

} // namespace

// The searches on pages that try to reach local files, run scripts through odd addresses or hold
// a run: each search reads only the web and ends with its results.
class TestHostilePages : public QObject
{
    Q_OBJECT

private:
    FixtureServer m_server;
    FixtureServer m_slowServer;
    QTemporaryDir m_dir;
    QWebEngineProfile *m_profile = nullptr;

    QString Site(const QString &path) const { return m_server.Address(path); }

    // Which reader reads the pages: the browser alone, or the document reader with the site proved
    // already, so that every page is read from its document (and some again in the browser).
    enum class Mode { Browser, Documents };
    static QList<QPair<QString, int>> Modes()
    {
        return {{QStringLiteral("pool 1"), 1}, {QStringLiteral("pool 6"), 6}, {QStringLiteral("documents"), 6}};
    }
    static Mode ModeOf(const char *tag)
    {
        return QByteArray(tag).endsWith("documents") ? Mode::Documents : Mode::Browser;
    }

    template <typename Search>
    static void ReadWith(Mode mode, HiddenBrowsers &browsers, Search &search, const QString &site)
    {
        if (mode != Mode::Documents)
            return;
        ReadingChoice &choice = *browsers.Choice();
        SiteProof proof;
        proof.provedAt = QDateTime::currentDateTimeUtc();
        proof.checkedPages = ReadingChoice::MinimumPages;
        choice.SetProofs({{QUrl(site).host(), proof}});
        choice.SetReader(Reader::Auto);
        choice.BeginRun();
        search.SetChecks(browsers.Checks(), &choice);
    }

    // Stop after five minutes at most: a run that needed it has failed, even on a busy machine.
    static void Guard(RunControl &control, bool &stopped, QObject *context)
    {
        QTimer::singleShot(300'000, context, [&control, &stopped] {
            stopped = true;
            control.SetStopRequested(true);
        });
    }

    Run Quick(int poolPages, const QString &site, bool forum, const QString &keywords, Mode mode = Mode::Browser)
    {
        HiddenBrowsers browsers(m_profile, poolPages, TestLimits());
        RunControl control;
        RecordingView view;
        QuickSearch search(browsers.First(), browsers.Second(), control, view);
        search.SetPrefetcher(browsers.Pool());
        ReadWith(mode, browsers, search, site);
        SiteTable table;
        table.Row(1).address = site;
        table.Row(1).search = true;
        table.Row(1).forum = forum;
        Run run;
        QObject context;
        Guard(control, run.stoppedByTest, &context);
        SearchQuery query = SplitKeywords(keywords);
        QCoro::waitFor(search.Run(query, table));
        return Collect(run, view);
    }

    Run Deep(int poolPages, const QString &site, const QString &keywords, Mode mode = Mode::Browser)
    {
        HiddenBrowsers browsers(m_profile, poolPages, TestLimits());
        RunControl control;
        RecordingView view;
        DeepSearch search(browsers.First(), control, view);
        search.SetPrefetcher(browsers.Pool());
        ReadWith(mode, browsers, search, site);
        Run run;
        QObject context;
        Guard(control, run.stoppedByTest, &context);
        SearchQuery query = SplitKeywords(keywords);
        QCoro::waitFor(search.Run(query, site, false));
        return Collect(run, view);
    }

    static Run Collect(Run run, const RecordingView &view)
    {
        run.statuses = view.statuses;
        run.ended = view.ended;
        run.captions = view.Captions();
        for (const ResultEntry &entry : view.results)
            run.addresses << entry.address;
        return run;
    }

    // A start page whose first link goes to `link`, then to an ordinary page.
    QString StartPage(const QString &link)
    {
        static int next = 0;
        const QString path = QStringLiteral("/start%1").arg(++next);
        m_server.Page(path,
                      "<a href=\"" + link.toHtmlEscaped().toUtf8() + "\">door</a> <a href=\"/after\">door two</a>");
        return Site(path);
    }

    QStringList ScriptTraces() const
    {
        QStringList traces;
        for (const QString &request : m_server.Requests()) {
            if (request.startsWith(QLatin1String("/ran")) || request.startsWith(QLatin1String("/leak")))
                traces << request;
        }
        return traces;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_server.Listen());
        QVERIFY(m_slowServer.Listen());
        AddNeverAnsweringPages(m_slowServer);
        const QString secretPath = m_dir.filePath(QStringLiteral("secret.html"));
        QFile secret(secretPath);
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write("<a href=\"" + Site(QStringLiteral("/leak")).toUtf8()
                     + "\">zebraquartz</a> zebraquartz"
                       "<script>fetch(\""
                     + Site(QStringLiteral("/ran-file")).toUtf8() + "\");</script>");
        secret.close();
        AddHostileFixturePages(m_server, m_slowServer.Address(QString()), secretPath);
        // The profile users have: kept on disk, with no filter of its own; every bound is the pages'.
        m_profile = CreateBrowserProfile(
            {m_dir.filePath(QStringLiteral("browser")), m_dir.filePath(QStringLiteral("browser-cache"))}, this);
    }

    void cleanupTestCase() { delete m_profile; }

    // Every kind of address that is not http or https, met as a link of a forum (read one level
    // deeper by the quick search) and of a site (read for its text by the deep search).
    void otherSchemesLoadAndRunNothing_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("poolPages");

        const QString ran = Site(QStringLiteral("/ran"));
        const QString secret = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("secret.html"))).toString();
        const QString data = QStringLiteral("data:text/html,")
                             + QString::fromLatin1(QUrl::toPercentEncoding(
                                 QStringLiteral("<a href='%1'>zebraquartz</a><script>fetch('%1')</script>").arg(ran)));
        const QList<QPair<const char *, QString>> links{
            {"javascript navigation", QStringLiteral("javascript:location.href='%1-js'").arg(ran)},
            {"javascript void", QStringLiteral("javascript:void(0)")},
            {"javascript fetch", QStringLiteral("javascript:fetch('%1-fetch')").arg(ran)},
            {"local file", secret + QStringLiteral("?1")},
            {"local folder", QUrl::fromLocalFile(m_dir.path()).toString() + QStringLiteral("?list")},
            {"data document", data},
            {"view-source", QStringLiteral("view-source:") + Site(QStringLiteral("/word-page"))},
            {"internal page", QStringLiteral("chrome://gpu")},
            {"redirect to a file", Site(QStringLiteral("/to-file"))},
            {"meta refresh to a file", Site(QStringLiteral("/meta-file"))},
            {"script navigation to a file", Site(QStringLiteral("/script-file"))},
        };
        for (const auto &[name, link] : links) {
            for (const auto &[mode, pool] : Modes())
                QTest::newRow(QStringLiteral("%1, %2").arg(QLatin1String(name), mode).toUtf8()) << link << pool;
        }
    }

    void otherSchemesLoadAndRunNothing()
    {
        QFETCH(QString, link);
        QFETCH(int, poolPages);
        const QString site = StartPage(link);
        m_server.ClearRequests();

        const Mode mode = ModeOf(QTest::currentDataTag());
        const Run quick = Quick(poolPages, site, true, QStringLiteral("zebraquartz"), mode);
        QVERIFY(!quick.stoppedByTest);
        QCOMPARE(quick.captions, QStringList{QStringLiteral("zebraquartz after")});

        const Run deep = Deep(poolPages, site, QStringLiteral("zebraquartz"), mode);
        QVERIFY(!deep.stoppedByTest);
        QCOMPARE(deep.statuses.last(), QStringLiteral("Deep searching ") + Site(QStringLiteral("/after")));
        QCOMPARE(deep.captions, QStringList{QStringLiteral("door two")});

        QTest::qWait(300); // a script that got to run would have reported by now
        QCOMPARE(ScriptTraces(), QStringList{});
    }

    // A page's first link is a fragment of the page itself: its text is the page's own.
    void fragmentOfTheStartPageIsReadForItsText_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("poolPages");
        for (const auto &[mode, pool] : Modes()) {
            QTest::newRow(QStringLiteral("fragment first, %1").arg(mode).toUtf8()) << "/fragment-first" << pool;
            QTest::newRow(QStringLiteral("fragment second, %1").arg(mode).toUtf8()) << "/fragment-second" << pool;
        }
    }

    void fragmentOfTheStartPageIsReadForItsText()
    {
        QFETCH(QString, path);
        QFETCH(int, poolPages);
        const Run deep = Deep(poolPages, Site(path), QStringLiteral("kiwi"), ModeOf(QTest::currentDataTag()));
        QCOMPARE(deep.captions, QStringList{QStringLiteral("Part two")});
        QCOMPARE(deep.addresses, QStringList{Site(path) + QStringLiteral("#part2")});
    }

    // Parts of a page that never come, or a document that trickles in, hold no search: each ends
    // with the links that were there.
    void slowPartsHoldNoSearch_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("poolPages");
        for (const char *path : {"/frame-never", "/style-never", "/script-never", "/trickle"}) {
            for (const auto &[mode, pool] : Modes())
                QTest::newRow(QStringLiteral("%1, %2").arg(QLatin1String(path), mode).toUtf8())
                    << QString::fromLatin1(path) << pool;
        }
    }

    void slowPartsHoldNoSearch()
    {
        QFETCH(QString, path);
        QFETCH(int, poolPages);

        const Mode mode = ModeOf(QTest::currentDataTag());
        const Run quick = Quick(poolPages, Site(path), false, QStringLiteral("kiwi"), mode);
        QVERIFY(!quick.stoppedByTest);
        QVERIFY2(quick.captions.contains(QStringLiteral("kiwi one")), qPrintable(quick.captions.join(u'|')));

        const Run deep = Deep(poolPages, Site(path), QStringLiteral("kiwi"), mode);
        QVERIFY(!deep.stoppedByTest);
        QVERIFY2(deep.captions.contains(QStringLiteral("kiwi one")), qPrintable(deep.captions.join(u'|')));
    }

    // A page whose script never yields is ended at the cap, which the search says, and goes on:
    // the forum's other thread is still read.
    void scriptWithoutEndIsEndedAndSaid_data()
    {
        QTest::addColumn<int>("poolPages");
        QTest::newRow("one page each") << 1;
        QTest::newRow("pool") << 6;
        QTest::newRow("documents") << 6;
    }

    void scriptWithoutEndIsEndedAndSaid()
    {
        QFETCH(int, poolPages);
        const Mode mode = ModeOf(QTest::currentDataTag());
        const Run quick = Quick(poolPages, Site(QStringLiteral("/loop-forum")), true, QStringLiteral("kiwi"), mode);
        QVERIFY(!quick.stoppedByTest);
        QVERIFY2(quick.captions.contains(QStringLiteral("kiwi after")), qPrintable(quick.captions.join(u'|')));
        if (mode == Mode::Documents)
            return; // its document holds no script to end; the browser reads it only when it checks it
        QCOMPARE(quick.ended,
                 (QList<QPair<QString, PageBound>>{{Site(QStringLiteral("/parse-loop")), PageBound::Busy}}));
        QVERIFY(!quick.captions.contains(QStringLiteral("kiwi inside")));
    }
};

QUORLIN_TEST_MAIN(TestHostilePages)
#include "test_hostile_pages.moc"
