#pragma once

#include "config/settings_store.h"

#include <QTemporaryDir>

namespace quorlin {

// Fresh settings stores in a temporary folder, one per call, so no test sees another's values
// or the user's own.
class TempStores final
{
public:
    QString NewPath() { return m_dir.filePath(QStringLiteral("store%1/Quorlin.conf").arg(++m_count)); }
    SettingsStore New() { return SettingsStore(NewPath()); }
    QString FilePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    int m_count = 0;
};

} // namespace quorlin
