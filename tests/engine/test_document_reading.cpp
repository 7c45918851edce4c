// The document reader against the browser, through the session as the program runs it: each small
// site is searched with the browser alone, then twice with the reading choice (the first run
// proves the site where the two readers agree, the second reads it from its documents), and every
// run must list exactly what the browser lists.

#include "common/query.h"
#include "config/settings_keys.h"
#include "config/stored_sites.h"
#include "engine/search_controller.h"
#include "engine/session.h"
#include "reader/document_fetch.h"
#include "search/search_browsers.h"
#include "tests/support/fixture_server.h"
#include "tests/support/test_main.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMutex>
#include <QNetworkCookie>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

#include <memory>

using namespace quorlin;

// Lets an outcome travel as a QVariant, which is how the signal spy in Run keeps it.
Q_DECLARE_METATYPE(quorlin::RunOutcome)

namespace {

// Two minutes; Run reports a search that takes longer as failed.
constexpr int RunWaitMs = 120'000;

using SitePages = QHash<QString, QByteArray>; // by path

// The charset is declared so that the raw UTF-8 bytes in some bodies mean the same to both
// readers. What is passed as head comes after the title, where the rows put a base address or a
// style rule.
QByteArray Html(const QByteArray &body, const QByteArray &head = {})
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Forum</title>" + head + "</head><body>" + body
           + "</body></html>";
}

// The forum most rows start from: four threads, some of whose posts speak of apples.
SitePages PlainForum(const QByteArray &indexExtra = {})
{
    // The extra markup follows the links in the front page, so a script in it finds them already
    // there. No page here links to /t9; a row has to add that link itself.
    return {
        {QStringLiteral("/"), Html("<h1>Board</h1><a href=\"/t1\">Apple pie thread</a> <a href=\"/t2\">Pears</a>"
                                   " <a href=\"/t3\">apple crumble</a> <a href=\"/t4\">Plums</a>"
                                   + indexExtra)},
        {QStringLiteral("/t1"), Html("<a href=\"/p1\">apple reply one</a><a href=\"/p2\">a reply</a>")},
        {QStringLiteral("/t2"), Html("<p>No fruit here.</p><a href=\"/p3\">an apple among pears</a>")},
        {QStringLiteral("/t3"), Html("<a href=\"/p4\">nothing</a>")},
        {QStringLiteral("/t4"), Html("<a href=\"/p5\">the last apple</a>")},
        {QStringLiteral("/t9"), Html("<a href=\"/p9\">apple nine</a>")},
    };
}

// Pages whose text a deep search reads; `hidden` goes into the second one.
SitePages TextSite(const QByteArray &hidden)
{
    // The pages d1 and d3 speak of apples in their text, d2 only when the hidden part makes it do
    // so. The style rule in d2 takes elements of class gone off the page, which matters only to a
    // reader that applies style sheets.
    return {
        {QStringLiteral("/"), Html("<p>Welcome.</p><a href=\"/d1\">one</a> <a href=\"/d2\">two</a>"
                                   " <a href=\"/d3\">three</a> <a href=\"/d4\">four</a>")},
        {QStringLiteral("/d1"), Html("<p>An apple a day.</p>")},
        {QStringLiteral("/d2"), Html("<p>Pears only.</p>" + hidden, "<style>.gone { display: none }</style>")},
        {QStringLiteral("/d3"), Html("<p>Apples &amp; pears.</p>")},
        {QStringLiteral("/d4"), Html("<p>Nothing at all.</p>")},
    };
}

// What the two readers must agree on for each result. Whole lists are compared, so order and
// repeats count as well.
struct Listed
{
    QString caption;
    QString address;
    QString site;
    friend bool operator==(const Listed &, const Listed &) = default;
};

QList<Listed> ListedOf(const RunOutcome &outcome)
{
    QList<Listed> listed;
    for (const ListedResult &result : outcome.results)
        listed.append({result.caption, result.address, result.site});
    return listed;
}

// For QCOMPARE's message, found by its name.
char *toString(const Listed &one)
{
    // Qt Test frees this text with delete[], so it must be a copy made by qstrdup; the buffer
    // behind qPrintable is gone once the statement ends.
    return qstrdup(qPrintable(one.caption + QStringLiteral(" | ") + one.address));
}

