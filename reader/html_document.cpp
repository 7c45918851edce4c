/*
 * Turns a page's bytes into text and reads the links and the visible text out of its markup with
 * gumbo. A caller decodes with DecodeHtml first; ReadHtml then takes the noscript content out of
 * the markup, parses the rest once and walks the tree for links, text or both, with ResolveHref
 * giving each link its address. The tree points into the markup held in Source, and noscript
 * content is found again by byte offset, so that markup must stay unchanged until the reading
 * ends. The walks keep their own stacks on the heap, so deep nesting does not use up the call
 * stack.
 */
#include "reader/html_document.h"

#include <QByteArrayView>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>

#include <gumbo.h>
#include <iconv.h>

#include <cctype>
#include <cerrno>
#include <vector>

namespace quorlin {

namespace {

// --- Decoding -----------------------------------------------------------------------------------

// Windows-1252 where it differs from Latin-1: 0x80..0x9F. Zero: the byte stands for itself.
constexpr char16_t Windows1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                          0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Each byte gives exactly one UTF-16 unit, so no input fails: 0x80 takes entry 0 of the table,
// U+20AC, while 0xE9 lies outside the table's range and becomes U+00E9.
QString FromWindows1252(const QByteArray &bytes)
{
    // Left uninitialised because the loop writes every position: the string has as many characters
    // as there are bytes.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        *out++ = QChar(value >= 0x80 && value <= 0x9F ? Windows1252High[value - 0x80] : char16_t(value));
    }
    return text;
}

// Any other charset through the C library's iconv, a byte that does not decode becoming U+FFFD as
// a browser's decoder makes it.
std::optional<QString> FromCharset(const QByteArray &bytes, const QByteArray &charset)
{
    // The only way to return nothing: iconv knows no such charset. Bad bytes in a known charset
    // still give text.
    const iconv_t converter = iconv_open("UTF-8", charset.constData());
    if (converter == iconv_t(-1))
        return std::nullopt;
    const auto close = qScopeGuard([converter] { iconv_close(converter); });
    QByteArray utf8;
    utf8.reserve(bytes.size() * 2);
    char buffer[16384];
    // iconv's signature asks for a non-const pointer, but it only moves the pointer and does not
    // write to the input.
    char *in = const_cast<char *>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    while (inLeft > 0) {
        char *out = buffer;
        size_t outLeft = sizeof buffer;
        // iconv moves `in` and `out` and lowers both counts as it goes, so after any outcome the
        // buffer holds what was converted so far and `in` stands at the first byte not yet
        // converted.
        const size_t converted = iconv(converter, &in, &inLeft, &out, &outLeft);
        utf8.append(buffer, qsizetype(sizeof buffer - outLeft));
        if (converted != size_t(-1))
            break;
        // The buffer was full, not the input wrong: its content is already appended, and the next
        // round goes on from `in` with an empty buffer.
        if (errno == E2BIG)
            continue;
        // An invalid or cut-off sequence: one replacement character, and on past its first byte.
        utf8.append("\xEF\xBF\xBD");
        // Skipping a single byte lets the loop find its place again, and guarantees progress:
        // without it iconv would stop at the same byte for ever.
        ++in;
        --inLeft;
    }
    return QString::fromUtf8(utf8);
}

// Serves both a Content-Type header and a whole meta tag. The value may be quoted and ends at a
// quote, blank, semicolon, slash or closing bracket, so text/html; charset="UTF-8" gives utf-8.
// Lower case matters, since EncodingOf and DecodeHtml compare names exactly. Empty when no charset
// is named.
QByteArray CharsetIn(QByteArrayView text)
{
    static const QRegularExpression charset(QStringLiteral(R"(charset\s*=\s*["']?\s*([^"'\s;/>]+))"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = charset.match(QString::fromLatin1(text));
    return match.hasMatch() ? match.captured(1).toLatin1().toLower() : QByteArray();
}

