/*
 * Finds whole words in a stored text regardless of case: SetText keeps a lower-cased copy, and
 * FindText searches that copy, testing the code points on both sides of each hit.
 */
#include "search/text_buffer.h"

#include "common/text_rules.h"

namespace quorlin {

namespace {

// The code point that ends just before position `at`, or 0 at the start.
char32_t CodePointBefore(const QString &text, qsizetype at)
{
    if (at <= 0)
        return 0;
    const QChar last = text.at(at - 1);
    // A letter beyond U+FFFF takes two units, and either half alone would not count as a letter.
    if (last.isLowSurrogate() && at >= 2 && text.at(at - 2).isHighSurrogate())
        return QChar::surrogateToUcs4(text.at(at - 2), last);
    return last.unicode();
}

// The code point that starts at position `at`, or 0 at the end.
char32_t CodePointAt(const QString &text, qsizetype at)
{
    if (at >= text.size())
        return 0;
    const QChar first = text.at(at);
    if (first.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(first, text.at(at + 1));
    return first.unicode();
}

bool IsWordCharacter(char32_t codePoint)
{
    // 0 marks an edge of the text, so a word there can still be whole.
    return codePoint != 0 && QChar::isLetterOrNumber(codePoint);
}

} // namespace

void TextBuffer::SetText(const QString &text)
{
    m_text = text;
    m_lower = LowerCased(text);
}

qsizetype TextBuffer::FindText(const QString &word, qsizetype start, qsizetype length) const
{
    if (word.isEmpty())
        return -1;
    start = std::clamp<qsizetype>(start, 0, m_lower.size());
    const qsizetype end = std::min(m_lower.size(), start + std::max<qsizetype>(length, 0));
    const QString needle = LowerCased(word);
    // Moving on by one keeps overlapping hits: "a-a" in "ba-a-a" fails at 1 but matches at 3.
    for (qsizetype at = m_lower.indexOf(needle, start); at >= 0 && at + needle.size() <= end;
         at = m_lower.indexOf(needle, at + 1)) {
        // Neighbours come from the whole text, not just the window: "cat" within the first 3
        // characters of "cats" is refused.
        if (!IsWordCharacter(CodePointBefore(m_lower, at))
            && !IsWordCharacter(CodePointAt(m_lower, at + needle.size())))
            return at;
    }
    return -1;
}

} // namespace quorlin
