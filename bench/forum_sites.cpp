/*
 * Sets up local servers as the third parties of a forum page: a CDN, a tag manager, an ad library,
 * analytics and a social widget. AddForumSites puts their tags into the head of the heavy pages
 * and gives each server its scripts, generated to a size. In the browser the tag manager loads the
 * analytics and the widget, while the ad library adds frames and a sponsored link.
 * ForumResolverRules sends the names to this machine, ForumProbes pairs addresses with the
 * blocking expected, and IsAdMade recognises the sponsored link.
 */
#include "bench/forum_sites.h"

#include "tests/support/fixture_server.h"

namespace quorlin {

namespace {

// Names the lists treat as they treat the real hosts: the CDN is let through, the rest blocked.
constexpr const char *CdnName = "cdnjs.cloudflare.com";
constexpr const char *AdsName = "tpc.googlesyndication.com";
constexpr const char *TagManagerName = "www.googletagmanager.com";
constexpr const char *AdLibraryName = "securepubads.g.doubleclick.net";
constexpr const char *AnalyticsName = "sb.scorecardresearch.com";
constexpr const char *SocialName = "s7.addthis.com";

// Sizes near those of the scripts they stand for.
constexpr int TagManagerBytes = 220 * 1024;
constexpr int AdLibraryBytes = 320 * 1024;
constexpr int AnalyticsBytes = 50 * 1024;
constexpr int SocialBytes = 120 * 1024;
constexpr int CdnScriptBytes = 88 * 1024;
constexpr int CdnStylesheetBytes = 100 * 1024;

const char *const SponsoredPath = "/click";

QByteArray Number(int n)
{
    return QByteArray::number(n);
}

// The port ends up as text in the scripts and page heads, so each server must have its port before
// AddForumSites is called.
QByteArray Origin(const FixtureServer &server, const char *name)
{
    return "http://" + QByteArray(name) + ":" + Number(server.Port());
}

// A minified library of about `bytes`: a configuration it parses, a few hundred small functions it
// runs over that configuration and the page's links, then `body`.
QByteArray Library(const char *global, int bytes, const QByteArray &body)
{
    QByteArray config = "{\"entries\":[";
    // Two fifths of the size go to the configuration, 36044 of 90112 bytes for the CDN script. It
    // is placed in a single-quoted JavaScript string, which needs no escaping because the text
    // holds only double quotes.
    for (int i = 0; config.size() < bytes * 2 / 5; ++i) {
        config += QByteArray(i > 0 ? "," : "") + "{\"id\":" + Number(i) + ",\"name\":\"e" + Number(i)
                  + "\",\"weight\":" + Number(i % 17) + ",\"rules\":[" + Number(i % 5) + "," + Number(i % 11)
                  + "],\"path\":\"/p/" + Number(i * 7 % 1000) + "\"}";
    }
    config += "]}";
    QByteArray js = "(function(){var w=window;var config=JSON.parse('" + config
                    + "');var entries=config.entries;var state={seen:0,score:0,index:{}};var fns=[];\n";
    // Functions are added up to here; the 600 bytes held back are for the closing code, so the
    // whole lands near bytes.
    const qsizetype room = bytes - body.size() - 600;
    for (int i = 0; js.size() < room; ++i) {
        js += "fns.push(function(e){var s=e.weight;for(var k=0;k<e.rules.length;++k)s=(s*31+e.rules[k]+" + Number(i)
              + ")%1009;if(s%7===" + Number(i % 7) + ")state.index[e.name+'_" + Number(i)
              + "']={s:s,p:e.path};state.seen++;return s;});\n";
    }
    // Each function runs 20 times, every seventh link is marked, and state is put on window before
    // body runs. body sits inside the same function: it can use state, links and w, and a return
    // in it ends only this library.
    js += "for(var i=0;i<fns.length;++i)for(var c=0;c<20;++c)state.score+=fns[i](entries[(i*13+c)%entries.length]);\n"
          "var links=document.querySelectorAll('a');for(var l=0;l<links.length;l+=7)"
          "links[l].setAttribute('data-"
          + QByteArray(global) + "',String(state.score%97));\nw['" + global + "']=state;\n" + body + "})();\n";
    return js;
}

QByteArray Stylesheet(int bytes)
{
    QByteArray css;
    for (int i = 0; css.size() < bytes; ++i)
        css += ".fa-" + Number(i) + ":before{content:\"\\f" + Number(100 + i % 900) + "\"}.fa-" + Number(i)
               + "-lg{font-size:1." + Number(i % 9) + "em;line-height:.75em;vertical-align:-.0667em}\n";
    return css;
}

QByteArray TagManager(const QByteArray &analytics, const QByteArray &social)
{
    // Makes a chain: the two scripts are asked for only once this one has arrived and run. The
    // head that AddForumSites writes does not name them.
    const QByteArray body = "function load(src){var s=document.createElement('script');s.async=true;s.src=src;"
                            "document.head.appendChild(s);}\n"
                            "w.dataLayer=w.dataLayer||[];w.dataLayer.push({event:'gtm.js',fired:state.seen});\n"
                            "load('"
                            + analytics + "/beacon.js');load('" + social + "/js/300/addthis_widget.js');\n";
    return Library("google_tag_manager", TagManagerBytes, body);
}

QByteArray AdLibrary(const QByteArray &adLibrary)
{
    // Returns where there is no page-body, which can also happen when the async script runs before
    // that element is parsed. Otherwise the three frames go after it and the sponsored link
    // becomes its first child. The score comes from fixed data, so the frames' addresses are the
    // same at each load.
    const QByteArray body =
        "var page=document.getElementById('page-body');if(!page)return;\n"
        "['top','side','bottom'].forEach(function(slot){var d=document.createElement('div');"
        "d.className='gpt-slot';d.id='div-gpt-ad-'+slot;var f=document.createElement('iframe');"
        "f.src='"
        + adLibrary
        + "/frame/ad?slot='+slot+'&c='+state.score;f.width=300;f.height=250;d.appendChild(f);"
          "page.parentNode.insertBefore(d,page.nextSibling);});\n"
          "var sp=document.createElement('div');sp.className='sponsored';var a=document.createElement('a');"
          "a.href='"
        + adLibrary + SponsoredPath
        + "?ad=orchard-7';a.textContent='Sponsored: apple trees from the nursery, 40% off';"
          "sp.appendChild(a);page.insertBefore(sp,page.firstChild);\n"
          "if(navigator.sendBeacon)navigator.sendBeacon('"
        + adLibrary + "/impression?n=3','slots=3');\n";
    return Library("googletag", AdLibraryBytes, body);
}

QByteArray Analytics(const QByteArray &analytics)
{
    // Hashes the text of the whole page, so the cost grows with the page. The |0 keeps h a 32-bit
    // integer, which may be negative in the two addresses that carry it.
    const QByteArray body = "var text=document.body.textContent||'';var h=0;for(var t=0;t<text.length;++t)"
                            "h=(h*33+text.charCodeAt(t))|0;\n"
                            "var hit={dl:location.href,dt:document.title,links:links.length,hash:h,seen:state.seen};\n"
                            "if(navigator.sendBeacon)navigator.sendBeacon('"
                            + analytics + "/b?c2=7&h='+h,JSON.stringify(hit));\nnew Image().src='" + analytics
                            + "/p?c2=7&h='+h;\n";
    return Library("COMSCORE", AnalyticsBytes, body);
}

QByteArray Social(const QByteArray &social)
{
    // Without a .share box it returns early and makes neither the links nor the request at the
    // end.
    const QByteArray body =
        "var box=document.querySelector('.share');if(!box)return;\n"
        "['Facebook','X','Pinterest','Email'].forEach(function(n){var a=document.createElement('a');"
        "a.href='"
        + social
        + "/bookmark?service='+n;a.textContent='Share on '+n;a.className='at-share';"
          "box.appendChild(a);});\nnew Image().src='"
        + social + "/live/red_lojson/300lo.json?c='+state.score;\n";
    return Library("addthis", SocialBytes, body);
}

FixtureServer::Response Served(const QByteArray &type, const QByteArray &body, const char *cacheControl, int delayMs)
{
    FixtureServer::Response response;
    response.contentType = type;
    response.body = body;
    response.delayMs = delayMs;
    response.headers.append(qMakePair(QByteArray("Access-Control-Allow-Origin"), QByteArray("*")));
    response.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray(cacheControl)));
    return response;
}

