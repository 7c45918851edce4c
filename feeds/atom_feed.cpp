#include "feeds/atom_feed.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QUrl>
#include <QXmlStreamWriter>

#include <algorithm>

namespace quorlin {

namespace {

bool XmlAllows(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c < 0x7F) || (c > 0x9F && c <= 0xD7FF)
           || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// XML 1.0 has no way to carry most control characters, nor a lone surrogate: they are dropped
// rather than making the whole feed unreadable. The C1 controls it allows but discourages go too,
// as readers take them for Windows-1252 punctuation.
QString XmlSafe(const QString &text)
{
    QString safe;
    safe.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            safe += c;
            safe += text.at(++i);
        } else if (!c.isSurrogate() && XmlAllows(c.unicode())) {
            safe += c;
        }
    }
    return safe;
}

// A parser turns a raw carriage return into a line feed: it goes as a character reference so that
// the text reads back as it was.
void WriteText(QXmlStreamWriter &xml, const QString &name, const QString &text, bool typed = false)
{
    xml.writeStartElement(name);
    if (typed)
        xml.writeAttribute(QStringLiteral("type"), QStringLiteral("text"));
    const QStringList parts = XmlSafe(text).split(QLatin1Char('\r'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            xml.writeEntityReference(QStringLiteral("#13"));
        if (!parts[i].isEmpty())
            xml.writeCharacters(parts[i]);
    }
    xml.writeEndElement();
}

QString Rfc3339(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODate);
}

QString Sha1Urn(const QString &text)
{
    return QStringLiteral("urn:sha1:")
           + QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// An address that is a web URL is already a unique, lasting IRI; anything else is hashed into one.
QString EntryId(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty())
        return url.toString(QUrl::FullyEncoded);
    return Sha1Urn(address);
}

struct Listed
{
    QString id;
    FeedEntry entry;
};

// One entry per id, from its first sighting, newest first; ties go by id so that a rewrite of the
// same results is the same file.
QList<Listed> Arranged(const QList<FeedEntry> &entries, const QDateTime &now)
{
    QHash<QString, qsizetype> byId;
    QList<Listed> listed;
    for (const FeedEntry &entry : entries) {
        Listed item{EntryId(entry.address), entry};
        if (!item.entry.firstSeen.isValid())
            item.entry.firstSeen = now;
        const auto found = byId.constFind(item.id);
        if (found == byId.cend()) {
            byId.insert(item.id, listed.size());
            listed.append(item);
        } else if (item.entry.firstSeen < listed[*found].entry.firstSeen) {
            listed[*found] = item;
        }
    }
    std::sort(listed.begin(), listed.end(), [](const Listed &a, const Listed &b) {
        if (a.entry.firstSeen != b.entry.firstSeen)
            return a.entry.firstSeen > b.entry.firstSeen;
        return a.id < b.id;
    });
    if (listed.size() > AtomFeed::MaxEntries)
        listed.resize(AtomFeed::MaxEntries);
    return listed;
}

} // namespace

QByteArray AtomFeedText(const QString &watch, const QString &query, const QList<FeedEntry> &entries,
                        const QDateTime &now, const QString &selfPath)
{
    const QList<Listed> listed = Arranged(entries, now);
    QByteArray text;
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeDefaultNamespace(QStringLiteral("http://www.w3.org/2005/Atom"));
    xml.writeStartElement(QStringLiteral("feed"));
    // The watch's name, not where the file lies, makes the feed: a moved file is the same feed.
    WriteText(xml, QStringLiteral("id"), Sha1Urn(QStringLiteral("quorlin-watch:") + watch));
    WriteText(xml, QStringLiteral("title"), QStringLiteral("Quorlin: ") + watch, true);
    if (!query.isEmpty())
        WriteText(xml, QStringLiteral("subtitle"),
                  QCoreApplication::translate("quorlin::AtomFeed", "Keywords: %1").arg(query), true);
    WriteText(xml, QStringLiteral("updated"), Rfc3339(listed.isEmpty() ? now : listed.first().entry.firstSeen));
    xml.writeEmptyElement(QStringLiteral("link"));
    xml.writeAttribute(QStringLiteral("rel"), QStringLiteral("self"));
    xml.writeAttribute(QStringLiteral("type"), QStringLiteral("application/atom+xml"));
    xml.writeAttribute(QStringLiteral("href"),
                       QUrl::fromLocalFile(QFileInfo(selfPath).absoluteFilePath()).toString(QUrl::FullyEncoded));
    xml.writeStartElement(QStringLiteral("author"));
    WriteText(xml, QStringLiteral("name"), QStringLiteral("Quorlin"));
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("generator"));
    xml.writeCharacters(QStringLiteral("Quorlin"));
    xml.writeEndElement();

    for (const Listed &item : listed) {
        const FeedEntry &entry = item.entry;
        xml.writeStartElement(QStringLiteral("entry"));
        WriteText(xml, QStringLiteral("id"), item.id);
        WriteText(xml, QStringLiteral("title"), entry.caption, true);
        xml.writeEmptyElement(QStringLiteral("link"));
        xml.writeAttribute(QStringLiteral("rel"), QStringLiteral("alternate"));
        xml.writeAttribute(QStringLiteral("href"), XmlSafe(entry.address));
        WriteText(xml, QStringLiteral("updated"), Rfc3339(entry.firstSeen));
        WriteText(xml, QStringLiteral("published"), Rfc3339(entry.firstSeen));
        WriteText(xml, QStringLiteral("summary"),
                  QCoreApplication::translate("quorlin::AtomFeed", "Found on %1").arg(entry.site), true);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return text;
}

bool WriteAtomFeed(const QString &path, const QString &watch, const QString &query, const QList<FeedEntry> &entries,
                   const QDateTime &now, QString *error)
{
    const QByteArray text = AtomFeedText(watch, query, entries, now, path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        if (error)
            *error = QCoreApplication::translate("quorlin::AtomFeed", "Could not write the feed %1: %2")
                         .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    return true;
}

} // namespace quorlin
