#pragma once

#include "pages/browser.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quorlin {

// A row of the result list as the user sees it.
struct ListedResult
{
    QString caption; // as a reader sees it
    QString address;
    bool isNew = false; // not listed by an earlier run of the same query
    QString site;       // the site row, or the deep-searched site, it came from

    friend bool operator==(const ListedResult &, const ListedResult &) = default;
};

// Who started a run: the user, or a watch, by its name.
struct RunOrigin
{
    QString watch; // empty: the user

    bool IsWatch() const { return !watch.isEmpty(); }
    friend bool operator==(const RunOrigin &, const RunOrigin &) = default;
};

// A site whose first page could not be loaded at all, and why.
struct SiteFailure
{
    QString site;
    LoadFailure why = LoadFailure::Other;

    friend bool operator==(const SiteFailure &, const SiteFailure &) = default;
};

// Links of a site row whose text matched but whose address the quick search's rule left out.
struct DroppedLinks
{
    QString site;
    int count = 0;

    friend bool operator==(const DroppedLinks &, const DroppedLinks &) = default;
};

// How a run ended, for whoever started it, with a window or without.
struct RunOutcome
{
    enum class End { Done, Stopped, Failed };

    End end = End::Done;
    QString error;               // why it failed
    QList<ListedResult> results; // in the order listed
    int newResults = 0;          // of those, the ones no earlier run of the query listed
    bool marksNew = false;       // whether the history could tell new results at all
    RunOrigin origin;
    QString historyKey;               // under which the history keeps what the run listed
    int sitesRead = 0;                // sites whose first page the run tried
    QList<SiteFailure> unloadedSites; // of those, the ones that could not be loaded at all
    QList<DroppedLinks> droppedLinks;
    // Once the history has answered for the run: whether it holds what the run listed, and why not.
    bool written = false;
    QString historyError;
};

} // namespace quorlin
