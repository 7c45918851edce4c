#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace quorlin {

// One result of a watch as its feed lists it.
struct FeedEntry
{
    QString caption;
    QString address;
    QString site;
    QDateTime firstSeen;
};

// A watch's results as an Atom 1.0 document (RFC 4287).
struct AtomFeed
{
    // A reader fetches the whole file each time: the oldest results beyond this are left out.
    static constexpr int MaxEntries = 200;
};

// The feed of a watch: titled "Quorlin: <watch>" with the query as its subtitle, updated at its
// newest entry (at now when it has none), linked to itself at selfPath (a local file). Entries are
// listed newest first, one per address (its first sighting), at most AtomFeed::MaxEntries. An
// entry's id is its address when that is an absolute http(s) URL, else urn:sha1:<hex of the
// address>, so that it stays the same from one write to the next. Characters XML cannot carry
// (most control characters) are left out; everything else comes through as text.
QByteArray AtomFeedText(const QString &watch, const QString &query, const QList<FeedEntry> &entries,
                        const QDateTime &now, const QString &selfPath);

// Replaces the file at path with the feed, atomically: a reader sees the old file or the new one,
// never a part. The folder must exist. False, with a sentence naming the file and the cause in
// *error, when the file cannot be written.
bool WriteAtomFeed(const QString &path, const QString &watch, const QString &query, const QList<FeedEntry> &entries,
                   const QDateTime &now, QString *error);

} // namespace quorlin
