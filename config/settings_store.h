#pragma once

#include <QString>

#include <memory>
#include <stdexcept>

class QSettings;

// An error of the settings store; what() is the text shown to the user.
class StoreError : public std::runtime_error
{
public:
    explicit StoreError(const QString &message);
};

// The per-user store of the site table: named text values. Every call opens the store anew, so
// another instance of the program, or a hand edit, is seen at the next read.
class SettingsStore final
{
public:
    // The user's own store: HKEY_CURRENT_USER\Software\Quorlin on Windows,
    // $XDG_CONFIG_HOME/Quorlin/Quorlin.conf (an INI file) elsewhere.
    static SettingsStore UserStore();

    // An INI file at the given path.
    explicit SettingsStore(QString iniPath);

    // The value's text; empty for a missing value or an unusable store.
    // Throws StoreError "Invalid data type for '<name>'" when the value is not text.
    QString ReadRegString(const QString &name) const;

    // Stores the text exactly. Throws StoreError "Failed to set data for '<name>'" when the store
    // refuses it; the file on disk is then left as it was.
    void WriteRegString(const QString &name, const QString &value) const;

    // Where the values live, for the user to read.
    QString Location() const;

private:
    SettingsStore() = default;
    std::unique_ptr<QSettings> Open() const;
    void EnsureExists() const;

    QString m_iniPath; // empty: the native store
};
