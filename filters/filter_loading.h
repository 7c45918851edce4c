#pragma once

#include "filters/filter_list.h"

#include <QFuture>
#include <QString>
#include <QStringList>

#include <memory>

namespace quorlin {

// Where Debian's webext-ublock-origin-chromium puts EasyList and EasyPrivacy.
QString DefaultFilterFolder();

struct LoadedFilters
{
    std::shared_ptr<const FilterList> list; // never null: empty when nothing could be read
    QStringList loaded;                     // the files read
    QStringList missing;                    // the files looked for and not read, with why
    QString Status() const;
};

// Reads easylist.txt and easyprivacy.txt from `folder`. A missing folder or file is reported in
// the result, not an error. Blocks while it parses: run it off the main thread.
LoadedFilters LoadFilterLists(const QString &folder = DefaultFilterFolder());

// The same on a thread of Qt's global pool.
QFuture<LoadedFilters> LoadFilterListsInBackground(const QString &folder = DefaultFilterFolder());

} // namespace quorlin
