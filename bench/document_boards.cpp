/*
 * Builds forum pages on request and serves them with their stylesheet and scripts, for a benchmark
 * to read. Serve installs handlers that take the board from the request's host name and the thread
 * from its query, settle the version, and then either answer 304 or build the body. Pages are
 * computed from board, thread and version and are not stored. The DocumentBoards object and the
 * handlers share one State: LoadScripts must fill its jQuery before the server answers, SetChanged
 * flips the version, and TakeServed reads and clears the counts the handlers keep.
 */
#include "bench/document_boards.h"

#include "bench/bench_sites.h"
#include "tests/support/fixture_server.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <atomic>

namespace quorlin {

// Used by the object and by the handlers, which may run on the server's thread. The flag and the
// counts are atomic for that reason; shape and jquery are plain and must be settled before the
// server answers there.
struct DocumentBoards::State
{
    BoardShape shape;
    QByteArray jquery;
    std::atomic<bool> changed{false};
    std::atomic<int> documents{0};
    std::atomic<int> documentsNotModified{0};
    std::atomic<int> files{0};
    std::atomic<int> filesNotModified{0};
};

namespace {

// Every file is served with a version; documents are checked again at each visit, as boards send
// them, and the board's files are kept a day.
constexpr const char *DocumentCache = "no-cache";
constexpr const char *FileCache = "public, max-age=86400";
// Part of both a file's address in Head and its ETag in Serve. Raising it gives new addresses, so
// a copy cached for a day under the old one is no longer used.
constexpr int FileVersion = 3;

QByteArray Number(int n)
{
    return QByteArray::number(n);
}

// The board a host name names: forumN.localhost is board N; 0 for any other.
int BoardOf(const QString &host)
{
    static const QLatin1String prefix("forum");
    static const QLatin1String suffix(".localhost");
    if (!host.startsWith(prefix) || !host.endsWith(suffix))
        return 0;
    // Drops 5 characters in front and 10 behind: forum12.localhost leaves "12". Text that is no
    // number gives 0 through toInt.
    return host.mid(prefix.size(), host.size() - prefix.size() - suffix.size()).toInt();
}

QString HostName(int board)
{
    return QStringLiteral("forum%1.localhost").arg(board);
}

// A missing or non-numeric t gives 0, which the /topic handler refuses, as threads count from 1.
int TopicOf(const QString &target)
{
    return QUrlQuery(QUrl(target).query()).queryItemValue(QStringLiteral("t")).toInt();
}

// A tenth of each board's threads: those that change.
bool Changes(int topic)
{
    // Of 40 threads these are 7, 17, 27 and 37. The pages, the ETags and ChangedThreads all ask
    // here, which keeps them in agreement.
    return topic % 10 == 7;
}

// About one thread in seven asks about apples; the others never name them.
QByteArray Caption(int board, int topic)
{
    static const char *const others[] = {
        "Pruning plum trees in late winter",   "Cherry leaf curl after the rain",
        "Pear rootstock for a small garden",   "Quince jelly that will not set",
        "Netting soft fruit against birds",    "Grafting walnut onto seedling stock",
        "Fig cuttings rooted in sand at last", "Medlar fruit left on the tree",
    };
    // Tells apart titles whose text repeats: thread 7 of board 2 is "topic 207". The numbers stay
    // distinct across boards while a board has fewer than 100 threads.
    const QByteArray number = ", topic " + Number(board * 100 + topic);
    if ((board * 3 + topic) % 7 == 0)
        return "Which apple keeps best through winter" + number;
    return others[(board + topic) % 8] + number;
}

const char *UserName(int n)
{
    return ForumUserName(n, 7);
}

// Prose that never names apples, of the size asked for.
QByteArray Prose(int seed, int bytes)
{
    // The cut makes bytes an upper bound, which the page sizes rest on. With 0 the result is
    // empty, and that is how the bare markup is measured.
    return ForumProse(seed, bytes, 11).left(bytes);
}

// The most a changed thread's new post adds, and its text.
constexpr int NewPostRoom = 4 * 1024;
constexpr int NewPostText = 3 * 1024;

// Each page its own size, the same at every visit; a changed thread grows by one post from it.
int PageBytes(const BoardShape &shape, int board, int topic)
{
    // Room for a new post is held back from the maximum. By default span is 102400 - 4096 - 51200
    // = 47104, and thread 7 of board 1 gets 51200 + 741022 % 47104 = 85662 bytes. The lower bound
    // of 1 keeps the modulo defined when the range is narrow.
    const int span = std::max(shape.maxPageBytes - NewPostRoom - shape.minPageBytes, 1);
    return shape.minPageBytes + (board * 7919 + topic * 104729) % span;
}

// The text each of `count` blocks gets so that the page has its size: the page's markup without
// that text is `bare` bytes.
int FillBytes(const BoardShape &shape, int board, int topic, qsizetype bare, int count)
{
    // The whole division loses a remainder smaller than count. Where the markup alone is already
    // larger than the page's size, the result is 0 rather than negative; a count of 0 does not
    // divide by zero.
    return std::max(int(PageBytes(shape, board, topic) - bare) / std::max(count, 1), 0);
}

QByteArray BoardName(int board)
{
    return "Growers board " + Number(board);
}

// jQuery loads without defer and posts.js with it, so jQuery is there when posts.js runs. The file
// addresses name no host, so each board's pages fetch them from their own host.
QByteArray Head(const QByteArray &title)
{
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>" + title
           + "</title>\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
             "<link rel=\"stylesheet\" href=\"/static/board.css?v="
           + Number(FileVersion) + "\">\n<script src=\"/static/jquery.min.js?v=" + Number(FileVersion)
           + "\"></script>\n<script defer src=\"/static/posts.js?v=" + Number(FileVersion) + "\"></script>\n</head>\n";
}

int PostsOf(int topic)
{
    return 8 + topic % 9;
}

// The thread list: the board index (its address ends in "/", so the quick search does not follow
// it) and one link per thread, with an excerpt, the replies and the last poster as text.
QByteArray ThreadList(const BoardShape &shape, int board, bool changed, int excerptBytes)
{
    const QByteArray name = BoardName(board);
    QByteArray html = Head("Orchard talk - " + name);
    html += "<body class=\"forum\">\n<div id=\"wrap\"><div class=\"headerbar\"><h1>" + name
            + "</h1><p>Growers helping growers</p></div>\n<p class=\"crumbs\"><a href=\"/\">Board index</a></p>\n"
              "<h2>Orchard talk</h2>\n<div id=\"stats\"></div>\n<ul class=\"topics\">\n";
    for (int topic = 1; topic <= shape.threadsPerBoard; ++topic) {
        // The row has to agree with the thread itself: one reply more, and the author of the new
        // post, whom Thread also takes as board + topic + 3.
        const bool grew = changed && Changes(topic);
        html += "<li class=\"row\"><a class=\"topictitle\" href=\"/topic?t=" + Number(topic) + "\">"
                + Caption(board, topic) + "</a>\n<p class=\"excerpt\">" + Prose(board + topic, excerptBytes)
                + "</p>\n<p class=\"info\">Replies " + Number(PostsOf(topic) + (grew ? 1 : 0)) + ", last post by "
                + UserName(board + topic + (grew ? 3 : 0)) + "</p></li>\n";
    }
    return html + "</ul>\n<div class=\"footer\"><p>" + name
           + ", a board for fruit growers.</p></div></div>\n</body></html>\n";
}

QByteArray ThreadList(const BoardShape &shape, int board, bool changed)
{
    // A first pass with empty excerpts measures the markup, a second one fills it. The measured
    // list is the unchanged one, so the excerpts keep their length in both versions. Topic 0
    // stands for the list in the size formula.
    const qsizetype bare = ThreadList(shape, board, false, 0).size();
    return ThreadList(shape, board, changed, FillBytes(shape, board, 0, bare, shape.threadsPerBoard));
}

QByteArray Post(int topic, int n, const QByteArray &subject, int author, const QByteArray &text)
{
    // Unique within a board while a thread has at most 100 posts: post 15 of thread 7 is p715.
    const QByteArray id = Number(topic * 100 + n);
    return "<div id=\"p" + id + "\" class=\"post\"><h3><a href=\"/topic?t=" + Number(topic) + "#p" + id + "\">"
           + subject + "</a></h3>\n<p class=\"author\">by <a href=\"/member?u=" + Number(author) + "\">"
           + UserName(author) + "</a></p>\n<div class=\"content\">" + text + "</div></div>\n";
}

// A thread: its posts, each titled as a reply, and five related threads of the board. A changed
// thread has one post more; every third changed thread's new post names apples in its title.
QByteArray Thread(const BoardShape &shape, int board, int topic, bool changed, int postBytes)
{
    const QByteArray caption = Caption(board, topic);
    const QByteArray name = BoardName(board);
    QByteArray html = Head(caption + " - " + name);
    html += "<body class=\"topic\">\n<div id=\"wrap\"><div class=\"headerbar\"><h1>" + name
            + "</h1></div>\n<p class=\"crumbs\"><a href=\"/\">Board index</a> &raquo; <a href=\"/forum\">Orchard "
              "talk</a></p>\n<h2 class=\"topic-title\"><a href=\"/topic?t="
            + Number(topic) + "\">" + caption + "</a></h2>\n<div id=\"stats\"></div>\n";
    const int posts = PostsOf(topic);
    for (int p = 0; p < posts; ++p)
        html += Post(topic, p, "Re: " + caption, board + topic + p, Prose(topic + p, postBytes));
    if (changed && Changes(topic)) {
        const QByteArray subject = (board + topic) % 3 == 0
                                       ? "Apple scab turned up on the new growth, " + Number(board * 100 + topic)
                                       : "Re: " + caption;
        // The text is capped so that the growth stays within the room PageBytes held back. The
        // index is the first free one, so the earlier posts keep their ids.
        html += Post(topic, posts, subject, board + topic + 3, Prose(topic * 7, std::min(postBytes, NewPostText)));
    }
    html += "<div class=\"related\"><h3>Related topics</h3><ul>\n";
    for (int r = 1; r <= 5; ++r) {
        // Steps of 7 wrapped into 1 to threadsPerBoard: thread 37 of 40 links 4, 11, 18, 25 and
        // 32. Taking 1 off before the modulo and adding it after keeps out 0, which is no thread.
        const int other = (topic + r * 7 - 1) % shape.threadsPerBoard + 1;
        html += "<li><a href=\"/topic?t=" + Number(other) + "\">" + Caption(board, other) + "</a></li>\n";
    }
    return html + "</ul></div>\n<div class=\"footer\"><p>" + name
           + ", a board for fruit growers.</p></div></div>\n</body></html>\n";
}

QByteArray Thread(const BoardShape &shape, int board, int topic, bool changed)
{
    // Measured without the new post, so a changed thread is the same page plus one post, not the
    // same text spread over more posts.
    const qsizetype bare = Thread(shape, board, topic, false, 0).size();
    return Thread(shape, board, topic, changed, FillBytes(shape, board, topic, bare, PostsOf(topic)));
}

// The board's stylesheet: its colours and a few hundred rules of the theme.
QByteArray Stylesheet(int board)
{
    QByteArray css =
        "body { font-family: sans-serif; margin: 0; background: #f" + Number(board % 10) + "f" + Number(board % 7)
        + "f0; }\n"
          ".headerbar { background: #2d50"
        + Number(10 + board)
        + "; color: white; padding: 8px; }\n"
          ".post { border-bottom: 1px solid #ccc; padding: 6px; }\n.post.long-post { background: #fafaf5; }\n"
          ".row { margin: 4px 0; }\n.related li { list-style: square; }\n";
    // Adds rules until the sheet reaches 12 KB, passing it by less than one rule. The pages use
    // none of these classes, so the rules cost matching without changing the look.
    for (int i = 0; css.size() < 12 * 1024; ++i)
        css += ".c" + Number(board) + "-" + Number(i) + " .row a, .c" + Number(board) + "-" + Number(i)
               + " .post h3 { margin: " + Number(i % 7) + "px " + Number(i % 5) + "px; color: #" + Number(100 + i % 800)
               + "; }\n";
    return css;
}

// Measures the posts with jQuery and marks them with what it found; the links stay as they came.
QByteArray PostsScript()
{
    // On a thread with 15 posts data-measured becomes "15:0", on a list of 40 threads "0:40". An
    // empty post counts as one word, since splitting an empty string gives one piece.
    return "(function ($) {\n"
           "    $(function () {\n"
           "        var posts = $('.post');\n"
           "        var total = 0;\n"
           "        posts.each(function () {\n"
           "            var words = $.trim($(this).children('.content').text()).split(/\\s+/).length;\n"
           "            total += words;\n"
           "            $(this).attr('data-words', words).addClass(words > 250 ? 'long-post' : 'short-post');\n"
           "        });\n"
           "        var rows = $('.topics .row');\n"
           "        rows.each(function () {\n"
           "            $(this).attr('data-excerpt', $(this).children('.excerpt').text().length);\n"
           "        });\n"
           "        $('body').attr({ 'data-posts': posts.length, 'data-words': total, 'data-rows': rows.length });\n"
           "        $('#stats').attr('data-measured', posts.length + ':' + rows.length);\n"
           "    });\n"
           "})(jQuery);\n";
}

QByteArray HttpDate(const QDateTime &time)
{
    // The C locale keeps the day and month names English whatever the system's language, as HTTP
    // dates need. GMT is literal text here; toUTC makes it true.
    return QLocale::c().toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1();
}

QDateTime FromHttpDate(const QByteArray &text)
{
    QDateTime time =
        QLocale::c().toDateTime(QString::fromLatin1(text.trimmed()), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
    // The parser takes the text as local time, GMT being only letters in the format. This relabels
    // the same clock reading as UTC without shifting it. Text in another format stays invalid,
    // which NotModified checks.
    time.setTimeSpec(Qt::UTC);
    return time;
}

// When a version was made: the first a fixed day, the changed one a day later.
QDateTime Modified(bool changed)
{
    const QDateTime first(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
    return changed ? first.addDays(1) : first;
}

// Whether the request names the version it would get: If-None-Match first, as HTTP says, else
// If-Modified-Since.
bool NotModified(const FixtureServer::Request &request, const QByteArray &etag, const QDateTime &modified)
{
    if (request.method != "GET" && request.method != "HEAD")
        return false;
    const QByteArray match = request.headers.value("if-none-match");
    if (!match.isEmpty()) {
        // The header may list several tags. The weak mark is dropped first, so W/"b2-t7-r0"
        // matches "b2-t7-r0". Splitting at commas is enough because the tags built in Serve hold
        // none.
        for (QByteArray tag : match.split(',')) {
            tag = tag.trimmed();
            if (tag.startsWith("W/"))
                tag = tag.mid(2);
            if (tag == etag || tag == "*")
                return true;
        }
        // Tags that did not match settle it; the date is not consulted, even if it would say "not
        // modified".
        return false;
    }
    const QByteArray since = request.headers.value("if-modified-since");
    if (since.isEmpty())
        return false;
    const QDateTime time = FromHttpDate(since);
    return time.isValid() && modified <= time;
}

// Sets the version headers for a 304 as for a full answer and leaves the body to the caller, which
// builds it only when notModified is false; a 304 thus costs no page. The tag must already reflect
// the version, as changed sets only the date here.
FixtureServer::Response Versioned(const FixtureServer::Request &request, const QByteArray &etag, bool changed,
                                  const char *cache, bool &notModified)
{
    FixtureServer::Response response;
    const QDateTime modified = Modified(changed);
    response.headers.append(qMakePair(QByteArray("ETag"), etag));
    response.headers.append(qMakePair(QByteArray("Last-Modified"), HttpDate(modified)));
    response.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray(cache)));
    notModified = NotModified(request, etag, modified);
    if (notModified)
        response.status = 304;
    return response;
}

FixtureServer::Response NotFound()
{
    FixtureServer::Response response;
    response.status = 404;
    response.body = "<!DOCTYPE html><html><body><p>No such board.</p></body></html>";
    return response;
}

} // namespace

DocumentBoards::DocumentBoards(BoardShape shape)
    : m_shape(shape)
    , m_state(std::make_shared<State>())
{
    m_state->shape = shape;
}

DocumentBoards::~DocumentBoards() = default;

QString DocumentBoards::JQueryPath()
{
    return QStringLiteral("/usr/share/javascript/jquery/jquery.min.js");
}

bool DocumentBoards::LoadScripts(QString &error)
{
    QFile file(JQueryPath());
    if (!file.open(QIODevice::ReadOnly)) {
        error =
            QStringLiteral("%1: %2 (Debian's package libjs-jquery installs it)").arg(JQueryPath(), file.errorString());
        return false;
    }
    m_state->jquery = file.readAll();
    // An empty file reads without error but would leave posts.js without jQuery, so it counts as a
    // failure.
    if (m_state->jquery.isEmpty()) {
        error = QStringLiteral("%1 is empty").arg(JQueryPath());
        return false;
    }
    return true;
}

void DocumentBoards::Serve(FixtureServer &server)
{
    // The handlers hold the State and not this object, so they stay valid if the object is
    // destroyed before the server.
    const std::shared_ptr<State> state = m_state;

    // A document: the version of the thread or thread list asked for, or "not modified".
    const auto document = [state](bool list) {
        FixtureServer::Response route;
        route.handle = [state, list](const FixtureServer::Request &request) {
            const int board = BoardOf(FixtureServer::HostOf(request));
            const int topic = list ? 0 : TopicOf(request.target);
            if (board < 1 || board > state->shape.boards
                || (!list && (topic < 1 || topic > state->shape.threadsPerBoard)))
                return NotFound();
            // The flag is read once per request, so tag, date and body agree even if SetChanged is
            // called meanwhile. Thread 8 keeps its first version after a change and is still
            // answered with 304 to a client that holds it; the list follows the flag.
            const bool changed = state->changed && (list || Changes(topic));
            // Thread 7 of board 2 is "b2-t7-r1" once changed, and that board's list "b2-t0-r1".
            const QByteArray etag =
                "\"b" + Number(board) + "-t" + Number(topic) + "-r" + Number(changed ? 1 : 0) + "\"";
            bool notModified = false;
            FixtureServer::Response response = Versioned(request, etag, changed, DocumentCache, notModified);
            if (notModified) {
                ++state->documentsNotModified;
                return response;
            }
            ++state->documents;
            response.body =
                list ? ThreadList(state->shape, board, changed) : Thread(state->shape, board, topic, changed);
            return response;
        };
        return route;
    };
    server.Set(QStringLiteral("/forum"), document(true));
    server.Set(QStringLiteral("/topic"), document(false));

    // The board's files: the same bytes at every version of the pages.
    const auto file = [state](const QByteArray &type, const QByteArray &name,
                              std::function<QByteArray(int board)> body) {
        FixtureServer::Response route;
        route.handle = [state, type, name, body = std::move(body)](const FixtureServer::Request &request) {
            const int board = BoardOf(FixtureServer::HostOf(request));
            const QByteArray etag = "\"" + name + "-" + Number(board) + "-" + Number(FileVersion) + "\"";
            bool notModified = false;
            FixtureServer::Response response = Versioned(request, etag, false, FileCache, notModified);
            response.contentType = type;
            if (notModified) {
                ++state->filesNotModified;
                return response;
            }
            ++state->files;
            response.body = body(board);
            return response;
        };
        return route;
    };
    server.Set(QStringLiteral("/static/board.css"),
               file("text/css", "css", [](int board) { return Stylesheet(board); }));
    // The bytes are taken when a request comes, not when the route is set, so LoadScripts may also
    // follow Serve as long as the server has not begun to answer.
    server.Set(QStringLiteral("/static/jquery.min.js"),
               file("text/javascript", "jquery", [state](int) { return state->jquery; }));
    server.Set(QStringLiteral("/static/posts.js"), file("text/javascript", "posts", [](int) { return PostsScript(); }));
}

SiteTable DocumentBoards::QuickTable(const FixtureServer &server) const
{
    SiteTable table;
    for (int board = 1; board <= m_shape.boards && board <= SiteRowCount; ++board) {
        table.Row(board).address = server.UrlOn(HostName(board), QStringLiteral("/forum")).toString();
        table.Row(board).search = true;
        table.Row(board).forum = true;
    }
    return table;
}

QString DocumentBoards::DeepStart(const FixtureServer &server) const
{
    return server.UrlOn(HostName(1), QStringLiteral("/forum")).toString();
}

void DocumentBoards::SetChanged(bool changed)
{
    // Holds for requests handled from now on; a document already being built keeps its version.
    // Clients learn of it because documents are sent with no-cache and so are checked again.
    m_state->changed = changed;
}

int DocumentBoards::ChangedThreads() const
{
    int count = 0;
    for (int topic = 1; topic <= m_shape.threadsPerBoard; ++topic)
        count += Changes(topic) ? 1 : 0;
    return count * m_shape.boards;
}

BoardsServed DocumentBoards::TakeServed()
{
    // Each exchange reads and clears in one step, so an answer counted meanwhile is not lost but
    // falls into the next take. The four counts are taken one after another, not as one snapshot.
    return {m_state->documents.exchange(0), m_state->documentsNotModified.exchange(0), m_state->files.exchange(0),
            m_state->filesNotModified.exchange(0)};
}

QString DocumentBoards::Description() const
{
    qsizetype smallest = m_shape.maxPageBytes;
    qsizetype largest = 0;
    qint64 total = 0;
    // Builds every page in both versions just to measure it, 1230 documents by default, so it
    // belongs outside a timed run. The smallest and largest span both versions, the total only the
    // first.
    for (const bool changed : {false, true}) {
        for (int board = 1; board <= m_shape.boards; ++board) {
            for (int topic = 0; topic <= m_shape.threadsPerBoard; ++topic) {
                const qsizetype size = topic == 0 ? ThreadList(m_shape, board, changed).size()
                                                  : Thread(m_shape, board, topic, changed).size();
                smallest = std::min(smallest, size);
                largest = std::max(largest, size);
                total += changed ? 0 : size;
            }
        }
    }
    // jQuery's size comes from the loaded bytes and reads 0 KB before LoadScripts. Each arg fills
    // the lowest marker left, so the calls must follow the order of the numbers.
    return QStringLiteral("documents: %1 Type 2 forum rows on %1 hosts (forumN.localhost, one server), %2 threads "
                          "each: %3 pages of %4-%5 KB (%6 MB in all), each with its board's stylesheet (%7 KB), "
                          "jQuery %8 KB (%9) and a script that measures the posts; %10 threads change for the "
                          "third run")
        .arg(m_shape.boards)
        .arg(m_shape.threadsPerBoard)
        .arg(Pages())
        .arg(double(smallest) / 1024, 0, 'f', 1)
        .arg(double(largest) / 1024, 0, 'f', 1)
        .arg(double(total) / (1024 * 1024), 0, 'f', 1)
        .arg(Stylesheet(1).size() / 1024)
        .arg(m_state->jquery.size() / 1024)
        .arg(JQueryPath())
        .arg(ChangedThreads());
}

} // namespace quorlin
