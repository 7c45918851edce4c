#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace quorlin {

// One link of a document: its absolute address and its inner markup.
struct PageLink
{
    QString href;
    QString innerHtml;
};

// Which of a page's bounds decided how its navigation ended, as the browser reports it.
enum class PageBound {
    None,         // the page loaded, or failed to, by itself
    Grace,        // its document had arrived; what it still loaded was cut at the grace: read as it stood
    Cap,          // the navigation's time ran out: read as it stood, or empty when no document arrived
    Busy,         // its renderer was stuck (in a script without end) at the cap: ended with it, read as empty
    DocumentSize, // more markup than a page may have: read as empty
    PageMemory,   // its renderer took more memory than one page may: read as empty
    SharedMemory, // the biggest when the hidden pages together took more than theirs: read as empty
    ReadTime,     // the read was not answered in time: read as empty
};

// Whether a bound ended the page, so that what it had was lost.
inline bool EndsPage(PageBound bound)
{
    return bound != PageBound::None && bound != PageBound::Grace && bound != PageBound::Cap;
}

// Why a document did not load, as far as its reader could tell.
enum class LoadFailure {
    None,     // it loaded
    Refused,  // the server refused the connection
    NoAnswer, // no answer in time, or the connection dropped
    NotFound, // no such host, or the server said there is no such page
    NotWeb,   // not an http or https address
    Bound,    // a bound of the page ended it
    Other,    // another error: a certificate, an error status
};

// What a search reads of a loaded document.
struct PageContent
{
    QList<PageLink> links; // in document order
    QString bodyText;      // only when asked for
    bool unloaded = false; // the document did not load (unreachable, refused, ended by a bound): read as empty
    PageBound bound = PageBound::None;
    LoadFailure failure = LoadFailure::None; // why, when it did not load and its reader knows
};

// Why the page did not load; None when it did.
inline LoadFailure FailureOf(const PageContent &content)
{
    if (!content.unloaded)
        return LoadFailure::None;
    if (content.failure != LoadFailure::None)
        return content.failure;
    if (content.bound == PageBound::Cap)
        return LoadFailure::NoAnswer;
    return EndsPage(content.bound) ? LoadFailure::Bound : LoadFailure::Other;
}

// A hidden browser as the searches see it. Navigate returns at once; completed() follows when
// the document of that navigation is complete. A navigation that fails completes as an empty
// document. Reading is asynchronous as well: RequestContent answers with contentReady(ticket, ...).
class Browser : public QObject
{
    Q_OBJECT

public:
    enum class Read { Links, Text, LinksAndText };

    using QObject::QObject;

    virtual void Navigate(const QString &address) = 0;
    virtual void Stop() = 0;
    // The ready state "complete" of the latest navigation.
    virtual bool IsComplete() const = 0;
    // Returns the ticket that the matching contentReady carries.
    virtual quint64 RequestContent(Read what) = 0;
    // Between runs: lets go of the page and all it holds, its renderer too, ending any load or
    // read; the next navigation starts afresh.
    virtual void FreePage() { Stop(); }

Q_SIGNALS:
    void completed();
    void contentReady(quint64 ticket, const PageContent &content);
};

// Whether what was read (have) holds what a read asks for (want).
inline bool ReadCovers(Browser::Read have, Browser::Read want)
{
    return have == want || have == Browser::Read::LinksAndText;
}

// The parts of content that a read of the given kind gives.
inline PageContent ContentOf(PageContent content, Browser::Read what)
{
    if (what == Browser::Read::Links)
        content.bodyText.clear();
    if (what == Browser::Read::Text)
        content.links.clear();
    return content;
}

} // namespace quorlin
