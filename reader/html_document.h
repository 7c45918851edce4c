#pragma once

#include "pages/browser.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace quorlin {

// The text of a document's bytes, decoded as a browser decodes them: by a byte order mark, else
// the charset of the Content-Type header, else a <meta> charset among the first 1024 bytes, else
// windows-1252. Nothing when the charset is one this reader cannot decode.
std::optional<QString> DecodeHtml(const QByteArray &bytes, const QByteArray &contentType);

// An HTML document read from its markup alone (gumbo, a conformant HTML5 parser), as the hidden
// pages read it where markup alone decides: the links of document.links (a and area elements with
// an href, in tree order, outside <template> and <noscript>, each address resolved against the
// document's <base> as a.href is), each with its inner markup serialised as innerHTML serialises
// it, and the text a reader of the page sees (the body's, without scripts, styles and what the
// markup hides). Scripts are not run and stylesheets not applied: where they change the page, the
// browser's read differs, and the checks of the reading choice find it.
PageContent ReadHtml(const QString &html, const QUrl &address, Browser::Read what);

// The address a link's href gives, as a.href gives it: parsed against the base, serialised as a
// browser serialises a URL; the attribute as written when it does not parse.
QString ResolveHref(const QString &href, const QUrl &base);

} // namespace quorlin
