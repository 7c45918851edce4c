/*
 * Turns site rows into two exchange forms, a plain list with one site per line and OPML, reads
 * both back, and merges what was read into a site table. Reading picks the form from the data
 * itself, and either reader passes its candidate rows through one address check, so a bad entry
 * becomes a problem text while the good ones are kept. Export starts from the rows whose address
 * is not blank. Merging works on a copy of the table, so the caller's table changes completely or
 * not at all.
 */
#include "config/site_exchange.h"

#include "common/text_rules.h"
#include "common/web_address.h"
#include "config/settings_keys.h"
#include "config/stored_sites.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace quorlin {

namespace {

// ReadLines and SitesAsLines share these words. Changing one makes lines exported earlier with the
// old word fail as unknown.
const QString ForumWord = QStringLiteral("forum");
const QString NoSearchWord = QStringLiteral("no-search");
const QString AllLinksWord = QStringLiteral("all-links");

QString Problem(const QString &where, const QString &why)
{
    return QCoreApplication::translate("SiteExchange", "%1: %2").arg(where, why);
}

// The row, or a problem with its address.
bool Checked(const SiteRow &row, const QString &where, SiteImport &import)
{
    // A faulty address costs only its own row: the problem is recorded and the reader carries on
    // with the next entry.
    const SiteAddressFault fault = CheckSiteAddress(row.address);
    if (fault != SiteAddressFault::None) {
        import.problems << Problem(where, SiteAddressFaultText(fault));
        return false;
    }
    import.rows << row;
    return true;
}

void ReadLines(const QByteArray &data, SiteImport &import)
{
    // Splitting at the line feed alone also copes with CRLF files, because trimming each line
    // removes the carriage return.
    const QStringList lines = QString::fromUtf8(data).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Blank and comment lines count too, so the number matches what a text editor shows.
        const QString where = QCoreApplication::translate("SiteExchange", "line %1").arg(i + 1);
        QStringList words = line.split(QRegularExpression(QStringLiteral("\\s+")));
        // The line is trimmed and not empty, so a first word exists; taking it out leaves just the
        // option words for the loop. Without options a site is searched, is no forum and does not
        // follow all links.
        SiteRow row{words.takeFirst(), true, false, false};
        bool known = true;
        for (const QString &word : std::as_const(words)) {
            if (word == ForumWord)
                row.forum = true;
            else if (word == NoSearchWord)
                row.search = false;
            else if (word == AllLinksWord)
                row.followAllLinks = true;
            else {
                import.problems << Problem(
                    where, QCoreApplication::translate("SiteExchange", "unknown word \u201c%1\u201d after the address")
                               .arg(word));
                // The scan goes on after an unknown word, so each one on the line is reported, but
                // the row itself is dropped.
                known = false;
            }
        }
        if (known)
            Checked(row, where, import);
    }
}

// The default applies only when the attribute is absent. A present value other than exactly "true"
// means off, so quorlinSearch="1" turns searching off although its default is on.
bool IsOn(const QXmlStreamAttributes &attributes, const QString &name, bool otherwise)
{
    if (!attributes.hasAttribute(name))
        return otherwise;
    return attributes.value(name) == QLatin1String("true");
}

void ReadOpml(const QByteArray &data, SiteImport &import)
{
    QXmlStreamReader xml(data);
    int outline = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"outline")
            continue;
        // Counted before the address is looked at, so folders take a number too: a bad site inside
        // the first folder is reported as "outline 2".
        ++outline;
        const QXmlStreamAttributes attributes = xml.attributes();
        // A site's address where outliners put it; a folder of outlines has none.
        QString address = attributes.value(QStringLiteral("htmlUrl")).toString();
        if (address.isEmpty())
            address = attributes.value(QStringLiteral("url")).toString();
        if (address.isEmpty())
            address = attributes.value(QStringLiteral("xmlUrl")).toString();
        if (address.trimmed().isEmpty())
            continue;
        const SiteRow row{address.trimmed(), IsOn(attributes, QStringLiteral("quorlinSearch"), true),
                          IsOn(attributes, QStringLiteral("quorlinForum"), false),
                          IsOn(attributes, QStringLiteral("quorlinAllLinks"), false)};
        Checked(row, QCoreApplication::translate("SiteExchange", "outline %1").arg(outline), import);
    }
    // Rows read before the XML broke off stay in the import, next to this problem.
    if (xml.hasError())
        import.problems << Problem(QCoreApplication::translate("SiteExchange", "line %1").arg(xml.lineNumber()),
                                   xml.errorString());
}

