#include "bench/heavy_sites.h"

#include "bench/bench_sites.h"
#include "tests/support/fixture_server.h"

#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <tuple>

namespace quorlin {

namespace {

constexpr int DeepForum = 9;
constexpr int Stylesheets = 10;
constexpr int Scripts = 20;
constexpr int HeadScripts = 5;
// The two last scripts are deferred: one adds the hot topics, the other the signatures and the beacon.
constexpr int HotTopicsScript = Scripts - 2;
constexpr int SignatureScript = Scripts - 1;
// The board's pages besides its forums and threads: Help and Login.
constexpr const char *PlainPages[] = {"/help", "/ucp"};

// What the hosts are known by in the pages.
struct Origins
{
    QByteArray content;
    QByteArray ads;
    QByteArray extraHead;
};

int QueryValue(const QString &target, const char *name)
{
    return QUrlQuery(QUrl(target).query()).queryItemValue(QString::fromLatin1(name)).toInt();
}

QByteArray Number(int n)
{
    return QByteArray::number(n);
}

QByteArray Origin(const FixtureServer &server, const QString &name)
{
    if (name.isEmpty())
        return server.Address(QString()).toUtf8();
    return "http://" + name.toUtf8() + ":" + QByteArray::number(server.Port());
}

int ThreadId(int forum, int index)
{
    return forum * 100 + index;
}

// Every third thread asks about apples in its title; the others never name them.
QByteArray ThreadTitle(int thread)
{
    static const char *const others[] = {"Pruning plum trees in late winter", "Cherry leaf curl after the rain",
                                         "Pear rootstock for a small garden", "Quince jelly that will not set"};
    if (thread % 3 == 0)
        return "Which apple keeps best through winter, round " + Number(thread);
    return QByteArray(others[thread % 4]) + ", round " + Number(thread);
}

const char *UserName(int n)
{
    return ForumUserName(n, 6);
}

QByteArray Prose(int seed, int bytes)
{
    return ForumProse(seed, bytes, 10);
}

QByteArray NavigationBar()
{
    // Most entries carry an icon, as on most boards; Help and Login are plain text.
    static const char *const entries[][2] = {
        {"./index", "Board index"},
        {"./search?search_id=newposts", "New posts"},
        {"./search?search_id=unanswered", "Unanswered topics"},
        {"./search?search_id=active_topics", "Active topics"},
        {"./search?search_id=unreadposts", "Unread posts"},
        {"./search?search_id=egosearch", "Your posts"},
        {"./viewforum?f=1", "Fruit trees"},
        {"./viewforum?f=2", "Soft fruit"},
        {"./viewforum?f=3", "Pests and diseases"},
        {"./viewforum?f=4", "Grafting"},
        {"./viewforum?f=5", "Tools and equipment"},
        {"./viewforum?f=6", "Cider and preserves"},
        {"./viewforum?f=7", "Buy, sell and swap"},
        {"./viewforum?f=8", "Site news"},
        {"./viewforum?f=9", "General discussion"},
        {"./memberlist", "Members"},
        {"./memberlist?mode=team", "The team"},
        {"./memberlist?mode=birthdays", "Birthdays"},
        {"./calendar", "Calendar"},
        {"./gallery", "Gallery"},
        {"./rules", "Board rules"},
        {"./privacy", "Privacy"},
        {"./terms", "Terms of use"},
        {"./contact", "Contact us"},
        {"./feed", "Feed"},
        {"./ucp?mode=register", "Register"},
        {"./ucp?mode=delete_cookies", "Delete cookies"},
        {"./search", "Search"},
    };
    QByteArray html = "<div class=\"navbar\"><ul class=\"nav-main\">\n";
    for (const auto &entry : entries) {
        html += "<li><a href=\"" + QByteArray(entry[0]) + "\"><i class=\"icon fa-" + Number(int(html.size() % 97))
                + "\" aria-hidden=\"true\"></i><span>" + entry[1] + "</span></a></li>\n";
    }
    html += "<li><a href=\"./help\">Help</a></li>\n<li><a href=\"./ucp?mode=login\">Login</a></li>\n</ul></div>\n";
    return html;
}

// The threads of a forum whose titles ask about apples, for the hot topics box.
QByteArray HotTopics(int forum, int threads)
{
    QByteArrayList topics;
    for (int i = 0; i < threads && topics.size() < 3; ++i) {
        const int thread = ThreadId(forum, i);
        if (thread % 3 == 0)
            topics << Number(thread) + ":" + ThreadTitle(thread);
    }
    return topics.join('|');
}

// A page of the board: its head with its own and the other hosts' stylesheets and scripts, the
// navigation, the main part, three frames of other hosts, the hot topics box (filled by a script)
// and the scripts at the end of the body.
QByteArray BoardPage(const Origins &origins, const QByteArray &title, const QByteArray &main, int pageId,
                     const QByteArray &hotTopics, const QByteArray &grows)
{
    const QByteArray id = Number(pageId);
    QByteArray html = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>" + title
                      + " - Orchard Talk</title>\n"
                        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    for (int i = 0; i < Stylesheets; ++i)
        html += "<link rel=\"stylesheet\" href=\"./static/css/s" + Number(i) + ".css?v=7\">\n";
    html += "<link rel=\"stylesheet\" href=\"" + origins.content + "/css/theme-3.2.1.min.css\">\n";
    // Loaded without holding the page up, as ad stylesheets usually are.
    html += "<link rel=\"stylesheet\" href=\"" + origins.ads
            + "/css/ads.css\" media=\"print\" onload=\"this.media='all'\">\n";
    for (int i = 0; i < HeadScripts; ++i)
        html += "<script src=\"./static/js/j" + Number(i) + ".js?v=7\"></script>\n";
    html += "<script async src=\"" + origins.content + "/js/widgets-5.0.2.min.js\"></script>\n";
    // The same loader on every page, as tag managers and ad libraries are.
    html += "<script async src=\"" + origins.ads + "/js/ads.js\"></script>\n";
    html += origins.extraHead;
    html += "</head>\n<body id=\"phpbb\" data-beacon=\"" + origins.ads + "/beacon?t=" + id + "\" data-grows=\"" + grows
            + "\">\n<div id=\"wrap\"><div class=\"headerbar\"><h1>Orchard Talk</h1><p>Growers helping growers</p>"
              "</div>\n";
    html += NavigationBar();
    html += "<div id=\"page-body\">\n" + main + "</div>\n";
    html += "<div class=\"ad-slot\"><iframe src=\"" + origins.ads + "/frame/ad?t=" + id
            + "\" width=\"728\" height=\"90\"></iframe></div>\n";
    html += "<div class=\"share\"><iframe src=\"" + origins.content + "/frame/share?t=" + id
            + "\" width=\"300\" height=\"40\"></iframe></div>\n";
    html += "<iframe src=\"" + origins.ads + "/frame/track?t=" + id
            + "\" width=\"1\" height=\"1\" style=\"border:0\"></iframe>\n";
    html += "<div id=\"hot\" class=\"sidebar\" data-topics=\"" + hotTopics + "\"><h3>Hot topics</h3></div>\n";
    html += "<div class=\"footer\"><p>Orchard Talk, a board for fruit growers.</p></div></div>\n";
    for (int i = HeadScripts; i < Scripts; ++i) {
        const bool deferred = i == HotTopicsScript || i == SignatureScript;
        html += QByteArray(deferred ? "<script defer" : "<script") + " src=\"./static/js/j" + Number(i)
                + ".js?v=7\"></script>\n";
    }
    return html + "</body></html>\n";
}

QByteArray ForumPage(const Origins &origins, const HeavyShape &shape, int forum, int threads)
{
    QByteArray main = "<h2 class=\"forum-title\">Forum " + Number(forum) + "</h2>\n<ul class=\"topiclist\">\n";
    const int excerptBytes = shape.pageBytes / std::max(threads, 1) - 700;
    for (int i = 0; i < threads; ++i) {
        const int thread = ThreadId(forum, i);
        const int last = thread * 20 + shape.postsPerThread - 1;
        main += "<li class=\"row\"><dl><dt><a href=\"./viewtopic?t=" + Number(thread) + "\" class=\"topictitle\">"
                + ThreadTitle(thread) + "</a><br>by <a href=\"./memberlist?mode=viewprofile&amp;u=" + Number(i)
                + "\" class=\"username\"><span>" + UserName(i) + "</span></a>\n<div class=\"excerpt\">"
                + Prose(thread, excerptBytes) + "</div></dt><dd class=\"posts\">" + Number(shape.postsPerThread)
                + "</dd><dd class=\"lastpost\"><a href=\"./viewtopic?t=" + Number(thread) + "#p" + Number(last)
                + "\" title=\"Go to last post\"><i class=\"icon fa-external-link-square\"></i></a></dd></dl></li>\n";
    }
    main += "</ul>\n";
    return BoardPage(origins, "Forum " + Number(forum), main, forum, HotTopics(forum, threads), "plums");
}

QByteArray ThreadPage(const Origins &origins, const HeavyShape &shape, int thread, int forumThreads)
{
    const QByteArray title = ThreadTitle(thread);
    QByteArray main =
        "<h2 class=\"topic-title\"><a href=\"./viewtopic?t=" + Number(thread) + "\">" + title + "</a></h2>\n";
    const int postBytes = shape.pageBytes / std::max(shape.postsPerThread, 1) - 900;
    for (int p = 0; p < shape.postsPerThread; ++p) {
        const QByteArray id = Number(thread * 20 + p);
        // One post of every fourth thread speaks of apples in its text, not in any title.
        const QByteArray remark = thread % 4 == 2 && p == 3 ? "<p>My old apple tree had the same trouble.</p>" : "";
        main += "<div id=\"p" + id + "\" class=\"post\"><h3><a href=\"./viewtopic?t=" + Number(thread) + "#p" + id
                + "\">Re: " + title
                + "</a></h3>\n<p class=\"author\">by <a href=\"./memberlist?mode=viewprofile&amp;u=" + Number(p)
                + "\" class=\"username\"><span>" + UserName(thread + p) + "</span></a></p>\n<div class=\"content\">"
                + Prose(thread + p, postBytes) + remark + "</div>\n<div class=\"signature\"></div></div>\n";
    }
    // The signatures, written by a script, name apples on every fourth thread (another one).
    const QByteArray grows = thread % 4 == 1 ? "apple and pear" : "plums and cherries";
    return BoardPage(origins, title, main, thread, HotTopics(thread / 100, forumThreads), grows);
}

QByteArray HelpPage(const Origins &origins, const HeavyShape &shape, const QByteArray &title, int pageId)
{
    QByteArray main = "<h2>" + title + "</h2>\n";
    for (int i = 0; main.size() < shape.pageBytes - 12 * 1024; ++i)
        main += "<h3>Question " + Number(i + 1) + "</h3>\n<p>" + Prose(i, 2000) + "</p>\n";
    return BoardPage(origins, title, main, pageId, QByteArray(), "plums");
}

// A stylesheet of a few kilobytes; the first names the web font of the content host.
QByteArray Stylesheet(int n, const Origins &origins)
{
    QByteArray css;
    if (n == 0) {
        css += "@font-face { font-family: \"Bench Sans\"; src: url(\"" + origins.content
               + "/font/bench-sans.woff2\") format(\"woff2\"); font-display: swap; }\n"
                 "body { font-family: \"Bench Sans\", sans-serif; }\n";
    }
    for (int i = 0; i < 60; ++i) {
        css += ".c" + Number(n) + "-" + Number(i) + " .row dt a, .c" + Number(n) + "-" + Number(i)
               + " .post h3 { margin: " + Number(i % 7) + "px " + Number(i % 5) + "px; color: #" + Number(100 + i)
               + "; border-bottom: 1px solid #ccc; }\n";
    }
    return css;
}

// A script of a few kilobytes that does a little work when it runs. The deferred ones add the
// hot topics as links (createElement) and the signatures as markup (innerHTML), then send the
// beacon: the load event would wait for the frame that never answers.
QByteArray Script(int n)
{
    if (n == HotTopicsScript) {
        return "(function () {\n"
               "    var box = document.getElementById('hot');\n"
               "    if (!box || !box.dataset.topics) return;\n"
               "    box.dataset.topics.split('|').forEach(function (topic) {\n"
               "        var at = topic.indexOf(':');\n"
               "        var p = document.createElement('p');\n"
               "        var a = document.createElement('a');\n"
               "        a.href = './viewtopic?t=' + topic.substring(0, at);\n"
               "        a.textContent = topic.substring(at + 1);\n"
               "        p.appendChild(a);\n"
               "        box.appendChild(p);\n"
               "    });\n"
               "})();\n";
    }
    if (n == SignatureScript) {
        return "(function () {\n"
               "    var grows = document.body.dataset.grows || '';\n"
               "    var signatures = document.querySelectorAll('.signature');\n"
               "    for (var i = 0; i < signatures.length; ++i)\n"
               "        signatures[i].innerHTML = '<em>Grows</em> ' + grows + ' <span class=\"since\">since ' +\n"
               "            (1990 + i) + '</span>';\n"
               "    if (navigator.sendBeacon && document.body.dataset.beacon)\n"
               "        navigator.sendBeacon(document.body.dataset.beacon, 'view=' + location.search);\n"
               "})();\n";
    }
    QByteArray js = "(function () {\n    var state = { n: " + Number(n) + ", total: 0 };\n";
    for (int i = 0; i < 40; ++i) {
        js += "    function step" + Number(i) + "(x) { var s = 0; for (var k = 0; k < 50; ++k) s += (x * k + "
              + Number(i) + ") % 7; return s; }\n    state.total += step" + Number(i) + "(state.n);\n";
    }
    js += "    var rows = document.querySelectorAll('.row, .post');\n"
          "    for (var r = 0; r < rows.length; ++r) rows[r].setAttribute('data-s"
          + Number(n)
          + "', String(state.total % 13));\n"
            "    window['bench"
          + Number(n) + "'] = state;\n})();\n";
    return js;
}

// What each resource is served with, as such hosts commonly send it:
//   forum pages (forums, topics, help)    no-cache, private                    made per member and visit
//   the forum's own css and js (?v=7)     public, max-age=86400                its server's static files
//   content host css, js, font (versioned) public, max-age=31536000, immutable a CDN's library files
//   ads loader script (one URL everywhere) public, max-age=900                 tag managers change often
//   ads stylesheet                        public, max-age=3600                 the ad library's own file
//   ad and share frames, beacon           no-store                             an answer per view
// (The hidden pages load no frames, fonts or beacons; those headers are there for a browser.)
constexpr const char *PageCache = "no-cache, private";
constexpr const char *OwnStaticCache = "public, max-age=86400";
constexpr const char *CdnCache = "public, max-age=31536000, immutable";
constexpr const char *AdLoaderCache = "public, max-age=900";
constexpr const char *AdStylesheetCache = "public, max-age=3600";
constexpr const char *NoStore = "no-store";

void AddCacheControl(FixtureServer::Response &response, const char *cacheControl)
{
    response.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray(cacheControl)));
}

