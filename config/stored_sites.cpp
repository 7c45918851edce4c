/*
 * Fills the table and the list of deep search sites from a single read of the settings store. The
 * setting names of every row are gathered first, read together, then decoded row by row.
 */
#include "config/stored_sites.h"

#include "common/text_rules.h"
#include "config/settings_store.h"

namespace quorlin {

bool IsFlagSet(const QString &stored)
{
    return stored == QLatin1String("*");
}

QChar FlagChar(bool set)
{
    // A cleared flag is one space, not empty text; IsFlagSet takes either as not set.
    return set ? QLatin1Char('*') : QLatin1Char(' ');
}

void LoadSiteTable(const SettingsStore &store, SiteTable &table, QList<SiteRow> &deepSites)
{
    // Emptied before the store is read: if that read throws, the list is empty while the table
    // keeps its old rows.
    deepSites.clear();
    QStringList names;
    for (int i = 1; i <= SiteRowCount; ++i)
        names << SettingName(SettingKey::SiteAddress, i) << SettingName(SettingKey::SiteSearched, i)
              << SettingName(SettingKey::SiteForum, i) << SettingName(SettingKey::SiteFollowAll, i);
    // One read of the store; the values are then taken in row order, up to one that is not text.
    const StoredStrings stored = store.ReadStrings(names);
    const auto text = [&stored](const QString &name) { return TextOf(stored, name); };
    for (int i = 1; i <= SiteRowCount; ++i) {
        SiteRow &row = table.Row(i);
        row.address = text(SettingName(SettingKey::SiteAddress, i));
        const bool listed = !IsBlank(row.address);
        if (listed)
            deepSites.append({row.address, false, false});
        row.search = IsFlagSet(text(SettingName(SettingKey::SiteSearched, i)));
        row.forum = IsFlagSet(text(SettingName(SettingKey::SiteForum, i)));
        row.followAllLinks = IsFlagSet(text(SettingName(SettingKey::SiteFollowAll, i)));
        if (listed)
            deepSites.last().forum = row.forum;
    }
}

} // namespace quorlin
