#pragma once

#include <QIcon>
#include <QString>

namespace quorlin {

// The application's icon in every size rendered from desktop/quorlin.svg.
QIcon QuorlinIcon();

// The name of the installed desktop entry, without ".desktop": the id it shares with the icon
// and the AppStream metadata.
QString QuorlinDesktopEntryName();

} // namespace quorlin