FixtureServer::Response Static(const QByteArray &type, const QByteArray &body, const char *cacheControl,
                               int delayMs = 0)
{
    FixtureServer::Response response;
    response.contentType = type;
    response.body = body;
    response.delayMs = delayMs;
    response.headers.append(qMakePair(QByteArray("Access-Control-Allow-Origin"), QByteArray("*")));
    AddCacheControl(response, cacheControl);
    return response;
}

FixtureServer::Response Frame(const QByteArray &body, int delayMs)
{
    FixtureServer::Response response;
    response.body = "<!DOCTYPE html><html><body>" + body + "</body></html>";
    response.delayMs = delayMs;
    AddCacheControl(response, NoStore);
    return response;
}

} // namespace

void AddHeavySites(const HeavyHosts &hosts, const HeavyShape &shape)
{
    const Origins origins{Origin(*hosts.content, hosts.contentName), Origin(*hosts.ads, hosts.adsName),
                          hosts.extraHead};
    FixtureServer &site = *hosts.site;

    const auto threadsOf = [shape](int forum) {
        return forum == DeepForum ? shape.deepThreads : shape.threadsPerForum;
    };
    FixtureServer::Response forum;
    forum.generate = [origins, shape, threadsOf](const QString &target) {
        const int f = QueryValue(target, "f");
        return ForumPage(origins, shape, f, threadsOf(f));
    };
    AddCacheControl(forum, PageCache);
    site.Set(QStringLiteral("/viewforum"), forum);
    FixtureServer::Response thread;
    thread.generate = [origins, shape, threadsOf](const QString &target) {
        const int t = QueryValue(target, "t");
        return ThreadPage(origins, shape, t, threadsOf(t / 100));
    };
    AddCacheControl(thread, PageCache);
    site.Set(QStringLiteral("/viewtopic"), thread);
    for (const auto &[path, title, id] :
         {std::tuple(PlainPages[0], "Frequently asked questions", 1), std::tuple(PlainPages[1], "Login", 2)}) {
        FixtureServer::Response help;
        help.body = HelpPage(origins, shape, title, id);
        AddCacheControl(help, PageCache);
        site.Set(QString::fromLatin1(path), help);
    }
    for (int i = 0; i < Stylesheets; ++i)
        site.Set(QStringLiteral("/static/css/s%1.css").arg(i),
                 Static("text/css", Stylesheet(i, origins), OwnStaticCache));
    for (int i = 0; i < Scripts; ++i)
        site.Set(QStringLiteral("/static/js/j%1.js").arg(i), Static("text/javascript", Script(i), OwnStaticCache));

    // The content host: cached like a CDN's files, but slow to answer.
    FixtureServer &content = *hosts.content;
    content.Set(QStringLiteral("/css/theme-3.2.1.min.css"),
                Static("text/css", ".headerbar { background: #2d5016; color: white; }\n", CdnCache, 400));
    content.Set(QStringLiteral("/js/widgets-5.0.2.min.js"),
                Static("text/javascript", "window.benchWidgets = { ready: true };\n", CdnCache, 500));
    content.Set(QStringLiteral("/font/bench-sans.woff2"),
                Static("font/woff2", QByteArray(24 * 1024, '\x11'), CdnCache, 300));
    content.Set(QStringLiteral("/frame/share"), Frame("<a href=\"/share\">Share this page</a>", 300));

    // The advertising host: cached briefly, slower still, and a tracking frame that never answers.
    FixtureServer &ads = *hosts.ads;
    ads.Set(QStringLiteral("/js/ads.js"),
            Static("text/javascript", "window.benchAds = [1, 2, 3];\n", AdLoaderCache, 800));
    ads.Set(QStringLiteral("/css/ads.css"),
            Static("text/css", ".ad-slot { min-height: 90px; }\n", AdStylesheetCache, 600));
    ads.Set(QStringLiteral("/frame/ad"), Frame("<a href=\"/click?ad=7\">Fruit cages, half price</a>", 500));
    ads.Set(QStringLiteral("/frame/track"), Frame("<p>pixel</p>", 60 * 60 * 1000));
    FixtureServer::Response beacon;
    beacon.status = 204;
    beacon.headers.append(qMakePair(QByteArray("Access-Control-Allow-Origin"), QByteArray("*")));
    AddCacheControl(beacon, NoStore);
    ads.Set(QStringLiteral("/beacon"), beacon);
}

