#pragma once

#include <QString>

#include <optional>

namespace quorlin {

// The XDG autostart entry that starts Quorlin in the tray at login:
// $XDG_CONFIG_HOME/autostart/<QuorlinDesktopEntryName()>.desktop.
QString AutostartEntryPath();

// Whether the entry is there and not turned off (Hidden=true, or X-GNOME-Autostart-enabled=false
// as the desktop's own session settings write it).
bool StartsAtLogin();

// Writes the entry that starts `programPath` with --tray, or removes it. None when done, or the
// sentence saying why not. Removing an entry that is not there is done.
std::optional<QString> SetStartAtLogin(bool on, const QString &programPath);

} // namespace quorlin
