#include "common/caption_text.h"

#include "common/named_character_references.h"

#include <QStringView>

#include <algorithm>
#include <string_view>

namespace quorlin {

namespace {

constexpr char16_t ReplacementCharacter = 0xFFFD;

bool IsAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Control characters, spaces and no-break spaces all look like a gap between words.
bool IsBlankCharacter(char16_t c)
{
    return c <= 32 || c == 0xA0;
}

// The blanks that separate the parts of a tag.
bool IsTagSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// Text with no markup, no references and single spaces only between words is already as a reader
// sees it: the common case, returned without a copy.
// Marks that reorder the text around them: "apple \u202Egnp.exe" would show as "apple exe.png".
bool IsBidiControl(char16_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool IsTidyText(QStringView text)
{
    char16_t previous = u' '; // a leading space is not tidy
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == u'<' || c == u'&' || IsBidiControl(c) || (IsBlankCharacter(c) && (c != u' ' || previous == u' ')))
            return false;
        previous = c;
    }
    return previous != u' ' || text.isEmpty();
}

// Collects the visible text. A run of blanks becomes one space, written only when a word follows,
// so there is none at either end.
class CaptionWriter
{
public:
    explicit CaptionWriter(qsizetype capacity) { m_text.reserve(capacity); }

    void Append(char16_t c)
    {
        if (IsBidiControl(c))
            return;
        if (IsBlankCharacter(c)) {
            Separate();
            return;
        }
        if (m_spacePending) {
            m_text.append(QLatin1Char(' '));
            m_spacePending = false;
        }
        m_text.append(QChar(c));
    }

    void AppendCodePoint(char32_t code)
    {
        if (code <= 0xFFFF) {
            Append(static_cast<char16_t>(code));
            return;
        }
        Append(QChar::highSurrogate(code));
        m_text.append(QChar(QChar::lowSurrogate(code)));
    }

    void Separate() { m_spacePending = !m_text.isEmpty(); }

