#pragma once

#include <QString>

namespace quorlin {

// Holds one page's text at a time and finds keywords in it as whole words, ignoring letter case.
class TextBuffer final
{
public:
    void SetText(const QString &text);
    const QString &Text() const { return m_text; }

    // The zero-based position of the first whole-word occurrence of the word (which may be a
    // phrase) within the first `length` characters from `start`, or -1. An empty word is never
    // found. A whole word has no letter or digit, of any script, just before or just after it.
    qsizetype FindText(const QString &word, qsizetype start, qsizetype length) const;
    qsizetype FindText(const QString &word) const { return FindText(word, 0, m_text.size()); }

private:
    QString m_text;
    QString m_lower; // same length as m_text
};

} // namespace quorlin