// Where a site must end up after the proving run: with its documents when the readers agree, with
// the browser when they differ.
enum class Expect { Documents, Browser };

} // namespace

// The macro specialises a template of Qt and has to stand in the global namespace, hence the break
// in the unnamed one.
Q_DECLARE_METATYPE(Expect)

namespace {

// One site on a server of its own, with a session over real hidden browsers on a kept profile of
// their own; the document reader reaches every host name through the server as its proxy.
class ReadingFixture
{
public:
    // Meant to be used in order: pages first, then Open, then Run. Before Open there is neither a
    // session nor browsers, and Engine and Browsers must not be called. Pages may still be
    // replaced afterwards.
    explicit ReadingFixture(const QString &host)
        : m_host(host)
    {
        QVERIFY(m_server.Listen());
    }

    // Pages carry an entity tag of their bytes and are answered "not modified" when asked with it.
    void Serve(const SitePages &pages)
    {
        for (auto it = pages.cbegin(); it != pages.cend(); ++it)
            ServeOne(it.key(), it.value());
    }
    void ServeOne(const QString &path, const QByteArray &html)
    {
        FixtureServer::Response response;
        // The page is captured by value, because the handler is called long after ServeOne has
        // returned.
        response.handle = [this, html](const FixtureServer::Request &request) {
            // The tag is a hash of the page, so new bytes under the same path get a new tag, and a
            // reader that kept the old copy is sent the new page.
            const QByteArray tag = '"' + QCryptographicHash::hash(html, QCryptographicHash::Md5).toHex() + '"';
            FixtureServer::Response page;
            page.headers.append(qMakePair(QByteArray("ETag"), tag));
            // With no-cache a reader may keep the page but has to ask again before using it, which
            // is where the conditional requests come from.
            page.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("no-cache")));
            if (request.headers.value("if-none-match") == tag) {
                // NotModified takes the same lock, so the count is right whichever thread the
                // handler runs on.
                const QMutexLocker lock(&m_lock);
                ++m_notModified;
                // This answer has no body: the reader has to use the copy it kept.
                page.status = 304;
                return page;
            }
            page.body = html;
            return page;
        };
        m_server.Set(path, response);
    }

    // Fills the first site row with the front page and marks it as searched. The store is written
    // before the session is built from it.
    void Open(bool forum)
    {
        const QString storePath = m_dir.filePath(QStringLiteral("Quorlin.conf"));
        const SettingsStore store(storePath);
        store.WriteString(SettingName(SettingKey::SiteAddress, 1), Address(QStringLiteral("/")));
        store.WriteString(SettingName(SettingKey::SiteSearched, 1), QString(FlagChar(true)));
        store.WriteString(SettingName(SettingKey::SiteForum, 1), QString(FlagChar(forum)));
        auto browsers = std::make_unique<HiddenBrowsers>(
            ProfileFolders{m_dir.filePath(QStringLiteral("profile")), m_dir.filePath(QStringLiteral("cache"))}, 4);
        // Taken before the move below. From then on the session owns the browsers, so this pointer
        // is good only as long as the session lives.
        m_browsers = browsers.get();
        // Set before the first run, so that even the first document is asked for through the test
        // server.
        m_server.ProxyFor(m_browsers->Documents()->Network());
        m_session = std::make_unique<Session>(store, std::move(browsers), m_dir.filePath(QStringLiteral("h.sqlite")));
    }

    QString Address(const QString &path) const { return m_server.UrlOn(m_host, path).toString(); }
    FixtureServer &Server() { return m_server; }
    Session &Engine() { return *m_session; }
    HiddenBrowsers &Browsers() { return *m_browsers; }
    int NotModified()
    {
        const QMutexLocker lock(&m_lock);
        return m_notModified;
    }

    // One run with the given reader; its outcome once the history holds it.
    RunOutcome Run(Reader reader, bool deep)
    {
        // The reader changes from run to run while the session stays the same, so what one run
        // proves about the site holds in the next.
        m_session->UseReader(reader);
        SearchController &controller = m_session->Controller();
        // Listens before the search starts, so that a quick end is not missed.
        QSignalSpy recorded(&controller, &SearchController::recorded);
        const SearchQuery query = SplitKeywords(QStringLiteral("apple"));
        const auto started = deep ? controller.StartDeepSearch(query, Address(QStringLiteral("/")), false)
                                  : controller.StartQuickSearch(query);
        // A search that does not start or is not recorded in time comes back as a failed outcome
        // without results, which a check for Done catches.
        if (started != SearchController::Start::Started || !recorded.wait(RunWaitMs)) {
            RunOutcome failed;
            failed.end = RunOutcome::End::Failed;
            return failed;
        }
        return recorded.takeFirst().at(0).value<RunOutcome>();
    }

