#include "config/settings_store.h"

#include "common/linked_file.h"
#include "config/ini_text.h"
#include "files/atomic_file.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorlin {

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
    // Appending nothing: a file made by someone else in the meantime is left as it is, and a
    // symbolic link to a file not yet made makes that file.
    QFile file(m_iniPath);
    if (file.open(QIODevice::Append))
        file.close();
}

namespace {

QString TooLargeMessage(const QString &path, qint64 size)
{
    return QStringLiteral("The settings file '%1' is %2 bytes, more than the limit of %3 bytes: the site table "
                          "never needs that much, so Quorlin neither reads nor changes the file. Move it away or "
                          "shorten it to use the site table again.")
        .arg(path)
        .arg(size)
        .arg(SettingsStore::MaxStoreFileBytes);
}

} // namespace

// Checked before QSettings is let near the file: it parses all of it, and a file of many megabytes
// takes it minutes.
void SettingsStore::RefuseOversized() const
{
    if (m_iniPath.isEmpty())
        return;
    const QFileInfo info(m_iniPath); // follows a symbolic link to the file it names
    if (info.isFile() && info.size() > MaxStoreFileBytes)
        throw StoreTooLarge(TooLargeMessage(m_iniPath, info.size()));
}

StoredStrings SettingsStore::ReadStrings(const QStringList &names) const
{
    EnsureExists();
    RefuseOversized();
    const auto settings = Open();
    StoredStrings values;
    for (const QString &name : names) {
        const QVariant value = settings->value(name);
        StoredString stored;
        if (value.isValid()) {
            if (value.typeId() == QMetaType::QString)
                stored.text = value.toString();
            else
                stored.readable = false;
        }
        values.insert(name, stored);
    }
    return values;
}

QString TextOf(const StoredStrings &values, const QString &name)
{
    const StoredString stored = values.value(name);
    if (!stored.readable)
        throw StoreError(QCoreApplication::translate("SettingsStore", "Invalid data type for '%1'").arg(name));
    return stored.text;
}

QString SettingsStore::ReadString(const QString &name) const
{
    return TextOf(ReadStrings({name}), name);
}