// Answers hits and impressions, whose senders want no body; no-store keeps repeated ones coming to
// the server.
FixtureServer::Response NoContent()
{
    FixtureServer::Response response;
    response.status = 204;
    response.headers.append(qMakePair(QByteArray("Access-Control-Allow-Origin"), QByteArray("*")));
    response.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("no-store")));
    return response;
}

QString Kib(qsizetype bytes)
{
    return QString::number(bytes / 1024) + QStringLiteral(" KB");
}

} // namespace

QString AddForumSites(HeavyHosts heavy, const ForumHosts &hosts, const HeavyShape &shape)
{
    // heavy is a copy: the names and the head set below serve the AddHeavySites call and do not
    // reach the caller. The routes do, as they are set through the server pointers.
    const QByteArray cdn = Origin(*heavy.content, CdnName);
    const QByteArray tagManager = Origin(*hosts.tagManager, TagManagerName);
    const QByteArray adLibrary = Origin(*hosts.adLibrary, AdLibraryName);
    const QByteArray analytics = Origin(*hosts.analytics, AnalyticsName);
    const QByteArray social = Origin(*hosts.social, SocialName);

    heavy.contentName = QString::fromLatin1(CdnName);
    heavy.adsName = QString::fromLatin1(AdsName);
    // Must be filled in before AddHeavySites, which receives it. The CDN script is not async, so
    // it holds up parsing and runs before the body exists, finding none of its links to mark; the
    // other two scripts do not hold up the page.
    heavy.extraHead = "<link rel=\"stylesheet\" href=\"" + cdn
                      + "/ajax/libs/font-awesome/6.5.1/css/all.min.css\">\n"
                        "<script src=\""
                      + cdn + "/ajax/libs/jquery/3.7.1/jquery.min.js\"></script>\n<script async src=\"" + tagManager
                      + "/gtm.js?id=GTM-K7Q2\"></script>\n<script async src=\"" + adLibrary
                      + "/tag/js/gpt.js\"></script>\n";
    AddHeavySites(heavy, shape);

    // Carries the weight of a library, not its functions: window.jQuery becomes the state object,
    // which cannot be called.
    const QByteArray cdnScript = Library("jQuery", CdnScriptBytes, QByteArray());
    const QByteArray cdnStylesheet = Stylesheet(CdnStylesheetBytes);
    const char *const cdnCache = "public, max-age=31536000, immutable";
    heavy.content->Set(QStringLiteral("/ajax/libs/jquery/3.7.1/jquery.min.js"),
                       Served("text/javascript", cdnScript, cdnCache, 100));
    heavy.content->Set(QStringLiteral("/ajax/libs/font-awesome/6.5.1/css/all.min.css"),
                       Served("text/css", cdnStylesheet, cdnCache, 100));

    // Cache lifetimes as such hosts send them: loaders briefly, versioned widgets longer.
    const QByteArray tagScript = TagManager(analytics, social);
    // On a first load the delays add up along the chain: 150 ms here and 150 more for the
    // analytics, which so cannot arrive before 300 ms, or 200 more for the widget, 350 ms.
    hosts.tagManager->Set(QStringLiteral("/gtm.js"),
                          Served("application/javascript", tagScript, "private, max-age=900", 150));
    const QByteArray adScript = AdLibrary(adLibrary);
    hosts.adLibrary->Set(QStringLiteral("/tag/js/gpt.js"),
                         Served("text/javascript", adScript, "public, max-age=900", 250));
    // The link is relative, so it leads to the ad library's host and to the path IsAdMade looks
    // for.
    FixtureServer::Response adFrame =
        Served("text/html", "<!DOCTYPE html><html><body><a href=\"/click?ad=3\">Pruning saws</a></body></html>",
               "no-store", 300);
    hosts.adLibrary->Set(QStringLiteral("/frame/ad"), adFrame);
    hosts.adLibrary->Set(QStringLiteral("/impression"), NoContent());
    const QByteArray analyticsScript = Analytics(analytics);
    hosts.analytics->Set(QStringLiteral("/beacon.js"),
                         Served("application/javascript", analyticsScript, "public, max-age=3600", 150));
    hosts.analytics->Set(QStringLiteral("/b"), NoContent());
    hosts.analytics->Set(QStringLiteral("/p"), NoContent());
    const QByteArray socialScript = Social(social);
    hosts.social->Set(QStringLiteral("/js/300/addthis_widget.js"),
                      Served("text/javascript", socialScript, "public, max-age=3600", 200));
    hosts.social->Set(QStringLiteral("/live/red_lojson/300lo.json"), Served("application/json", "{}", "no-store", 200));

    // The sizes are those of the scripts as built, not the constants. The first arg call fills %1
    // to %9 together, the second the lowest left, %10 to %12.
    return QStringLiteral("forum: the heavy pages with third parties under blocked names: tag manager %1 (%2, loads "
                          "the analytics %3 (%4) and the social widget %5 (%6)), ad library %7 (%8, 3 ad frames and a "
                          "sponsored link), ad host %9; CDN %10 (not blocked): script %11, stylesheet %12")
        .arg(QString::fromLatin1(TagManagerName), Kib(tagScript.size()), QString::fromLatin1(AnalyticsName),
             Kib(analyticsScript.size()), QString::fromLatin1(SocialName), Kib(socialScript.size()),
             QString::fromLatin1(AdLibraryName), Kib(adScript.size()), QString::fromLatin1(AdsName))
        .arg(QString::fromLatin1(CdnName), Kib(cdnScript.size()), Kib(cdnStylesheet.size()));
}