SiteTable HeavyQuickTable(const HeavyHosts &hosts, const HeavyShape &shape)
{
    SiteTable table;
    for (int f = 1; f <= shape.forums && f <= SiteRowCount; ++f) {
        table.Row(f).address = hosts.site->Address(QStringLiteral("/viewforum?f=%1").arg(f));
        table.Row(f).search = true;
        table.Row(f).forum = true;
    }
    return table;
}

QString HeavyDeepStart(const HeavyHosts &hosts)
{
    return hosts.site->Address(QStringLiteral("/viewforum?f=%1").arg(DeepForum));
}

bool IsPlainBoardPage(const QString &address)
{
    const QString path = QUrl(address).path();
    return std::any_of(std::begin(PlainPages), std::end(PlainPages),
                       [&path](const char *plain) { return path == QLatin1String(plain); });
}

QMap<QString, int> RequestKinds(const QStringList &targets)
{
    static const QList<QPair<QString, QString>> prefixes{{QStringLiteral("/frame/"), QStringLiteral("frame")},
                                                         {QStringLiteral("/font/"), QStringLiteral("font")},
                                                         {QStringLiteral("/beacon"), QStringLiteral("beacon")},
                                                         {QStringLiteral("/js/"), QStringLiteral("script")},
                                                         {QStringLiteral("/css/"), QStringLiteral("stylesheet")}};
    QMap<QString, int> kinds;
    for (const QString &target : targets) {
        QString kind = QStringLiteral("other");
        for (const auto &[prefix, name] : prefixes) {
            if (target.startsWith(prefix)) {
                kind = name;
                break;
            }
        }
        ++kinds[kind];
    }
    return kinds;
}

} // namespace quorlin
