#include "reader/document_fetch.h"

#include "common/web_address.h"
#include "pages/address_space.h"
#include "reader/html_document.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QtConcurrent>

#include <unistd.h>

namespace quorlin {

namespace {

// As many hops as Chromium follows.
constexpr int MaxRedirects = 20;

// What Chromium 102 asks for when it navigates.
constexpr const char *NavigationAccept =
    "text/html,application/xhtml+xml,application/xml;q=0.9,image/avif,image/webp,image/apng,*/*;q=0.8,"
    "application/signed-exchange;v=b3;q=0.9";

bool IsHtml(const QByteArray &contentType, const QByteArray &body)
{
    const QByteArray type = contentType.split(';').value(0).trimmed().toLower();
    if (type.isEmpty()) {
        // No type at all: a browser sniffs, and takes markup for HTML.
        const QByteArray start = body.left(512).trimmed();
        return start.startsWith('<');
    }
    return type == "text/html";
}

using Parsed = ParsedDocument;

Parsed ParseDocument(const QByteArray &body, const QByteArray &contentType, const QUrl &address, qint64 maxCharacters)
{
    const std::optional<QString> text = DecodeHtml(body, contentType);
    if (!text)
        return {Parsed::End::Unreadable, {}};
    if (text->size() > maxCharacters)
        return {Parsed::End::TooLarge, {}};
    return {Parsed::End::Read, ReadHtml(*text, address, Browser::Read::LinksAndText)};
}

} // namespace

DocumentFetcher::DocumentFetcher(QNetworkAccessManager &network, const PageLimits &limits, QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_limits(limits)
{
}

QNetworkReply *DocumentFetcher::Get(const QUrl &address, const Validators &validators) const
{
    QNetworkRequest request(address);
    // Each hop is held to the rules here, as the hidden page holds its navigations.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (!m_userAgent.isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, m_userAgent);
    request.setRawHeader("Accept", NavigationAccept);
    if (!m_acceptLanguage.isEmpty())
        request.setRawHeader("Accept-Language", m_acceptLanguage);
    if (!validators.etag.isEmpty())
        request.setRawHeader("If-None-Match", validators.etag);
    if (!validators.lastModified.isEmpty())
        request.setRawHeader("If-Modified-Since", validators.lastModified);
    return m_network.get(request);
}

DocumentFetch::DocumentFetch(DocumentFetcher &fetcher, const QUrl &address, QObject *parent)
    : QObject(parent)
    , m_fetcher(fetcher)
    , m_requested(address)
    , m_address(address)
{
    m_clock.Start();
    m_timeCheck.setInterval(m_fetcher.Limits().checkIntervalMs);
    connect(&m_timeCheck, &QTimer::timeout, this, &DocumentFetch::CheckTime);
    m_timeCheck.start();
    // Answered from the event loop, never inside the constructor.
    QTimer::singleShot(0, this, [this] { Request(m_requested); });
}

DocumentFetch::~DocumentFetch()
{
    DropReply();
    if (m_parsing)
        m_parsing->disconnect(this);
}

namespace {

// Why a reply gave no document, in the words a search reports.
LoadFailure ReplyFailure(QNetworkReply::NetworkError error, int status)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return LoadFailure::Refused;
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::ContentGoneError:
        return LoadFailure::NotFound;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return LoadFailure::NoAnswer;
    default:
        return status == 404 || status == 410 ? LoadFailure::NotFound : LoadFailure::Other;
    }
}

} // namespace

void DocumentFetch::Request(const QUrl &address)
{
    if (m_finished)
        return;
    if (!IsWebAddress(address)) {
        Finish(FetchedDocument::End::Failed, PageBound::None, LoadFailure::NotWeb);
        return;
    }
    m_address = address;
    m_body.clear();
    m_sent = {};
    if (address == m_requested && m_redirects == 0) {
        if (const DocumentStore *store = m_fetcher.Store())
            m_sent = store->ValidatorsOf(m_requested.toString()).value_or(Validators{});
    }
    m_reply = m_fetcher.Get(address, m_sent);
    connect(m_reply, &QNetworkReply::readyRead, this, &DocumentFetch::OnData);
    connect(m_reply, &QNetworkReply::finished, this, &DocumentFetch::OnReplyFinished);
}

void DocumentFetch::OnData()
{
    if (!m_reply)
        return;
    m_body += m_reply->readAll();
    // Bytes, not characters: a document of more bytes has more than the characters a page may have
    // or is near enough not to matter; the browser reads such a page where it is readable at all.
    if (m_body.size() > m_fetcher.Limits().maxDocumentCharacters)
        Finish(FetchedDocument::End::Failed, PageBound::DocumentSize);
}