// The <meta> that names a charset among the first 1024 bytes, as a browser's prescan finds it.
QByteArray MetaCharset(const QByteArray &bytes)
{
    static const QRegularExpression meta(QStringLiteral(R"(<meta[\s/][^>]*>)"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Latin-1 maps every byte to one character, so the search works before the encoding is known.
    // A tag that the 1024-byte cut leaves without its closing bracket does not match.
    const QString head = QString::fromLatin1(bytes.left(1024));
    // A meta tag without a charset, such as one for the viewport, is passed over; the first that
    // names one decides.
    for (auto it = meta.globalMatch(head); it.hasNext();) {
        const QByteArray charset = CharsetIn(it.next().captured(0).toLatin1());
        if (!charset.isEmpty())
            return charset;
    }
    return {};
}

// The encoding a label names, as the Encoding Standard maps labels; the label itself for the rest,
// which iconv knows by the same names.
QByteArray EncodingOf(const QByteArray &label)
{
    // Keys are in lower case, as CharsetIn returns them. Several labels lead to a wider encoding
    // than they name: latin1 is read as windows-1252, gb2312 as gbk.
    static const QHash<QByteArray, QByteArray> labels{
        {"utf-8", "utf-8"},
        {"utf8", "utf-8"},
        {"unicode-1-1-utf-8", "utf-8"},
        {"utf-16", "utf-8"},
        {"utf-16le", "utf-8"},
        {"utf-16be", "utf-8"},
        {"ascii", "windows-1252"},
        {"us-ascii", "windows-1252"},
        {"iso-8859-1", "windows-1252"},
        {"iso8859-1", "windows-1252"},
        {"latin1", "windows-1252"},
        {"l1", "windows-1252"},
        {"cp1252", "windows-1252"},
        {"windows-1252", "windows-1252"},
        {"x-cp1252", "windows-1252"},
        {"cp819", "windows-1252"},
        {"ibm819", "windows-1252"},
        {"iso_8859-1", "windows-1252"},
        {"gb2312", "gbk"},
        {"chinese", "gbk"},
        {"x-gbk", "gbk"},
        {"iso-8859-9", "windows-1254"},
        {"latin5", "windows-1254"},
        {"iso-8859-11", "windows-874"},
        {"tis-620", "windows-874"},
        {"euc-kr", "cp949"},
        {"ks_c_5601-1987", "cp949"},
        {"shift_jis", "cp932"},
        {"sjis", "cp932"},
        {"ms_kanji", "cp932"},
        {"windows-31j", "cp932"},
        {"big5", "big5-hkscs"},
    };
    // A label not listed goes on unchanged; if iconv does not know it either, FromCharset returns
    // nothing.
    return labels.value(label, label);
}

// --- The tree -----------------------------------------------------------------------------------

bool IsElement(const GumboNode *node)
{
    // gumbo gives template elements a node type of their own, yet both types keep their data in
    // v.element. Other nodes must not be read through v.element, which is one member of a union.
    return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}

// The namespace is checked too because SVG and MathML elements can share a tag value with HTML
// ones: an SVG title or link must not count as HTML's.
bool IsHtml(const GumboNode *node, GumboTag tag)
{
    return IsElement(node) && node->v.element.tag == tag && node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML;
}

QString Utf8(const char *text)
{
    return QString::fromUtf8(text);
}

// A piece is a stretch of the parsed markup with no null at its end, so the length has to be
// passed.
QString Utf8(const GumboStringPiece &piece)
{
    return QString::fromUtf8(piece.data, qsizetype(piece.length));
}

// The element's name as a serialiser writes it: lower case, but for SVG's names in mixed case.
QString TagName(const GumboNode *node)
{
    const GumboElement &element = node->v.element;
    if (element.tag != GUMBO_TAG_UNKNOWN && element.tag_namespace == GUMBO_NAMESPACE_HTML)
        return QString::fromLatin1(gumbo_normalized_tagname(element.tag));
    // An unknown or foreign element has to be named from the source text. That text is empty for
    // an element the parser itself inserted, which then falls back to gumbo's own name.
    GumboStringPiece name = element.original_tag;
    if (name.length == 0)
        return QString::fromLatin1(gumbo_normalized_tagname(element.tag));
    // Narrows the piece from the whole tag, with brackets and attributes, to the name alone.
    gumbo_tag_from_original_text(&name);
    if (element.tag_namespace == GUMBO_NAMESPACE_SVG) {
        // Gives a name only for SVG elements whose case needs adjusting, so foreignobject becomes
        // foreignObject; for others it is null and the lower-case name below is used.
        if (const char *adjusted = gumbo_normalize_svg_tagname(&name))
            return QString::fromLatin1(adjusted);
    }
    return Utf8(name).toLower();
}

// Puts back the prefix that the namespace stands for, but only when the name lacks it: href and
// xlink:href in the XLink namespace both give xlink:href.
QString AttributeName(const GumboAttribute *attribute)
{
    const QString name = Utf8(attribute->name);
    switch (attribute->attr_namespace) {
    case GUMBO_ATTR_NAMESPACE_XLINK:
        return name.startsWith(QLatin1String("xlink:")) ? name : QStringLiteral("xlink:") + name;
    case GUMBO_ATTR_NAMESPACE_XML:
        return name.startsWith(QLatin1String("xml:")) ? name : QStringLiteral("xml:") + name;
    case GUMBO_ATTR_NAMESPACE_XMLNS:
        return name == QLatin1String("xmlns") || name.startsWith(QLatin1String("xmlns:"))
                   ? name
                   : QStringLiteral("xmlns:") + name;
    case GUMBO_ATTR_NAMESPACE_NONE:
        break;
    }
    return name;
}

// The node must be a document or an element: any other type would be read through the wrong member
// of the union.
const GumboVector &Children(const GumboNode *node)
{
    return node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
}

const GumboNode *Child(const GumboNode *node, unsigned int index)
{
    return static_cast<const GumboNode *>(Children(node).data[index]);
}

// Void elements have no content and no end tag, so InnerHtml writes only their start tag. The list
// holds for HTML alone; a foreign element of the same name still gets its end tag.
bool IsVoid(const GumboNode *node)
{
    if (node->v.element.tag_namespace != GUMBO_NAMESPACE_HTML)
        return false;
    switch (node->v.element.tag) {
    case GUMBO_TAG_AREA:
    case GUMBO_TAG_BASE:
    case GUMBO_TAG_BASEFONT:
    case GUMBO_TAG_BGSOUND:
    case GUMBO_TAG_BR:
    case GUMBO_TAG_COL:
    case GUMBO_TAG_EMBED:
    case GUMBO_TAG_FRAME:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_IMG:
    case GUMBO_TAG_INPUT:
    case GUMBO_TAG_KEYGEN:
    case GUMBO_TAG_LINK:
    case GUMBO_TAG_META:
    case GUMBO_TAG_PARAM:
    case GUMBO_TAG_SOURCE:
    case GUMBO_TAG_TRACK:
    case GUMBO_TAG_WBR:
        return true;
    default:
        return false;
    }
}

// Text whose parent keeps it as written: the raw text elements.
bool KeepsTextRaw(const GumboNode *parent)
{
    if (!IsElement(parent) || parent->v.element.tag_namespace != GUMBO_NAMESPACE_HTML)
        return false;
    // Escaping here would change the content: a script's "a < b" would come out as "a &lt; b".
    // Noscript is not in the list because InnerHtml writes its content from Source.
    switch (parent->v.element.tag) {
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_XMP:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_NOEMBED:
    case GUMBO_TAG_NOFRAMES:
    case GUMBO_TAG_PLAINTEXT:
        return true;
    default:
        return false;
    }
}

// With scripting on, as in the hidden pages, a browser reads the content of a <noscript> as one
// text, not as elements; gumbo parses as with scripting off, and would make elements of it, or in
// the head move them out. So each noscript's content is taken out of the source before parsing,
// and kept by where its start tag now begins.
struct Source
{
    QByteArray markup;                        // what gumbo parses
    QHash<unsigned int, QByteArray> noscript; // the content of each noscript, by its tag's offset
};

// `at` is the place of the opening bracket. The character after the name must end it, so a tag
// named noscripts is not taken for noscript; markup that stops right after the name counts as
// ended. Case is ignored.
bool StartsTag(const QByteArray &markup, qsizetype at, const char *name)
{
    const qsizetype length = qsizetype(qstrlen(name));
    if (at + 1 + length > markup.size() || qstrnicmp(markup.constData() + at + 1, name, length) != 0)
        return false;
    const char after = at + 1 + length < markup.size() ? markup.at(at + 1 + length) : '>';
    return after == '>' || after == '/' || after == ' ' || after == '\t' || after == '\n' || after == '\r'
           || after == '\f';
}

// Where the tag that starts at `at` ends, past its '>', quoted values read as values.
qsizetype TagEnd(const QByteArray &markup, qsizetype at)
{
    // Holds the quote character that opened the current value, or 0 outside one. With the value
    // "x>y", the bracket between the quotes is passed over and the one after them ends the tag.
    char quote = 0;
    for (qsizetype i = at + 1; i < markup.size(); ++i) {
        const char c = markup.at(i);
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    // A tag that is never closed takes the rest of the markup.
    return markup.size();
}

// Finds the end tag from `from` on, in any case, and returns where it begins, so that the end tag
// itself stays in the markup. Without one the content runs to the end of the markup.
qsizetype CloseOf(const QByteArray &markup, qsizetype from, const char *name)
{
    const QByteArray close = QByteArray("</") + name;
    for (qsizetype at = from; (at = markup.indexOf("</", at)) >= 0; ++at) {
        if (qstrnicmp(markup.constData() + at, close.constData(), close.size()) == 0)
            return at;
    }
    return markup.size();
}

// Scans once from left to right, copying all but the noscript content. `copied` marks how far the
// source has been taken over and `at` where the search goes on; `copied` moves only when a
// noscript is found.
Source WithoutNoscriptContent(const QByteArray &markup)
{
    // The parser reads the content of these elements as text, so a noscript tag written inside a
    // script's string is no element and must not be cut out.
    static const char *const rawText[] = {"script", "style",  "textarea", "title",
                                          "xmp",    "iframe", "noembed",  "noframes"};
    Source source;
    source.markup.reserve(markup.size());
    qsizetype copied = 0;
    for (qsizetype at = 0; (at = markup.indexOf('<', at)) >= 0;) {
        // A noscript inside a comment is not an element either. A comment that is never closed
        // swallows the rest of the markup.
        if (markup.mid(at, 4) == "<!--") {
            const qsizetype end = markup.indexOf("-->", at + 4);
            at = end < 0 ? markup.size() : end + 3;
            continue;
        }
        // Only a letter after the bracket opens a start tag. End tags and stray brackets are
        // stepped over by one character.
        if (at + 1 >= markup.size() || !std::isalpha(static_cast<unsigned char>(markup.at(at + 1)))) {
            ++at;
            continue;
        }
        const qsizetype tagEnd = TagEnd(markup, at);
        const char *raw = nullptr;
        for (const char *name : rawText)
            if (StartsTag(markup, at, name))
                raw = name;
        if (raw) {
            at = CloseOf(markup, tagEnd, raw);
            continue;
        }
        if (!StartsTag(markup, at, "noscript")) {
            at = tagEnd;
            continue;
        }
        const qsizetype close = CloseOf(markup, tagEnd, "noscript");
        source.markup += markup.mid(copied, at - copied);
        // The key is the length of the output just before the tag is added, which is the offset
        // gumbo will report. If 8 bytes stand before the first noscript and its content is 100
        // bytes long, it is kept under 8, and a second noscript that began at byte 150 is kept
        // under 50.
        source.noscript.insert(unsigned(source.markup.size()), markup.mid(tagEnd, close - tagEnd));
        source.markup += markup.mid(at, tagEnd - at);
        copied = close;
        at = close;
    }
    // What follows the last noscript; with none found `copied` is still 0 and this takes over the
    // whole markup.
    source.markup += markup.mid(copied);
    return source;
}

// An offset with nothing kept under it gives an empty string. The content comes back as written,
// since with scripting on it is one raw text.
QString NoscriptContent(const GumboNode *node, const Source &source)
{
    return QString::fromUtf8(source.noscript.value(node->v.element.start_pos.offset));
}

// The two places escape different characters: quotes only in attribute values, angle brackets only
// in text; ampersands and no-break spaces in both. So a<"b" becomes a&lt;"b" as text and
// a<&quot;b&quot; as a value.
void AppendEscaped(QString &out, const QString &text, bool attribute)
{
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case 0x00A0:
            out += QLatin1String("&nbsp;");
            break;
        case u'"':
            out += attribute ? QLatin1String("&quot;") : QLatin1String("\"");
            break;
        case u'<':
            out += attribute ? QLatin1String("<") : QLatin1String("&lt;");
            break;
        case u'>':
            out += attribute ? QLatin1String(">") : QLatin1String("&gt;");
            break;
        default:
            out += ch;
        }
    }
}

// The children of `element` serialised as innerHTML serialises them, walked without recursion: a
// hostile page may nest deeper than any stack.
QString InnerHtml(const GumboNode *element, const Source &source)
{
    QString out;
    struct Step
    {
        const GumboNode *node;
        unsigned int next; // the next child to write
    };
    std::vector<Step> stack{{element, 0}};
    while (!stack.empty()) {
        Step &step = stack.back();
        // All children are written, so the element is closed. The node is copied out first,
        // because popping ends the life of what `step` refers to. The bottom entry is `element`
        // itself, whose own tags are not part of its inner markup.
        if (step.next >= Children(step.node).length) {
            const GumboNode *done = step.node;
            stack.pop_back();
            if (!stack.empty())
                out += QLatin1String("</") + TagName(done) + QLatin1Char('>');
            continue;
        }
        // The index moves on before the child is handled: pushing the child may move the vector's
        // storage and leave `step` dangling.
        const GumboNode *child = Child(step.node, step.next++);
        switch (child->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
            if (KeepsTextRaw(child->parent))
                out += Utf8(child->v.text.text);
            else
                AppendEscaped(out, Utf8(child->v.text.text), false);
            break;
        case GUMBO_NODE_CDATA:
            out += QLatin1String("<![CDATA[") + Utf8(child->v.text.text) + QLatin1String("]]>");
            break;
        case GUMBO_NODE_COMMENT:
            out += QLatin1String("<!--") + Utf8(child->v.text.text) + QLatin1String("-->");
            break;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE: {
            const QString name = TagName(child);
            out += QLatin1Char('<') + name;
            const GumboVector &attributes = child->v.element.attributes;
            for (unsigned int i = 0; i < attributes.length; ++i) {
                const auto *attribute = static_cast<const GumboAttribute *>(attributes.data[i]);
                out += QLatin1Char(' ') + AttributeName(attribute) + QLatin1String("=\"");
                AppendEscaped(out, Utf8(attribute->value), true);
                out += QLatin1Char('"');
            }
            out += QLatin1Char('>');
            if (IsVoid(child))
                break;
            // The parsed element is empty, since its content was cut out before parsing; the kept
            // source is written instead, and the node is not pushed, so the end tag is written
            // here.
            if (IsHtml(child, GUMBO_TAG_NOSCRIPT)) {
                out += NoscriptContent(child, source) + QLatin1String("</noscript>");
                break;
            }
            stack.push_back({child, 0});
            break;
        }
        case GUMBO_NODE_DOCUMENT:
            break;
        }
    }
    return out;
}

const GumboAttribute *AttributeOf(const GumboNode *node, const char *name)
{
    return gumbo_get_attribute(&node->v.element.attributes, name);
}

// Every element in tree order, except what a browser does not keep in the document's tree:
// template contents and, with scripting on, the content of <noscript>.
template <typename Visit>
void WalkElements(const GumboNode *root, Visit visit)
{
    std::vector<const GumboNode *> stack{root};
    while (!stack.empty()) {
        const GumboNode *node = stack.back();
        stack.pop_back();
        if (!IsElement(node) && node->type != GUMBO_NODE_DOCUMENT)
            continue;
        // When `visit` returns false only this node's subtree is skipped; the walk goes on with
        // what is left on the stack. The document node is walked through without being shown to
        // `visit`.
        if (node->type != GUMBO_NODE_DOCUMENT && !visit(node))
            continue;
        if (node->type == GUMBO_NODE_TEMPLATE || IsHtml(node, GUMBO_TAG_NOSCRIPT))
            continue;
        const GumboVector &children = Children(node);
        // Pushed last to first, so that the first child is popped next and the order stays that of
        // the tree.
        for (unsigned int i = children.length; i-- > 0;)
            stack.push_back(static_cast<const GumboNode *>(children.data[i]));
    }
}

// The frozen base URL: the first <base> with an href, resolved against the document's address.
QUrl BaseOf(const GumboNode *document, const QUrl &address)
{
    QUrl base = address;
    bool found = false;
    WalkElements(document, [&](const GumboNode *node) {
        // The walk cannot be stopped from here, so once a base is found every later node is turned
        // away with its subtree.
        if (found)
            return false;
        if (IsHtml(node, GUMBO_TAG_BASE)) {
            if (const GumboAttribute *href = AttributeOf(node, "href")) {
                const QUrl resolved(ResolveHref(Utf8(href->value), address));
                if (resolved.isValid() && !resolved.isRelative())
                    base = resolved;
                // Set even when the href does not resolve: the first base with an href decides,
                // and a later one is not tried. ResolveHref then returned the href as written, the
                // check above rejected it, and the document's own address stays the base.
                found = true;
            }
        }
        return true;
    });
    return base;
}

// Needs the final base, so BaseOf has to walk the whole document first: a base element applies to
// links before it too. An area has no content, so its inner markup is empty.
QList<PageLink> LinksOf(const GumboNode *document, const QUrl &base, const Source &source)
{
    QList<PageLink> links;
    WalkElements(document, [&](const GumboNode *node) {
        if (IsHtml(node, GUMBO_TAG_A) || IsHtml(node, GUMBO_TAG_AREA)) {
            if (const GumboAttribute *href = AttributeOf(node, "href"))
                links.append({ResolveHref(Utf8(href->value), base), InnerHtml(node, source)});
        }
        return true;
    });
    return links;
}

// --- The text a reader sees ---------------------------------------------------------------------

// What is never shown, or shows no text of its own.
bool ShowsNoText(const GumboNode *node)
{
    if (node->type == GUMBO_NODE_TEMPLATE)
        return true;
    if (node->v.element.tag_namespace != GUMBO_NAMESPACE_HTML)
        return false;
    switch (node->v.element.tag) {
    case GUMBO_TAG_HEAD:
    case GUMBO_TAG_TITLE:
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_NOSCRIPT:
    case GUMBO_TAG_TEMPLATE:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_OBJECT:
    case GUMBO_TAG_EMBED:
    case GUMBO_TAG_VIDEO:
    case GUMBO_TAG_AUDIO:
    case GUMBO_TAG_CANVAS:
    case GUMBO_TAG_TEXTAREA:
    case GUMBO_TAG_SELECT:
    case GUMBO_TAG_INPUT:
    case GUMBO_TAG_IMG:
    case GUMBO_TAG_MAP:
        return true;
    default:
        break;
    }
    // The presence of the attribute counts, whatever its value.
    if (AttributeOf(node, "hidden"))
        return true;
    if (const GumboAttribute *style = AttributeOf(node, "style")) {
        // The property must open the style or follow a semicolon, and the value must end at a word
        // boundary: "color:red; display:none" matches, "x-display:none" does not.
        static const QRegularExpression none(
            QStringLiteral(R"((^|;)\s*(display\s*:\s*none|visibility\s*:\s*hidden)\b)"),
            QRegularExpression::CaseInsensitiveOption);
        if (none.match(Utf8(style->value)).hasMatch())
            return true;
    }
    return false;
}

// Elements a line break or a cell's gap sets apart from their neighbours, as the default
// stylesheet lays them out.
bool StandsApart(const GumboNode *node)
{
    if (node->v.element.tag_namespace != GUMBO_NAMESPACE_HTML)
        return false;
    switch (node->v.element.tag) {
    case GUMBO_TAG_ADDRESS:
    case GUMBO_TAG_ARTICLE:
    case GUMBO_TAG_ASIDE:
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_BR:
    case GUMBO_TAG_CAPTION:
    case GUMBO_TAG_CENTER:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_DETAILS:
    case GUMBO_TAG_DIR:
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_DL:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_FIELDSET:
    case GUMBO_TAG_FIGCAPTION:
    case GUMBO_TAG_FIGURE:
    case GUMBO_TAG_FOOTER:
    case GUMBO_TAG_FORM:
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
    case GUMBO_TAG_HEADER:
    case GUMBO_TAG_HGROUP:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_LEGEND:
    case GUMBO_TAG_LI:
    case GUMBO_TAG_LISTING:
    case GUMBO_TAG_MAIN:
    case GUMBO_TAG_MENU:
    case GUMBO_TAG_NAV:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_P:
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_SECTION:
    case GUMBO_TAG_SUMMARY:
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_TBODY:
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TFOOT:
    case GUMBO_TAG_TH:
    case GUMBO_TAG_THEAD:
    case GUMBO_TAG_TR:
    case GUMBO_TAG_UL:
    case GUMBO_TAG_XMP:
        return true;
    default:
        return false;
    }
}

// Joins the text nodes under the body as they are, without collapsing blanks, and puts a line
// break before and after each element that stands apart. Two paragraphs holding a and b give a
// break, a, two breaks, b and a last break.
QString TextOf(const GumboNode *root)
{
    const GumboNode *body = nullptr;
    WalkElements(root, [&body](const GumboNode *node) {
        if (IsHtml(node, GUMBO_TAG_BODY) && !body)
            body = node;
        // Turns false once the body is found, so neither its content nor anything after it is
        // searched.
        return !body;
    });
    // A frameset document has no body, and so no text.
    if (!body)
        return {};
    QString text;
    struct Step
    {
        const GumboNode *node;
        unsigned int next;
    };
    std::vector<Step> stack{{body, 0}};
    while (!stack.empty()) {
        Step &step = stack.back();
        if (step.next >= step.node->v.element.children.length) {
            if (StandsApart(step.node))
                text += QLatin1Char('\n');
            stack.pop_back();
            continue;
        }
        const GumboNode *child = Child(step.node, step.next++);
        // Whitespace nodes count as text: dropping them would join words that only a blank between
        // two inline elements keeps apart.
        if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE || child->type == GUMBO_NODE_CDATA) {
            text += Utf8(child->v.text.text);
        } else if (IsElement(child) && !ShowsNoText(child)) {
            if (StandsApart(child))
                text += QLatin1Char('\n');
            // Only elements are pushed, which is why the loop may read v.element.children
            // directly. An element that shows no text is never pushed, so its whole subtree is
            // left out.
            stack.push_back({child, 0});
        }
    }
    return text;
}

} // namespace

