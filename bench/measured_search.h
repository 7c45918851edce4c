#pragma once

#include "common/site_table.h"
#include "filters/filter_list.h"
#include "search/profile_folders.h"
#include "tests/support/recording_view.h"

#include <QString>

#include <memory>

namespace quorlin {

// What one run of a search cost: wall and CPU seconds of the process tree, its peak memory, and
// what the search showed.
struct MeasuredSearch
{
    double wall = 0;
    double cpu = 0;
    double peakMiB = 0;
    bool kept = false; // the pages loaded on a profile kept in folders
    RecordingView view;
};

// Runs the real search for "apple" on fresh hidden browsers with a pool of the given pages: the
// quick search over the table, or the deep search of the forum at deepSite. Returns once the
// browsers' helper processes of the run have ended. With folders, the browsers' profile keeps its
// cookies and cache there (and finds those an earlier run left); without, it is off the record.
// With a blocking list, the hidden pages' requests are held to it; without, nothing is blocked.
MeasuredSearch MeasureSearch(int poolPages, bool deep, const SiteTable &table, const QString &deepSite,
                             const ProfileFolders &folders = {}, std::shared_ptr<const FilterList> blocking = {});

} // namespace quorlin
