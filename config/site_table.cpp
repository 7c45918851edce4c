/*
 * Reads the numbered site rows from the settings store into the table, one store read per value,
 * and collects the rows that have an address in a second list along the way.
 */
#include "config/site_table.h"

#include "common/text_rules.h"
#include "config/settings_store.h"

QString UrlValueName(int row)
{
    return QStringLiteral("URL%1").arg(row);
}

QString MenuValueName(int row)
{
    return QStringLiteral("Menu%1").arg(row);
}

QString ForumValueName(int row)
{
    return QStringLiteral("Forum%1").arg(row);
}

bool IsFlagSet(const QString &stored)
{
    return stored == QLatin1String("*");
}

QChar FlagChar(bool set)
{
    return set ? QLatin1Char('*') : QLatin1Char(' ');
}

void LoadSiteTable(const SettingsStore &store, SiteTable &table, QList<SiteRow> &deepSites)
{
    deepSites.clear();
    for (int i = 1; i <= SiteRowCount; ++i) {
        SiteRow &row = table.Row(i);
        row.address = store.ReadString(UrlValueName(i));
        const bool listed = !IsBlank(row.address);
        if (listed)
            deepSites.append({row.address, false, false});
        row.search = IsFlagSet(store.ReadString(MenuValueName(i)));
        row.forum = IsFlagSet(store.ReadString(ForumValueName(i)));
        // last() is this row's site only when the row was listed; without the check, a blank row 2
        // would overwrite the forum flag of row 1's site.
        if (listed)
            deepSites.last().forum = row.forum;
    }
}