// Looks no further than the root element. Broken XML after an opml root therefore still goes to
// ReadOpml, which reports the error, while text that is not XML is read as lines.
bool IsOpml(const QByteArray &data)
{
    QXmlStreamReader xml(data);
    return xml.readNextStartElement() && xml.name() == u"opml";
}

} // namespace

// A flag that is off is given as empty text rather than left out, so saving these values also
// clears a flag stored earlier for that row.
StringValues SiteRowValues(int number, const SiteRow &row)
{
    return {{SettingName(SettingKey::SiteAddress, number), row.address},
            {SettingName(SettingKey::SiteSearched, number), row.search ? QString(FlagChar(true)) : QString()},
            {SettingName(SettingKey::SiteForum, number), row.forum ? QString(FlagChar(true)) : QString()},
            {SettingName(SettingKey::SiteFollowAll, number), row.followAllLinks ? QString(FlagChar(true)) : QString()}};
}

QList<NumberedSite> ListedSites(const SiteTable &table)
{
    QList<NumberedSite> sites;
    for (int number = 1; number <= SiteRowCount; ++number) {
        // Each site keeps its table number: with rows 1 and 3 filled, the list holds 1 and 3, not
        // 1 and 2.
        if (!IsBlank(table.Row(number).address))
            sites.append({number, table.Row(number)});
    }
    return sites;
}

QString SitesAsLines(const QList<NumberedSite> &sites)
{
    QString text;
    for (const NumberedSite &site : sites) {
        // Only departures from the defaults of ReadLines are written, so an unsearched forum
        // becomes its address followed by "forum no-search", and a plain searched site is the
        // address alone.
        QStringList words{site.row.address.trimmed()};
        if (site.row.forum)
            words << ForumWord;
        if (!site.row.search)
            words << NoSearchWord;
        if (site.row.followAllLinks)
            words << AllLinksWord;
        text += words.join(QLatin1Char(' ')) + QLatin1Char('\n');
    }
    return text;
}

QByteArray SitesAsOpml(const QList<NumberedSite> &sites)
{
    QByteArray opml;
    QXmlStreamWriter xml(&opml);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("opml"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("2.0"));
    xml.writeStartElement(QStringLiteral("head"));
    xml.writeTextElement(QStringLiteral("title"), QStringLiteral("Quorlin sites"));
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("body"));
    const auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    for (const NumberedSite &site : sites) {
        const QString address = site.row.address.trimmed();
        // The attributes written next belong to this element, which stays open for them until
        // something else is written.
        xml.writeEmptyElement(QStringLiteral("outline"));
        xml.writeAttribute(QStringLiteral("type"), QStringLiteral("link"));
        xml.writeAttribute(QStringLiteral("text"), address);
        xml.writeAttribute(QStringLiteral("url"), address);
        xml.writeAttribute(QStringLiteral("htmlUrl"), address);
        xml.writeAttribute(QStringLiteral("quorlinSearch"), flag(site.row.search));
        xml.writeAttribute(QStringLiteral("quorlinForum"), flag(site.row.forum));
        xml.writeAttribute(QStringLiteral("quorlinAllLinks"), flag(site.row.followAllLinks));
    }
    // Also closes the body and opml elements, which are still open here.
    xml.writeEndDocument();
    return opml;
}

SiteImport ReadSiteList(const QByteArray &data)
{
    SiteImport import;
    if (IsOpml(data))
        ReadOpml(data, import);
    else
        ReadLines(data, import);
    return import;
}

SitesAdded AddSites(SiteTable &table, const QList<SiteRow> &rows)
{
    // Rows go into this copy first, so running out of room part way leaves the caller's table as
    // it was.
    SiteTable changed = table;
    SitesAdded result;
    int next = 1;
    for (const SiteRow &row : rows) {
        bool there = false;
        // Searching the copy also catches a site that appears twice in the incoming rows: the
        // second counts as already there.
        for (int number = 1; number <= SiteRowCount && !there; ++number)
            there = SameSiteAddress(changed.Row(number).address, row.address);
        if (there) {
            ++result.alreadyThere;
            continue;
        }
        // The search resumes where it last stopped, since no row before it becomes blank again.
        // Gaps are filled in order: with rows 1 and 3 taken, new sites go to 2, then 4.
        while (next <= SiteRowCount && !IsBlank(changed.Row(next).address))
            ++next;
        if (next > SiteRowCount) {
            // Reached only by a new site, so a full table still accepts a list whose sites it
            // already has. The added count then covers rows placed in the discarded copy, so check
            // fits first.
            result.fits = false;
            return result;
        }
        changed.Row(next) = row;
        ++result.added;
    }
    table = changed;
    return result;
}

} // namespace quorlin
