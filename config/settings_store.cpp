#include "config/settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

StoreError::StoreError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

SettingsStore SettingsStore::UserStore()
{
#ifdef Q_OS_WIN
    return SettingsStore();
#else
    const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return SettingsStore(configHome + QStringLiteral("/Quorlin/Quorlin.conf"));
#endif
}

SettingsStore::SettingsStore(QString iniPath)
    : m_iniPath(std::move(iniPath))
{
}

QString SettingsStore::Location() const
{
    return m_iniPath.isEmpty() ? QStringLiteral("HKEY_CURRENT_USER\\Software\\Quorlin") : m_iniPath;
}

std::unique_ptr<QSettings> SettingsStore::Open() const
{
    if (m_iniPath.isEmpty())
        return std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER\\Software\\Quorlin"),
                                           QSettings::NativeFormat);
    auto settings = std::make_unique<QSettings>(m_iniPath, QSettings::IniFormat);
    settings->setFallbacksEnabled(false);
    return settings;
}

// The store is created on first access, like a registry key opened with creation.
void SettingsStore::EnsureExists() const
{
    if (m_iniPath.isEmpty() || QFileInfo::exists(m_iniPath))
        return;
    QDir().mkpath(QFileInfo(m_iniPath).absolutePath());
    QFile file(m_iniPath);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        file.close();
}

QString SettingsStore::ReadRegString(const QString &name) const
{
    EnsureExists();
    const QVariant value = Open()->value(name);
    if (!value.isValid())
        return {};
    if (value.typeId() != QMetaType::QString)
        throw StoreError(QStringLiteral("Invalid data type for '%1'").arg(name));
    return value.toString();
}

void SettingsStore::WriteRegString(const QString &name, const QString &value) const
{
    EnsureExists();
    const auto settings = Open();
    // A file that did not parse would be rewritten from the part that did: refuse instead, so
    // nothing the user stored is lost.
    if (settings->status() == QSettings::NoError) {
        settings->setValue(name, value);
        settings->sync();
        if (settings->status() == QSettings::NoError)
            return;
    }
    throw StoreError(QStringLiteral("Failed to set data for '%1'").arg(name));
}
