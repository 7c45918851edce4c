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

// What a search reads of a loaded document.
struct PageContent
{
    QList<PageLink> links; // in document order
    QString bodyText;      // only when asked for
    bool unloaded = false; // the document did not load (unreachable, refused, ended by a bound): read as empty
};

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
