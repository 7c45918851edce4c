#include "pages/page_limits.h"
#include "reader/html_document.h"
#include "search/page_wait.h"
#include "search/run_control.h"
#include "search/webengine_browser.h"
#include "tests/reader/html_cases.h"
#include "tests/support/fixture_server.h"
#include "tests/support/test_main.h"

#include <QCoroTask>
#include <QWebEngineProfile>

using namespace quorlin;

namespace {

// A link as both readers give it, for messages.
QStringList Lines(const QList<PageLink> &links)
{
    QStringList lines;
    for (const PageLink &link : links)
        lines << link.href + QStringLiteral(" | ") + link.innerHtml;
    return lines;
}

// The text as the deep search matches it.
QString Words(const QString &text)
{
    return text.simplified().toLower();
}

} // namespace

// The document reader against the browser: each page is served once and read by both, the hidden
// page of Qt WebEngine and the reader of markup alone. Where markup decides, both give the same
// links (address and inner markup, in order) and the same text; where a script or a stylesheet
// decides, they differ, which is what sends a site back to the browser.
class TestHtmlDocument : public QObject
{
    Q_OBJECT

private:
    FixtureServer m_server;
    QWebEngineProfile *m_profile = nullptr;
    RunControl m_run;

    PageContent BrowserRead(const QString &address)
    {
        WebEngineBrowser browser(m_profile);
        browser.Navigate(address);
        if (QCoro::waitFor(WaitForPage(browser, m_run, Interrupts::Stop)) != WaitEnd::Complete)
            return {};
        return QCoro::waitFor(ReadPage(browser, m_run, Interrupts::Stop, Browser::Read::LinksAndText)).content;
    }

    PageContent DocumentRead(const QString &path, const QByteArray &body, const QByteArray &contentType)
    {
        const std::optional<QString> text = DecodeHtml(body, contentType);
        if (!text)
            return {};
        return ReadHtml(*text, m_server.Url(path), Browser::Read::LinksAndText);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.Listen());
        m_profile = CreateHiddenBrowserProfile(this);
    }

    void cleanupTestCase() { delete m_profile; }

    void readsAsTheBrowserReads_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<bool>("sameLinks");
        QTest::addColumn<bool>("sameText");

        for (const HtmlCase &page : HtmlCases())
            QTest::newRow(page.name) << page.body << page.contentType << page.sameLinks << page.sameText;
    }

    void readsAsTheBrowserReads()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(bool, sameLinks);
        QFETCH(bool, sameText);
        static int next = 0;
        const QString path = QStringLiteral("/case%1").arg(++next);
        FixtureServer::Response response;
        response.body = body;
        response.contentType = contentType;
        m_server.Set(path, response);

        const PageContent browser = BrowserRead(m_server.Address(path));
        const PageContent document = DocumentRead(path, body, contentType);
        QVERIFY(!browser.links.isEmpty() || !browser.bodyText.isEmpty());
        if (sameLinks)
            QCOMPARE(Lines(document.links), Lines(browser.links));
        else
            QVERIFY(Lines(document.links) != Lines(browser.links));
        if (sameText)
            QCOMPARE(Words(document.bodyText), Words(browser.bodyText));
        else
            QVERIFY(Words(document.bodyText) != Words(browser.bodyText));
    }
};

QUORLIN_TEST_MAIN(TestHtmlDocument)
#include "test_html_document.moc"
