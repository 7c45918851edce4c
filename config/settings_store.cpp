#include "config/settings_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <optional>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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
        throw StoreError(QStringLiteral("Invalid data type for '%1'").arg(name));
    return stored.text;
}

QString SettingsStore::ReadString(const QString &name) const
{
    return TextOf(ReadStrings({name}), name);
}

namespace {

// ---------------------------------------------------------------------------------------------
// The INI text as QSettings reads it.
//
// A logical line starts at its first byte that is not white space and ends at a line break or a
// ';' outside double quotes, or at the end of the data; a quoted part, or a backslash before the
// break, carries it over several physical lines. A line that starts with ';' is a comment up to
// the next line break. A line that starts with '[' opens a section; "[General]" (in any case) is
// the root section, as is everything before the first section. A key line is one with an '='
// outside quotes: the key is the text before it, trimmed. A later line of a key wins over an
// earlier one. Nothing else ('#' lines included) means anything to QSettings: such lines are kept.

struct IniLine
{
    qsizetype start = 0;   // its first byte
    qsizetype end = 0;     // one past its last byte (not counting a ';' comment after it)
    qsizetype equals = -1; // its first '=' outside quotes, or -1
};

bool IsIniSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool NextIniLine(QByteArrayView data, qsizetype &pos, IniLine &line)
{
    const qsizetype size = data.size();
    for (;;) {
        while (pos < size && IsIniSpace(data[pos]))
            ++pos;
        if (pos == size)
            return false;
        if (data[pos] != ';')
            break;
        while (pos < size && data[pos] != '\n' && data[pos] != '\r')
            ++pos;
    }
    line.start = pos;
    line.equals = -1;
    bool quoted = false;
    qsizetype i = pos;
    while (i < size) {
        const char c = data[i];
        if (c == '\\') {
            // The next byte is taken as it is; a backslash before a two-byte line break takes both.
            if (++i < size) {
                const char next = data[i++];
                if (i < size && ((next == '\n' && data[i] == '\r') || (next == '\r' && data[i] == '\n')))
                    ++i;
            }
            continue;
        }
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted) {
            if (c == '=' && line.equals < 0)
                line.equals = i;
            else if (c == '\n' || c == '\r' || c == ';')
                break;
        }
        ++i;
    }
    line.end = i;
    pos = i;
    return true;
}

// Past the end of the physical line that holds `pos`, its line break included.
qsizetype AfterPhysicalLine(QByteArrayView data, qsizetype pos)
{
    while (pos < data.size() && data[pos] != '\n' && data[pos] != '\r')
        ++pos;
    if (pos < data.size() && data[pos] == '\r')
        ++pos;
    if (pos < data.size() && data[pos] == '\n')
        ++pos;
    return pos;
}

struct IniLayout
{
    // The last line of each key, by its name as QSettings gives it: "key" in the root section,
    // "section/key" in another.
    QHash<QByteArray, IniLine> keys;
    // Where a new key of a section goes, by section ("" for the root).
    QHash<QByteArray, qsizetype> sectionEnds;
};

IniLayout ScanIni(QByteArrayView data)
{
    IniLayout layout;
    QByteArray section; // empty: the root section
    qsizetype pos = data.startsWith("\xef\xbb\xbf") ? 3 : 0;
    IniLine line;
    while (NextIniLine(data, pos, line)) {
        const QByteArrayView text = data.sliced(line.start, line.end - line.start);
        if (text.startsWith('[')) {
            const qsizetype close = text.indexOf(']');
            section = text.sliced(1, (close < 0 ? text.size() : close) - 1).trimmed().toByteArray();
            if (section.compare("general", Qt::CaseInsensitive) == 0)
                section.clear();
            layout.sectionEnds.insert(section, AfterPhysicalLine(data, line.end));
        } else if (line.equals >= 0) {
            const QByteArray key = data.sliced(line.start, line.equals - line.start).trimmed().toByteArray();
            layout.keys.insert(section.isEmpty() ? key : section + '/' + key, line);
            layout.sectionEnds.insert(section, AfterPhysicalLine(data, line.end));
        }
    }
    return layout;
}

