#pragma once

#include "config/stored_sites.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace quorlin {

class FixtureServer;

// The shape of a generated forum whose pages weigh what real forum pages weigh: about 150 KB of
// markup, the same navigation on every page, links to posts of the same thread by fragment, ten
// stylesheets and twenty scripts of its own (some of which add links and text at load), and
// scripts, stylesheets, frames, a web font and a beacon from two other hosts that answer slowly,
// one frame never.
struct HeavyShape
{
    int forums = 3;          // Type 2 forum rows of the quick search
    int threadsPerForum = 6; // threads each of those rows lists
    int deepThreads = 6;     // threads of the forum the deep search starts from
    int postsPerThread = 10;
    int pageBytes = 150 * 1024;
};

// The servers of the heavy fixture: the forum itself, a content host (shared scripts, theme,
// font, a share frame) and an advertising host (ad script and stylesheet, an ad frame, a tracking
// frame that never answers, the beacon). Each listens before the sites are added.
struct HeavyHosts
{
    FixtureServer *site = nullptr;
    FixtureServer *content = nullptr;
    FixtureServer *ads = nullptr;
    // Names the pages give the content and advertising hosts (mapped to 127.0.0.1 by the
    // browsers' resolver); empty, their 127.0.0.1 address.
    QString contentName;
    QString adsName;
    // Markup added at the end of every page's head, for scripts of further hosts.
    QByteArray extraHead;
};

// Serves the forum and what its pages load from the other hosts.
void AddHeavySites(const HeavyHosts &hosts, const HeavyShape &shape);

// The site table of the quick search: one Type 2 forum row per forum of the shape.
SiteTable HeavyQuickTable(const HeavyHosts &hosts, const HeavyShape &shape);

// The start page of the deep search: the list of threads of the deep forum.
QString HeavyDeepStart(const HeavyHosts &hosts);

// Whether an address is one of the board's plain pages (Help, Login): they never name apples.
bool IsPlainBoardPage(const QString &address);

// Requests that reached another host, by kind: "frame", "font", "beacon", "script", "stylesheet"
// (and "other" for anything else).
QMap<QString, int> RequestKinds(const QStringList &targets);

} // namespace quorlin
