#include "config/ini_text.h"

#include <QMap>
#include <QRegularExpression>

#include <algorithm>

namespace quorlin {

namespace {

struct IniLine
{
    qsizetype start = 0;   // its first byte
    qsizetype end = 0;     // one past its last byte (not counting a ';' comment after it)
    qsizetype equals = -1; // its first '=' outside quotes, or -1
};

bool IsIniSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool NextIniLine(QByteArrayView data, qsizetype &pos, IniLine &line)
{
    const qsizetype size = data.size();
    for (;;) {
        while (pos < size && IsIniSpace(data[pos]))
            ++pos;
        if (pos == size)
            return false;
        if (data[pos] != ';')
            break;
        while (pos < size && data[pos] != '\n' && data[pos] != '\r')
            ++pos;
    }
    line.start = pos;
    line.equals = -1;
    bool quoted = false;
    qsizetype i = pos;
    while (i < size) {
        const char c = data[i];
        if (c == '\\') {
            // The next byte is taken as it is; a backslash before a two-byte line break takes both.
            if (++i < size) {
                const char next = data[i++];
                if (i < size && ((next == '\n' && data[i] == '\r') || (next == '\r' && data[i] == '\n')))
                    ++i;
            }
            continue;
        }
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted) {
            if (c == '=' && line.equals < 0)
                line.equals = i;
            else if (c == '\n' || c == '\r' || c == ';')
                break;
        }
        ++i;
    }
    line.end = i;
    pos = i;
    return true;
}

// Past the end of the physical line that holds `pos`, its line break included.
qsizetype AfterPhysicalLine(QByteArrayView data, qsizetype pos)
{
    while (pos < data.size() && data[pos] != '\n' && data[pos] != '\r')
        ++pos;
    if (pos < data.size() && data[pos] == '\r')
        ++pos;
    if (pos < data.size() && data[pos] == '\n')
        ++pos;
    return pos;
}

struct IniLayout
{
    // The last line of each key, by its name as QSettings gives it: "key" in the root section,
    // "section/key" in another.
    QHash<QByteArray, IniLine> keys;
    // Where a new key of a section goes, by section ("" for the root).
    QHash<QByteArray, qsizetype> sectionEnds;
};

IniLayout ScanIni(QByteArrayView data)
{
    IniLayout layout;
    QByteArray section; // empty: the root section
    qsizetype pos = data.startsWith("\xef\xbb\xbf") ? 3 : 0;
    IniLine line;
    while (NextIniLine(data, pos, line)) {
        const QByteArrayView text = data.sliced(line.start, line.end - line.start);
        if (text.startsWith('[')) {
            const qsizetype close = text.indexOf(']');
            section = text.sliced(1, (close < 0 ? text.size() : close) - 1).trimmed().toByteArray();
            if (section.compare("general", Qt::CaseInsensitive) == 0)
                section.clear();
            layout.sectionEnds.insert(section, AfterPhysicalLine(data, line.end));
        } else if (line.equals >= 0) {
            const QByteArray key = data.sliced(line.start, line.equals - line.start).trimmed().toByteArray();
            layout.keys.insert(section.isEmpty() ? key : section + '/' + key, line);
            layout.sectionEnds.insert(section, AfterPhysicalLine(data, line.end));
        }
    }
    return layout;
}

// Where the value of a key line starts: past its '=' and the blanks after it.
qsizetype ValueStart(QByteArrayView data, const IniLine &line)
{
    qsizetype from = line.equals + 1;
    while (from < line.end && (data[from] == ' ' || data[from] == '\t'))
        ++from;
    return from;
}

QByteArray LineBreakOf(const QByteArray &text)
{
    const qsizetype newline = text.indexOf('\n');
    return newline > 0 && text[newline - 1] == '\r' ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
}

} // namespace

QHash<QByteArray, QByteArray> RawIniValues(QByteArrayView text)
{
    QHash<QByteArray, QByteArray> values;
    const IniLayout layout = ScanIni(text);
    for (auto key = layout.keys.cbegin(); key != layout.keys.cend(); ++key) {
        const qsizetype from = ValueStart(text, key.value());
        values.insert(key.key(), text.sliced(from, key->end - from).toByteArray());
    }
    return values;
}

QByteArray SpliceIniValues(const QByteArray &text, const IniKeyValues &keyValues)
{
    const IniLayout layout = ScanIni(text);
    const QByteArray lineBreak = LineBreakOf(text);
    struct Change
    {
        qsizetype from;
        qsizetype to;
        QByteArray bytes;
    };
    QList<Change> changes;
    QMap<qsizetype, QByteArray> addedAt;   // lines for sections the text has
    QMap<QByteArray, QByteArray> newLines; // lines for sections it lacks, in a new section each
    for (const auto &[name, value] : keyValues) {
        const auto found = layout.keys.constFind(name);
        if (found == layout.keys.cend()) {
            const qsizetype slash = name.indexOf('/');
            const QByteArray section = slash < 0 ? QByteArray() : name.first(slash);
            const QByteArray line = name.sliced(slash + 1) + '=' + value + lineBreak;
            const auto end = layout.sectionEnds.constFind(section);
            if (end != layout.sectionEnds.cend())
                addedAt[*end] += line;
            else
                newLines[section] += line;
            continue;
        }
        changes.append({ValueStart(text, *found), found->end, value});
    }
    if (!newLines.isEmpty()) {
        QByteArray sections;
        for (auto section = newLines.cbegin(); section != newLines.cend(); ++section)
            sections += '[' + (section.key().isEmpty() ? QByteArray("General") : section.key()) + ']' + lineBreak
                        + section.value();
        addedAt[text.size()] += sections;
    }
    for (auto added = addedAt.cbegin(); added != addedAt.cend(); ++added) {
        QByteArray bytes = added.value();
        // A section that ends the text without a line break gets one before the new lines.
        if (added.key() == text.size() && !text.isEmpty() && !text.endsWith('\n') && !text.endsWith('\r')
            && !bytes.startsWith(lineBreak))
            bytes.prepend(lineBreak);
        changes.append({added.key(), added.key(), bytes});
    }
    std::sort(changes.begin(), changes.end(), [](const Change &a, const Change &b) { return a.from > b.from; });
    QByteArray result = text;
    for (const Change &change : changes)
        result.replace(change.from, change.to - change.from, change.bytes);
    return result;
}

bool IsPlainIniName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^([A-Za-z][A-Za-z0-9_]*/)?[A-Za-z][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

} // namespace quorlin
