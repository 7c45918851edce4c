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

// The host of an address as the user is to see it, without the port: an internationalized name
// decoded, unless its letters mix scripts as a look-alike of another site's name does ("apple.com"
// with a Cyrillic "a"), which stays in its ASCII form ("xn--pple-43d.com"). An IPv6 address is in
// brackets. Empty for an address without a host.
QString ShownHost(const QString &address);

} // namespace quorlin
