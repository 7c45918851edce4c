/*
 * Compares what the browser and the document reader each make of the same page, and reports
 * agreement or difference to the reading choice. Browser checks wait in a queue and run one after
 * another on a single browser; document comparisons run as separate fetches. Both raise
 * m_outstanding when they are asked for and lower it through Done, whose settled signal wakes
 * Settle at zero. Settle then hands over the hosts that differed in the browser, while Abandon
 * discards the work and raises m_generation so that late answers are not counted.
 */
#include "search/page_checks.h"

#include "common/text_rules.h"
#include "reader/document_fetch.h"
#include "search/page_wait.h"
#include "search/reading_choice.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QPointer>

namespace quorlin {

namespace {

// The text as the deep search matches it: blanks as single spaces, letters in lower case.
QString Words(const QString &text)
{
    return LowerCased(text.simplified());
}

QString Shortened(const QString &text)
{
    constexpr qsizetype Most = 80;
    // A text of 80 characters stays whole; one of 81 becomes its first 79 and the ellipsis, again
    // 80.
    return text.size() <= Most ? text : text.left(Most - 1) + QStringLiteral("…");
}

} // namespace

// Gives the first difference found, in words, or an empty string when the two agree. Links are
// compared by position, so one extra link is reported as a differing count before any address is
// looked at.
QString ReadDifference(const PageContent &browser, const PageContent &document, Browser::Read what)
{
    if (browser.unloaded != document.unloaded)
        return browser.unloaded ? QStringLiteral("the browser could not load it")
                                : QStringLiteral("its document could not be read");
    if (what != Browser::Read::Text) {
        if (browser.links.size() != document.links.size())
            return QStringLiteral("%1 links in the browser, %2 in its document")
                .arg(browser.links.size())
                .arg(document.links.size());
        for (qsizetype i = 0; i < browser.links.size(); ++i) {
            const PageLink &seen = browser.links.at(i);
            const PageLink &read = document.links.at(i);
            if (seen.href != read.href)
                return QStringLiteral("link %1 leads to %2 in the browser, to %3 in its document")
                    .arg(i + 1)
                    .arg(Shortened(seen.href), Shortened(read.href));
            if (seen.innerHtml != read.innerHtml)
                return QStringLiteral("link %1 reads \u201c%2\u201d in the browser, \u201c%3\u201d in its document")
                    .arg(i + 1)
                    .arg(Shortened(seen.innerHtml), Shortened(read.innerHtml));
        }
    }
    if (what != Browser::Read::Links && Words(browser.bodyText) != Words(document.bodyText))
        return QStringLiteral("its text differs");
    return {};
}

PageChecks::PageChecks(Browser &browser, DocumentFetcher &fetcher, ReadingChoice &choice, QObject *parent)
    : QObject(parent)
    , m_browser(browser)
    , m_fetcher(fetcher)
    , m_choice(choice)
{
}

PageChecks::~PageChecks()
{
    m_run.RequestShutdown(); // a browser check still waiting ends with it
}

void PageChecks::CheckInBrowser(const QString &address, Browser::Read what, const PageContent &fromDocument)
{
    ++m_outstanding;
    m_queue.append({address, what, fromDocument});
    // A loop already running picks the new entry up itself; a second one would navigate the
    // browser away from the page being checked.
    if (!m_checking)
        RunBrowserChecks();
}

QCoro::Task<> PageChecks::RunBrowserChecks()
{
    m_checking = true;
    // The object may be destroyed during a wait below, so self is tested before a member is
    // touched again.
    const QPointer<PageChecks> self(this);
    while (self && !m_queue.isEmpty()) {
        const Check check = m_queue.takeFirst();
        const quint64 generation = m_generation;
        // Clears a stop that Abandon set for the check before, which would otherwise end this one
        // too.
        m_run.SetStopRequested(false);
        m_browser.Navigate(check.address);
        PageRead read{co_await WaitForPage(m_browser, m_run, Interrupts::Stop), {}};
        if (self && read.end == WaitEnd::Complete)
            read = co_await ReadPage(m_browser, m_run, Interrupts::Stop, check.what);
        if (!self || m_run.ShutdownRequested())
            co_return;
        // A page the browser could not load this time says nothing of its document: a busy
        // machine or a passing failure must not send a proved site back.
        if (read.end == WaitEnd::Complete && generation == m_generation && !read.content.unloaded) {
            ++m_choice.Counting().browserChecks;
            const QUrl page(check.address);
            const QString difference = ReadDifference(read.content, check.fromDocument, check.what);
            if (difference.isEmpty()) {
                m_choice.Agreed(page);
            } else {
                m_choice.Differed(page, difference, QDateTime::currentDateTimeUtc());
                m_differed.insert(page.host().toLower());
            }
        }
        // Runs for a check without a verdict too; otherwise the count would never reach zero and
        // Settle would keep waiting.
        Done();
    }
    if (self) {
        m_checking = false;
        m_run.SetStopRequested(false);
        m_browser.FreePage();
    }
}

void PageChecks::CompareDocument(const QString &address, Browser::Read what, const PageContent &fromBrowser)
{
    ++m_outstanding;
    auto *fetch = new DocumentFetch(m_fetcher, QUrl(address), this);
    const auto compare = [this, fetch, what, fromBrowser, generation = m_generation](const FetchedDocument &document) {
        // Deferred, because this can run inside the fetch's own signal.
        fetch->deleteLater();
        const QUrl page(fetch->Requested());
        // A document this reader does not read says nothing either way: the browser reads it.
        if (generation == m_generation && document.end != FetchedDocument::End::Unreadable) {
            ++m_choice.Counting().documentComparisons;
            if (document.stored)
                ++m_choice.Counting().notModified;
            const QString difference = ReadDifference(fromBrowser, document.content, what);
            if (difference.isEmpty())
                m_choice.Agreed(page);
            else
                m_choice.Differed(page, difference, QDateTime::currentDateTimeUtc());
        }
        Done();
    };
    // An address it refuses ends the fetch as it is made.
    if (fetch->IsFinished())
        compare(fetch->Result());
    else
        connect(fetch, &DocumentFetch::finished, this, compare);
}

void PageChecks::Done()
{
    if (m_outstanding > 0 && --m_outstanding == 0)
        Q_EMIT settled();
}

QCoro::Task<QSet<QString>> PageChecks::Settle(const RunControl &run)
{
    const QPointer<PageChecks> self(this);
    // The run's flags wake the wait as a check's end does.
    const QMetaObject::Connection wake = connect(&run, &RunControl::changed, this, &PageChecks::settled);
    // Tested again after each wake, because settled is also passed on for a change of the run's
    // flags. A stop ends the wait with checks still outstanding, and what differed so far is
    // returned.
    while (self && m_outstanding > 0 && !run.StopRequested() && !run.ShutdownRequested())
        co_await qCoro(this, &PageChecks::settled);
    if (!self)
        co_return {};
    disconnect(wake);
    // Leaves the set empty, so the next call reports only newer differences.
    co_return std::exchange(m_differed, {});
}

void PageChecks::Abandon()
{
    ++m_generation;
    // With 4 outstanding, of which 2 are queued, 1 is an unfinished fetch and 1 is in the browser,
    // 4 - 2 - 1 leaves 1, which the browser check takes off itself through Done.
    m_outstanding -= int(m_queue.size());
    m_queue.clear();
    const QList<DocumentFetch *> fetches = findChildren<DocumentFetch *>(Qt::FindDirectChildrenOnly);
    for (DocumentFetch *fetch : fetches) {
        if (fetch->IsFinished())
            continue; // its end is counted already
        delete fetch;
        --m_outstanding;
    }
    m_differed.clear();
    if (m_checking)
        m_run.SetStopRequested(true); // the browser's check under way ends, uncounted
    if (m_outstanding <= 0) {
        m_outstanding = 0;
        Q_EMIT settled();
    }
}

} // namespace quorlin
