#pragma once

#include "pages/browser.h"
#include "watch/watch.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace quorlin {

// Every sentence the user reads about runs, the pages they end, watches and their notices. The
// window, the command line and the tray take their words from here, so they say one thing alike
// and a translation finds them together.
class RunSentences final
{
    Q_DECLARE_TR_FUNCTIONS(RunSentences)

public:
    // The status line while a run goes and when it has ended.
    static QString Searching(const QString &address);
    // A forum row's link being read one level deeper.
    static QString SearchingLink(const QString &row, const QString &address);
    static QString Done();
    static QString PageEnded(const QString &address, PageBound bound);
    // A few words on why a bound ended a page; empty for a page that no bound ended.
    static QString PageEndReason(PageBound bound);
    // A watch's run, on the status line of a window that shows the user's runs.
    static QString WatchStatus(const QString &watch, const QString &status);

    // The AND/OR choice as the user reads it; the store keeps CombinatorName's.
    static QString ShownName(Combinator combinator);

    // "3 new of 10": of a run's results, how many no earlier run listed.
    static QString NewOf(qsizetype fresh, qsizetype listed);

    // Why a run did not start.
    static QString RunGoing();
    static QString NoKeyword();
    static QString NoSite();
    static QString Closing();

    // What the keyword rule left out of what was typed.
    static QString KeywordsIgnored(const QStringList &ignored);
    static QString AndWithOneKeyword(const QString &keyword);

    // Sites a run could not load.
    static QString SomeSitesUnloaded(qsizetype unloaded, qsizetype read);
    // Why a site could not be read, and the line that says it of one site.
    static QString FailureReason(LoadFailure failure);
    static QString SiteFailed(const QString &site, LoadFailure failure);
    // A watch's site that failed this many runs in a row.
    static QString SiteKeepsFailing(const QString &site, int runs, LoadFailure failure);
    // Matching links the address rule left out: in all, and of one site row.
    static QString LinksLeftOut(int count);
    static QString LinksLeftOutAt(const QString &site, int count);
    // The summary of a notice that tells only of such sites.
    static QString SitesKeepFailing(const QString &watch);
    static QString SiteUnloaded(const QString &address);
    static QString NoSiteLoaded(qsizetype read);

    // Watches by name.
    static QString NoWatchNamed(const QString &name);
    static QString NameTaken(const QString &name);
    static QString WatchAdded(const QString &name, const QString &interval);
    // A watch's last run in a line of the command line's list: "3 new of 10", "never run".
    static QString WatchEndLine(const Watch &watch);
    // The same in the Watches window's Last result column.
    static QString WatchResult(const Watch &watch);
    // A desktop notice's summary: "3 new for apple".
    static QString NewsSummary(int fresh, const QString &watch);
};

} // namespace quorlin