    QString Take() { return std::move(m_text); }

private:
    QString m_text;
    bool m_spacePending = false;
};

// Old pages write the characters of Windows-1252 with the numbers of C1 controls (&#150; for a
// dash); browsers show the Windows-1252 character, and so does the caption.
char32_t NumericReferenceCharacter(char32_t code)
{
    static constexpr char16_t Windows1252[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return ReplacementCharacter;
    if (code >= 0x80 && code <= 0x9F)
        return Windows1252[code - 0x80];
    return code;
}

int DigitValue(char16_t c, int base)
{
    if (IsAsciiDigit(c))
        return c - u'0';
    if (base == 16 && ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
        return (c | 0x20) - u'a' + 10;
    return -1;
}

// Decodes the character reference at `amp` when it is one, "&name;", "&#65;" or "&#x41;", and
// returns the position after it. Anything else, a reference without its ';' among them, is an
// ampersand as written, and the text after it is read again as text.
qsizetype ReadReference(QStringView html, qsizetype amp, CaptionWriter &caption)
{
    const qsizetype size = html.size();
    qsizetype i = amp + 1;
    if (i < size && html[i] == u'#') {
        ++i;
        int base = 10;
        if (i < size && (html[i] == u'x' || html[i] == u'X')) {
            base = 16;
            ++i;
        }
        const qsizetype digitsStart = i;
        char32_t code = 0;
        for (int digit; i < size && (digit = DigitValue(html[i].unicode(), base)) >= 0; ++i) {
            // Past the last code point the number only has to stay out of range, not grow.
            if (code <= 0x10FFFF)
                code = code * base + digit;
        }
        if (i > digitsStart && i < size && html[i] == u';') {
            caption.AppendCodePoint(NumericReferenceCharacter(code));
            return i + 1;
        }
    } else {
        const qsizetype nameEnd = std::min(size, i + LongestReferenceName + 1);
        while (i < nameEnd && (IsAsciiLetter(html[i].unicode()) || IsAsciiDigit(html[i].unicode())))
            ++i;
        if (i < size && html[i] == u';') {
            const char16_t character = NamedReferenceCharacter(html.sliced(amp + 1, i - amp - 1));
            if (character != 0) {
                caption.Append(character);
                return i + 1;
            }
        }
    }
    caption.Append(u'&');
    return amp + 1;
}

// The position after the next `c` at or after `from`; the end of the text when there is none.
qsizetype PastNext(QStringView html, qsizetype from, char16_t c)
{
    const qsizetype found = html.indexOf(QChar(c), from);
    return found < 0 ? html.size() : found + 1;
}

// The position after the '>' that closes a tag whose name ends at `i`. Attribute values are read as
// a browser reads them, so a '>' inside a quoted value does not close the tag.
qsizetype TagEnd(QStringView html, qsizetype i)
{
    const qsizetype size = html.size();
    while (i < size) {
        const char16_t c = html[i].unicode();
        ++i;
        if (c == u'>')
            return i;
        if (c != u'=')
            continue;
        while (i < size && IsTagSpace(html[i].unicode()))
            ++i;
        if (i == size)
            break;
        const char16_t quote = html[i].unicode();
        if (quote == u'"' || quote == u'\'') {
            i = PastNext(html, i + 1, quote);
        } else {
            while (i < size && !IsTagSpace(html[i].unicode()) && html[i] != u'>')
                ++i;
        }
    }
    return size;
}

// A tag name in lower case for comparing with known names; empty when it cannot be one of them.
std::string_view LowerTagName(QStringView name, char (&buffer)[16])
{
    if (name.size() > qsizetype(sizeof buffer))
        return {};
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (c > 0x7F)
            return {};
        buffer[i] = static_cast<char>(IsAsciiLetter(c) ? (c | 0x20) : c);
    }
    return {buffer, static_cast<std::size_t>(name.size())};
}

// Elements a browser shows on a line of their own: in a one-line caption the break is a space, so
// the words on either side stay apart.
bool BreaksLine(std::string_view name)
{
    static constexpr std::string_view LineBreaking[] = {
        "address", "article", "aside", "blockquote", "br",      "dd",    "div", "dl",     "dt", "figcaption", "figure",
        "footer",  "h1",      "h2",    "h3",         "h4",      "h5",    "h6",  "header", "hr", "li",         "main",
        "nav",     "ol",      "p",     "pre",        "section", "table", "td",  "th",     "tr", "ul"};
    return std::ranges::find(LineBreaking, name) != std::end(LineBreaking);
}

// The position after the end tag of a script or style whose start tag ends at `from`: what lies
// between is code, not text.
qsizetype RawTextEnd(QStringView html, qsizetype from, QStringView endTag)
{
    const qsizetype size = html.size();
    for (qsizetype found; (found = html.indexOf(endTag, from, Qt::CaseInsensitive)) >= 0;) {
        const qsizetype nameEnd = found + endTag.size();
        if (nameEnd == size || IsTagSpace(html[nameEnd].unicode()) || html[nameEnd] == u'/' || html[nameEnd] == u'>')
            return TagEnd(html, nameEnd);
        from = nameEnd;
    }
    return size;
}

struct Markup
{
    qsizetype end; // the position after it; where it starts when the '<' is text
    bool breaksLine = false;
};

// The tag, comment or declaration that starts with the '<' at `start`. As in HTML, a '<' followed by
// anything but a letter, '/', '!' or '?' is text.
Markup ReadMarkup(QStringView html, qsizetype start)
{
    const qsizetype size = html.size();
    qsizetype i = start + 1;
    if (i == size)
        return {start};
    const char16_t next = html[i].unicode();
    if (next == u'!') {
        // "<!-->" and "<!--->" are whole comments, so the search for "-->" starts at the first '-'.
        if (html.sliced(i + 1).startsWith(u"--")) {
            const qsizetype close = html.indexOf(u"-->", i + 1);
            return {close < 0 ? size : close + 3};
        }
        return {PastNext(html, i + 1, u'>')}; // <!DOCTYPE ...>, <![CDATA[ ... ]]>
    }
    if (next == u'?')
        return {PastNext(html, i + 1, u'>')};
    const bool endTag = next == u'/';
    if (endTag) {
        ++i;
        if (i == size)
            return {start};
        if (html[i] == u'>')
            return {i + 1};
        if (!IsAsciiLetter(html[i].unicode()))
            return {PastNext(html, i, u'>')};
    } else if (!IsAsciiLetter(next)) {
        return {start};
    }

    const qsizetype nameStart = i;
    while (i < size && !IsTagSpace(html[i].unicode()) && html[i] != u'/' && html[i] != u'>')
        ++i;
    char buffer[16];
    const std::string_view name = LowerTagName(html.sliced(nameStart, i - nameStart), buffer);
    const qsizetype end = TagEnd(html, i);
    if (!endTag && name == "script")
        return {RawTextEnd(html, end, u"</script")};
    if (!endTag && name == "style")
        return {RawTextEnd(html, end, u"</style")};
    return {end, BreaksLine(name)};
}

} // namespace

QString DisplayCaption(const QString &linkHtml)
{
    if (IsTidyText(linkHtml))
        return linkHtml;
    const QStringView html(linkHtml);
    // Decoding only ever shortens the text.
    CaptionWriter caption(html.size());
    qsizetype i = 0;
    while (i < html.size()) {
        const char16_t c = html[i].unicode();
        if (c == u'&') {
            i = ReadReference(html, i, caption);
        } else if (c == u'<') {
            const Markup markup = ReadMarkup(html, i);
            if (markup.end == i) {
                caption.Append(c);
                ++i;
            } else {
                if (markup.breaksLine)
                    caption.Separate();
                i = markup.end;
            }
        } else {
            caption.Append(c);
            ++i;
        }
    }
    return caption.Take();
}

} // namespace quorlin
