#pragma once

#include <QString>

namespace quorlin {

// Every value the settings store keeps. Their names, groups and defaults live in one table
// (settings_keys.cpp); the names already in users' stores never change.
enum class SettingKey {
    SiteAddress,   // per site row: the address as typed
    SiteSearched,  // per site row: "*" when the quick search takes the row
    SiteForum,     // per site row: "*" for a Type 2 forum
    SiteFollowAll, // per site row: "*" when links ending in "/" or ".html" are taken too
    LastKeywords,  // the keywords of the last search
    LastCombinator,
    // per watch (rows count from 1): what it searches and what its last run left
    WatchName,
    WatchKeywords,
    WatchCombinator,
    WatchDeepSite,  // empty for a quick search
    WatchInterval,  // minutes
    WatchLastEnded, // ISO 8601, UTC
    WatchLastEnd,   // "Done", "Stopped" or "Failed"
    WatchLastError,
    WatchLastNew,
    WatchLastFound,
    WatchFailingSites, // the sites its runs could not read, with how many runs in a row
    WatchChannels,     // where its news goes: "desktop,email,webhook,feed"
    WatchFeedPath,     // the Atom file of the feed channel
    WatchWebhook,      // the address the webhook channel posts to
    WatchLastDelivery, // the channels the last run's news did not reach, and why
    MailServer,        // the user's mail account: smtps://host:465 or smtp://host:587 (STARTTLS)
    MailUser,
    MailFrom,
    MailTo,          // the recipients, comma-separated
    MailCaFile,      // a CA certificate file of the user's, for a server with a private CA
    WatchingPaused,  // "*" while the user holds every watch
    TrayNoticeShown, // "*" once the user was told that closing the window keeps watching
    KeepLogins,      // "*": the hidden pages keep cookies and cache across runs (the default)
    BlockAds,        // "*": the hidden pages' requests are held to the ad and tracker lists (the default)
    ReadDocuments,   // "*": pages are read without the browser where that gives the same reads (the default)
    WindowGeometry,  // the main window's size and place, as QWidget::saveGeometry gives it, in base64
};

// The name the store keeps the value under: "URL7" for a site row's value (rows count from 1),
// "LastQuery/Keywords" for a value of a group.
QString SettingName(SettingKey key, int row = 0);

// What a missing value stands for.
QString SettingDefault(SettingKey key);

// Whether the key has a value for each row (site row or watch).
bool IsPerRow(SettingKey key);

} // namespace quorlin
