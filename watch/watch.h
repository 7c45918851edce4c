#pragma once

#include "common/query.h"

#include <QDateTime>
#include <QFlags>
#include <QMap>
#include <QString>

#include <array>
#include <chrono>
#include <optional>

namespace quorlin {

// Where a watch's news goes: the desktop's notifications, an e-mail through the user's mail
// account, a POST to the watch's webhook, and an Atom feed file of the watch.
enum class Channel { Desktop = 1, Email = 2, Webhook = 4, Feed = 8 };
Q_DECLARE_FLAGS(Channels, Channel)
Q_DECLARE_OPERATORS_FOR_FLAGS(Channels)
inline constexpr std::array AllChannels{Channel::Desktop, Channel::Email, Channel::Webhook, Channel::Feed};

// "desktop", "email", "webhook", "feed", as stored and given on the command line.
QString ChannelName(Channel channel);
// "desktop,feed"; and back, none for a name that is not a channel's.
QString ChannelNames(Channels channels);
std::optional<Channels> ReadChannels(QStringView names);

// A saved search that runs on its own, every interval: a quick search over the rows flagged for
// it, or a deep search of one site.
struct Watch
{
    static constexpr std::chrono::minutes MinInterval{15};
    static constexpr std::chrono::minutes MaxInterval{24 * 60};

    // How its last run ended.
    enum class End { Never, Done, Stopped, Failed };

    QString name; // what the user calls it; unique among watches
    QString keywords;
    Combinator choice = Combinator::Or;
    QString deepSite; // empty: a quick search
    std::chrono::minutes interval{60};
    Channels channels = Channel::Desktop;
    QString feedPath; // the Atom file the feed channel replaces
    QString webhook;  // where the webhook channel posts; its secret is in the secret service

    // What its runs left, kept across program runs.
    QDateTime lastEnded; // UTC; invalid when it never ran
    End lastEnd = End::Never;
    QString lastError; // why the last run failed
    int lastNew = 0;   // results the last run found that no earlier run listed
    int lastFound = 0;
    QString lastDelivery; // the channels that could not be told of the last run's news, and why
    // The sites its runs could not read, each with how many runs in a row; a site read is dropped.
    QMap<QString, int> failingSites;
    // After this many failed runs in a row a site is said in a notice, once.
    static constexpr int FailingRunsToTell = 3;

    SearchQuery Query() const { return ParseQuery(keywords, choice); }
    bool IsDeep() const { return !deepSite.isEmpty(); }
};

// The interval brought within the allowed range.
std::chrono::minutes ClampedInterval(std::chrono::minutes interval);

// An interval as typed on the command line or shown in a list: "90" or "90m" minutes, "2h", "1h30m",
// "1d". None for anything else, or for a value outside the allowed range.
std::optional<std::chrono::minutes> ParseInterval(QStringView text);
// The same without the range: what the text says, in or out of it.
std::optional<std::chrono::minutes> ReadInterval(QStringView text);
// "15 min", "2 h", "1 h 30 min", "24 h".
QString IntervalText(std::chrono::minutes interval);

// Why the watch cannot be kept as it is (no name, no keyword, an interval out of range); empty when
// it can.
QString WatchProblem(const Watch &watch);

} // namespace quorlin
