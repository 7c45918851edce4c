#pragma once

#include "config/stored_sites.h"

namespace quorlin {

class FixtureServer;

// The shape of a generated set of sites: plain sites whose start page links pages, and Type 2
// forums whose start pages link thread pages.
struct BenchShape
{
    int sites = 15;
    int forums = 5;
    int threadsPerForum = 30;
    int linksPerPage = 25;
    int pageBytes = 20 * 1024;
};

// Serves the sites and returns the site table that searches them all.
SiteTable AddBenchSites(FixtureServer &server, const BenchShape &shape);

// Serves one forum for the deep search: a start page linking thread pages, each linking further
// pages. Returns the start page's address.
QString AddDeepBenchForum(FixtureServer &server, const BenchShape &shape);

// Sentences of a forum's prose that never name apples, the first `kinds` of them taken in turn
// from the seed on until the text has at least `bytes`.
QByteArray ForumProse(int seed, int bytes, int kinds);
// A forum member's name, one of the first `kinds`.
const char *ForumUserName(int n, int kinds);

} // namespace quorlin
