#include "engine/result_export.h"

#include "common/linked_file.h"
#include "files/atomic_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstring>

namespace quorlin {

namespace {

bool BreaksTextRow(QChar c)
{
    switch (c.unicode()) {
    case u'\t':
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case 0x85:   // next line
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
        return true;
    default:
        return false;
    }
}

// A spreadsheet runs a cell that begins with one of these as a formula; captions come from web
// pages, so such a field gets a leading apostrophe, as exports commonly do.
bool StartsLikeAFormula(const QString &value)
{
    static const QString starts = QStringLiteral("=+-@\t\r");
    return !value.isEmpty() && starts.contains(value.front());
}

// Quoted when the format needs it, and when blanks at either end might be trimmed by the reader.
QString CsvField(QString value)
{
    if (StartsLikeAFormula(value))
        value.prepend(QLatin1Char('\''));
    const bool blankAtEnd =
        !value.isEmpty()
        && (value.front() == u' ' || value.front() == u'\t' || value.back() == u' ' || value.back() == u'\t');
    const bool special = blankAtEnd || value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('"'))
                         || value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n'));
    if (!special)
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QString OneLine(const QString &value)
{
    QString line;
    line.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (!BreaksTextRow(c))
            line += c;
        else if (c != u'\r' || i + 1 == value.size() || value.at(i + 1) != u'\n')
            line += QLatin1Char(' ');
    }
    return line;
}

QString SuggestedResultFileName(const QString &keywords, const QDate &date)
{
    static const QString refused = QStringLiteral("/\\:*?\"<>|,");
    QString words = keywords;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QChar c = words.at(i);
        // A surrogate without its other half is no character at all.
        if (c.isHighSurrogate() && i + 1 < words.size() && words.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        const QChar::Category kind = c.category();
        if (refused.contains(c) || kind == QChar::Other_Control || kind == QChar::Other_Format || c.isSurrogate())
            words[i] = QLatin1Char(' ');
    }
    words = words.simplified();
    if (words.size() > SuggestedNameKeywordsMax) {
        words.truncate(SuggestedNameKeywordsMax);
        if (words.back().isHighSurrogate())
            words.chop(1);
        words = words.trimmed();
    }
    QStringList parts{QStringLiteral("quorlin")};
    if (!words.isEmpty())
        parts << words;
    parts << date.toString(Qt::ISODate);
    return parts.join(QLatin1Char(' ')) + QStringLiteral(".csv");
}

QString ResultsAsText(const QList<ListedResult> &rows)
{
    QString text;
    for (const ListedResult &row : rows)
        text += OneLine(row.caption) + QLatin1Char('\t') + OneLine(row.address) + QLatin1Char('\n');
    return text;
}

QByteArray ResultsAsCsv(const QList<ListedResult> &rows)
{
    QString csv = QStringLiteral("Caption,Address,New,Site\r\n");
    for (const ListedResult &row : rows) {
        csv += CsvField(row.caption) + QLatin1Char(',') + CsvField(row.address) + QLatin1Char(',')
               + (row.isNew ? QLatin1String("yes") : QLatin1String("no")) + QLatin1Char(',') + CsvField(row.site)
               + QLatin1String("\r\n");
    }
    return csv.toUtf8();
}

bool SaveResultsCsv(const QString &path, const QList<ListedResult> &rows, QString *error)
{
    // A replaced file keeps its permissions, and a link stays a link; a new file gets the
    // permissions of any new file.
    const QByteArray csv = ResultsAsCsv(rows);
    const auto failure = ReplaceFileAtomically(QFile::encodeName(LinkedFile(path)).toStdString(),
                                               std::string_view(csv.constData(), std::size_t(csv.size())));
    if (failure && error) {
        *error = QCoreApplication::translate("ResultExport", "The results could not be saved to '%1': %2.")
                     .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(failure->error)));
    }
    return !failure;
}

} // namespace quorlin