QByteArray LineBreakOf(const QByteArray &text)
{
    const qsizetype newline = text.indexOf('\n');
    return newline > 0 && text[newline - 1] == '\r' ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
}

// The text with the values of the given keys ("key" or "section/key") replaced, and keys it lacks
// added to the end of their section, or in a new section at the end. Only the value part of a
// replaced line changes; every other byte is kept.
QByteArray Splice(const QByteArray &text, const QList<std::pair<QByteArray, QByteArray>> &keyValues)
{
    const IniLayout layout = ScanIni(text);
    const QByteArray lineBreak = LineBreakOf(text);
    struct Change
    {
        qsizetype from;
        qsizetype to;
        QByteArray bytes;
    };
    QList<Change> changes;
    QMap<qsizetype, QByteArray> addedAt;   // lines for sections the text has
    QMap<QByteArray, QByteArray> newLines; // lines for sections it lacks, in a new section each
    for (const auto &[name, value] : keyValues) {
        const auto found = layout.keys.constFind(name);
        if (found == layout.keys.cend()) {
            const qsizetype slash = name.indexOf('/');
            const QByteArray section = slash < 0 ? QByteArray() : name.first(slash);
            const QByteArray line = name.sliced(slash + 1) + '=' + value + lineBreak;
            const auto end = layout.sectionEnds.constFind(section);
            if (end != layout.sectionEnds.cend())
                addedAt[*end] += line;
            else
                newLines[section] += line;
            continue;
        }
        qsizetype from = found->equals + 1;
        while (from < found->end && (text[from] == ' ' || text[from] == '\t'))
            ++from;
        changes.append({from, found->end, value});
    }
    if (!newLines.isEmpty()) {
        QByteArray sections;
        if (!text.isEmpty() && !text.endsWith('\n') && !text.endsWith('\r'))
            sections += lineBreak;
        for (auto section = newLines.cbegin(); section != newLines.cend(); ++section)
            sections += '[' + (section.key().isEmpty() ? QByteArray("General") : section.key()) + ']' + lineBreak
                        + section.value();
        addedAt[text.size()] += sections;
    }
    for (auto added = addedAt.cbegin(); added != addedAt.cend(); ++added) {
        QByteArray bytes = added.value();
        // A section that ends the text without a line break gets one before the new lines.
        if (added.key() == text.size() && !text.isEmpty() && !text.endsWith('\n') && !text.endsWith('\r')
            && !bytes.startsWith(lineBreak))
            bytes.prepend(lineBreak);
        changes.append({added.key(), added.key(), bytes});
    }
    std::sort(changes.begin(), changes.end(), [](const Change &a, const Change &b) { return a.from > b.from; });
    QByteArray result = text;
    for (const Change &change : changes)
        result.replace(change.from, change.to - change.from, change.bytes);
    return result;
}

QVariantMap AllValues(const QString &iniPath)
{
    QSettings settings(iniPath, QSettings::IniFormat);
    settings.setFallbacksEnabled(false);
    QVariantMap values;
    for (const QString &key : settings.allKeys())
        values.insert(key, settings.value(key));
    return values;
}

// Only names like URL7 or LastQuery/Keywords: they are their own spelling in the file.
bool IsPlainName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^([A-Za-z][A-Za-z0-9_]*/)?[A-Za-z][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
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

QString SystemError(int error)
{
#ifdef Q_OS_UNIX
    return QString::fromLocal8Bit(std::strerror(error));
#else
    Q_UNUSED(error);
    return QStringLiteral("system error");
#endif
}

#ifdef Q_OS_UNIX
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
#endif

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
#ifdef Q_OS_UNIX
        LockHolder lock;
        if (lock.TryLock(path))
            QDir(path).removeRecursively();
#else
        // Without a lock to ask, only a folder left for an hour is taken as abandoned.
        if (QFileInfo(path).lastModified().secsTo(QDateTime::currentDateTime()) > 3600)
            QDir(path).removeRecursively();
#endif
    }
}

