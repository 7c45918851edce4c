#include "filters/filter_list.h"
#include "search/page_wait.h"
#include "search/request_blocking.h"
#include "search/run_control.h"
#include "search/webengine_browser.h"
#include "tests/support/fixture_server.h"
#include "tests/support/test_main.h"

#include <QCoroTask>
#include <QWebEngineProfile>

using namespace quorlin;

namespace {

// A list in the lists' own syntax: an ad host, a tracker when it is another site's, and an
// exception for one file of the ad host (the served addresses carry a port, which "^" takes).
const QByteArray SmallList = R"(! a list for the test
||ads.test^
||tracker.test^$third-party
@@||ads.test^*/allowed.js
forum.test##.sponsored
)";

} // namespace

// A forum page with an ad script that lists a sponsored link, an analytics script that sends a
// beacon, and a library from a CDN: with blocking, the ad and the tracker never load, and the
// page's own links and the CDN's are read as before.
class TestRequestBlocking : public QObject
{
    Q_OBJECT

private:
    FixtureServer m_server;
    QWebEngineProfile *m_profile = nullptr;
    RunControl m_run;

    QString On(const QString &host, const QString &path) const
    {
        QUrl url = m_server.Url(path);
        url.setHost(host);
        return url.toString();
    }

    static FixtureServer::Response Script(const QByteArray &body)
    {
        FixtureServer::Response script;
        script.contentType = "text/javascript";
        script.body = body;
        return script;
    }

    static QByteArray AddLink(const QByteArray &href, const QByteArray &text)
    {
        return "var a = document.createElement('a'); a.href = '" + href + "'; a.textContent = '" + text
               + "'; document.body.appendChild(a);";
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.Listen());
        const QByteArray page = "<body><a href=\"/t1\">kiwi thread</a>"
                                "<script src=\""
                                + On("ads.test", "/ad.js").toUtf8()
                                + "\"></script>"
                                  "<script src=\""
                                + On("ads.test", "/allowed.js").toUtf8()
                                + "\"></script>"
                                  "<script src=\""
                                + On("tracker.test", "/track.js").toUtf8()
                                + "\"></script>"
                                  "<script src=\""
                                + On("cdn.test", "/lib.js").toUtf8() + "\"></script></body>";
        m_server.Page(QStringLiteral("/forum"), page);
        m_server.Set(QStringLiteral("/ad.js"), Script(AddLink("http://ads.test/click", "sponsored kiwi")));
        m_server.Set(QStringLiteral("/allowed.js"), Script(AddLink("/allowed", "kiwi allowed")));
        m_server.Set(QStringLiteral("/track.js"),
                     Script("fetch('" + On("tracker.test", "/beacon").toUtf8() + "', {mode: 'no-cors'});"));
        m_server.Set(QStringLiteral("/lib.js"), Script(AddLink("/cdn", "kiwi from cdn")));
        m_profile = CreateHiddenBrowserProfile(this);
    }

    void cleanupTestCase() { delete m_profile; }

    void adsAndTrackersNeverLoad_data()
    {
        QTest::addColumn<bool>("blocking");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("blocking on") << true << QStringList{"/allowed.js", "/forum", "/lib.js"}
                                     << QStringList{"kiwi thread", "kiwi allowed", "kiwi from cdn"};
        QTest::newRow("blocking off") << false << QStringList{"/ad.js", "/allowed.js", "/beacon",
                                                              "/forum", "/lib.js",     "/track.js"}
                                      << QStringList{"kiwi thread", "sponsored kiwi", "kiwi allowed", "kiwi from cdn"};
    }

    void adsAndTrackersNeverLoad()
    {
        QFETCH(bool, blocking);
        QFETCH(QStringList, requests);
        QFETCH(QStringList, captions);
        auto rules = std::make_shared<RequestBlocking>();
        rules->SetList(FilterList::Parse({SmallList}));
        rules->SetEnabled(blocking);
        WebEngineBrowser browser(m_profile, nullptr, PageLimits{}, {}, rules);
        m_server.ClearRequests();

        browser.Navigate(On(QStringLiteral("forum.test"), QStringLiteral("/forum")));
        QCOMPARE(QCoro::waitFor(WaitForPage(browser, m_run, Interrupts::Stop)), WaitEnd::Complete);
        const PageContent content =
            QCoro::waitFor(ReadPage(browser, m_run, Interrupts::Stop, Browser::Read::Links)).content;
        QStringList got;
        for (const PageLink &link : content.links)
            got << link.innerHtml;
        QCOMPARE(got, captions);

        QTest::qWait(300); // a beacon sent late would have arrived by now
        QStringList seen = m_server.Requests();
        seen.sort();
        QCOMPARE(seen, requests);
    }
};

QUORLIN_TEST_MAIN_WITH_SWITCHES(TestRequestBlocking, "--host-resolver-rules=\"MAP *.test 127.0.0.1\"")
#include "test_request_blocking.moc"
