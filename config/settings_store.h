#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>
#include <utility>

class QSettings;

namespace quorlin {

// An error of the settings store; what() is the text shown to the user.
class StoreError : public std::runtime_error
{
public:
    explicit StoreError(const QString &message);
};

// The store file is far larger than the site table can need: it is neither read nor written.
class StoreTooLarge : public StoreError
{
public:
    using StoreError::StoreError;
};

// One value as read: its text, or that it is stored but does not read as text (a list, a byte
// array, ...). A missing value reads as empty text.
struct StoredString
{
    QString text;
    bool readable = true;
};
using StoredStrings = QMap<QString, StoredString>;

// The text of a value read with ReadStrings. Throws StoreError "Invalid data type for '<name>'"
// when it is not text.
QString TextOf(const StoredStrings &values, const QString &name);

// Names and the texts to store under them, in the order given.
using StringValues = QList<std::pair<QString, QString>>;

// The per-user store of the site table: named text values. Every call opens the store anew, so
// another instance of the program, or a hand edit, is seen at the next read.
class SettingsStore final
{
public:
    // Fifteen rows of three values need a few kilobytes; a store file larger than this is refused,
    // unread and untouched, and no save may make one.
    static constexpr qint64 MaxStoreFileBytes = 1024 * 1024;

    // The user's own store: HKEY_CURRENT_USER\Software\Quorlin on Windows,
    // $XDG_CONFIG_HOME/Quorlin/Quorlin.conf (an INI file) elsewhere.
    static SettingsStore UserStore();

    // An INI file at the given path.
    explicit SettingsStore(QString iniPath);

    // The value's text; empty for a missing value or an unusable store.
    // Throws StoreError "Invalid data type for '<name>'" when the value is not text, and
    // StoreTooLarge when the store file is larger than MaxStoreFileBytes.
    QString ReadString(const QString &name) const;

    // Reads the named values in one pass; a value that is not text comes back unreadable instead
    // of failing the rest. Throws StoreTooLarge like ReadString.
    StoredStrings ReadStrings(const QStringList &names) const;

    // Stores the text exactly, as a save of that one value (see WriteStrings). Throws StoreError
    // "Failed to set data for '<name>' in '<file>': <why>" when the store refuses it; the file on
    // disk is then left as it was.
    void WriteString(const QString &name, const QString &value) const;

    // Stores all the texts in one save: the file on disk is either the old one or the new one with
    // every value in. In an INI file only the lines of values that change are rewritten; every
    // other line (comments, other sections, values that are not text) is kept byte for byte, and
    // so are the file's mode and a symbolic link to it. Throws StoreTooLarge for an oversized
    // store, StoreError "Failed to save the settings to '<file>': <why>" otherwise.
    void WriteStrings(const StringValues &values) const;

    // Removes what saves ended half way (the program killed during a save) left beside the store.
    // Saves do this themselves; the program also does it at start.
    void RemoveInterruptedSaves() const;

    // Where the values live, for the user to read.
    QString Location() const;

    // While it lives no other process saves the store: values read, changed and saved under it
    // lose nothing another process saves meanwhile. Saves of this process go on under it, and so
    // may another lock of this process. Waits for a save of another process to end.
    class ChangeLock
    {
    public:
        ChangeLock(const ChangeLock &) = delete;
        ChangeLock &operator=(const ChangeLock &) = delete;
        ~ChangeLock();

    private:
        friend class SettingsStore;
        explicit ChangeLock(QString path);
        QString m_path; // empty: nothing held
    };
    // Throws StoreError when another process holds the lock for more than a few seconds. A store
    // whose folder cannot be opened goes unlocked: its saves fail anyway.
    std::unique_ptr<ChangeLock> LockChanges() const;

private:
    SettingsStore() = default;
    std::unique_ptr<QSettings> Open() const;
    void EnsureExists() const;
    void RefuseOversized() const;

    QString m_iniPath; // empty: the native store
};

} // namespace quorlin
