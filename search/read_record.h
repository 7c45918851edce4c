#pragma once

#include "pages/browser.h"
#include "search/page_wait.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorlin {

// What one run has read, by document: a second row for the same document is answered from here
// instead of loading the page again. Addresses that differ only in their fragment are one document,
// as a browser shows the same page for them, unless the fragment is a route ("#!..." or "#/...")
// that a script of the page renders.
class ReadRecord final
{
public:
    static QString DocumentOf(const QString &address);

    // What was read of the document, when that covers the read asked for.
    std::optional<PageContent> Find(const QString &address, Browser::Read what) const;
    void Keep(const QString &address, Browser::Read what, const PageContent &content);
    void Clear()
    {
        m_documents.clear();
        m_reading.clear();
    }

    // Forgets what was read of the sites' documents: they are to be read again.
    void ForgetSites(const QSet<QString> &hosts);

    // A document being read now: not to be loaded ahead a second time meanwhile.
    void SetReading(const QString &address, bool reading);

    // The addresses whose documents still need this read and are not being read, each document
    // once, in order.
    QStringList Unread(const QStringList &addresses, Browser::Read what) const;

    // Off: every row loads its page, as without a record.
    void SetEnabled(bool on) { m_enabled = on; }

private:
    struct Document
    {
        Browser::Read read;
        PageContent content;
    };
    QHash<QString, Document> m_documents;
    QSet<QString> m_reading;
    bool m_enabled = true;
};

// Reads the document at address as a search row does: from the record when it holds it, else by
// loading it in browser (afterNavigate runs once the load has started) and reading it. The wait and
// the read end on the flags, as page waits do.
QCoro::Task<PageRead> ReadDocument(Browser &browser, ReadRecord &record, QString address, Browser::Read what,
                                   const RunControl &run, Interrupts interrupts,
                                   std::function<void()> afterNavigate = {});

} // namespace quorlin
