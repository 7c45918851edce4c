#include "engine/settings.h"

#include "common/site_table.h"
#include "config/stored_sites.h"

namespace quorlin {

namespace {

SettingKey KeyOf(Settings::Switch which)
{
    switch (which) {
    case Settings::Switch::KeepLogins:
        return SettingKey::KeepLogins;
    case Settings::Switch::BlockAds:
        return SettingKey::BlockAds;
    case Settings::Switch::ReadDocuments:
        return SettingKey::ReadDocuments;
    }
    return SettingKey::KeepLogins;
}

} // namespace

Settings::Settings(SettingsStore store, QObject *parent)
    : QObject(parent)
    , m_store(std::move(store))
{
}

bool Settings::IsOn(const SettingsStore &store, Switch which)
{
    const SettingKey key = KeyOf(which);
    try {
        const QString stored = store.ReadString(SettingName(key));
        return IsFlagSet(stored.isEmpty() ? SettingDefault(key) : stored);
    } catch (const StoreError &) {
        return true;
    }
}

bool Settings::IsOn(Switch which) const
{
    return IsOn(m_store, which);
}

void Settings::SetOn(Switch which, bool on)
{
    const SettingKey key = KeyOf(which);
    m_store.WriteString(SettingName(key), QString(FlagChar(on)));
    Q_EMIT changed(key);
}

Settings::Query Settings::LastQuery() const
{
    const QString keywordsName = SettingName(SettingKey::LastKeywords);
    const QString choiceName = SettingName(SettingKey::LastCombinator);
    Query query;
    try {
        const StoredStrings last = m_store.ReadStrings({keywordsName, choiceName});
        query.keywords = last.value(keywordsName).text;
        const QString choice = last.value(choiceName).text;
        query.choice = CombinatorNamed(choice.isEmpty() ? SettingDefault(SettingKey::LastCombinator) : choice)
                           .value_or(Combinator::Or);
    } catch (const StoreError &) {
    }
    return query;
}

void Settings::RememberQuery(const Query &query)
{
    try {
        m_store.WriteStrings({{SettingName(SettingKey::LastKeywords), query.keywords},
                              {SettingName(SettingKey::LastCombinator), CombinatorName(query.choice)}});
        Q_EMIT changed(SettingKey::LastKeywords);
    } catch (const StoreError &) {
    }
}

bool Settings::TrayNoticeShown() const
{
    try {
        return IsFlagSet(m_store.ReadString(SettingName(SettingKey::TrayNoticeShown)));
    } catch (const StoreError &) {
        return false;
    }
}

void Settings::SetTrayNoticeShown()
{
    try {
        m_store.WriteString(SettingName(SettingKey::TrayNoticeShown), QString(FlagChar(true)));
        Q_EMIT changed(SettingKey::TrayNoticeShown);
    } catch (const StoreError &) {
        // Said again next time.
    }
}

QByteArray Settings::WindowGeometry() const
{
    try {
        return QByteArray::fromBase64(m_store.ReadString(SettingName(SettingKey::WindowGeometry)).toLatin1());
    } catch (const StoreError &) {
        return {};
    }
}

void Settings::SetWindowGeometry(const QByteArray &geometry)
{
    try {
        m_store.WriteString(SettingName(SettingKey::WindowGeometry), QString::fromLatin1(geometry.toBase64()));
        Q_EMIT changed(SettingKey::WindowGeometry);
    } catch (const StoreError &) {
    }
}

StoredStrings Settings::SiteValues() const
{
    QStringList names;
    for (const SettingKey key :
         {SettingKey::SiteAddress, SettingKey::SiteForum, SettingKey::SiteSearched, SettingKey::SiteFollowAll})
        for (int n = 1; n <= SiteRowCount; ++n)
            names << SettingName(key, n);
    return m_store.ReadStrings(names);
}

void Settings::SetSiteValues(const StringValues &values)
{
    m_store.WriteStrings(values);
    Q_EMIT changed(SettingKey::SiteAddress);
}

} // namespace quorlin
