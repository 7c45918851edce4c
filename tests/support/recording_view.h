#pragma once

#include "search/search_view.h"

#include <QStringList>

namespace quorlin {

// Records what a search shows: every status text and every result row, in order.
struct RecordingView : SearchView
{
    QStringList statuses;
    QList<ResultEntry> results;
    QList<SearchProgress> progress;
    QList<QPair<QString, PageBound>> ended;

    void SetStatusText(const QString &text) override { statuses << text; }
    void AppendResult(const ResultEntry &entry) override { results << entry; }
    void SetProgress(const SearchProgress &step) override { progress << step; }
    void PageEnded(const QString &address, PageBound bound) override { ended.append({address, bound}); }

    QStringList Captions() const
    {
        QStringList captions;
        for (const ResultEntry &entry : results)
            captions << entry.caption;
        return captions;
    }
};

} // namespace quorlin
