/*
 * Tests the checks on site addresses entered as text. CheckSiteAddress sorts an address into a
 * fault or none, and SiteAddressFaultText must have words for a fault and stay empty without one.
 * SameSiteAddress tells whether two entries name the same site, tolerating differences that do not
 * change the address, such as the case of the host.
 */
#include "common/web_address.h"

#include <QTest>

using namespace quorlin;

// This lets a QVariant carry the enum, which the fault column and its QFETCH rely on. It has to
// stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(quorlin::SiteAddressFault)

class TestWebAddress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A row is faulted only when the searches could not read it as a site: what they read as an
    // address typed by hand passes.
    void siteAddressFault_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<SiteAddressFault>("fault");
        using F = SiteAddressFault;
        // A blank row is not a fault: it is taken as empty, not as a wrong address.
        QTest::newRow("blank row") << "" << F::None;
        QTest::newRow("only blanks") << " \t " << F::None;
        QTest::newRow("http") << "http://a.example/forum" << F::None;
        QTest::newRow("https in capitals") << "HTTPS://A.Example/" << F::None;
        QTest::newRow("no scheme") << "www.example.com/forum" << F::None;
        // A URL scheme may contain dots, so "a.example" before the colon could pass for one. It
        // must be read as a host with port 8080.
        QTest::newRow("no scheme, with a port") << "a.example:8080/x" << F::None;
        QTest::newRow("blanks around") << "  http://a.example/  " << F::None;
        QTest::newRow("control characters around") << "\thttp://a.example/\r\n" << F::None;
        QTest::newRow("one word") << "localhost" << F::None;
        QTest::newRow("IPv6") << "http://[::1]/" << F::None;
        QTest::newRow("non-latin path") << QStringLiteral(u"http://a.example/f\u00f6rum") << F::None;
        QTest::newRow("words") << "just some words, and a comma" << F::NotWeb;
        QTest::newRow("ftp") << "ftp://a.example/" << F::NotWeb;
        QTest::newRow("mailto") << "mailto:a@b.example" << F::NotWeb;
        QTest::newRow("script") << "javascript:alert(1)" << F::NotWeb;
        QTest::newRow("local file path") << "/home/user/forum.html" << F::NotWeb;
        QTest::newRow("file address") << "file:///etc/passwd" << F::NotWeb;
        QTest::newRow("internal page") << "about:blank" << F::NotWeb;
        // Here the scheme is a web one but no host follows. In the next row the third slash
        // already begins the path, which leaves the host empty.
        QTest::newRow("scheme alone") << "http://" << F::NoHost;
        QTest::newRow("path without a host") << "https:///forum" << F::NoHost;
    }

    void siteAddressFault()
    {
        QFETCH(QString, address);
        QFETCH(SiteAddressFault, fault);
        QCOMPARE(CheckSiteAddress(address), fault);
        // Both sides are booleans, so this fails for a fault without a text as well as for a text
        // without a fault.
        QCOMPARE(SiteAddressFaultText(fault).isEmpty(), fault == SiteAddressFault::None);
    }

    void sameSiteAddress_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("identical") << "http://a.example/f"
                                   << "http://a.example/f" << true;
        QTest::newRow("trailing blanks") << "http://a.example/f  "
                                         << "http://a.example/f" << true;
        // Scheme and host ignore case, but the path does not: /F and /f further down are different
        // addresses.
        QTest::newRow("host case") << "http://A.EXAMPLE/f"
                                   << "http://a.example/f" << true;
        QTest::newRow("scheme case") << "HTTP://a.example/f"
                                     << "http://a.example/f" << true;
        QTest::newRow("typed without scheme") << "a.example/f"
                                              << "http://a.example/f" << true;
        QTest::newRow("empty path and slash") << "http://a.example"
                                              << "http://a.example/" << true;
        QTest::newRow("path case") << "http://a.example/F"
                                   << "http://a.example/f" << false;
        QTest::newRow("other scheme") << "https://a.example/f"
                                      << "http://a.example/f" << false;
        QTest::newRow("other path") << "http://a.example/f"
                                    << "http://a.example/g" << false;
        // A final slash is ignored only when it is the whole path, as in the row "empty path and
        // slash". After /f it makes another address.
        QTest::newRow("trailing slash in path") << "http://a.example/f/"
                                                << "http://a.example/f" << false;
        QTest::newRow("other query") << "http://a.example/f?x=1"
                                     << "http://a.example/f?x=2" << false;
        // Two blank entries are not the same site, although they would be equal once trimmed.
        QTest::newRow("both blank") << ""
                                    << "  " << false;
        // Text that is no web address can still be compared: after trimming, equal words count as
        // the same entry.
        QTest::newRow("the same words") << "some words "
                                        << "some words" << true;
        QTest::newRow("other words") << "some words"
                                     << "other words" << false;
    }

    void sameSiteAddress()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(SameSiteAddress(a, b), same);
        // The order of the two addresses must not matter, so each row is also checked the other
        // way round.
        QCOMPARE(SameSiteAddress(b, a), same);
    }
};

QTEST_GUILESS_MAIN(TestWebAddress)
#include "test_web_address.moc"
