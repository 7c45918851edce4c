#include "config/settings_keys.h"

#include <QtGlobal>

#include <array>

namespace quorlin {

namespace {

struct SettingSpec
{
    SettingKey key;
    const char *group; // empty: the store's top level
    const char *name;  // with "%1" for the row of a per-row value
    const char *fallback;
};

constexpr std::array Settings{
    SettingSpec{SettingKey::SiteAddress, "", "URL%1", ""},
    SettingSpec{SettingKey::SiteSearched, "", "Menu%1", ""},
    SettingSpec{SettingKey::SiteForum, "", "Forum%1", ""},
    SettingSpec{SettingKey::LastKeywords, "LastQuery", "Keywords", ""},
    SettingSpec{SettingKey::LastCombinator, "LastQuery", "Combinator", "OR"},
};

const SettingSpec &Spec(SettingKey key)
{
    for (const SettingSpec &spec : Settings) {
        if (spec.key == key)
            return spec;
    }
    qFatal("A setting without a row in the table of settings keys");
}

} // namespace

bool IsPerRow(SettingKey key)
{
    return QByteArrayView(Spec(key).name).contains("%1");
}

QString SettingName(SettingKey key, int row)
{
    const SettingSpec &spec = Spec(key);
    QString name = QString::fromLatin1(spec.name);
    if (IsPerRow(key))
        name = name.arg(row);
    if (*spec.group)
        name.prepend(QLatin1String(spec.group) + QLatin1Char('/'));
    return name;
}

QString SettingDefault(SettingKey key)
{
    return QString::fromLatin1(Spec(key).fallback);
}

} // namespace quorlin
