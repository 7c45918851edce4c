#pragma once

#include <QStringView>

namespace quorlin {

// The longest name among the named character references known here, without '&' and ';'.
inline constexpr qsizetype LongestReferenceName = 8;

// The character a named character reference stands for, from its name without '&' and ';'
// ("amp", "eacute"); 0 for a name that is not known. Names are case-sensitive, as in HTML.
char16_t NamedReferenceCharacter(QStringView name);

} // namespace quorlin
