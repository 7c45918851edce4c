/*
 * Reads the filter list files of one folder into memory, parses them together into a single
 * immutable FilterList, and records which files were read and which were not, so that a status
 * sentence can be built from the result. The background variant runs the same function on a pool
 * thread and hands the result over through a QFuture.
 */
#include "filters/filter_loading.h"

#include <QDir>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

namespace quorlin {

QString DefaultFilterFolder()
{
    return QStringLiteral("/usr/share/chromium/extensions/ublock-origin/assets/thirdparties/easylist");
}

QString LoadedFilters::Status() const
{
    QString status = loaded.isEmpty()
                         ? QStringLiteral("No filter list loaded")
                         : QStringLiteral("Filter lists loaded: %1").arg(loaded.join(QStringLiteral(", ")));
    if (!missing.isEmpty())
        status += QStringLiteral("; not loaded: %1").arg(missing.join(QStringLiteral("; ")));
    return status + QStringLiteral(". ") + list->Stats().Summary();
}

LoadedFilters LoadFilterLists(const QString &folder)
{
    LoadedFilters result;
    QList<QByteArray> texts;
    const QDir dir(folder);
    for (const QString &name : {QStringLiteral("easylist.txt"), QStringLiteral("easyprivacy.txt")}) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            result.missing << QStringLiteral("%1 (%2)").arg(file.fileName(), file.errorString());
            continue;
        }
        texts << file.readAll();
        result.loaded << file.fileName();
    }
    // Runs even when no file could be opened, because Status dereferences the list without
    // checking it.
    result.list = FilterList::Parse(texts);
    return result;
}

QFuture<LoadedFilters> LoadFilterListsInBackground(const QString &folder)
{
    return QtConcurrent::run([folder] { return LoadFilterLists(folder); });
}

} // namespace quorlin
