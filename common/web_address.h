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

// A site row's address as the searches read it: without surrounding blanks, and read as an address
// typed by hand, so "www.example.com/forum" is an http address. Invalid for text that is none.
QUrl SiteRowUrl(const QString &address);

// What keeps a site row's address from being searched. A blank address is none: the row is unused.
enum class SiteAddressFault {
    None,
    NotWeb, // not http or https, or no address at all
    NoHost, // http or https without the site's name
};
SiteAddressFault CheckSiteAddress(const QString &address);
// The fault in a few words, in the user's language; empty for None.
QString SiteAddressFaultText(SiteAddressFault fault);

// Whether two rows' addresses read as the same page: the case of the scheme and the host, blanks
// around and an empty path against "/" make no difference. Blank addresses are never the same.
bool SameSiteAddress(const QString &a, const QString &b);

} // namespace quorlin
