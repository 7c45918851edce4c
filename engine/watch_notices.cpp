/*
 * Turns a finished watch run into the words of a notice and hands them to the desktop. Send asks
 * NewsOf whether there is anything to tell, keeps the run under a fresh key and shows the notice
 * with that key. An activation comes back with the key, which finds the run again.
 */
#include "engine/watch_notices.h"

#include "desktop/desktop_notifications.h"
#include "sentences/run_sentences.h"

#include <QStringList>

namespace quorlin {

std::optional<WatchNews> NewsOf(const Watch &watch, const RunOutcome &outcome)
{
    // A site that has just failed its third run in a row is told once; later failures are not.
    QStringList failing;
    for (const SiteFailure &failed : outcome.unloadedSites) {
        // The count must already include this run, as Watcher::RecordEnd leaves it; equality keeps
        // higher counts quiet.
        if (watch.failingSites.value(failed.site) == Watch::FailingRunsToTell)
            failing << RunSentences::SiteKeepsFailing(failed.site, Watch::FailingRunsToTell, failed.why);
    }
    if (outcome.newResults <= 0 && failing.isEmpty())
        return std::nullopt;
    WatchNews news;
    if (outcome.newResults <= 0) {
        news.summary = RunSentences::SitesKeepFailing(watch.name);
        news.body = failing.join(QLatin1Char('\n'));
        return news;
    }
    news.summary = RunSentences::NewsSummary(outcome.newResults, watch.name);
    QStringList lines = failing;
    for (const ListedResult &result : outcome.results) {
        if (!result.isNew)
            continue;
        // Failing-site lines don't use up captions: two of them and five new results give two
        // lines, three captions and "…". Checking before adding means exactly three new results
        // get no "…".
        if (lines.size() - failing.size() == WatchNews::MaxCaptions) {
            lines << QStringLiteral("…");
            break;
        }
        QString caption = result.caption.simplified();
        // The ellipsis counts towards the limit: 121 characters become 119 and "…".
        if (caption.size() > WatchNews::MaxCaptionLength)
            caption = caption.left(WatchNews::MaxCaptionLength - 1) + QStringLiteral("…");
        lines << caption;
    }
    news.body = lines.join(QLatin1Char('\n'));
    return news;
}

bool NoSiteLoaded(const RunOutcome &outcome)
{
    // Without the first test, a run that read no site would match as 0 == 0.
    return outcome.sitesRead > 0 && outcome.unloadedSites.size() == outcome.sitesRead;
}

QString UnloadedSitesText(const RunOutcome &outcome)
{
    const qsizetype unloaded = outcome.unloadedSites.size();
    if (unloaded == 0)
        return {};
    if (!NoSiteLoaded(outcome))
        return RunSentences::SomeSitesUnloaded(unloaded, outcome.sitesRead);
    // Every site tried has failed here, so one unloaded means only one was tried.
    return unloaded == 1 ? RunSentences::SiteUnloaded(outcome.unloadedSites[0].site)
                         : RunSentences::NoSiteLoaded(unloaded);
}

WatchNotices::WatchNotices(QObject *parent)
    : QObject(parent)
    , m_notifications(new DesktopNotifications(this))
{
    connect(m_notifications, &DesktopNotifications::activated, this, [this](const QString &key) {
        const auto sent = m_sent.constFind(key);
        // A key already dropped from m_sent is ignored.
        if (sent != m_sent.cend())
            Q_EMIT activated(sent->first, sent->second);
    });
    connect(m_notifications, &DesktopNotifications::shown, this, &WatchNotices::answered);
}

WatchNotices::~WatchNotices() = default;

bool WatchNotices::Send(const Watch &watch, const RunOutcome &outcome)
{
    const auto news = NewsOf(watch, outcome);
    if (!news)
        return false;
    const QString key = QString::number(++m_count);
    // Stored before Show, so an activation can find it.
    m_sent.insert(key, {watch.name, outcome});
    // Notice 21 drops key 1, leaving 2 to 21; before that the key was never inserted and nothing
    // goes.
    m_sent.remove(QString::number(m_count - KeptNotices));
    m_notifications->Show({news->summary, news->body}, key);
    return true;
}

int WatchNotices::Pending() const
{
    return m_notifications->Pending();
}

} // namespace quorlin
