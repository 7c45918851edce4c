#pragma once

#include "search/search_view.h"

#include <QStringList>
#include <QUrl>

namespace quorlin {

// Records what a search shows: every status text and every result row, in order.
struct RecordingView : SearchView
{
    QStringList statuses;
    QList<ResultEntry> results;
    QList<SearchProgress> progress;
    QList<QPair<QString, PageBound>> ended;
    QList<QPair<QString, int>> dropped;

    void SetStatusText(const QString &text) override { statuses << text; }
    void AppendResult(const ResultEntry &entry) override { results << entry; }
    void SetProgress(const SearchProgress &step) override { progress << step; }
    void PageEnded(const QString &address, PageBound bound) override { ended.append({address, bound}); }
    void LinksDropped(const QString &site, int count) override { dropped.append({site, count}); }

    QStringList Captions() const
    {
        QStringList captions;
        for (const ResultEntry &entry : results)
            captions << entry.caption;
        return captions;
    }
};

// The pages that "Searching " status texts name, each where it ended up after any redirect.
inline QList<QUrl> SearchedPages(const QStringList &statuses)
{
    QList<QUrl> pages;
    for (const QString &status : statuses) {
        if (status.startsWith(QLatin1String("Searching ")))
            pages << QUrl(status.section(QLatin1Char(' '), -1).section(QLatin1String("->"), -1));
    }
    return pages;
}

} // namespace quorlin
