#include "common/web_address.h"

#include <QSet>

#include <algorithm>

namespace quorlin {

namespace {

// The mixes of scripts that a name may have and still be shown decoded: one script, or Latin with
// the scripts Chinese, Japanese and Korean are written in together. Others, Latin with Cyrillic or
// Greek above all, are how a look-alike of a familiar name is made.
bool SafeMix(const QSet<QChar::Script> &scripts)
{
    if (scripts.size() <= 1)
        return true;
    static const QList<QSet<QChar::Script>> allowed = {
        {QChar::Script_Latin, QChar::Script_Han, QChar::Script_Hiragana, QChar::Script_Katakana},
        {QChar::Script_Latin, QChar::Script_Han, QChar::Script_Bopomofo},
        {QChar::Script_Latin, QChar::Script_Han, QChar::Script_Hangul},
    };
    return std::any_of(allowed.cbegin(), allowed.cend(), [&](const auto &mix) { return mix.contains(scripts); });
}

} // namespace

bool IsWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
           && !url.host().isEmpty();
}

QUrl WebLinkTarget(const QString &value)
{
    const QUrl url(value, QUrl::StrictMode);
    return IsWebAddress(url) ? url : QUrl();
}

QString ShownHost(const QString &address)
{
    const QUrl url(address);
    // The ASCII form whatever form the address came in; what follows decodes it on its own terms,
    // not on Qt's list of top-level domains.
    const QString ace = url.host(QUrl::EncodeUnicode);
    if (ace.isEmpty())
        return {};
    if (ace.contains(QLatin1Char(':')))
        return QLatin1Char('[') + ace + QLatin1Char(']');
    const QString decoded = QUrl::fromAce(ace.toLatin1(), QUrl::IgnoreIDNWhitelist);
    if (decoded == ace)
        return ace;
    // The whole name, not each label: "apple.com" spelled in Cyrillic letters has a Latin ".com".
    QSet<QChar::Script> scripts;
    for (const char32_t c : decoded.toUcs4()) {
        const QChar::Script script = QChar::script(c);
        if (script != QChar::Script_Common && script != QChar::Script_Inherited)
            scripts.insert(script);
    }
    return SafeMix(scripts) ? decoded : ace;
}

} // namespace quorlin
