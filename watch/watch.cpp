/*
 * Turns a watch's interval and channels into text and back, and checks a watch before it is kept.
 * ReadInterval parses the text alone; ParseInterval adds the range check, which WatchProblem makes
 * too, with a message. ChannelName holds the channel spellings for both ChannelNames and
 * ReadChannels, so writing and reading agree.
 */
#include "watch/watch.h"

#include "common/web_address.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace quorlin {

using std::chrono::minutes;

minutes ClampedInterval(minutes interval)
{
    return std::clamp(interval, Watch::MinInterval, Watch::MaxInterval);
}

// Refuses what ClampedInterval would adjust: "14m" gives none, not 15 minutes, while "24h" passes,
// both bounds being allowed.
std::optional<minutes> ParseInterval(QStringView text)
{
    const auto interval = ReadInterval(text);
    if (!interval || *interval < Watch::MinInterval || *interval > Watch::MaxInterval)
        return std::nullopt;
    return interval;
}

std::optional<minutes> ReadInterval(QStringView text)
{
    // Parts may be left out but not reordered: "30m1h" does not match. The digit limits keep toInt
    // and the sum from overflowing.
    static const QRegularExpression form(QStringLiteral("^(?:(\\d{1,4})d)?(?:(\\d{1,5})h)?(?:(\\d{1,6})(?:min|m)?)?$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString compact = text.toString().remove(QLatin1Char(' '));
    const QRegularExpressionMatch match = form.match(compact);
    // With every part optional, the pattern also matches empty text.
    if (compact.isEmpty() || !match.hasMatch())
        return std::nullopt;
    // A part left out reads as 0, so "1h30m" is 0 + 60 + 30 = 90 minutes.
    const minutes interval = std::chrono::days(match.capturedView(1).toInt())
                             + std::chrono::hours(match.capturedView(2).toInt())
                             + minutes(match.capturedView(3).toInt());
    return interval;
}

QString IntervalText(minutes interval)
{
    // The cast drops the remainder: 90 minutes give 1 hour, leaving 30.
    const auto hours = std::chrono::duration_cast<std::chrono::hours>(interval);
    const minutes rest = interval - hours;
    if (hours.count() == 0)
        return QCoreApplication::translate("Watch", "%1 min").arg(rest.count());
    if (rest.count() == 0)
        return QCoreApplication::translate("Watch", "%1 h").arg(hours.count());
    return QCoreApplication::translate("Watch", "%1 h %2 min").arg(hours.count()).arg(rest.count());
}

QString ChannelName(Channel channel)
{
    switch (channel) {
    case Channel::Desktop:
        return QStringLiteral("desktop");
    case Channel::Email:
        return QStringLiteral("email");
    case Channel::Webhook:
        return QStringLiteral("webhook");
    case Channel::Feed:
        return QStringLiteral("feed");
    }
    return {};
}

QString ChannelNames(Channels channels)
{
    QStringList names;
    // Going by AllChannels keeps the order fixed, whatever order the flags were set in.
    for (const Channel channel : AllChannels)
        if (channels.testFlag(channel))
            names << ChannelName(channel);
    return names.join(QLatin1Char(','));
}

std::optional<Channels> ReadChannels(QStringView names)
{
    Channels channels;
    for (const QStringView name : names.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const auto named = std::find_if(AllChannels.cbegin(), AllChannels.cend(), [&](Channel channel) {
            return name.trimmed().compare(ChannelName(channel), Qt::CaseInsensitive) == 0;
        });
        // One unknown name refuses the whole list; empty text has no parts and gives an empty set.
        if (named == AllChannels.cend())
            return std::nullopt;
        channels |= *named;
    }
    return channels;
}

QString WatchProblem(const Watch &watch)
{
    if (watch.name.trimmed().isEmpty())
        return QCoreApplication::translate("Watch", "A watch needs a name.");
    if (!HasKeyword(watch.Query()))
        return QCoreApplication::translate("Watch", "A watch needs a keyword.");
    if (watch.interval < Watch::MinInterval || watch.interval > Watch::MaxInterval)
        return QCoreApplication::translate("Watch", "A watch runs every 15 minutes to 24 hours.");
    // The path is checked only while the feed channel is on; the webhook's address likewise.
    if (watch.channels.testFlag(Channel::Feed) && !QDir::isAbsolutePath(watch.feedPath))
        return QCoreApplication::translate("Watch", "A feed needs the full path of its file.");
    if (watch.channels.testFlag(Channel::Webhook) && !IsWebAddress(QUrl(watch.webhook.trimmed())))
        return QCoreApplication::translate("Watch", "A webhook needs an http or https address.");
    return {};
}

} // namespace quorlin