QString ForumResolverRules()
{
    // Written as Chromium's host resolver rules, joined by commas. They replace only the host; the
    // port in each address still picks the server. A name left out of this list would be looked up
    // on the real network.
    QStringList rules;
    for (const char *name : {CdnName, AdsName, TagManagerName, AdLibraryName, AnalyticsName, SocialName})
        rules << QStringLiteral("MAP %1 127.0.0.1").arg(QString::fromLatin1(name));
    return rules.join(QLatin1Char(','));
}

QList<QPair<QUrl, bool>> ForumProbes(const HeavyHosts &heavy, const ForumHosts &hosts)
{
    const auto url = [](const FixtureServer &server, const char *name, const char *path) {
        return QUrl(QString::fromLatin1(Origin(server, name) + path));
    };
    // The flag says whether the lists should block the address. Paths and queries repeat those the
    // pages use, because filter rules can depend on them as well as on the host.
    return {
        {url(*heavy.content, CdnName, "/ajax/libs/jquery/3.7.1/jquery.min.js"), false},
        {url(*heavy.ads, AdsName, "/js/ads.js"), true},
        {url(*hosts.tagManager, TagManagerName, "/gtm.js?id=GTM-K7Q2"), true},
        {url(*hosts.adLibrary, AdLibraryName, "/tag/js/gpt.js"), true},
        {url(*hosts.analytics, AnalyticsName, "/beacon.js"), true},
        {url(*hosts.social, SocialName, "/js/300/addthis_widget.js"), true},
    };
}

bool IsAdMade(const QString &address)
{
    // Port and query are not compared, so ?ad=orchard-7 from the sponsored link and ?ad=3 from an
    // ad frame both match. Any other address is left to IsPlainBoardPage.
    const QUrl url(address);
    return (url.host() == QLatin1String(AdLibraryName) && url.path() == QLatin1String(SponsoredPath))
           || IsPlainBoardPage(address);
}

} // namespace quorlin
