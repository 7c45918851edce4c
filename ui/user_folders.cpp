/*
 * Asks the platform for its documents location and falls back to home unless that is an existing
 * directory.
 */
#include "ui/user_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace quorlin {

QString DocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

} // namespace quorlin
