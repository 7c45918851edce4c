#include "desktop/app_icon.h"

#include <QDirIterator>

namespace quorlin {

QIcon QuorlinIcon()
{
    QIcon icon;
    // The sizes live under :/icons/<n>x<n>/apps/; whichever the build rendered are taken.
    QDirIterator it(QStringLiteral(":/icons"), {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        icon.addFile(it.next());
    return icon;
}

QString QuorlinDesktopEntryName()
{
    return QStringLiteral(QUORLIN_APP_ID);
}

} // namespace quorlin
