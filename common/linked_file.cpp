#include "common/linked_file.h"

#include <QFileInfo>

namespace quorlin {

QString LinkedFile(const QString &path)
{
    QFileInfo info(path);
    if (!info.isSymLink())
        return info.absoluteFilePath();
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // A link to a file not there yet: hop by hop to the name it will have.
    QString resolved = path;
    for (int hop = 0; hop < 40 && QFileInfo(resolved).isSymLink(); ++hop)
        resolved = QFileInfo(resolved).symLinkTarget();
    return resolved;
}

} // namespace quorlin
