#pragma once

#include "pages/browser.h"
#include "pages/page_clock.h"
#include "pages/page_limits.h"
#include "reader/document_store.h"

#include <QByteArray>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace quorlin {

// What reading one document from its markup gave.
struct FetchedDocument
{
    enum class End {
        Read,       // content holds its links and text
        Unreadable, // not a document this reader reads as the browser does (not HTML, an unknown
                    // charset): only the browser can read it
        Failed,     // nothing to read (refused, unreachable, an error status, ended by a bound):
                    // an empty page that did not load, as the browser reads it
    };
    End end = End::Failed;
    PageContent content; // links and text; empty, unloaded and with its bound when it failed
    QUrl address;        // where the document came from, after redirects
    bool stored = false; // answered "not modified": the read kept from an earlier run
};

// The reader of documents: fetches with Qt Network as the hidden pages' browser would (its user
// agent and languages, the profile's cookies both ways), holds every fetch to the same rules as a
// hidden page (only http and https, a redirect never to a more private network, the size and
// time bounds of a page) and parses on a thread of its own, so that a large document never holds
// the program. With a store, a document read before is asked for conditionally.
class DocumentFetcher final : public QObject
{
    Q_OBJECT

public:
    // The network (with the cookie jar the browser's profile shares) outlives the fetcher.
    DocumentFetcher(QNetworkAccessManager &network, const PageLimits &limits = {}, QObject *parent = nullptr);

    void SetUserAgent(const QByteArray &userAgent) { m_userAgent = userAgent; }
    void SetAcceptLanguage(const QByteArray &languages) { m_acceptLanguage = languages; }
    // Kept reads for conditional requests; none by default. The store outlives the fetcher.
    void SetStore(DocumentStore *store) { m_store = store; }

    const PageLimits &Limits() const { return m_limits; }
    // Where its requests go out: a test or benchmark points it at a proxy that serves any host.
    QNetworkAccessManager &Network() const { return m_network; }
    QNetworkReply *Get(const QUrl &address, const Validators &validators) const;
    DocumentStore *Store() const { return m_store; }

private:
    QNetworkAccessManager &m_network;
    PageLimits m_limits;
    QByteArray m_userAgent;
    QByteArray m_acceptLanguage;
    DocumentStore *m_store = nullptr;
};

// What parsing a document's bytes gave, off the program's thread.
struct ParsedDocument
{
    enum class End { Read, Unreadable, TooLarge } end = End::Read;
    PageContent content;
};

// One document being read; finished() follows once. Deleting it cancels what is under way.
class DocumentFetch final : public QObject
{
    Q_OBJECT

public:
    DocumentFetch(DocumentFetcher &fetcher, const QUrl &address, QObject *parent = nullptr);
    ~DocumentFetch() override;

    const QUrl &Requested() const { return m_requested; }
    bool IsFinished() const { return m_finished; }
    const FetchedDocument &Result() const { return m_result; }

Q_SIGNALS:
    void finished(const quorlin::FetchedDocument &document);

private:
    void Request(const QUrl &address);
    void OnData();
    void OnReplyFinished();
    void CheckTime();
    void Parse(const QByteArray &body, const QByteArray &contentType);
    void UseStored();
    void Finish(FetchedDocument::End end, PageBound bound = PageBound::None, LoadFailure failure = LoadFailure::None);
    void DropReply();

    DocumentFetcher &m_fetcher;
    const QUrl m_requested;
    QUrl m_address; // the current hop's
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    Validators m_sent;     // of the request made, when it was conditional
    Validators m_received; // of the document read, to keep with it
    int m_redirects = 0;
    PageClock m_clock;
    QTimer m_timeCheck;
    QFutureWatcher<ParsedDocument> *m_parsing = nullptr;
    FetchedDocument m_result;
    bool m_finished = false;
};

} // namespace quorlin
