/*
 * Builds the JavaScript that runs inside a page, one script to read its links and text and one to
 * probe how far it has loaded, and turns the answer of the first into a PageContent. The read
 * script and its parser share the flat link list and the key names, so they must change together.
 */
#include "search/page_script.h"

#include <QVariantMap>

namespace quorlin {

// Inside the script a link is pushed only after both its values were obtained, so one that throws
// is left out whole and the pairs stay aligned. An SVG link has an object as href, whose baseVal
// holds the address. Without a body the text comes from the root element.
QString PageReadScript(Browser::Read what)
{
    // Links come back as one flat list [href0, html0, href1, html1, ...]: cheaper to carry over
    // than one object per link on pages with thousands of links.
    static const QString script = QStringLiteral(R"JS(
(function (wantLinks, wantText) {
    var result = { links: [], text: "", size: 0 };
    try {
        var entries = performance.getEntriesByType("navigation");
        result.size = entries.length ? entries[0].decodedBodySize : 0;
    } catch (e) {
    }
    if (wantLinks) try {
        var links = document.links || [];
        for (var i = 0; i < links.length; ++i) {
            try {
                var a = links[i];
                var href = a.href;
                if (typeof href !== "string")
                    href = (href && typeof href.baseVal === "string") ? href.baseVal : "";
                var html = a.innerHTML;
                result.links.push(href, typeof html === "string" ? html : "");
            } catch (e) {
            }
        }
    } catch (e) {
    }
    if (wantText) {
        try {
            var body = document.body;
            var text = body ? body.outerText : null;
            if (typeof text !== "string" && document.documentElement)
                text = document.documentElement.textContent;
            result.text = typeof text === "string" ? text : "";
        } catch (e) {
        }
    }
    return result;
})(%1, %2)
)JS");
    // Links gives (true, false), Text gives (false, true) and LinksAndText gives (true, true).
    const auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    return script.arg(flag(what != Browser::Read::Text), flag(what != Browser::Read::Links));
}

PageContent ParsePageReadResult(const QVariant &result)
{
    PageContent content;
    const QVariantMap map = result.toMap();
    const QVariantList flat = map.value(QStringLiteral("links")).toList();
    content.links.reserve(flat.size() / 2);
    // A last item without a partner is dropped: three items give one link.
    for (qsizetype i = 0; i + 1 < flat.size(); i += 2)
        content.links.append({flat.at(i).toString(), flat.at(i + 1).toString()});
    content.bodyText = map.value(QStringLiteral("text")).toString();
    return content;
}

// The size is counted in two ways: characters of the markup parsed so far while loading, the
// decoded body size afterwards. Values from the two phases do not compare directly.
QString DocumentProbeScript()
{
    return QStringLiteral(R"JS(
(function () {
    try {
        var state = String(document.readyState);
        var size = 0;
        if (state === "loading") {
            var root = document.documentElement;
            size = root ? root.outerHTML.length : 0;
        } else {
            var entries = performance.getEntriesByType("navigation");
            size = entries.length ? entries[0].decodedBodySize : 0;
        }
        return [state, size, performance.timing.responseEnd > 0];
    } catch (e) {
        return ["", 0, false];
    }
})()
)JS");
}

} // namespace quorlin