// The store file's own path: a symbolic link is followed, so that the link stays and the file it
// names gets the new text.
QString ResolvedTarget(const QString &path)
{
    QFileInfo info(path);
    if (!info.isSymLink())
        return info.absoluteFilePath();
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    QString resolved = path;
    for (int hop = 0; hop < 40 && QFileInfo(resolved).isSymLink(); ++hop)
        resolved = QFileInfo(resolved).symLinkTarget();
    return resolved;
}

// What identifies one version of a file: it is not replaced under a save unseen.
struct FileStamp
{
    bool exists = false;
    bool isFile = false;
    bool isFolder = false;
    qint64 size = 0;
#ifdef Q_OS_UNIX
    struct stat st
    {
    };
#else
    QDateTime modified;
#endif
    bool operator==(const FileStamp &other) const
    {
#ifdef Q_OS_UNIX
        return exists == other.exists && size == other.size && st.st_dev == other.st.st_dev
               && st.st_ino == other.st.st_ino && st.st_mtim.tv_sec == other.st.st_mtim.tv_sec
               && st.st_mtim.tv_nsec == other.st.st_mtim.tv_nsec;
#else
        return exists == other.exists && size == other.size && modified == other.modified;
#endif
    }
};

FileStamp StampOf(const QString &path)
{
    FileStamp stamp;
#ifdef Q_OS_UNIX
    if (::stat(QFile::encodeName(path).constData(), &stamp.st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.isFile = S_ISREG(stamp.st.st_mode);
    stamp.isFolder = S_ISDIR(stamp.st.st_mode);
    stamp.size = stamp.st.st_size;
#else
    const QFileInfo info(path);
    stamp.exists = info.exists();
    stamp.isFile = info.isFile();
    stamp.isFolder = info.isDir();
    stamp.size = info.size();
    stamp.modified = info.lastModified();
#endif
    return stamp;
}

#ifdef Q_OS_UNIX
// Writes all the bytes; 0, or the error that stopped it.
int WriteAllBytes(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        if (written == 0)
            return EIO;
        data += written;
        left -= written;
    }
    return 0;
}
#endif

// Makes a new file of exactly these bytes; why not, when it cannot.
std::optional<QString> WriteWholeFile(const QString &path, const QByteArray &bytes)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return SystemError(errno);
    int error = WriteAllBytes(fd, bytes);
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        return SystemError(error);
    return std::nullopt;
#else
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size() || !file.flush())
        return file.errorString();
    file.close();
    if (file.error() != QFileDevice::NoError)
        return file.errorString();
    return std::nullopt;
#endif
}

// Writes the new store text into `path` (a new file), to the disk, with the old file's mode.
std::optional<QString> WriteNewFile(const QString &path, const QByteArray &bytes, const FileStamp &old)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return QStringLiteral("cannot create the new file beside it: %1").arg(SystemError(errno));
    std::optional<QString> failure;
    const auto fail = [&failure](const QString &what, int error) {
        if (!failure)
            failure = QStringLiteral("%1: %2").arg(what, SystemError(error));
    };
    if (const int error = WriteAllBytes(fd, bytes))
        fail(QStringLiteral("cannot write the new file"), error);
    if (!failure && ::fchmod(fd, old.st.st_mode & 07777) != 0)
        fail(QStringLiteral("cannot give the new file the mode of the old one"), errno);
    if (!failure && (old.st.st_uid != ::geteuid() || old.st.st_gid != ::getegid()))
        (void)::fchown(fd, old.st.st_uid, old.st.st_gid); // as far as allowed: the mode matters more
    if (!failure && old.size == bytes.size()) {
        // QSettings takes a file of unchanged size and time for the one it read before: make the
        // time differ, to the millisecond it looks at.
        struct stat made
        {
        };
        const auto millis = [](const timespec &t) { return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000; };
        if (::fstat(fd, &made) == 0 && millis(made.st_mtim) <= millis(old.st.st_mtim)) {
            const qint64 later = millis(old.st.st_mtim) + 1;
            timespec times[2];
            times[0].tv_sec = 0;
            times[0].tv_nsec = UTIME_OMIT;
            times[1].tv_sec = later / 1000;
            times[1].tv_nsec = (later % 1000) * 1000000;
            (void)::futimens(fd, times);
        }
    }
    if (!failure && ::fsync(fd) != 0)
        fail(QStringLiteral("cannot write the new file to the disk"), errno);
    if (::close(fd) != 0)
        fail(QStringLiteral("cannot write the new file"), errno);
    return failure;
