#pragma once

#include "pages/browser.h"
#include "search/run_control.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

namespace quorlin {

class DocumentFetcher;
class ReadingChoice;

// What differs between the browser's read of a document and the document reader's, for the parts
// read: the links (address and inner markup, in order), the words of the text (blanks and letter
// case aside, as the deep search matches them). Empty when they agree.
QString ReadDifference(const PageContent &browser, const PageContent &document, Browser::Read what);

// The checks of the reading choice, beside a run: the browser reads again some of the pages read
// from their documents, and the document reader reads the pages the browser read on sites not
// proved yet. Each compares the two reads and tells the choice. The browser's checks take one
// page at a time, so that they cost the run little; the document reader's go on together.
class PageChecks final : public QObject
{
    Q_OBJECT

public:
    // The browser (a page of the pool) and the fetcher outlive the checks.
    PageChecks(Browser &browser, DocumentFetcher &fetcher, ReadingChoice &choice, QObject *parent = nullptr);
    ~PageChecks() override;

    // The browser reads the page again and its read is compared with the document's.
    void CheckInBrowser(const QString &address, Browser::Read what, const PageContent &fromDocument);
    // The page's document is read and compared with what the browser read.
    void CompareDocument(const QString &address, Browser::Read what, const PageContent &fromBrowser);

    // Waits until every check asked for so far has ended, or the run is stopped; the sites read
    // from their documents that a check found different since the last call.
    QCoro::Task<QSet<QString>> Settle(const RunControl &run);
    // Drops what is still to check: the run is over.
    void Abandon();
    bool IsSettled() const { return m_outstanding == 0; }

Q_SIGNALS:
    void settled();

private:
    struct Check
    {
        QString address;
        Browser::Read what;
        PageContent fromDocument;
    };
    QCoro::Task<> RunBrowserChecks();
    void Done();

    Browser &m_browser;
    DocumentFetcher &m_fetcher;
    ReadingChoice &m_choice;
    RunControl m_run; // the checks' own: Next of the search does not end them
    QList<Check> m_queue;
    bool m_checking = false;
    int m_outstanding = 0;
    QSet<QString> m_differed;
    quint64 m_generation = 0; // a comparison of an abandoned run counts for nothing
};

} // namespace quorlin
