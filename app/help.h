#pragma once

#include <QString>

class QWidget;

namespace quorlin {

// The help file that ships beside the executable, for a help-file viewer.
inline constexpr char16_t HelpFileName[] = u"Quorlin.chm";
// The same pages as plain HTML, in this folder beside the executable: any web browser shows them.
inline constexpr char16_t HelpPagesFolder[] = u"help";

// What help is asked about: each has a page of its own.
enum class HelpTopic { Welcome, Keywords, QuickSearch, DeepSearch, Results };

// The page's file name, such as "keywords.htm".
QString HelpPageName(HelpTopic topic);

// The topic's HTML page in the help folder under directory; empty when it is not there.
QString FindHelpPage(const QString &directory, HelpTopic topic);

// The help file in directory, its name matched without regard to letter case (an exact match
// wins); empty when there is none.
QString FindHelpFile(const QString &directory);

// Opens the topic's page from the help folder beside the executable in directory in the user's web
// browser; the help file when the pages are missing. Says why in a message box over parent when
// neither is there or the desktop opens neither.
void OpenHelp(QWidget *parent, HelpTopic topic, const QString &directory);

} // namespace quorlin
