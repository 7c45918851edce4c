#pragma once

#include <QString>
#include <QUrl>

namespace quorlin {

// How private the place an address points to is, ranked as Chromium's private network access
// ranks it: the public internet, then private networks (RFC 1918, unique local and link-local
// addresses), then this machine. Host names count as public, except localhost: what a name
// resolves to is not known before the request is made.
enum class AddressSpace { Public, Private, Local };

AddressSpace AddressSpaceOf(const QString &host);

// Whether a document at `from` may send a request to `to`: never to a more private space, so a
// public page reaches no router, printer or local port.
bool MayReach(const QUrl &from, const QUrl &to);

} // namespace quorlin