#else
    Q_UNUSED(old);
    if (const auto failure = WriteWholeFile(path, bytes))
        return QStringLiteral("cannot write the new file: %1").arg(*failure);
    return std::nullopt;
#endif
}

std::optional<QString> ReplaceFile(const QString &from, const QString &to)
{
#ifdef Q_OS_UNIX
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return QStringLiteral("cannot put the new file in its place: %1").arg(SystemError(errno));
    // The rename itself to the disk, as far as the folder lets itself be synced.
    const int folder =
        ::open(QFile::encodeName(QFileInfo(to).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        (void)::fsync(folder);
        ::close(folder);
    }
    return std::nullopt;
#else
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), error);
    if (error)
        return QStringLiteral("cannot put the new file in its place: %1").arg(QString::fromStdString(error.message()));
    return std::nullopt;
#endif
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
#ifdef Q_OS_UNIX
            // A save starting elsewhere may have taken the new folder for a leftover in the moment
            // before the lock: then take another.
            if (m_lock.TryLock(m_dir->path()))
                return;
            m_dir.reset();
#else
            return;
#endif
        }
        m_error = QStringLiteral("no folder of its own could be locked");
    }

    bool IsValid() const
    {
        return m_dir.has_value();
    }
    QString ErrorString() const
    {
        return m_error;
    }
    QString FilePath(const QString &name) const
    {
        return m_dir->filePath(name);
    }

private:
#ifdef Q_OS_UNIX
    LockHolder m_lock; // released only once the folder is gone: declared before it
#endif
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
    const auto failure = WriteWholeFile(probe, QByteArray(size, ' '));
    QFile::remove(probe);
    return QStringLiteral("cannot write a temporary file beside it: %1")
        .arg(failure ? *failure : QStringLiteral("QSettings could not write it"));
}

// The store file for a message; a symbolic link with the file it names.
QString StoreFileName(const QString &iniPath)
{
    const QString target = ResolvedTarget(iniPath);
    if (target == QFileInfo(iniPath).absoluteFilePath())
        return QStringLiteral("'%1'").arg(iniPath);
    return QStringLiteral("'%1' (a link to '%2')").arg(iniPath, target);
}

