#include "common/web_address.h"

#include "common/text_rules.h"

#include <QCoreApplication>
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

QUrl SiteRowUrl(const QString &address)
{
    return QUrl::fromUserInput(Trimmed(address));
}

SiteAddressFault CheckSiteAddress(const QString &address)
{
    if (IsBlank(address))
        return SiteAddressFault::None;
    const QUrl url = SiteRowUrl(address);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return SiteAddressFault::NotWeb;
    return url.host().isEmpty() ? SiteAddressFault::NoHost : SiteAddressFault::None;
}

QString SiteAddressFaultText(SiteAddressFault fault)
{
    switch (fault) {
    case SiteAddressFault::None:
        break;
    case SiteAddressFault::NotWeb:
        return QCoreApplication::translate("quorlin::SiteAddress",
                                           "Not a web address: it must start with http:// or https://, or with the "
                                           "site's name (www.example.com/forum)");
    case SiteAddressFault::NoHost:
        return QCoreApplication::translate("quorlin::SiteAddress",
                                           "No site named: the address needs the site's name after http:// or "
                                           "https:// (https://www.example.com/forum)");
    }
    return {};
}

bool SameSiteAddress(const QString &a, const QString &b)
{
    if (IsBlank(a) || IsBlank(b))
        return false;
    const auto read = [](const QString &address) {
        QUrl url = SiteRowUrl(address);
        if (url.path().isEmpty() && !url.host().isEmpty())
            url.setPath(QStringLiteral("/"));
        return url;
    };
    const QUrl first = read(a);
    // Text that reads as no address is compared as written, less the blanks around it.
    if (!first.isValid())
        return Trimmed(a) == Trimmed(b);
    return first == read(b);
}

} // namespace quorlin