namespace {

QVariantMap AllValues(const QString &iniPath)
{
    QSettings settings(iniPath, QSettings::IniFormat);
    settings.setFallbacksEnabled(false);
    QVariantMap values;
    for (const QString &key : settings.allKeys())
        values.insert(key, settings.value(key));
    return values;
}

std::string Encoded(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

std::string_view BytesOf(const QByteArray &bytes)
{
    return {bytes.constData(), std::size_t(bytes.size())};
}

QString SystemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// ---------------------------------------------------------------------------------------------
// The files of a save.
//
// Everything a save makes lives in one folder beside the store file, named after it:
// "Quorlin.conf.unsaved-XXXXXX". The save holds a lock on that folder while it lives; a folder of
// that name nobody holds a lock on is what a save killed half way left behind, and is removed.

QString WorkFolderPrefix(const QString &fileName)
{
    return fileName + QStringLiteral(".unsaved-");
}

bool IsWorkFolderName(const QString &name, const QString &fileName)
{
    const QString prefix = WorkFolderPrefix(fileName);
    if (!name.startsWith(prefix) || name.size() != prefix.size() + 6)
        return false;
    return std::all_of(name.cbegin() + prefix.size(), name.cend(),
                       [](QChar c) { return c.unicode() < 128 && c.isLetterOrNumber(); });
}

// A file or folder, opened to hold a lock while it lives.
class LockHolder
{
public:
    LockHolder() = default;
    LockHolder(const LockHolder &) = delete;
    LockHolder &operator=(const LockHolder &) = delete;
    ~LockHolder() { Release(); }

    // True when the lock is now held on what `path` names.
    bool TryLock(const QString &path)
    {
        Release();
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (m_fd < 0)
            return false;
        struct stat held
        {
        };
        struct stat named
        {
        };
        // Still the same thing at that name once locked: not removed or replaced in between.
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(m_fd, &held) == 0
            && ::lstat(QFile::encodeName(path).constData(), &named) == 0 && held.st_dev == named.st_dev
            && held.st_ino == named.st_ino)
            return true;
        Release();
        return false;
    }

    void Release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

void RemoveLeftovers(const QString &targetPath)
{
    const QFileInfo target(targetPath);
    const QString fileName = target.fileName();
    const QDir folder = target.absoluteDir();
    const QStringList candidates =
        folder.entryList({WorkFolderPrefix(fileName) + QStringLiteral("*")},
                         QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QString &name : candidates) {
        if (!IsWorkFolderName(name, fileName))
            continue;
        const QString path = folder.filePath(name);
        LockHolder lock;
        if (lock.TryLock(path))
            QDir(path).removeRecursively();
    }
}

std::optional<struct stat> StatusOf(const QString &path)
{
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return status;
}

// What identifies one version of a file: it is not replaced under a save unseen.
bool SameVersion(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
           && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// QSettings takes a file of unchanged size and time for the one it read before: the new file's
// time must differ, to the millisecond it looks at.
void MakeNewerThan(const QString &path, const struct stat &old)
{
    const auto millis = [](const timespec &t) { return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000; };
    const auto made = StatusOf(path);
    if (!made || millis(made->st_mtim) > millis(old.st_mtim))
        return;
    const qint64 later = millis(old.st_mtim) + 1;
    const timespec times[2] = {{0, UTIME_OMIT}, {later / 1000, (later % 1000) * 1000000}};
    (void)::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

// The folder a save works in (see WorkFolderPrefix), locked for as long as it lives.
class WorkFolder
{
public:
    explicit WorkFolder(const QString &targetPath)
    {
        const QFileInfo target(targetPath);
        const QString pattern = target.absoluteDir().filePath(WorkFolderPrefix(target.fileName()) + "XXXXXX");
        for (int attempt = 0; attempt < 20; ++attempt) {
            m_dir.emplace(pattern);
            if (!m_dir->isValid()) {
                m_error = m_dir->errorString();
                m_dir.reset();
                return;
            }
            // A save starting elsewhere may have taken the new folder for a leftover in the moment
            // before the lock: then take another.
            if (m_lock.TryLock(m_dir->path()))
                return;
            m_dir.reset();
        }
        m_error = QCoreApplication::translate("SettingsStore", "no folder of its own could be locked");
    }

    bool IsValid() const { return m_dir.has_value(); }
    QString ErrorString() const { return m_error; }
    QString Path() const { return m_dir->path(); }
    QString FilePath(const QString &name) const { return m_dir->filePath(name); }

private:
    LockHolder m_lock;                  // released only once the folder is gone: declared before it
    std::optional<QTemporaryDir> m_dir; // removed with everything in it when the save ends
    QString m_error;
};

QByteArray ReadWholeFile(const QString &path, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return {};
    }
    // Never more than the limit and a byte: a larger file is refused, whatever it grew to.
    const QByteArray bytes = file.read(SettingsStore::MaxStoreFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        error = file.errorString();
    return bytes;
}

// QSettings says no more than that it could not write its file: a file of about that size, written
// here, says why.
QString NoTemporaryFile(const WorkFolder &work, qint64 size)
{
    const QString probe = work.FilePath(QStringLiteral("probe"));
    const int error = WriteNewFile(Encoded(probe), BytesOf(QByteArray(size, ' ')));
    QFile::remove(probe);
    return QCoreApplication::translate("SettingsStore", "cannot write a temporary file beside it: %1")
        .arg(error ? SystemError(error) : QCoreApplication::translate("SettingsStore", "QSettings could not write it"));
}

// The store file for a message; a symbolic link with the file it names.
QString StoreFileName(const QString &iniPath)
{
    const QString target = LinkedFile(iniPath);
    if (target == QFileInfo(iniPath).absoluteFilePath())
        return QStringLiteral("'%1'").arg(iniPath);
    return QCoreApplication::translate("SettingsStore", "'%1' (a link to '%2')").arg(iniPath, target);
}

// Why the values read back from the new file are not those intended; none when they are.
std::optional<QString> ReadBackMismatch(const QString &newFile, const QVariantMap &expected)
{
    const QVariantMap reread = AllValues(newFile);
    if (reread == expected)
        return std::nullopt;
    QString first;
    for (auto it = expected.cbegin(); it != expected.cend() && first.isEmpty(); ++it)
        if (reread.value(it.key()) != it.value())
            first = it.key();
    for (auto it = reread.cbegin(); it != reread.cend() && first.isEmpty(); ++it)
        if (!expected.contains(it.key()))
            first = it.key();
    return QStringLiteral("the new text did not read back with the values intended (first at '%1'), so the "
                          "old file was kept")
        .arg(first);
}

// The last of each name, in the place of its first; the reason when a name is not one the store keeps.
std::optional<QString> Deduplicated(const StringValues &values, StringValues &unique)
{
    for (const auto &[name, value] : values) {
        if (!IsPlainIniName(name))
            return QCoreApplication::translate("SettingsStore", "'%1' is not a value name this store keeps").arg(name);
        const auto same =
            std::find_if(unique.begin(), unique.end(), [&](const auto &kept) { return kept.first == name; });
        if (same != unique.end())
            same->second = value;
        else
            unique.append({name, value});
    }
    return std::nullopt;
}

// Saves the values into the INI file at iniPath in one replacement; the reason when it cannot.
std::optional<QString> SaveIniValues(const QString &iniPath, const StringValues &values)
{
    StringValues unique;
    if (const auto refused = Deduplicated(values, unique))
        return refused;
    qint64 textSize = 0;
    for (const auto &nameValue : unique)
        textSize += nameValue.second.size();
    // Every value is at least as long in the file as it is here: check before any of it is made.
    if (textSize > SettingsStore::MaxStoreFileBytes)
        return QCoreApplication::translate("SettingsStore",
                                           "the new values would make the file larger than the limit of %1 bytes")
            .arg(SettingsStore::MaxStoreFileBytes);

    const QString target = LinkedFile(iniPath);
    const std::optional<struct stat> before = StatusOf(target);
    if (before && S_ISDIR(before->st_mode))
        return QCoreApplication::translate("SettingsStore", "it is a folder, not a file");
    if (!before || !S_ISREG(before->st_mode))
        return QCoreApplication::translate("SettingsStore", "it is not a file that can be read");
    if (before->st_size > SettingsStore::MaxStoreFileBytes)
        return TooLargeMessage(iniPath, before->st_size);

    RemoveLeftovers(target);
    const WorkFolder work(target);
    if (!work.IsValid())
        return QCoreApplication::translate("SettingsStore", "cannot make a temporary folder beside it: %1")
            .arg(work.ErrorString());

    QString readError;
    const QByteArray old = ReadWholeFile(target, readError);
    if (!readError.isEmpty())
        return QCoreApplication::translate("SettingsStore", "cannot read it: %1").arg(readError);
    if (old.size() > SettingsStore::MaxStoreFileBytes)
        return TooLargeMessage(iniPath, old.size());

    // The values as QSettings reads them from exactly these bytes, read from a copy: QSettings may
    // answer for the file itself from what it read before.
    const QString copy = work.FilePath(QStringLiteral("old.ini"));
    if (const int error = WriteNewFile(Encoded(copy), BytesOf(old)))
        return QCoreApplication::translate("SettingsStore", "cannot write a temporary copy beside it: %1")
            .arg(SystemError(error));
    QVariantMap expected = AllValues(copy);

    StringValues changed;
    for (const auto &nameValue : unique) {
        const QVariant stored = expected.value(nameValue.first);
        if (stored.typeId() != QMetaType::QString || stored.toString() != nameValue.second)
            changed.append(nameValue);
    }
    if (changed.isEmpty())
        return std::nullopt;

    // QSettings' own spelling of each new value: the lines it writes into an empty file.
    const QString spellings = work.FilePath(QStringLiteral("new-lines.ini"));
    {
        QSettings scratch(spellings, QSettings::IniFormat);
        scratch.setFallbacksEnabled(false);
        for (const auto &[name, value] : changed)
            scratch.setValue(name, value);
        scratch.sync();
        if (scratch.status() != QSettings::NoError)
            return NoTemporaryFile(work, textSize + 1024);
    }
    const QByteArray spelt = ReadWholeFile(spellings, readError);
    const QHash<QByteArray, QByteArray> spelling = RawIniValues(spelt);
    IniKeyValues lines;
    for (const auto &[name, value] : changed) {
        const QByteArray key = name.toLatin1();
        if (!readError.isEmpty() || !spelt.endsWith('\n') || !spelling.contains(key))
            return NoTemporaryFile(work, textSize + 1024);
        lines.append({key, spelling.value(key)});
        expected.insert(name, value);
    }

    const QByteArray made = SpliceIniValues(old, lines);
    if (made.size() > SettingsStore::MaxStoreFileBytes)
        return QCoreApplication::translate(
                   "SettingsStore", "the new values would make the file %1 bytes, more than the limit of %2 bytes")
            .arg(made.size())
            .arg(SettingsStore::MaxStoreFileBytes);

    ReplaceOptions options;
    options.folder = Encoded(work.Path());
    options.mode = before->st_mode & 07777;
    // As far as allowed: the mode matters more.
    options.owner = before->st_uid;
    options.group = before->st_gid;
    options.ownerAsAllowed = true;
    options.check = [&](const std::string &written) -> std::optional<std::string> {
        const QString newFile = QFile::decodeName(written.c_str());
        if (made.size() == before->st_size)
            MakeNewerThan(newFile, *before);
        // Read back whole: every value as it was, and the new ones as given.
        if (const auto mismatch = ReadBackMismatch(newFile, expected))
            return mismatch->toStdString();
        const auto now = StatusOf(target);
        if (!now || !SameVersion(*now, *before))
            return "it was changed by another program during the save; nothing was saved, try again";
        return std::nullopt;
    };
    const auto failure = ReplaceFileAtomically(Encoded(target), BytesOf(made), options);
    if (!failure)
        return std::nullopt;
    if (failure->step == ReplaceFailure::Step::Mode)
        return QCoreApplication::translate("SettingsStore", "cannot give the new file the mode of the old one: %1")
            .arg(SystemError(failure->error));
    return QString::fromStdString(failure->reason);
}

} // namespace

void SettingsStore::RemoveInterruptedSaves() const
{
    if (!m_iniPath.isEmpty())
        RemoveLeftovers(LinkedFile(m_iniPath));
}

namespace {

// A change lock is a flock on the store's folder, which leaves nothing beside the store. flock
// conflicts between two descriptors of one process too, so this process takes it once and counts
// its holders.
struct HeldLock
{
    int fd = -1;
    int holders = 0;
};

QHash<QString, HeldLock> &HeldLocks()
{
    static QHash<QString, HeldLock> held;
    return held;
}

QMutex &HeldLocksMutex()
{
    static QMutex mutex;
    return mutex;
}

constexpr int ChangeLockWaitMs = 5000;

} // namespace

SettingsStore::ChangeLock::ChangeLock(QString path)
    : m_path(std::move(path))
{
}

SettingsStore::ChangeLock::~ChangeLock()
{
    if (m_path.isEmpty())
        return;
    const QMutexLocker locker(&HeldLocksMutex());
    HeldLock &held = HeldLocks()[m_path];
    if (--held.holders == 0) {
        ::close(held.fd); // releases the flock
        HeldLocks().remove(m_path);
    }
}

std::unique_ptr<SettingsStore::ChangeLock> SettingsStore::LockChanges() const
{
    if (m_iniPath.isEmpty())
        return std::unique_ptr<ChangeLock>(new ChangeLock(QString()));
    const QString path = QFileInfo(LinkedFile(m_iniPath)).absolutePath();
    const QMutexLocker locker(&HeldLocksMutex());
    HeldLock &held = HeldLocks()[path];
    if (held.holders == 0) {
        held.fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (held.fd < 0) {
            HeldLocks().remove(path);
            return std::unique_ptr<ChangeLock>(new ChangeLock(QString()));
        }
        // Saves take milliseconds: a lock held longer is a process stuck, and this one says so.
        QDeadlineTimer deadline(ChangeLockWaitMs);
        while (::flock(held.fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK || deadline.hasExpired()) {
                ::close(held.fd);
                HeldLocks().remove(path);
                throw StoreError(QStringLiteral("Another program kept %1 locked for changes; nothing was saved, "
                                                "try again")
                                     .arg(StoreFileName(m_iniPath)));
            }
            QThread::msleep(5);
        }
    }
    ++held.holders;
    return std::unique_ptr<ChangeLock>(new ChangeLock(path));
}

void SettingsStore::WriteStrings(const StringValues &values) const
{
    const auto lock = LockChanges();
    EnsureExists();
    RefuseOversized();
    if (!m_iniPath.isEmpty()) {
        if (const auto failure = SaveIniValues(m_iniPath, values))
            throw StoreError(QCoreApplication::translate("SettingsStore", "Failed to save the settings to %1: %2")
                                 .arg(StoreFileName(m_iniPath), *failure));
        return;
    }
    const auto settings = Open();
    if (settings->status() == QSettings::NoError) {
        for (const auto &[name, value] : values)
            settings->setValue(name, value);
        settings->sync();
        if (settings->status() == QSettings::NoError)
            return;
    }
    throw StoreError(
        QCoreApplication::translate("SettingsStore", "Failed to save the settings to '%1'").arg(Location()));
}

void SettingsStore::WriteString(const QString &name, const QString &value) const
{
    const auto lock = LockChanges();
    EnsureExists();
    RefuseOversized();
    if (!m_iniPath.isEmpty()) {
        if (const auto failure = SaveIniValues(m_iniPath, {{name, value}}))
            throw StoreError(QCoreApplication::translate("SettingsStore", "Failed to set data for '%1' in %2: %3")
                                 .arg(name, StoreFileName(m_iniPath), *failure));
        return;
    }
    const auto settings = Open();
    if (settings->status() == QSettings::NoError) {
        settings->setValue(name, value);
        settings->sync();
        if (settings->status() == QSettings::NoError)
            return;
    }
    throw StoreError(QCoreApplication::translate("SettingsStore", "Failed to set data for '%1'").arg(name));
}

} // namespace quorlin
