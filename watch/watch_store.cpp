/*
 * Maps watches to numbered rows of settings strings and back, a setting for each stored field.
 * Load and Save handle the whole table, while SaveRun and SaveDelivery change run values of one
 * row, which SaveOnRow finds by name under the change lock. AddRun writes the run values for both
 * Save and SaveRun, so the two store them alike. Rows count from 1 to MaxWatches, and a row with
 * an empty name holds no watch.
 */
#include "watch/watch_store.h"

#include "config/settings_keys.h"
#include "config/stored_sites.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <array>

namespace quorlin {

namespace {

// What the user sets. A new stored field needs its key here or in RunKeys: RowNames serves both
// Load's read and Save's clearing, so a key left out would be neither read nor cleared.
constexpr std::array DefinitionKeys{SettingKey::WatchName,     SettingKey::WatchKeywords, SettingKey::WatchCombinator,
                                    SettingKey::WatchDeepSite, SettingKey::WatchInterval, SettingKey::WatchChannels,
                                    SettingKey::WatchFeedPath, SettingKey::WatchWebhook};
constexpr std::array RunKeys{SettingKey::WatchLastEnded,   SettingKey::WatchLastEnd,   SettingKey::WatchLastError,
                             SettingKey::WatchLastNew,     SettingKey::WatchLastFound, SettingKey::WatchFailingSites,
                             SettingKey::WatchLastDelivery};

QStringList RowNames(int row)
{
    QStringList names;
    for (const SettingKey key : DefinitionKeys)
        names << SettingName(key, row);
    for (const SettingKey key : RunKeys)
        names << SettingName(key, row);
    return names;
}

// A value that is missing, unreadable or empty gives the setting's default, so callers cannot tell
// these cases apart.
QString ValueOf(const StoredStrings &values, SettingKey key, int row)
{
    const StoredString stored = values.value(SettingName(key, row));
    if (!stored.readable || stored.text.isEmpty())
        return SettingDefault(key);
    return stored.text;
}

// Kept as a JSON object of site and count: an address may hold any character.
QString FailingSitesText(const QMap<QString, int> &sites)
{
    if (sites.isEmpty())
        return {};
    QJsonObject object;
    for (auto it = sites.cbegin(); it != sites.cend(); ++it)
        object.insert(it.key(), it.value());
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// What is not such an object, or a count that is not a positive number, is left out.
QMap<QString, int> FailingSitesOf(const QString &text)
{
    QMap<QString, int> sites;
    // Text that is not JSON, or is JSON but no object, gives an empty object here, and so no
    // sites.
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        // toInt gives 0 for what is not a whole number, so "3" in quotes and 2.5 are dropped along
        // with 0 and negative counts.
        const int runs = it.value().toInt();
        if (runs > 0)
            sites.insert(it.key(), runs);
    }
    return sites;
}

Watch WatchOf(const StoredStrings &values, int row)
{
    Watch watch;
    watch.name = ValueOf(values, SettingKey::WatchName, row);
    watch.keywords = ValueOf(values, SettingKey::WatchKeywords, row);
    watch.choice = CombinatorNamed(ValueOf(values, SettingKey::WatchCombinator, row)).value_or(Combinator::Or);
    watch.deepSite = ValueOf(values, SettingKey::WatchDeepSite, row).trimmed();
    bool ok = false;
    const int minutes = ValueOf(values, SettingKey::WatchInterval, row).toInt(&ok);
    // A stored "5" becomes 15 minutes and "2000" becomes 1440; text that is no number gives 60.
    watch.interval = ClampedInterval(std::chrono::minutes(ok ? minutes : 60));
    watch.lastEnded = QDateTime::fromString(ValueOf(values, SettingKey::WatchLastEnded, row), Qt::ISODateWithMs);
    if (watch.lastEnded.isValid())
        watch.lastEnded = watch.lastEnded.toUTC();
    // An end counts only together with a valid time. Without one the watch reads as never run,
    // which also makes it due at once.
    watch.lastEnd =
        watch.lastEnded.isValid() ? WatchEndNamed(ValueOf(values, SettingKey::WatchLastEnd, row)) : Watch::End::Never;
    watch.lastError = ValueOf(values, SettingKey::WatchLastError, row);
    // Text that is no number reads as 0, and a negative count is raised to 0.
    watch.lastNew = std::max(0, ValueOf(values, SettingKey::WatchLastNew, row).toInt());
    watch.lastFound = std::max(0, ValueOf(values, SettingKey::WatchLastFound, row).toInt());
    watch.failingSites = FailingSitesOf(ValueOf(values, SettingKey::WatchFailingSites, row));
    // Channels that do not read as such leave the desktop's, as a watch had before there were others.
    watch.channels = ReadChannels(ValueOf(values, SettingKey::WatchChannels, row)).value_or(Channel::Desktop);
    watch.feedPath = ValueOf(values, SettingKey::WatchFeedPath, row).trimmed();
    watch.webhook = ValueOf(values, SettingKey::WatchWebhook, row).trimmed();
    watch.lastDelivery = ValueOf(values, SettingKey::WatchLastDelivery, row);
    return watch;
}

// Writes every run value even for a watch that never ran, because the row may have held another
// watch. When the second of three watches is deleted, the third moves to row 2, and its values
// must replace all that the deleted one left there.
void AddRun(StringValues &values, const Watch &watch, int row)
{
    // Both are needed, as WatchOf gives back Never for a row without a valid time.
    const bool ran = watch.lastEnd != Watch::End::Never && watch.lastEnded.isValid();
    values.append({SettingName(SettingKey::WatchLastEnded, row),
                   ran ? watch.lastEnded.toUTC().toString(Qt::ISODateWithMs) : QString()});
    values.append({SettingName(SettingKey::WatchLastEnd, row), ran ? WatchEndName(watch.lastEnd) : QString()});
    values.append({SettingName(SettingKey::WatchLastError, row), ran ? watch.lastError : QString()});
    values.append({SettingName(SettingKey::WatchLastNew, row), QString::number(ran ? watch.lastNew : 0)});
    values.append({SettingName(SettingKey::WatchLastFound, row), QString::number(ran ? watch.lastFound : 0)});
    values.append(
        {SettingName(SettingKey::WatchFailingSites, row), ran ? FailingSitesText(watch.failingSites) : QString()});
    values.append({SettingName(SettingKey::WatchLastDelivery, row), ran ? watch.lastDelivery : QString()});
}

// The name of every row, read first by a change that must find its row.
QStringList NameKeys()
{
    QStringList names;
    for (int row = 1; row <= WatchStore::MaxWatches; ++row)
        names << SettingName(SettingKey::WatchName, row);
    return names;
}

} // namespace

QString WatchEndName(Watch::End end)
{
    switch (end) {
    case Watch::End::Done:
        return QStringLiteral("Done");
    case Watch::End::Stopped:
        return QStringLiteral("Stopped");
    case Watch::End::Failed:
        return QStringLiteral("Failed");
    // Never has no stored name; the empty text reads back as Never.
    case Watch::End::Never:
        break;
    }
    return {};
}

// Compares with WatchEndName's own results, so each spelling stands in one place; letter case
// matters.
Watch::End WatchEndNamed(const QString &name)
{
    for (const Watch::End end : {Watch::End::Done, Watch::End::Stopped, Watch::End::Failed})
        if (name == WatchEndName(end))
            return end;
    return Watch::End::Never;
}

QList<Watch> WatchStore::Load() const
{
    QStringList names;
    for (int row = 1; row <= MaxWatches; ++row)
        names << RowNames(row);
    // Reads all rows in one call: 15 values for each of 100 rows, 1500 names.
    const StoredStrings values = m_store.ReadStrings(names);
    QList<Watch> watches;
    for (int row = 1; row <= MaxWatches; ++row) {
        Watch watch = WatchOf(values, row);
        // A nameless row is skipped and does not end the list. With rows 1 and 3 named, two
        // watches load; saving them again fills rows 1 and 2 and clears row 3.
        if (!watch.name.trimmed().isEmpty())
            watches.append(std::move(watch));
    }
    return watches;
}

void WatchStore::Save(const QList<Watch> &watches) const
{
    // Checked before anything is written, so a list that is too long leaves the stored watches as
    // they were.
    if (watches.size() > MaxWatches)
        throw StoreError(QStringLiteral("There can be at most %1 watches.").arg(MaxWatches));
    // Only the names are needed, to tell which rows past the end of the list still hold something
    // to clear.
    const StoredStrings stored = m_store.ReadStrings(NameKeys());

    StringValues values;
    for (int row = 1; row <= MaxWatches; ++row) {
        if (row <= watches.size()) {
            const Watch &watch = watches[row - 1];
            values.append({SettingName(SettingKey::WatchName, row), watch.name.trimmed()});
            values.append({SettingName(SettingKey::WatchKeywords, row), watch.keywords});
            values.append({SettingName(SettingKey::WatchCombinator, row), CombinatorName(watch.choice)});
            values.append({SettingName(SettingKey::WatchDeepSite, row), watch.deepSite.trimmed()});
            values.append({SettingName(SettingKey::WatchInterval, row),
                           QString::number(ClampedInterval(watch.interval).count())});
            values.append({SettingName(SettingKey::WatchChannels, row), ChannelNames(watch.channels)});
            values.append({SettingName(SettingKey::WatchFeedPath, row), watch.feedPath.trimmed()});
            values.append({SettingName(SettingKey::WatchWebhook, row), watch.webhook.trimmed()});
            AddRun(values, watch, row);
        } else if (!stored.value(SettingName(SettingKey::WatchName, row)).text.isEmpty()) {
            // A row no longer used: its name goes, so it reads as no watch.
            for (const QString &name : RowNames(row))
                values.append({name, QString()});
        }
    }
    m_store.WriteStrings(values);
}

// Leaves the watch's definition alone, so a change the user made to it during the run is kept.
// AddRun writes lastDelivery as well, so a SaveRun made after SaveDelivery replaces the failures
// recorded there with those in `ran`.
bool WatchStore::SaveRun(const Watch &ran) const
{
    return SaveOnRow(ran.name, [&ran](int row) {
        StringValues values;
        AddRun(values, ran, row);
        return values;
    });
}

bool WatchStore::SaveDelivery(const QString &name, const QString &failures) const
{
    return SaveOnRow(name, [&failures](int row) {
        return StringValues{{SettingName(SettingKey::WatchLastDelivery, row), failures}};
    });
}

// The values are built by a callback because the row number is known only once the name is found;
// when the watch is gone, the callback is not called and nothing is written.
bool WatchStore::SaveOnRow(const QString &name, const std::function<StringValues(int row)> &values) const
{
    const auto lock = m_store.LockChanges(); // the row found is the row written
    const StoredStrings names = m_store.ReadStrings(NameKeys());
    for (int row = 1; row <= MaxWatches; ++row) {
        // Trimmed on both sides, since Save stores names trimmed while a caller may hold the name
        // as typed. The first match is taken.
        if (names.value(SettingName(SettingKey::WatchName, row)).text.trimmed() == name.trimmed()) {
            m_store.WriteStrings(values(row));
            return true;
        }
    }
    return false;
}

bool WatchStore::Paused() const
{
    try {
        // A store that cannot be read counts as not paused; SetPaused, in contrast, lets the error
        // through to its caller.
        return IsFlagSet(m_store.ReadString(SettingName(SettingKey::WatchingPaused)));
    } catch (const StoreError &) {
        return false;
    }
}

void WatchStore::SetPaused(bool paused) const
{
    m_store.WriteString(SettingName(SettingKey::WatchingPaused), QString(FlagChar(paused)));
}

} // namespace quorlin
