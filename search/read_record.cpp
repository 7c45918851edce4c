/*
 * Answers repeated reads of a document from memory. ReadDocument asks Find first and loads the
 * page only when nothing kept covers the read; the new content reaches Keep only if the wait and
 * the read both end Complete. During the load the document stands in m_reading, so Unread leaves
 * it out.
 */
#include "search/read_record.h"

#include "pages/same_document.h"
#include "search/page_wait.h"

#include <QUrl>

namespace quorlin {

QString ReadRecord::DocumentOf(const QString &address)
{
    return DocumentAddress(address);
}

std::optional<PageContent> ReadRecord::Find(const QString &address, Browser::Read what) const
{
    // Switching the record off hides the kept entries without dropping them; they answer again
    // once it is on.
    if (!m_enabled)
        return std::nullopt;
    const auto found = m_documents.constFind(DocumentOf(address));
    if (found == m_documents.constEnd() || !ReadCovers(found->read, what))
        return std::nullopt;
    return ContentOf(found->content, what);
}

void ReadRecord::Keep(const QString &address, Browser::Read what, const PageContent &content)
{
    if (!m_enabled)
        return;
    const QString document = DocumentOf(address);
    const auto found = m_documents.find(document);
    // A read that covers the kept one replaces it whole. Otherwise the two merge: new Links over a
    // kept LinksAndText replace the links, and the older text stays.
    if (found == m_documents.end() || ReadCovers(what, found->read)) {
        m_documents.insert(document, {what, content});
        return;
    }
    // Links read once and the text read later make one record of both.
    if (what != Browser::Read::Text)
        found->content.links = content.links;
    if (what != Browser::Read::Links)
        found->content.bodyText = content.bodyText;
    found->read = Browser::Read::LinksAndText;
}

void ReadRecord::ForgetSites(const QSet<QString> &hosts)
{
    // Only the key's host is lowered here, so the given hosts must already be in lower case.
    m_documents.removeIf([&hosts](const QHash<QString, Document>::iterator it) {
        return hosts.contains(QUrl(it.key()).host().toLower());
    });
}

void ReadRecord::SetReading(const QString &address, bool reading)
{
    if (reading)
        m_reading.insert(DocumentOf(address));
    else
        m_reading.remove(DocumentOf(address));
}

QStringList ReadRecord::Unread(const QStringList &addresses, Browser::Read what) const
{
    if (!m_enabled)
        return addresses;
    QStringList unread;
    QSet<QString> named;
    for (const QString &address : addresses) {
        const QString document = DocumentOf(address);
        if (named.contains(document) || m_reading.contains(document) || Find(address, what))
            continue;
        named.insert(document);
        unread << address;
    }
    return unread;
}

QCoro::Task<PageRead> ReadDocument(Browser &browser, ReadRecord &record, QString address, Browser::Read what,
                                   const RunControl &run, Interrupts interrupts, std::function<void()> afterNavigate)
{
    if (auto kept = record.Find(address, what)) {
        // A kept read starts no load, yet the callback still runs, so the caller's next step does
        // not depend on the record.
        if (afterNavigate)
            afterNavigate();
        co_return PageRead{WaitEnd::Complete, std::move(*kept)};
    }
    browser.Navigate(address);
    record.SetReading(address, true);
    if (afterNavigate)
        afterNavigate();
    PageRead page{co_await WaitForPage(browser, run, interrupts), {}};
    if (page.end == WaitEnd::Complete)
        page = co_await ReadPage(browser, run, interrupts, what);
    // Cleared however the read ended, or Unread would go on skipping a document whose read was
    // stopped or failed.
    record.SetReading(address, false);
    if (page.end == WaitEnd::Complete)
        record.Keep(address, what, page.content);
    co_return page;
}

} // namespace quorlin
