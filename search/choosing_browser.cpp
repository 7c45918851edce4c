#include "search/choosing_browser.h"

#include "reader/document_fetch.h"
#include "search/choosing_prefetcher.h"
#include "search/page_checks.h"
#include "search/reading_choice.h"

#include <QTimer>

namespace quorlin {

ChoosingBrowser::ChoosingBrowser(Browser &browser, DocumentFetcher &fetcher, ChoosingPrefetcher *ahead,
                                 ReadingChoice &choice, PageChecks &checks, QObject *parent)
    : Browser(parent)
    , m_browser(browser)
    , m_fetcher(fetcher)
    , m_ahead(ahead)
    , m_choice(choice)
    , m_checks(checks)
{
    connect(&m_browser, &Browser::completed, this, [this] {
        if (!m_fromDocument)
            Q_EMIT completed();
    });
    connect(&m_browser, &Browser::contentReady, this, [this](quint64 ticket, const PageContent &content) {
        if (m_fromDocument || ticket != m_browserTicket || m_browserTicket == 0)
            return;
        m_browserTicket = 0;
        const QUrl page(m_address);
        // Toward a proof: what loaded in the browser is read from its document too.
        if (!content.unloaded && m_choice.Compared(page))
            m_checks.CompareDocument(m_address, m_browserRead, content);
        Q_EMIT contentReady(m_answerTicket, content);
    });
}

ChoosingBrowser::~ChoosingBrowser()
{
    DropFetch();
}

void ChoosingBrowser::Navigate(const QString &address)
{
    DropFetch();
    m_address = address;
    m_document.reset();
    m_browserTicket = 0;
    const QUrl page = QUrl::fromUserInput(address);
    m_fromDocument = m_choice.FromDocument(page);
    if (!m_fromDocument) {
        ++m_choice.Counting().inBrowser;
        m_browser.Navigate(address);
        return;
    }
    m_browser.Stop();
    m_choice.NoteReadFromDocument(page);
    DocumentFetch *fetch = m_ahead ? m_ahead->Claim(address, this) : nullptr;
    if (!fetch)
        fetch = new DocumentFetch(m_fetcher, page, this);
    m_fetch = fetch;
    if (fetch->IsFinished()) {
        // Read ahead: complete as it returns, as a browser is whose page was loaded ahead.
        Fetched(fetch->Result(), false);
        return;
    }
    connect(fetch, &DocumentFetch::finished, this,
            [this](const FetchedDocument &document) { Fetched(document, true); });
}

void ChoosingBrowser::Fetched(const FetchedDocument &document, bool announce)
{
    DropFetch();
    if (document.end != FetchedDocument::End::Read) {
        // Only the browser reads this one as the browser does: a document of another kind, and one
        // that failed (an error page has links too; what trickled in before a bound is a read).
        m_fromDocument = false;
        ++m_choice.Counting().inBrowser;
        m_browser.Navigate(m_address);
        return;
    }
    ++m_choice.Counting().fromDocuments;
    if (document.stored)
        ++m_choice.Counting().notModified;
    m_document = document.content;
    if (announce)
        Q_EMIT completed();
}

void ChoosingBrowser::Stop()
{
    DropFetch();
    m_browser.Stop();
    m_browserTicket = 0;
    if (m_fromDocument && !m_document) {
        // As a stopped hidden page: whatever it holds is not this navigation's document.
        PageContent stopped;
        stopped.unloaded = true;
        m_document = stopped;
    }
}

bool ChoosingBrowser::IsComplete() const
{
    return m_fromDocument ? m_document.has_value() : m_browser.IsComplete();
}

quint64 ChoosingBrowser::RequestContent(Read what)
{
    const quint64 ticket = ++m_lastTicket;
    if (!m_fromDocument) {
        m_answerTicket = ticket;
        m_browserRead = what;
        m_browserTicket = m_browser.RequestContent(what);
        return ticket;
    }
    if (!m_document) {
        PageContent unloaded;
        unloaded.unloaded = true;
        AnswerLater(ticket, unloaded);
        return ticket;
    }
    const PageContent content = ContentOf(*m_document, what);
    // Now and then the browser reads it again, to check that its document still reads the same.
    const QUrl page = QUrl::fromUserInput(m_address);
    if (!content.unloaded && m_choice.Sampled(page))
        m_checks.CheckInBrowser(m_address, what, content);
    AnswerLater(ticket, content);
    return ticket;
}

void ChoosingBrowser::FreePage()
{
    DropFetch();
    m_document.reset();
    m_fromDocument = false;
    m_browser.FreePage();
}

// Later: the fetch may be in the middle of its own signal.
void ChoosingBrowser::DropFetch()
{
    if (!m_fetch)
        return;
    m_fetch->disconnect(this);
    m_fetch->deleteLater();
    m_fetch.clear();
}

void ChoosingBrowser::AnswerLater(quint64 ticket, const PageContent &content)
{
    QTimer::singleShot(0, this, [this, ticket, content] { Q_EMIT contentReady(ticket, content); });
}

} // namespace quorlin