// Saves the values into the INI file at iniPath in one replacement; the reason when it cannot.
std::optional<QString> SaveIniValues(const QString &iniPath, const StringValues &values)
{
    // The last of a name counts, in the place of its first.
    StringValues unique;
    for (const auto &[name, value] : values) {
        if (!IsPlainName(name))
            return QStringLiteral("'%1' is not a value name this store keeps").arg(name);
        const auto same =
            std::find_if(unique.begin(), unique.end(), [&](const auto &kept) { return kept.first == name; });
        if (same != unique.end())
            same->second = value;
        else
            unique.append({name, value});
    }
    qint64 textSize = 0;
    for (const auto &nameValue : unique)
        textSize += nameValue.second.size();
    // Every value is at least as long in the file as it is here: check before any of it is made.
    if (textSize > SettingsStore::MaxStoreFileBytes)
        return QStringLiteral("the new values would make the file larger than the limit of %1 bytes")
            .arg(SettingsStore::MaxStoreFileBytes);

    const QString target = ResolvedTarget(iniPath);
    const FileStamp before = StampOf(target);
    if (before.isFolder)
        return QStringLiteral("it is a folder, not a file");
    if (!before.isFile)
        return QStringLiteral("it is not a file that can be read");
    if (before.size > SettingsStore::MaxStoreFileBytes)
        return TooLargeMessage(iniPath, before.size);

    RemoveLeftovers(target);
    const WorkFolder work(target);
    if (!work.IsValid())
        return QStringLiteral("cannot make a temporary folder beside it: %1").arg(work.ErrorString());

    QString readError;
    const QByteArray old = ReadWholeFile(target, readError);
    if (!readError.isEmpty())
        return QStringLiteral("cannot read it: %1").arg(readError);
    if (old.size() > SettingsStore::MaxStoreFileBytes)
        return TooLargeMessage(iniPath, old.size());

    // The values as QSettings reads them from exactly these bytes, read from a copy: QSettings may
    // answer for the file itself from what it read before.
    const QString copy = work.FilePath(QStringLiteral("old.ini"));
    if (const auto failure = WriteWholeFile(copy, old))
        return QStringLiteral("cannot write a temporary copy beside it: %1").arg(*failure);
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
    const IniLayout spelling = ScanIni(spelt);
    QList<std::pair<QByteArray, QByteArray>> lines;
    for (const auto &[name, value] : changed) {
        const QByteArray key = name.toLatin1();
        const auto line = spelling.keys.constFind(key);
        if (!readError.isEmpty() || !spelt.endsWith('\n') || line == spelling.keys.cend())
            return NoTemporaryFile(work, textSize + 1024);
        lines.append({key, spelt.mid(line->equals + 1, line->end - line->equals - 1)});
        expected.insert(name, value);
    }

    const QByteArray made = Splice(old, lines);
    if (made.size() > SettingsStore::MaxStoreFileBytes)
        return QStringLiteral("the new values would make the file %1 bytes, more than the limit of %2 bytes")
            .arg(made.size())
            .arg(SettingsStore::MaxStoreFileBytes);

    const QString newFile = work.FilePath(QFileInfo(target).fileName());
    if (const auto failure = WriteNewFile(newFile, made, before))
        return failure;

    // Read back whole: every value as it was, and the new ones as given.
    const QVariantMap reread = AllValues(newFile);
    if (reread != expected) {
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

    if (!(StampOf(target) == before))
        return QStringLiteral("it was changed by another program during the save; nothing was saved, try again");
    return ReplaceFile(newFile, target);
}

} // namespace

void SettingsStore::RemoveInterruptedSaves() const
{
    if (!m_iniPath.isEmpty())
        RemoveLeftovers(ResolvedTarget(m_iniPath));
}

void SettingsStore::WriteStrings(const StringValues &values) const
{
    EnsureExists();
    RefuseOversized();
    if (!m_iniPath.isEmpty()) {
        if (const auto failure = SaveIniValues(m_iniPath, values))
            throw StoreError(
                QStringLiteral("Failed to save the settings to %1: %2").arg(StoreFileName(m_iniPath), *failure));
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
    throw StoreError(QStringLiteral("Failed to save the settings to '%1'").arg(Location()));
}

void SettingsStore::WriteString(const QString &name, const QString &value) const
{
    EnsureExists();
    RefuseOversized();
    if (!m_iniPath.isEmpty()) {
        if (const auto failure = SaveIniValues(m_iniPath, {{name, value}}))
            throw StoreError(
                QStringLiteral("Failed to set data for '%1' in %2: %3").arg(name, StoreFileName(m_iniPath), *failure));
        return;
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
