#pragma once

#include "bench/heavy_sites.h"

#include <QList>
#include <QString>
#include <QUrl>

namespace quorlin {

class FixtureServer;

// The further hosts of the forum fixture, each listening on 127.0.0.1 before the sites are added.
struct ForumHosts
{
    FixtureServer *tagManager = nullptr;
    FixtureServer *adLibrary = nullptr;
    FixtureServer *analytics = nullptr;
    FixtureServer *social = nullptr;
};

// The heavy fixture's pages as a real forum serves them: its shared files from a CDN the lists let
// through, its ad host, a tag manager (which loads an analytics and a social script), an ad library
// (which builds ad frames and a sponsored link naming apples) under names that EasyList and
// EasyPrivacy block. Returns what each third-party script and CDN file weighs, for the record.
QString AddForumSites(HeavyHosts heavy, const ForumHosts &hosts, const HeavyShape &shape);

// The host names the fixture's pages use, as resolver rules that send them all to 127.0.0.1.
QString ForumResolverRules();

// One address per third-party host of the fixture, each with whether the lists should block it.
QList<QPair<QUrl, bool>> ForumProbes(const HeavyHosts &heavy, const ForumHosts &hosts);

// Whether a result is there only because of the ads: the sponsored link the ad library adds, or
// (in a deep search, which matches the text of pages) one of the board's plain pages, which name
// apples only in the sponsored link written into them.
bool IsAdMade(const QString &address);

} // namespace quorlin
