/*
 * Runs one search to its end on hidden browsers built for that call and takes its cost. Blocking
 * is set and sampling begun before the CPU baseline and the clock, so setup stays out of both
 * figures. The search reports into the view that is returned.
 */
#include "bench/measured_search.h"

#include "bench/process_tree.h"
#include "common/query.h"
#include "search/deep_search.h"
#include "search/quick_search.h"
#include "search/request_blocking.h"
#include "search/run_control.h"
#include "search/search_browsers.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QTest>

#include <memory>

namespace quorlin {

MeasuredSearch MeasureSearch(int poolPages, bool deep, const SiteTable &table, const QString &deepSite,
                             const ProfileFolders &folders, std::shared_ptr<const FilterList> blocking)
{
    MeasuredSearch measured;
    ProcessTreeMeter meter;
    {
        auto browsers = folders.storage.isEmpty() ? std::make_unique<HiddenBrowsers>(poolPages)
                                                  : std::make_unique<HiddenBrowsers>(folders, poolPages);
        measured.kept = browsers->KeepsLogins();
        // The null test comes before the move below, which may leave the pointer empty.
        browsers->Blocking()->SetEnabled(blocking != nullptr);
        browsers->Blocking()->SetList(std::move(blocking));
        RunControl run;
        const SearchQuery query = SplitKeywords(QStringLiteral("apple"));

        meter.StartSampling(250);
        // StartSampling takes its first sample on this thread, uncounted as sampling cost, so the
        // baseline must follow it.
        const double cpuBefore = meter.CpuSecondsBesidesSampling();
        QElapsedTimer clock;
        clock.start();
        if (deep) {
            DeepSearch search(browsers->First(), run, measured.view);
            search.SetPrefetcher(browsers->Pool());
            QCoro::waitFor(search.Run(query, deepSite, true));
        } else {
            QuickSearch search(browsers->First(), browsers->Second(), run, measured.view);
            search.SetPrefetcher(browsers->Pool());
            QCoro::waitFor(search.Run(query, table));
        }
        measured.wall = clock.elapsed() / 1000.0;
        measured.cpu = meter.CpuSecondsBesidesSampling() - cpuBefore;
        // Sampling continues until the meter is destroyed; reading here leaves teardown out of the
        // peak.
        measured.peakMiB = meter.PeakMiB();
        // Destroys the browsers while the run control still exists; scope exit would destroy that
        // first.
        browsers.reset();
    }
    QTest::qWait(1500); // the helper processes of this run end, and late requests arrive
    return measured;
}

} // namespace quorlin
