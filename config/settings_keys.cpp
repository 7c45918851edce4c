/*
 * Turns a setting's key into the name its value is stored under and the text that stands in when
 * no value is stored. Both answers come from one constant table, searched anew on each call, so
 * there is no state to set up and no order of calls to keep. Nothing here reads or writes the
 * store.
 */
#include "config/settings_keys.h"

#include <QtGlobal>

#include <array>

namespace quorlin {

namespace {

// The strings are literals, so the pointers stay valid for the whole run. An absent group is ""
// and not null, because SettingName reads its first character.
struct SettingSpec
{
    SettingKey key;
    const char *group; // empty: the store's top level
    const char *name;  // with "%1" for the row of a per-row value
    const char *fallback;
};

// Rows are found by key, so their order is free; if a key had two, the first would win. Group and
// name must pass IsPlainIniName once the row number is in, or saving to an INI file refuses the
// value.
constexpr std::array Settings{
    SettingSpec{SettingKey::SiteAddress, "", "URL%1", ""},
    SettingSpec{SettingKey::SiteSearched, "", "Menu%1", ""},
    SettingSpec{SettingKey::SiteForum, "", "Forum%1", ""},
    SettingSpec{SettingKey::SiteFollowAll, "", "FollowAll%1", ""},
    SettingSpec{SettingKey::LastKeywords, "LastQuery", "Keywords", ""},
    SettingSpec{SettingKey::LastCombinator, "LastQuery", "Combinator", "OR"},
    SettingSpec{SettingKey::WatchName, "Watches", "Name%1", ""},
    SettingSpec{SettingKey::WatchKeywords, "Watches", "Keywords%1", ""},
    SettingSpec{SettingKey::WatchCombinator, "Watches", "Combinator%1", "OR"},
    SettingSpec{SettingKey::WatchDeepSite, "Watches", "DeepSite%1", ""},
    SettingSpec{SettingKey::WatchInterval, "Watches", "Interval%1", "60"},
    SettingSpec{SettingKey::WatchLastEnded, "Watches", "LastEnded%1", ""},
    SettingSpec{SettingKey::WatchLastEnd, "Watches", "LastEnd%1", ""},
    SettingSpec{SettingKey::WatchLastError, "Watches", "LastError%1", ""},
    SettingSpec{SettingKey::WatchLastNew, "Watches", "LastNew%1", "0"},
    SettingSpec{SettingKey::WatchLastFound, "Watches", "LastFound%1", "0"},
    SettingSpec{SettingKey::WatchFailingSites, "Watches", "FailingSites%1", ""},
    SettingSpec{SettingKey::WatchChannels, "Watches", "Notify%1", "desktop"},
    SettingSpec{SettingKey::WatchFeedPath, "Watches", "FeedPath%1", ""},
    SettingSpec{SettingKey::WatchWebhook, "Watches", "Webhook%1", ""},
    SettingSpec{SettingKey::WatchLastDelivery, "Watches", "LastDelivery%1", ""},
    SettingSpec{SettingKey::MailServer, "Mail", "Server", ""},
    SettingSpec{SettingKey::MailUser, "Mail", "User", ""},
    SettingSpec{SettingKey::MailFrom, "Mail", "From", ""},
    SettingSpec{SettingKey::MailTo, "Mail", "To", ""},
    SettingSpec{SettingKey::MailCaFile, "Mail", "CaFile", ""},
    SettingSpec{SettingKey::WatchingPaused, "Watches", "Paused", ""},
    SettingSpec{SettingKey::TrayNoticeShown, "Tray", "NoticeShown", ""},
    SettingSpec{SettingKey::KeepLogins, "Browser", "KeepLogins", "*"},
    SettingSpec{SettingKey::BlockAds, "Browser", "BlockAds", "*"},
    SettingSpec{SettingKey::ReadDocuments, "Browser", "ReadDocuments", "*"},
    SettingSpec{SettingKey::WindowGeometry, "MainWindow", "Geometry", ""},
};

const SettingSpec &Spec(SettingKey key)
{
    for (const SettingSpec &spec : Settings) {
        if (spec.key == key)
            return spec;
    }
    // A key added to the enum without a row here still compiles; the first lookup of it ends the
    // program.
    qFatal("A setting without a row in the table of settings keys");
}

} // namespace

bool IsPerRow(SettingKey key)
{
    return QByteArrayView(Spec(key).name).contains("%1");
}

// WatchName with row 3 takes "Name%1" to "Name3", then to "Watches/Name3". For a key without rows
// the row number is ignored; a per-row key called without one gets row 0, as in "URL0".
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

// The same text serves every row of a per-row key: WatchInterval gives "60" for each watch.
QString SettingDefault(SettingKey key)
{
    return QString::fromLatin1(Spec(key).fallback);
}

} // namespace quorlin