std::optional<QString> DecodeHtml(const QByteArray &bytes, const QByteArray &contentType)
{
    // A byte order mark outranks any label and is cut off, so that it does not appear as a
    // character in the text.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    // Two bytes make one unit after the mark, and an odd last byte is dropped: 7 bytes give (7 -
    // 2) / 2 = 2 units.
    if (bytes.startsWith("\xFF\xFE"))
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    QByteArray label = CharsetIn(contentType);
    if (label.isEmpty())
        label = MetaCharset(bytes);
    const QByteArray encoding = label.isEmpty() ? QByteArray("windows-1252") : EncodingOf(label);
    if (encoding == "utf-8")
        return QString::fromUtf8(bytes);
    if (encoding == "windows-1252")
        return FromWindows1252(bytes);
    return FromCharset(bytes, encoding);
}

QString ResolveHref(const QString &href, const QUrl &base)
{
    // As a URL parser takes its input: no blanks or controls at the ends, no tabs or line breaks
    // anywhere, and in a web address a backslash is a slash.
    QString cleaned;
    cleaned.reserve(href.size());
    for (const QChar ch : href) {
        if (ch != u'\t' && ch != u'\n' && ch != u'\r')
            cleaned += ch;
    }
    qsizetype start = 0;
    qsizetype end = cleaned.size();
    while (start < end && cleaned.at(start).unicode() <= 0x20)
        ++start;
    while (end > start && cleaned.at(end - 1).unicode() <= 0x20)
        --end;
    cleaned = cleaned.mid(start, end - start);
    // Backslashes are changed only before the query or fragment, where they are plain data:
    // docs\x?q=a\b becomes docs/x?q=a\b.
    const qsizetype query = cleaned.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    const QString beforeQuery = query < 0 ? cleaned : cleaned.left(query);
    const bool special = base.scheme() == QLatin1String("http") || base.scheme() == QLatin1String("https")
                         || beforeQuery.startsWith(QLatin1String("http:"), Qt::CaseInsensitive)
                         || beforeQuery.startsWith(QLatin1String("https:"), Qt::CaseInsensitive);
    if (special)
        cleaned = QString(beforeQuery).replace(QLatin1Char('\\'), QLatin1Char('/')) + cleaned.mid(beforeQuery.size());

    const QUrl relative(cleaned, QUrl::TolerantMode);
    // An empty href means the base without its fragment. It needs its own case because QUrl holds
    // an empty URL to be invalid, which would otherwise end in the failure below.
    QUrl resolved = cleaned.isEmpty()    ? base.adjusted(QUrl::RemoveFragment)
                    : relative.isValid() ? base.resolved(relative)
                                         : QUrl();
    // Returns the attribute untouched, not the cleaned copy. BaseOf relies on this result being
    // recognisable as no absolute URL.
    if (!resolved.isValid() || resolved.isRelative())
        return href;
    const QString scheme = resolved.scheme();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        // A browser leaves out the scheme's default port, so http with 80 loses it while https
        // with 80 keeps it. Together with the slash for an empty path, this gives equal addresses
        // one spelling.
        if ((scheme == QLatin1String("http") && resolved.port() == 80)
            || (scheme == QLatin1String("https") && resolved.port() == 443))
            resolved.setPort(-1);
        if (resolved.path().isEmpty())
            resolved.setPath(QStringLiteral("/"));
    }
    return resolved.toString(QUrl::FullyEncoded);
}

PageContent ReadHtml(const QString &html, const QUrl &address, Browser::Read what)
{
    // gumbo reads UTF-8 and counts offsets in bytes, so the noscript offsets must be taken from
    // the same UTF-8 bytes. Declared before the output, `source` outlives the tree that points
    // into it.
    const Source source = WithoutNoscriptContent(html.toUtf8());
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0; // nothing here reads them
    GumboOutput *output = gumbo_parse_with_options(&options, source.markup.constData(), size_t(source.markup.size()));
    // Runs on every way out, after the content is built. The options must still exist then, as
    // gumbo frees the tree with the deallocator they name; the content holds its own strings and
    // outlives the tree.
    const auto destroy = qScopeGuard([&] { gumbo_destroy_output(&options, output); });
    PageContent content;
    // Each test names the one choice that leaves its part out, so any other value of `what` reads
    // both links and text from the same tree.
    if (what != Browser::Read::Text)
        content.links = LinksOf(output->document, BaseOf(output->document, address), source);
    if (what != Browser::Read::Links)
        content.bodyText = TextOf(output->document);
    return content;
}

} // namespace quorlin