void DocumentFetch::OnReplyFinished()
{
    if (!m_reply || m_finished)
        return;
    QNetworkReply *reply = m_reply;
    m_body += reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray contentType = reply->rawHeader("Content-Type");
    const Validators validators{reply->rawHeader("ETag"), reply->rawHeader("Last-Modified")};
    const QByteArray location = reply->rawHeader("Location");
    const LoadFailure failure = ReplyFailure(reply->error(), status);
    DropReply();

    if (status >= 300 && status < 400 && status != 304 && !location.isEmpty()) {
        const QUrl target = m_address.resolved(QUrl::fromEncoded(location.trimmed()));
        // A redirect is the server's navigation: never to another scheme than the web's, never to
        // a more private network.
        if (++m_redirects > MaxRedirects || !IsWebAddress(target) || !MayReach(m_address, target)) {
            Finish(FetchedDocument::End::Failed);
            return;
        }
        Request(target);
        return;
    }
    if (status == 304 && !m_sent.IsEmpty()) {
        UseStored();
        return;
    }
    // An error status, like a refused connection, is a page that did not load.
    if (status < 200 || status >= 300 || status == 204) {
        Finish(FetchedDocument::End::Failed, PageBound::None, failure);
        return;
    }
    if (!IsHtml(contentType, m_body)) {
        Finish(FetchedDocument::End::Unreadable);
        return;
    }
    m_result.address = m_address;
    m_received = validators;
    Parse(m_body, contentType);
}

void DocumentFetch::Parse(const QByteArray &body, const QByteArray &contentType)
{
    m_parsing = new QFutureWatcher<Parsed>(this);
    connect(m_parsing, &QFutureWatcherBase::finished, this, [this] {
        const Parsed parsed = m_parsing->result();
        switch (parsed.end) {
        case Parsed::End::Unreadable:
            Finish(FetchedDocument::End::Unreadable);
            return;
        case Parsed::End::TooLarge:
            Finish(FetchedDocument::End::Failed, PageBound::DocumentSize);
            return;
        case Parsed::End::Read:
            break;
        }
        m_result.content = parsed.content;
        if (DocumentStore *store = m_fetcher.Store(); store && !m_received.IsEmpty())
            store->Keep(m_requested.toString(), m_received, parsed.content);
        Finish(FetchedDocument::End::Read);
    });
    m_parsing->setFuture(
        QtConcurrent::run(ParseDocument, body, contentType, m_address, m_fetcher.Limits().maxDocumentCharacters));
}

// Not modified: the read kept from the last time. Should it be gone meanwhile, the document is
// asked for again, unconditionally.
void DocumentFetch::UseStored()
{
    QPointer<DocumentFetch> self(this);
    m_fetcher.Store()->Load(m_requested.toString(), [self](std::optional<PageContent> kept) {
        if (!self || self->m_finished)
            return;
        if (!kept) {
            self->m_sent = {};
            self->m_redirects = MaxRedirects; // no second conditional round
            self->m_reply = self->m_fetcher.Get(self->m_requested, {});
            connect(self->m_reply, &QNetworkReply::readyRead, self, &DocumentFetch::OnData);
            connect(self->m_reply, &QNetworkReply::finished, self, &DocumentFetch::OnReplyFinished);
            return;
        }
        self->m_result.address = self->m_address;
        self->m_result.content = std::move(*kept);
        self->m_result.stored = true;
        self->Finish(FetchedDocument::End::Read);
    });
}

// The page's own time, as the hidden pages count it: what the machine kept from this process's
// main thread, where the reads are handled, is not the page's.
void DocumentFetch::CheckTime()
{
    if (!m_finished && m_clock.HasExpired(::getpid(), m_fetcher.Limits().navigationLimitMs))
        Finish(FetchedDocument::End::Failed, PageBound::Cap);
}

void DocumentFetch::Finish(FetchedDocument::End end, PageBound bound, LoadFailure failure)
{
    if (m_finished)
        return;
    m_finished = true;
    m_timeCheck.stop();
    DropReply();
    m_result.end = end;
    if (end != FetchedDocument::End::Read) {
        m_result.content = {};
        m_result.content.unloaded = end == FetchedDocument::End::Failed;
        m_result.content.bound = bound;
        m_result.content.failure = m_result.content.unloaded ? failure : LoadFailure::None;
    }
    if (m_result.address.isEmpty())
        m_result.address = m_address;
    Q_EMIT finished(m_result);
}

void DocumentFetch::DropReply()
{
    if (!m_reply)
        return;
    m_reply->disconnect(this);
    m_reply->abort();
    m_reply->deleteLater();
    m_reply = nullptr;
}

} // namespace quorlin
