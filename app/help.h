#pragma once

#include <QString>

namespace quorlin {

// The help file that ships beside the executable.
inline constexpr char16_t HelpFileName[] = u"Quorlin.chm";

// The help file in directory, its name matched without regard to letter case (an exact match
// wins); empty when there is none.
QString FindHelpFile(const QString &directory);

// Hands the help file in directory to the desktop opener; does nothing when there is none.
void OpenHelpFile(const QString &directory);

} // namespace quorlin
