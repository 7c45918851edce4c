#pragma once

#include "pages/browser.h"

#include <QPointer>
#include <QUrl>

#include <optional>

namespace quorlin {

class ChoosingPrefetcher;
class DocumentFetch;
class DocumentFetcher;
class PageChecks;
class ReadingChoice;
struct FetchedDocument;

// One browser to the search that reads each page with the reader the choice names: a page of a
// proved site from its document (and, now and then, again in the browser to check), any other
// page in the browser (and its document too while its site is not proved). A document the reader
// cannot read as the browser does is read in the browser.
class ChoosingBrowser final : public Browser
{
    Q_OBJECT

public:
    // Everything given outlives the browser; `ahead` may be none.
    ChoosingBrowser(Browser &browser, DocumentFetcher &fetcher, ChoosingPrefetcher *ahead, ReadingChoice &choice,
                    PageChecks &checks, QObject *parent = nullptr);
    ~ChoosingBrowser() override;

    void Navigate(const QString &address) override;
    void Stop() override;
    bool IsComplete() const override;
    quint64 RequestContent(Read what) override;
    void FreePage() override;

private:
    void Fetched(const FetchedDocument &document, bool announce);
    void DropFetch();
    void AnswerLater(quint64 ticket, const PageContent &content);

    Browser &m_browser;
    DocumentFetcher &m_fetcher;
    ChoosingPrefetcher *m_ahead;
    ReadingChoice &m_choice;
    PageChecks &m_checks;

    QString m_address;
    bool m_fromDocument = false;           // this navigation's page is read from its document
    QPointer<DocumentFetch> m_fetch;       // the document's, while it is read
    std::optional<PageContent> m_document; // what its document gave
    quint64 m_lastTicket = 0;
    quint64 m_browserTicket = 0; // the browser's read under way, answered as m_answerTicket
    quint64 m_answerTicket = 0;
    Read m_browserRead = Read::Links;
};

} // namespace quorlin
