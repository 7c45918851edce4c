#pragma once

#include <QString>

#include <array>

namespace quorlin {

inline constexpr int SiteRowCount = 15;

// One row of the site table: the address as stored, whether the quick search takes the row,
// whether the site is a Type 2 forum (its links are read one level deeper), and whether the quick
// search takes the links it would otherwise drop for ending in "/" or ".html".
struct SiteRow
{
    QString address;
    bool search = false;
    bool forum = false;
    bool followAllLinks = false;
};

// The user's site rows, numbered 1..15 as the user sees them.
struct SiteTable
{
    std::array<SiteRow, SiteRowCount> rows;

    const SiteRow &Row(int number) const { return rows.at(number - 1); }
    SiteRow &Row(int number) { return rows.at(number - 1); }
};

} // namespace quorlin
