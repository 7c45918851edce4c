#include "config/site_table.h"

#include "config/settings_store.h"
#include "search/text_rules.h"

#include <QComboBox>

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

void LoadSiteTable(const SettingsStore &store, SiteTable &table, QComboBox &cmbDeep)
{
    cmbDeep.clear();
    int listed = 0;
    for (int i = 1; i <= SiteRowCount; ++i) {
        table.SiteURL[i] = store.ReadRegString(UrlValueName(i));
        const bool appended = !IsBlank(table.SiteURL[i]);
        if (appended) {
            cmbDeep.addItem(table.SiteURL[i]);
            // A combo box selects its first item by itself; the selection comes only after a complete load.
            cmbDeep.setCurrentIndex(-1);
            ++listed;
        }
        table.SiteSearch[i] = IsFlagSet(store.ReadRegString(MenuValueName(i)));
        table.SiteForum[i] = IsFlagSet(store.ReadRegString(ForumValueName(i)));
        if (appended)
            table.DeepForum[listed] = table.SiteForum[i];
    }
    if (cmbDeep.count() > 0)
        cmbDeep.setCurrentIndex(0);
}
