#include "app/help.h"

#include "ui/system_opener.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace quorlin {

QString FindHelpFile(const QString &directory)
{
    if (directory.isEmpty())
        return {};
    const QDir dir(directory);
    const QString wanted = QString::fromUtf16(HelpFileName);
    // The exact name first; another letter case of it is taken only when that is missing.
    const QFileInfo exact(dir.filePath(wanted));
    if (exact.isFile())
        return exact.absoluteFilePath();
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.fileName().compare(wanted, Qt::CaseInsensitive) == 0)
            return entry.absoluteFilePath();
    }
    return {};
}

void OpenHelpFile(const QString &directory)
{
    const QString path = FindHelpFile(directory);
    if (path.isEmpty())
        return;
    OpenWithSystem(QUrl::fromLocalFile(path));
}

} // namespace quorlin
