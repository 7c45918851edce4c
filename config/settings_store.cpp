#include "config/settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <filesystem>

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

namespace {

// Copies bytes into a new file beside `near`, checking every step; the caller removes it.
bool WriteScratch(const QString &near, const QByteArray &bytes, QString &path)
{
    QTemporaryFile file(near + QStringLiteral(".XXXXXX"));
    file.setAutoRemove(false);
    if (!file.open())
        return false;
    path = file.fileName();
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

QVariantMap AllValues(const QSettings &settings)
{
    QVariantMap values;
    for (const QString &key : settings.allKeys())
        values.insert(key, settings.value(key));
    return values;
}

QByteArray ReadAll(const QString &path, bool &ok)
{
    QFile file(path);
    ok = file.open(QIODevice::ReadOnly);
    const QByteArray bytes = ok ? file.readAll() : QByteArray();
    ok = ok && file.error() == QFileDevice::NoError;
    return bytes;
}

// Writes one value into an INI file so that the file is always either the old one or the new one.
// QSettings alone cannot promise that: when the disk fills up, its save file can report success
// with the content cut short (a flush error at close goes unnoticed), and its in-process cache
// would then keep showing the values that never reached the disk. So the new content is made in a
// scratch copy, read back from a second copy that the cache has never seen, and only a copy that
// reads back whole replaces the file, by rename.
bool WriteIniValue(const QString &iniPath, const QString &name, const QString &value)
{
    QString scratch;
    QString check;
    const auto cleanUp = [&] {
        if (!scratch.isEmpty())
            QFile::remove(scratch);
        if (!check.isEmpty())
            QFile::remove(check);
    };

    bool ok = false;
    const QByteArray old = ReadAll(iniPath, ok);
    if (!ok || !WriteScratch(iniPath, old, scratch)) {
        cleanUp();
        return false;
    }

    QVariantMap expected;
    {
        QSettings settings(scratch, QSettings::IniFormat);
        settings.setFallbacksEnabled(false);
        // A file that did not parse would be rewritten from the part that did: refuse instead, so
        // nothing the user stored is lost.
        if (settings.status() != QSettings::NoError) {
            cleanUp();
            return false;
        }
        expected = AllValues(settings);
        expected.insert(name, value);
        settings.setValue(name, value);
        settings.sync();
        ok = settings.status() == QSettings::NoError;
    }

    const QByteArray made = ok ? ReadAll(scratch, ok) : QByteArray();
    if (!ok || !WriteScratch(iniPath, made, check)) {
        cleanUp();
        return false;
    }
    {
        QSettings reread(check, QSettings::IniFormat);
        reread.setFallbacksEnabled(false);
        ok = reread.status() == QSettings::NoError && AllValues(reread) == expected;
    }
    QFile::remove(check);
    check.clear();

    std::error_code renameError;
    if (ok)
        std::filesystem::rename(QFile::encodeName(scratch).toStdString(), QFile::encodeName(iniPath).toStdString(),
                                renameError);
    if (!ok || renameError) {
        cleanUp();
        return false;
    }
    return true;
}

} // namespace

void SettingsStore::WriteRegString(const QString &name, const QString &value) const
{
    EnsureExists();
    if (!m_iniPath.isEmpty()) {
        if (WriteIniValue(m_iniPath, name, value))
            return;
        throw StoreError(QStringLiteral("Failed to set data for '%1'").arg(name));
    }
    const auto settings = Open();
    if (settings->status() == QSettings::NoError) {
        settings->setValue(name, value);
        settings->sync();
        if (settings->status() == QSettings::NoError)
            return;
    }
    throw StoreError(QStringLiteral("Failed to set data for '%1'").arg(name));
}
