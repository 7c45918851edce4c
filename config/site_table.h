#pragma once

#include <QString>

#include <array>

class QComboBox;
class SettingsStore;

inline constexpr int SiteRowCount = 15;

// The in-memory copy of the stored site rows. Arrays are indexed by row number 1..15 (and by list
// position 1..15 for DeepForum); index 0 is unused.
struct SiteTable
{
    std::array<QString, SiteRowCount + 1> SiteURL;
    std::array<bool, SiteRowCount + 1> SiteSearch{};
    std::array<bool, SiteRowCount + 1> SiteForum{};
    std::array<bool, SiteRowCount + 1> DeepForum{};
};

// Value names of row n (1..15).
QString UrlValueName(int row);
QString MenuValueName(int row);
QString ForumValueName(int row);

// Only the exact text "*" means set.
bool IsFlagSet(const QString &stored);
QChar FlagChar(bool set);

// Refreshes the table from the store and refills cmbDeep with the rows whose address is not blank,
// selecting the first. A StoreError stops the load at the failing value and propagates.
void LoadSiteTable(const SettingsStore &store, SiteTable &table, QComboBox &cmbDeep);
