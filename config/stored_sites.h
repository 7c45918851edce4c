#pragma once

#include "common/site_table.h"
#include "config/settings_keys.h"

#include <QList>
#include <QString>

namespace quorlin {

class SettingsStore;

// Only the exact text "*" means set.
bool IsFlagSet(const QString &stored);
QChar FlagChar(bool set);

// Refreshes the table from the store, row by row, and lists in deepSites the rows whose address is
// not blank, in row order: the sites a deep search can take. A StoreError stops the load at the
// failing value and propagates; the rows and sites before it are loaded.
void LoadSiteTable(const SettingsStore &store, SiteTable &table, QList<SiteRow> &deepSites);

} // namespace quorlin
