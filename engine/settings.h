#pragma once

#include "common/query.h"
#include "config/settings_keys.h"
#include "config/settings_store.h"

#include <QByteArray>
#include <QObject>
#include <QString>

namespace quorlin {

// The user's settings as the program uses them: typed, read from the store at each call (another
// process, or a hand edit, is seen at once) and written through here alone, with a signal for
// each change. Windows and the command line change settings here; the session acts on the change.
class Settings final : public QObject
{
    Q_OBJECT

public:
    explicit Settings(SettingsStore store, QObject *parent = nullptr);

    // Where the watches, the site table and the rest are kept, for those that read them whole.
    const SettingsStore &Store() const { return m_store; }
    QString Location() const { return m_store.Location(); }

    // The Tools menu's switches, each on by default. One that cannot be read counts as on.
    enum class Switch { KeepLogins, BlockAds, ReadDocuments };
    bool IsOn(Switch which) const;
    static bool IsOn(const SettingsStore &store, Switch which);
    // Throws StoreError when the store refuses it, and nothing changes.
    void SetOn(Switch which, bool on);

    // The keywords and AND/OR choice of the last search, kept for the next start. It is no loss
    // when the store refuses them.
    struct Query
    {
        QString keywords;
        Combinator choice = Combinator::Or;
    };
    Query LastQuery() const;
    void RememberQuery(const Query &query);

    // Whether the user was told that closing the window keeps watching in the tray; false when
    // unreadable, so it is said again.
    bool TrayNoticeShown() const;
    void SetTrayNoticeShown();

    // The main window's size and place as saveGeometry gave them; empty when none is kept or it
    // cannot be read. Losing them costs the user a move, so a refusing store is no error.
    QByteArray WindowGeometry() const;
    void SetWindowGeometry(const QByteArray &geometry);

    // The site table's values by name (SettingName of SiteAddress, SiteForum, SiteSearched and
    // SiteFollowAll with the row), each with whether it read as text. Throws StoreError for a store refused whole.
    StoredStrings SiteValues() const;
    // Writes them in one save. Throws StoreError, and nothing is written.
    void SetSiteValues(const StringValues &values);

Q_SIGNALS:
    // A value was written through here (for a site row's value: SiteAddress).
    void changed(quorlin::SettingKey key);

private:
    SettingsStore m_store;
};

} // namespace quorlin
