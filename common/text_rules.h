#pragma once

#include <QString>

namespace quorlin {

// The two text rules every search shares.

// Removes every leading and trailing character whose code is 32 or less (blanks and control characters).
inline QString Trimmed(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= 32)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 32)
        --last;
    return (first == 0 && last == text.size()) ? text : text.mid(first, last - first);
}

inline bool IsBlank(const QString &text)
{
    return Trimmed(text).isEmpty();
}

// Lower-cases letters of every script. Folding that would change the length (a few ligatures and
// special letters) keeps the original character, so positions stay the same.
inline QString LowerCased(const QString &text)
{
    QString lower = text.toLower();
    if (lower.size() == text.size())
        return lower;
    lower = text;
    for (QChar &c : lower)
        c = c.toLower();
    return lower;
}

} // namespace quorlin