private:
    // Declared first and so destroyed last: the session and the server are gone before the folder
    // with the store, the profile and the history is deleted.
    QTemporaryDir m_dir;
    QString m_host;
    FixtureServer m_server;
    // Owned by the session; null until Open.
    HiddenBrowsers *m_browsers = nullptr;
    std::unique_ptr<Session> m_session;
    QMutex m_lock;
    int m_notModified = 0;
};

} // namespace

// Each data row or test makes its own fixture, with its own folder, server and session, so it
// starts without anything proved by another.
class TestDocumentReading final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A signal spy can record an argument only when its type is registered.
    void initTestCase() { qRegisterMetaType<RunOutcome>(); }

    void sameResultsInBothModes_data()
    {
        QTest::addColumn<SitePages>("pages");
        QTest::addColumn<bool>("deep");
        QTest::addColumn<Expect>("expect");

        QTest::newRow("plain forum") << PlainForum() << false << Expect::Documents;
        QTest::newRow("a script adds a link")
            << PlainForum("<script>const a = document.createElement('a'); a.href = '/t9';"
                          " a.textContent = 'apple from a script'; document.body.append(a);</script>")
            << false << Expect::Browser;
        // The document as served still has the link to /t3, which the browser's finished page
        // lacks, so the document reader would find "apple crumble" as one link too many.
        QTest::newRow("a script removes a link")
            << PlainForum("<script>document.querySelector('a[href=\"/t3\"]').remove();</script>") << false
            << Expect::Browser;
        // A script alone does not send a site to the browser. This one only writes the number of
        // links into an attribute, so the links read the same either way.
        QTest::newRow("a script that leaves the links alone")
            << PlainForum("<script>document.body.dataset.posts = document.querySelectorAll('a').length;</script>")
            << false << Expect::Documents;
        SitePages based = PlainForum();
        // With the base /sub/, the link t1 leads to /sub/t1 and ../t3 to /t3. A reader that went
        // by the page's own address would ask for /t1 instead.
        based.insert(QStringLiteral("/"), Html("<a href=\"t1\">apple based</a> <a href=\"t2\">apple two</a>"
                                               " <a href=\"../t3\">apple up</a>",
                                               "<base href=\"/sub/\">"));
        // The link ../t3 needs no new page, as it leads to the /t3 the plain forum already has.
        for (const char *path : {"/sub/t1", "/sub/t2"})
            based.insert(QString::fromLatin1(path), Html("<a href=\"/p7\">apple under base</a>"));
        QTest::newRow("base") << based << false << Expect::Documents;
        // The same letter comes once as an entity and once as raw UTF-8 bytes, and the "&amp;"
        // inside an address has to become a plain ampersand before the page is asked for.
        SitePages entities = PlainForum();
        entities.insert(
            QStringLiteral("/"),
            Html("<a href=\"/t1\">Apple &amp; pear</a> <a href=\"/t2\">&Auml;pfel apple</a>"
                 " <a href=\"/t3\">apple &#x1F34E; &eacute;t&eacute;</a> <a href=\"/t4\">apple&nbsp;pie</a>"
                 " <a href=\"/t1?x=1&amp;y=2\">apple &lt;b&gt; plain</a> <a href=\"/t2\">\xc3\x84pfel und apple"
                 " \xe2\x80\x94 gr\xc3\xbc\xc3\x9f</a>"));
        QTest::newRow("entities and non-ASCII") << entities << false << Expect::Documents;
        // The HTML standard lays down how a parser repairs each of these: a second link ends the
        // one it is nested in, and a link directly inside a table is moved out in front of it.
        // Both readers have to repair alike to list the same captions. This page does not go
        // through Html, so it has no doctype either.
        SitePages malformed = PlainForum();
        malformed.insert(QStringLiteral("/"),
                         "<html><body><a href=/t1><b>apple <i>bold</b> italic</i></a>"
                         "<a href=/t2>apple outer <a href=/t3>apple nested</a></a>"
                         "<p><a href=/t4>apple para<p>apple next</a>"
                         "<table><a href=/t1?table>apple in a table</a><tr><td>cell</td></tr></table>"
                         "<a href=\"/t2?unclosed\">apple unclosed");
        QTest::newRow("malformed nesting") << malformed << false << Expect::Documents;
        // A browser that runs scripts treats the content of noscript as text, not as links. To
        // agree with it, the document reader must leave out the link to /t9.
        QTest::newRow("noscript") << PlainForum("<noscript><a href=\"/t9\">apple without scripts</a></noscript>")
                                  << false << Expect::Documents;
        QTest::newRow("deep: plain text") << TextSite({}) << true << Expect::Documents;
        // The words are in the markup of d2 but not in what the browser shows, so the two readers
        // differ on that page and the site stays with the browser.
        QTest::newRow("deep: text hidden by a stylesheet")
            << TextSite("<div class=\"gone\">apple hidden</div><div style=\"display:none\">apple too</div>") << true
            << Expect::Browser;
    }

    void sameResultsInBothModes()
    {
        QFETCH(SitePages, pages);
        QFETCH(bool, deep);
        QFETCH(Expect, expect);

        // Chromium takes names under localhost to this machine by itself; the document reader gets
        // there through the proxy.
        ReadingFixture fixture(QStringLiteral("forum.localhost"));
        fixture.Serve(pages);
        // The site is marked as a forum for the quick search; the deep search is given its address
        // directly.
        fixture.Open(!deep);

        const RunOutcome browser = fixture.Run(Reader::Browser, deep);
        QCOMPARE(browser.end, RunOutcome::End::Done);
        // Without results, two readers that both found nothing would pass as agreeing.
        QVERIFY(!browser.results.isEmpty());
        const QList<Listed> expected = ListedOf(browser);

        const RunOutcome proving = fixture.Run(Reader::Auto, deep);
        QCOMPARE(proving.end, RunOutcome::End::Done);
        QCOMPARE(ListedOf(proving), expected);
        const ReadingCounts first = fixture.Browsers().Choice()->Counts();
        QCOMPARE(first.fromDocuments, 0); // nothing is read from documents before it is proved
        // Compared until the first difference; a site that differs is read by the browser alone.
        if (expect == Expect::Documents)
            QVERIFY(first.documentComparisons >= 3);
        else
            QCOMPARE(first.differences, 1);
        const RunOutcome reading = fixture.Run(Reader::Auto, deep);
        QCOMPARE(reading.end, RunOutcome::End::Done);
        QCOMPARE(ListedOf(reading), expected);
        const ReadingCounts second = fixture.Browsers().Choice()->Counts();
        const SiteProof proof = fixture.Engine().ProofOf(QStringLiteral("forum.localhost"));
        const QString note = fixture.Engine().ReadingNote(fixture.Address(QStringLiteral("/")));
        if (expect == Expect::Documents) {
            QVERIFY(proof.IsProved());
            QVERIFY2(note.startsWith(QLatin1String("forum.localhost: read from documents since ")), qPrintable(note));
            // The number in the note has to be the one kept in the proof, not a count made
            // separately.
            QVERIFY2(note.endsWith(QStringLiteral(", checked on %1 pages").arg(proof.checkedPages)), qPrintable(note));
            QVERIFY2(second.fromDocuments >= 4, qPrintable(QString::number(second.fromDocuments)));
            QVERIFY(second.browserChecks >= 1); // the site's first page at least
            QCOMPARE(second.differences, 0);
            // The reads kept in the first runs answer the second's conditional requests.
            QVERIFY(second.notModified >= 1);
            // The server counts each 304 it sends, whoever asked, and the browser may ask with a
            // tag too, so its count can be higher than the reader's.
            QVERIFY(fixture.NotModified() >= second.notModified);
        } else {
            QVERIFY(!proof.IsProved());
            QVERIFY2(note.contains(QLatin1String("read by the browser; its documents read differently on ")),
                     qPrintable(note));
            // The proof is withheld, but when and how the readers differed is kept, which is what
            // the note draws on.
            QVERIFY(proof.differedAt.isValid());
            QVERIFY(!proof.difference.isEmpty());
            // The difference found in the proving run still holds: the next run does not try the
            // documents again.
            QCOMPARE(second.fromDocuments, 0);
        }
    }

    // A site read from its documents changes to links a script builds: the first page's check
    // finds it, the site goes back to the browser, and the run lists what the browser lists.
    void siteThatTurnsToScriptsIsCaught()
    {
        ReadingFixture fixture(QStringLiteral("forum.localhost"));
        fixture.Serve(PlainForum());
        fixture.Open(true);
        QCOMPARE(ListedOf(fixture.Run(Reader::Auto, false)), ListedOf(fixture.Run(Reader::Browser, false)));
        // This run reads the proved site from its documents. The two checks after it make sure of
        // that, as the test is about a site that changes after its proof.
        fixture.Run(Reader::Auto, false);
        QVERIFY(fixture.Engine().ProofOf(QStringLiteral("forum.localhost")).IsProved());
        QVERIFY(fixture.Browsers().Choice()->Counts().fromDocuments >= 4);

        // Same path, new bytes and so a new entity tag: a conditional request gets the changed
        // page, not a 304.
        fixture.ServeOne(QStringLiteral("/"),
                         PlainForum()
                             .value(QStringLiteral("/"))
                             .replace("</body>", "<script>const a = document.createElement('a'); a.href = '/t9';"
                                                 " a.textContent = 'apple from a script'; document.body.append(a);"
                                                 "</script></body>"));
        const RunOutcome changed = fixture.Run(Reader::Auto, false);
        const ReadingCounts counts = fixture.Browsers().Choice()->Counts();
        QVERIFY(counts.differences >= 1);
        QVERIFY(!fixture.Engine().ProofOf(QStringLiteral("forum.localhost")).IsProved());
        // The measure is taken anew, because the lists from before the change no longer apply.
        const RunOutcome browser = fixture.Run(Reader::Browser, false);
        QCOMPARE(ListedOf(changed), ListedOf(browser));
        const QList<Listed> listed = ListedOf(browser);
        // Makes sure the link built by the script is in the list at all; two lists that both
        // lacked it would be equal too.
        QVERIFY(std::any_of(listed.cbegin(), listed.cend(),
                            [](const Listed &one) { return one.caption == QLatin1String("apple from a script"); }));
    }

    // A login made in the browser's profile (as the login window makes it) is the document
    // reader's too: the members' page lists what a member sees.
    void loginCookieIsSentByTheDocumentReader()
    {
        ReadingFixture fixture(QStringLiteral("forum.localhost"));
        QMutex lock;
        QStringList readerCookies; // of the requests Chromium did not make
        FixtureServer::Response index;
        index.handle = [&](const FixtureServer::Request &request) {
            const QByteArray cookie = request.headers.value("cookie");
            // Chromium sends this header with its requests to localhost names, so a request
            // without it came from the document reader.
            if (!request.headers.contains("sec-fetch-mode")) {
                const QMutexLocker locked(&lock);
                readerCookies << QString::fromLatin1(cookie);
            }
            FixtureServer::Response page;
            // "apple for members" is only in the page given to someone with the cookie, so finding
            // it in a list shows that the cookie was sent.
            page.body = cookie.contains("member=ann")
                            ? Html("<a href=\"/t1\">apple for members</a> <a href=\"/t2\">Pears</a>"
                                   " <a href=\"/t3\">apple crumble</a>")
                            : Html("<a href=\"/login\">Log in</a> <a href=\"/t3\">apple crumble</a>");
            return page;
        };
        SitePages pages = PlainForum();
        // The front page comes from the handler above instead. It has no entity tag, so each
        // request gets the full page for the cookie it carries.
        pages.remove(QStringLiteral("/"));
        fixture.Serve(pages);
        fixture.Server().Set(QStringLiteral("/"), index);
        fixture.Open(true);

        QNetworkCookie member("member", "ann");
        member.setDomain(QStringLiteral("forum.localhost"));
        member.setPath(QStringLiteral("/"));
        // With an expiry date the cookie is a lasting one and not a session cookie.
        member.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(30));
        fixture.Browsers().Profile()->cookieStore()->setCookie(member, QUrl(fixture.Address(QStringLiteral("/"))));
        QTest::qWait(500); // the store tells its cookies back as it takes them

        const QList<Listed> expected = ListedOf(fixture.Run(Reader::Browser, false));
        // Checks first that the browser itself is logged in; otherwise the readers could agree on
        // the page for guests.
        QVERIFY(std::any_of(expected.cbegin(), expected.cend(),
                            [](const Listed &one) { return one.caption == QLatin1String("apple for members"); }));
        // The first of these runs proves the site, the second may read it from documents; a
        // member's list has to come out of both.
        QCOMPARE(ListedOf(fixture.Run(Reader::Auto, false)), expected);
        QCOMPARE(ListedOf(fixture.Run(Reader::Auto, false)), expected);
        QVERIFY(fixture.Browsers().Choice()->Counts().fromDocuments >= 1);
        const QMutexLocker locked(&lock);
        // An empty list would let the loop below pass without checking anything.
        QVERIFY(!readerCookies.isEmpty());
        for (const QString &cookie : std::as_const(readerCookies))
            QVERIFY2(cookie.contains(QLatin1String("member=ann")), qPrintable(cookie));
    }

    // A member's forum lists its "Log out", and a public forum its link to this machine; neither
    // reader ever follows them, nor a redirect from public to this machine.
    void linksNeverFollowed()
    {
        // A name that does not look like this machine, so that the link to the server's own
        // address leads from a public site to a local one.
        ReadingFixture fixture(QStringLiteral("public.test"));
        SitePages pages = PlainForum();
        // The same server under its own local address. The page is really served, so a reader that
        // followed the link would get it and be counted.
        const QByteArray local = fixture.Server().Url(QStringLiteral("/private")).toEncoded();
        pages.insert(QStringLiteral("/"),
                     Html("<a href=\"/t1\">Apple pie thread</a> <a href=\"/logout\">Log out apple</a>"
                          " <a href=\"/t3\">apple crumble</a> <a href=\""
                          + local
                          + "\">apple on this machine</a> <a href=\"/t4\">Plums</a>"
                            " <a href=\"/hop\">apple hop</a> <a href=\"/t2\">Pears</a>"));
        pages.insert(QStringLiteral("/logout"), Html("<p>Logged out.</p>"));
        pages.insert(QStringLiteral("/private"), Html("<a href=\"/p\">apple router</a>"));
        fixture.Serve(pages);
        // The link to /hop looks like an ordinary one of the public site; where it leads shows
        // only once it has been asked for.
        fixture.Server().Redirect(QStringLiteral("/hop"), QString::fromLatin1(local));
        fixture.Open(true);

        const QList<Listed> expected = ListedOf(fixture.Run(Reader::Browser, false));
        QCOMPARE(ListedOf(fixture.Run(Reader::Auto, false)), expected);
        QCOMPARE(ListedOf(fixture.Run(Reader::Auto, false)), expected);
        QVERIFY(fixture.Browsers().Choice()->Counts().fromDocuments >= 1);
        // The redirect was met at least once, so the zero for /private below means that it was not
        // followed, not that nobody came across it.
        QVERIFY(fixture.Server().RequestCount(QStringLiteral("/hop")) >= 1);
        // The server's counts span the browser's run and both runs with the reading choice, so a
        // zero speaks for both readers.
        QCOMPARE(fixture.Server().RequestCount(QStringLiteral("/logout")), 0);
        QCOMPARE(fixture.Server().RequestCount(QStringLiteral("/private")), 0);
    }
};

// The rule takes public.test to this machine inside Chromium, without a name server. The document
// reader does not need it, as its requests go through the proxy.
QUORLIN_TEST_MAIN_WITH_SWITCHES(TestDocumentReading, "--host-resolver-rules=\"MAP public.test 127.0.0.1\"")

#include "test_document_reading.moc"
