#pragma once

#include <QString>

namespace quorlin {

// A link's inner HTML as it stands in the page, shown as a reader sees it: character references
// decoded, tags, comments and the content of scripts and styles removed, every run of blanks made
// one space and none at either end. A '<' that cannot start a tag is text; a tag or comment that is
// never closed runs to the end, as in a browser. Linear in the length of the text.
QString DisplayCaption(const QString &linkHtml);

} // namespace quorlin
