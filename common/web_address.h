#pragma once

#include <QString>
#include <QUrl>

namespace quorlin {

// Web addresses are http or https with a host. They are all that the hidden browsers load and all
// that Quorlin hands to the desktop opener: local files, scripts, other programs' protocols and
// internal pages are neither loaded nor opened.
bool IsWebAddress(const QUrl &url);

// The address to open for a value from a brand slot or a web page: the value itself when it is a
// web address, otherwise an empty address.
QUrl WebLinkTarget(const QString &value);

} // namespace quorlin
