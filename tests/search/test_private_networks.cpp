#include "pages/address_space.h"
#include "search/page_wait.h"
#include "search/run_control.h"
#include "search/webengine_browser.h"
#include "tests/support/fixture_server.h"
#include "tests/support/probe_pages.h"
#include "tests/support/test_main.h"

#include <QCoroTask>
#include <QWebEngineProfile>

#include <memory>

using namespace quorlin;

namespace {

// The name the public pages are served under: Chromium resolves it to 127.0.0.1, while the page
// counts as public, as any named host does.
const char PublicHost[] = "public.test";

} // namespace

// Lets the enum be a column type for addColumn and QFETCH. The macro specialises a Qt template, so
// it has to stand at global scope.
Q_DECLARE_METATYPE(quorlin::AddressSpace)

// Pages on a public address reach nothing on this machine, by any channel; pages on this machine
// still reach it.
class TestPrivateNetworks : public QObject
{
    Q_OBJECT

private:
    FixtureServer m_pages;
    FixtureServer m_service; // what a router or a local development server would be
    // Qt WebEngine needs a profile to outlive its pages: the browsers are locals of LoadAndRead,
    // gone before cleanupTestCase deletes this.
    QWebEngineProfile *m_profile = nullptr;
    RunControl m_run;

    // Blocks until the page is read, turning the event loop meanwhile. A load that does not
    // complete gives empty content, which the caption check on the public page then reports.
    PageContent LoadAndRead(const QString &address)
    {
        PageLimits limits;
        limits.documentGraceMs = 500;
        limits.navigationLimitMs = 5000;
        WebEngineBrowser browser(m_profile, nullptr, limits);
        browser.Navigate(address);
        if (QCoro::waitFor(WaitForPage(browser, m_run, Interrupts::Stop)) != WaitEnd::Complete)
            return {};
        PageContent content = QCoro::waitFor(ReadPage(browser, m_run, Interrupts::Stop, Browser::Read::Links)).content;
        // The browser stays alive during this wait and goes on return. Without the wait a late
        // request could be cut off, and a public page would pass for lack of time.
        QTest::qWait(300); // what the page's scripts ask for after the read
        return content;
    }

    static QStringList Captions(const PageContent &content)
    {
        QStringList captions;
        for (const PageLink &link : content.links)
            captions << link.innerHtml;
        return captions;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_pages.Listen());
        QVERIFY(m_service.Listen());
        AddProbePages(m_pages);
        m_profile = CreateHiddenBrowserProfile(this);
    }

    void cleanupTestCase() { delete m_profile; }

    void addressSpaces_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<AddressSpace>("space");
        QTest::newRow("name") << "forum.example" << AddressSpace::Public;
        QTest::newRow("public IPv4") << "93.184.216.34" << AddressSpace::Public;
        QTest::newRow("public IPv6") << "2606:2800:220:1::1" << AddressSpace::Public;
        QTest::newRow("next to 172.16/12") << "172.32.0.1" << AddressSpace::Public;
        QTest::newRow("10/8") << "10.1.2.3" << AddressSpace::Private;
        QTest::newRow("172.16/12") << "172.31.255.1" << AddressSpace::Private;
        QTest::newRow("192.168/16") << "192.168.1.1" << AddressSpace::Private;
        QTest::newRow("link-local IPv4") << "169.254.169.254" << AddressSpace::Private;
        QTest::newRow("unique local IPv6") << "fd12:3456::1" << AddressSpace::Private;
        QTest::newRow("link-local IPv6") << "fe80::1" << AddressSpace::Private;
        QTest::newRow("IPv4 in IPv6") << "::ffff:192.168.0.1" << AddressSpace::Private;
        QTest::newRow("loopback") << "127.0.0.1" << AddressSpace::Local;
        QTest::newRow("loopback /8") << "127.9.9.9" << AddressSpace::Local;
        QTest::newRow("loopback IPv6") << "::1" << AddressSpace::Local;
        QTest::newRow("loopback IPv6 in brackets") << "[::1]" << AddressSpace::Local;
        QTest::newRow("loopback in IPv6") << "::ffff:127.0.0.1" << AddressSpace::Local;
        QTest::newRow("any address") << "0.0.0.0" << AddressSpace::Local;
        QTest::newRow("localhost") << "localhost" << AddressSpace::Local;
        QTest::newRow("localhost, upper case, root dot") << "LocalHost." << AddressSpace::Local;
        QTest::newRow("under localhost") << "app.localhost" << AddressSpace::Local;
        // A bare suffix test would call this Local; the name counts only when it is localhost
        // itself or ends in ".localhost".
        QTest::newRow("name ending like localhost") << "notlocalhost" << AddressSpace::Public;
    }

    void addressSpaces()
    {
        QFETCH(QString, host);
        QFETCH(AddressSpace, space);
        QCOMPARE(AddressSpaceOf(host), space);
    }

    // Each row is one way a page asks for something: from a public page it must not reach this
    // machine; from a page on this machine the same request arrives, which shows the row would
    // notice a leak.
    void publicPagesReachNoLocalService_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("serviceHost");
        for (const QString &channel : ProbeChannels()) {
            for (const char *host : {"127.0.0.1", "localhost"})
                QTest::newRow(QStringLiteral("%1 to %2").arg(channel, QLatin1String(host)).toUtf8())
                    << channel << QString::fromLatin1(host);
        }
    }

    void publicPagesReachNoLocalService()
    {
        QFETCH(QString, channel);
        QFETCH(QString, serviceHost);
        // Static, so it counts on across rows: nothing here clears m_service's requests, and a
        // repeated path would let one row see another's hit. The first row asks for paths ending
        // in "-public-1" and "-local-1", the second in "-2".
        static int next = 0;
        const QString mark = QString::number(++next);
        QUrl service = m_service.Url(QStringLiteral("/hit"));
        service.setHost(serviceHost);
        const QString fromPublic = service.toString() + QStringLiteral("-public-") + mark;
        const QString fromLocal = service.toString() + QStringLiteral("-local-") + mark;

        const PageContent publicRead =
            LoadAndRead(ProbeAddress(m_pages, QLatin1String(PublicHost), channel, fromPublic));
        // Shows that the public page really loaded; a page that failed to load would also send no
        // request.
        QCOMPARE(Captions(publicRead), QStringList{QStringLiteral("kiwi thread")});

        LoadAndRead(ProbeAddress(m_pages, QStringLiteral("127.0.0.1"), channel, fromLocal));
        const QString localPath = QUrl(fromLocal).path();
        // Waiting for the local request first gives a slow public one still more time to show up
        // before its absence is checked.
        QTRY_VERIFY_WITH_TIMEOUT(m_service.Requests().contains(localPath), 10000);
        QVERIFY2(!m_service.Requests().contains(QUrl(fromPublic).path()), qPrintable(m_service.Requests().join(u' ')));
    }
};

// Chromium takes the rule at startup, so it is passed as a switch. The name in it must stay equal
// to PublicHost.
QUORLIN_TEST_MAIN_WITH_SWITCHES(TestPrivateNetworks, "--host-resolver-rules=\"MAP public.test 127.0.0.1\"")
#include "test_private_networks.moc"
