#pragma once

#include "common/site_table.h"
#include "config/settings_store.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace quorlin {

// The stored values of one site row, as a save writes them: its address and its three flags.
StringValues SiteRowValues(int number, const SiteRow &row);

// The rows with an address, each with its number, as a script lists or exports them.
struct NumberedSite
{
    int number = 0;
    SiteRow row;
};
QList<NumberedSite> ListedSites(const SiteTable &table);

// Plain lines, one site a line: its address, then the words "forum", "no-search" and "all-links"
// for the flags that differ from a typed row's (searched, not a forum, the address rule kept).
// Blank lines and lines that start with '#' say nothing.
QString SitesAsLines(const QList<NumberedSite> &sites);
// An OPML 2.0 outline, a site an <outline type="link"> with its address in url and htmlUrl and
// its flags as quorlin* attributes, as feed readers and outliners exchange lists of sites.
QByteArray SitesAsOpml(const QList<NumberedSite> &sites);

// What a file to import gives: the rows it names, in order, and for each line or outline that is
// not a site a problem naming where it is and why. OPML when the text is XML with an <opml> root,
// plain lines otherwise. A row reads as the Input URLs dialog reads it: an address that is not
// http or https, or names no site, is a problem.
struct SiteImport
{
    QList<SiteRow> rows;
    QStringList problems;
};
SiteImport ReadSiteList(const QByteArray &data);

// The table with the rows added in its blank rows, in order, leaving out those whose address is
// already in it (or earlier in `rows`). False, with the table untouched, when they do not fit.
struct SitesAdded
{
    bool fits = true;
    int added = 0;
    int alreadyThere = 0;
};
SitesAdded AddSites(SiteTable &table, const QList<SiteRow> &rows);

} // namespace quorlin
