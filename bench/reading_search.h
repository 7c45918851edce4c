#pragma once

#include "common/site_table.h"
#include "filters/filter_list.h"
#include "search/profile_folders.h"
#include "search/reading_choice.h"
#include "tests/support/recording_view.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace quorlin {

class FixtureServer;
class HistoryThread;
class KeptDocuments;

// How a measured run reads its pages, as the session sets it up.
struct ReadingSetup
{
    Reader reader = Reader::Browser;
    // Where the sites' proofs and the document reader's reads are kept from run to run, as the
    // session keeps them; both or neither.
    HistoryThread *history = nullptr;
    KeptDocuments *kept = nullptr;
    // The document reader's requests all go to this server, which serves them as the host they name.
    const FixtureServer *proxy = nullptr;
    ProfileFolders folders; // none: off the record
    std::shared_ptr<const FilterList> blocking;
};

// Where the CPU seconds of a run went, from the CPU of each thread of this process and of the
// browser's helper processes. The fixture's servers and the meters are left out of the run's CPU.
struct CpuShares
{
    double fetch = 0;          // the document reader's network thread (Qt Network)
    double parse = 0;          // the pool that parses the documents (QtConcurrent)
    double keptReads = 0;      // the history's thread: proofs, validators and kept reads
    double mainThread = 0;     // the searches, the reader's answers and the browser's side in this process
    double browserThreads = 0; // Chromium's threads in this process (IO, network service, GPU, pool)
    double helpers = 0;        // Chromium's helper processes (zygotes, renderers)
    double unattributed = 0;   // threads that ended between samples
    double servers = 0;        // the fixture's servers: left out
    double meters = 0;         // the samplers: left out

    double Reader() const { return fetch + parse + keptReads; }
    double Browser() const { return browserThreads + helpers; }
};

// What one measured run cost and read.
struct MeasuredReading
{
    double wall = 0;        // the search, from the history's begin to its last page
    double settledWall = 0; // and until what the run kept was written
    // Wall between the last page of a row and the next row's start (and after the last row's):
    // where the quick search waits for the checks of what a row read from documents.
    double rowEnds = 0;
    double cpu = 0;            // of the process tree, the servers and meters left out
    double peakMiB = 0;        // proportional set size of the process tree
    double peakPrivateMiB = 0; // its private pages alone
    bool kept = false;         // the pages loaded on a profile kept in folders
    RecordingView view;
    ReadingCounts counts;
    int provedSites = 0;     // after the run
    QStringList differences; // sites whose reads differed, with where and what
    CpuShares shares;
};

// Runs the real search for "apple" on fresh hidden browsers, as the session runs it with the given
// reader: with Auto, the sites' proofs and the validators of the kept reads come from the history's
// begin, the checks go beside the search, and what the run found is kept for the next run. Returns
// once the browsers' helper processes of the run have ended.
MeasuredReading MeasureReadingSearch(int poolPages, bool deep, const SiteTable &table, const QString &deepSite,
                                     const ReadingSetup &setup);

} // namespace quorlin
