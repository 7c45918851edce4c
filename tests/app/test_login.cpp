#include "app/input_urls_dialog.h"
#include "app/login_window.h"
#include "app/main_window.h"
#include "engine/search_controller.h"
#include "engine/session.h"
#include "search/search_browsers.h"
#include "tests/support/fixture_server.h"
#include "tests/support/test_main.h"
#include "tests/support/test_session.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUuid>
#include <QWebEnginePage>

using namespace quorlin;

namespace {

// A forum that shows its members' board only to a member: a form posts the name and password, and
// a session cookie (no expiry) says who is signed in. Every page carries a "Log out" link and a
// "Mark all read" link that a search must never follow.
class LoginForum
{
public:
    QString token;
    bool signedIn = false;
    int logouts = 0;
    int markReads = 0;

    void Install(FixtureServer &server)
    {
        FixtureServer::Response forum;
        forum.handle = [this](const FixtureServer::Request &request) {
            FixtureServer::Response page;
            const bool member = IsMember(request);
            page.body = R"(<html><head><link rel="stylesheet" href="/kept.css"><link rel="stylesheet" href="/fresh.css">
                </head><body><img src="/picture.png" alt=""><iframe src="/frame.html"></iframe>
                <a href="/t/public">Public apple thread</a>)";
            if (member)
                page.body += R"(<a href="/t/members">Members apple thread</a>)";
            else
                page.body += R"(<form method="post" action="/login"><input name="user"><input name="password"
                    type="password"><button type="submit">Sign in</button></form>)";
            page.body +=
                R"(<a href="/logout">Log out apple</a> <a href="/forum/markread">Mark all read</a></body></html>)";
            page.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("no-store")));
            return page;
        };
        server.Set(QStringLiteral("/forum"), forum);

        FixtureServer::Response login;
        login.handle = [this](const FixtureServer::Request &request) {
            FixtureServer::Response answer;
            if (request.method == "POST" && request.body == "user=bob&password=secret") {
                token = QUuid::createUuid().toString(QUuid::WithoutBraces);
                signedIn = true;
                answer.status = 303;
                answer.headers.append(qMakePair(QByteArray("Location"), QByteArray("/forum")));
                answer.headers.append(qMakePair(QByteArray("Set-Cookie"),
                                                QByteArray("session=" + token.toLatin1() + "; Path=/; HttpOnly")));
            } else {
                answer.status = 403;
                answer.body = "<p>Wrong name or password</p>";
            }
            return answer;
        };
        server.Set(QStringLiteral("/login"), login);

        FixtureServer::Response logout;
        logout.handle = [this](const FixtureServer::Request &) {
            ++logouts;
            signedIn = false;
            FixtureServer::Response answer;
            answer.body = "<p>Signed out</p>";
            return answer;
        };
        server.Set(QStringLiteral("/logout"), logout);
        FixtureServer::Response markRead;
        markRead.handle = [this](const FixtureServer::Request &) {
            ++markReads;
            return FixtureServer::Response{};
        };
        server.Set(QStringLiteral("/forum/markread"), markRead);

        const QByteArray accountLinks =
            R"(<a href="/logout">Log out apple</a> <a href="/forum/markread">Mark all read</a>)";
        server.Page(QStringLiteral("/t/public"), R"(<a href="/p/1">A post</a> )" + accountLinks);
        server.Page(QStringLiteral("/t/members"), R"(<a href="/p/2">A members' post</a> )" + accountLinks);
        server.Page(QStringLiteral("/p/2"), "<p>Only members read of this apple.</p>");
        FixtureServer::Response kept;
        kept.contentType = "text/css";
        kept.body = "@font-face { font-family: F; src: url(/font.woff); } body { font-family: F; }";
        kept.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("max-age=3600")));
        server.Set(QStringLiteral("/kept.css"), kept);
        FixtureServer::Response fresh = kept;
        fresh.body = "a { color: red; }";
        fresh.headers = {qMakePair(QByteArray("Cache-Control"), QByteArray("no-store"))};
        server.Set(QStringLiteral("/fresh.css"), fresh);
        FixtureServer::Response picture;
        picture.contentType = "image/png";
        picture.body = QByteArray::fromBase64(
            "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");
        server.Set(QStringLiteral("/picture.png"), picture);
        server.Page(QStringLiteral("/frame.html"), "<p>A frame</p>");
    }

private:
    bool IsMember(const FixtureServer::Request &request) const
    {
        return signedIn && !token.isEmpty() && request.headers.value("cookie").contains("session=" + token.toLatin1());
    }
};

QStringList Captions(const RunOutcome &outcome)
{
    QStringList captions;
    for (const ListedResult &result : outcome.results)
        captions << result.caption;
    return captions;
}

} // namespace

// Logins that stay: a login window on the hidden pages' kept profile, searches that then read the
// forum as its member, a new process that still does, and Forget logins.
class TestLogin : public QObject
{
    Q_OBJECT

private:
    FixtureServer m_server;
    LoginForum m_forum;
    QTemporaryDir m_home;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<MainWindow> m_window;

    QString Forum() const { return m_server.Address(QStringLiteral("/forum")); }
    QString StorePath() const { return m_home.filePath(QStringLiteral("config/Quorlin/Quorlin.conf")); }
    ProfileFolders Folders() const
    {
        return {m_home.filePath(QStringLiteral("data/Quorlin/browser")),
                m_home.filePath(QStringLiteral("cache/Quorlin/browser"))};
    }

    void Open()
    {
        m_session =
            std::make_unique<Session>(SettingsStore(StorePath()), std::make_unique<HiddenBrowsers>(Folders(), 1),
                                      m_home.filePath(QStringLiteral("data/Quorlin/history.sqlite")));
        m_window = std::make_unique<MainWindow>(*m_session);
    }

    void Close()
    {
        m_window.reset();
        m_session.reset();
    }

    RunOutcome Search(bool deep = false)
    {
        SearchController &controller = m_session->Controller();
        QSignalSpy finished(&controller, &SearchController::finished);
        const SearchQuery query = ParseQuery(QStringLiteral("apple"), Combinator::Or);
        const auto start = deep ? controller.StartDeepSearch(query, Forum(), true) : controller.StartQuickSearch(query);
        if (start != SearchController::Start::Started || !finished.wait(60000))
            return {};
        return finished.first().first().value<RunOutcome>();
    }

    // Runs a script in a login window on the forum, and gives what it returned as text.
    QString InForumPage(const QString &script)
    {
        LoginWindow window(m_session->BrowserProfile(), QUrl(Forum()));
        QSignalSpy loaded(window.Page(), &QWebEnginePage::loadFinished);
        if (!loaded.wait(30000))
            return QStringLiteral("(not loaded)");
        QString answer = QStringLiteral("(no answer)");
        bool answered = false;
        window.Page()->runJavaScript(script, [&](const QVariant &value) {
            answer = value.toString();
            answered = true;
        });
        for (int waited = 0; !answered && waited < 10000; waited += 50)
            QTest::qWait(50);
        return answer;
    }

    struct Run
    {
        int status = -1;
        QString out;
        QString err;
    };

    // The program itself, on the same folders, as a terminal runs it.
    Run RunProgram(const QStringList &arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.insert(QStringLiteral("HOME"), m_home.path());
        for (const char *folder : {"config", "data", "cache"})
            env.insert(QStringLiteral("XDG_%1_HOME").arg(QString::fromLatin1(folder).toUpper()),
                       m_home.filePath(QString::fromLatin1(folder)));
        QProcess process;
        process.setProcessEnvironment(env);
        QSignalSpy finished(&process, &QProcess::finished);
        process.start(QStringLiteral(QUORLIN_EXECUTABLE), arguments);
        if (!finished.wait(120000))
            process.kill();
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.Listen());
        m_forum.Install(m_server);
        QDir().mkpath(QFileInfo(StorePath()).absolutePath());
        QFile store(StorePath());
        QVERIFY(store.open(QIODevice::WriteOnly));
        store.write(QStringLiteral("[General]\nURL1=%1\nMenu1=*\nForum1=*\n").arg(Forum()).toUtf8());
        store.close();
        Open();
    }

    void cleanupTestCase() { Close(); }

    // Before any login: a stranger's view; the hidden pages fetch the document, stylesheets and
    // scripts only, and a stylesheet the server lets be cached is fetched once over two runs.
    void aStrangerBeforeTheLogin()
    {
        for (int run = 0; run < 2; ++run) {
            const QStringList captions = Captions(Search());
            QVERIFY2(captions.contains("Public apple thread"), qPrintable(captions.join('|')));
            QVERIFY(!captions.contains("Members apple thread"));
        }
        QCOMPARE(m_server.RequestCount(QStringLiteral("/kept.css")), 1);
        QCOMPARE(m_server.RequestCount(QStringLiteral("/fresh.css")), 2);
        for (const char *unread : {"/picture.png", "/frame.html", "/font.woff"})
            QVERIFY2(m_server.RequestCount(QString::fromLatin1(unread)) == 0, unread);
        QVERIFY(QFileInfo(Folders().storage).permissions()
                == (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser
                    | QFile::ExeUser));
    }

    // The row's login window loads what a browser loads, and signs in by posting the form.
    void theLoginWindowSignsIn()
    {
        QAction *login = nullptr;
        for (QAction *action : m_window->findChildren<QAction *>(QStringLiteral("loginAction")))
            if (action->data().toString() == Forum())
                login = action;
        QVERIFY(login);
        login->trigger();
        auto *window = m_window->findChild<LoginWindow *>();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QSignalSpy loaded(window->Page(), &QWebEnginePage::loadFinished);
        QVERIFY(loaded.wait(30000));
        QCOMPARE(window->findChild<QLineEdit *>(QStringLiteral("loginAddress"))->text(), Forum());
        QVERIFY(window->findChild<QLabel *>(QStringLiteral("loginHost"))->text().startsWith("127.0.0.1"));
        QTRY_VERIFY(m_server.RequestCount(QStringLiteral("/picture.png")) > 0);
        QVERIFY(m_server.RequestCount(QStringLiteral("/frame.html")) > 0);

        loaded.clear();
        window->Page()->runJavaScript(QStringLiteral("document.querySelector('[name=user]').value = 'bob';"
                                                     "document.querySelector('[name=password]').value = 'secret';"
                                                     "document.forms[0].submit();"));
        QTRY_VERIFY_WITH_TIMEOUT(m_forum.signedIn, 30000);
        QVERIFY(loaded.wait(30000));
        QCOMPARE(window->Page()->url(), QUrl(Forum()));
        bool stored = false;
        window->Page()->runJavaScript(QStringLiteral("localStorage.setItem('member', 'bob'); 'ok'"),
                                      [&stored](const QVariant &) { stored = true; });
        QTRY_VERIFY(stored);
        // Done closes the window; the searches that follow read as the member.
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("loginDoneButton")), Qt::LeftButton);
        QTRY_VERIFY(!m_window->findChild<LoginWindow *>());
    }

    // The searches now read the forum as its member, and never follow its "Log out" or "Mark all
    // read": the session stays valid, nothing is marked read, and the matching logout link is
    // still listed.
    void searchesReadAsTheMember_data()
    {
        QTest::addColumn<bool>("deep");
        QTest::addColumn<QString>("membersOnly"); // what only a member is shown
        QTest::newRow("quick search of the row as a forum") << false << "Members apple thread";
        // The deep search reads the pages the forum links to, the members' thread among them.
        QTest::newRow("deep search of the site") << true << "A members' post";
    }

    void searchesReadAsTheMember()
    {
        QFETCH(bool, deep);
        QFETCH(QString, membersOnly);
        const QStringList captions = Captions(Search(deep));
        QVERIFY2(captions.contains(membersOnly), qPrintable(captions.join('|')));
        QVERIFY(captions.contains("Log out apple"));
        QCOMPARE(m_forum.logouts, 0);
        QCOMPARE(m_forum.markReads, 0);
        QVERIFY(m_forum.signedIn);
    }

    // Another process of the program while this one holds the profile: it says so and reads as a
    // stranger. Once this one has ended, a new process reads as the member.
    void anotherProcess()
    {
        const Run beside = RunProgram({"search", "apple"});
        QCOMPARE(beside.status, 0);
        QVERIFY2(beside.err.contains("Another Quorlin is using the browser profile"), qPrintable(beside.err));
        QVERIFY(beside.out.contains("Public apple thread"));
        QVERIFY(!beside.out.contains("Members apple thread"));

        Close();
        const Run after = RunProgram({"search", "apple"});
        QCOMPARE(after.status, 0);
        QVERIFY2(after.out.contains("Members apple thread"), qPrintable(after.out + after.err));
        QCOMPARE(after.err, QString());
        QCOMPARE(m_forum.logouts, 0);
        Open();
        // What the site stored in the browser is kept too.
        QCOMPARE(InForumPage(QStringLiteral("String(localStorage.getItem('member'))")), QStringLiteral("bob"));
    }

    // Forget logins and cached pages: the next search is a stranger's, and fetches the stylesheet
    // it had kept; what the site stored in the browser is gone after the next start.
    void forgettingMakesAStranger()
    {
        QVERIFY(Captions(Search()).contains("Members apple thread"));
        const int keptBefore = m_server.RequestCount(QStringLiteral("/kept.css"));
        bool done = false;
        m_session->ForgetLogins([&done] { done = true; });
        QTRY_VERIFY(done);
        const QStringList captions = Captions(Search());
        QVERIFY(captions.contains("Public apple thread"));
        QVERIFY(!captions.contains("Members apple thread"));
        QCOMPARE(m_server.RequestCount(QStringLiteral("/kept.css")), keptBefore + 1);
        // What the site stored goes at the next start.
        Close();
        Open();
        QCOMPARE(InForumPage(QStringLiteral("String(localStorage.getItem('member'))")), QStringLiteral("null"));
    }

    // A server whose certificate is its own: the page is refused, and the window says why.
    void refusesAPageWhoseCertificateFails()
    {
        QTemporaryDir dir;
        const QString cert = dir.filePath(QStringLiteral("cert.pem"));
        const QString key = dir.filePath(QStringLiteral("key.pem"));
        QCOMPARE(
            QProcess::execute(QStringLiteral("openssl"), {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                                                          key, "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1"}),
            0);
        const quint16 port = FixtureServer::ClosedPort();
        QProcess server;
        server.setWorkingDirectory(dir.path());
        server.start(QStringLiteral("python3"),
                     {"-c",
                      "import http.server, ssl, sys\n"
                      "server = http.server.HTTPServer(('127.0.0.1', int(sys.argv[3])), "
                      "http.server.SimpleHTTPRequestHandler)\n"
                      "context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)\n"
                      "context.load_cert_chain(sys.argv[1], sys.argv[2])\n"
                      "server.socket = context.wrap_socket(server.socket, server_side=True)\n"
                      "server.serve_forever()\n",
                      cert, key, QString::number(port)});
        QVERIFY(server.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(
            [port] {
                QTcpSocket probe;
                probe.connectToHost(QHostAddress::LocalHost, port);
                return probe.waitForConnected(200);
            }(),
            10000);

        LoginWindow window(m_session->BrowserProfile(), QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(port)));
        QTRY_VERIFY_WITH_TIMEOUT(window.Notice().contains(QStringLiteral("certificate of 127.0.0.1 is not valid")),
                                 30000);
        server.kill();
        server.waitForFinished();
    }

    void refusesWhatIsNotAWebAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("a local file") << "file:///etc/passwd";
        QTest::newRow("a script") << "javascript:alert(1)";
        QTest::newRow("data") << "data:text/html,<p>x</p>";
    }

    void refusesWhatIsNotAWebAddress()
    {
        QFETCH(QString, address);
        LoginWindow window(m_session->BrowserProfile(), QUrl(address));
        QVERIFY2(window.Notice().startsWith("Not a web address"), qPrintable(window.Notice()));
        QVERIFY(window.Page()->url().isEmpty());
        // Nothing to go back to or to load again.
        for (const char *name : {"loginBackButton", "loginReloadButton"})
            QVERIFY2(!window.findChild<QPushButton *>(QString::fromLatin1(name))->isEnabled(), name);
    }

    // Above the page: Back and Reload at the left, Done at the right, each named for a screen reader.
    void buttonsAboveThePage_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("label");
        QTest::newRow("back") << "loginBackButton"
                              << "&Back";
        QTest::newRow("reload") << "loginReloadButton"
                                << "&Reload";
        QTest::newRow("done") << "loginDoneButton"
                              << "&Done";
    }

    void buttonsAboveThePage()
    {
        QFETCH(QString, object);
        QFETCH(QString, label);
        LoginWindow window(m_session->BrowserProfile(), QUrl(Forum()));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *button = window.findChild<QPushButton *>(object);
        QVERIFY(button);
        QCOMPARE(button->text(), label);
        QVERIFY(!button->accessibleName().isEmpty());
        QVERIFY(button->isVisible());
        auto *view = window.findChild<QWidget *>(QStringLiteral("loginView"));
        QVERIFY(button->mapTo(&window, QPoint(0, button->height())).y() <= view->mapTo(&window, QPoint(0, 0)).y());
    }

    // Back goes where the page came from, also after a move within the page that sends no load
    // signal; Reload asks the server again; each is off when it cannot act.
    void backAndReloadActOnThePage()
    {
        const QString first = m_server.Address(QStringLiteral("/t/public"));
        const QString second = m_server.Address(QStringLiteral("/frame.html"));
        LoginWindow window(m_session->BrowserProfile(), QUrl(first));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *back = window.findChild<QPushButton *>(QStringLiteral("loginBackButton"));
        auto *reload = window.findChild<QPushButton *>(QStringLiteral("loginReloadButton"));
        QSignalSpy loaded(window.Page(), &QWebEnginePage::loadFinished);
        QVERIFY(loaded.wait(30000));
        QVERIFY(!back->isEnabled());
        QVERIFY(reload->isEnabled());

        const int asked = m_server.RequestCount(QStringLiteral("/t/public"));
        QTest::mouseClick(reload, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_server.RequestCount(QStringLiteral("/t/public")) > asked, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(loaded.size() >= 2, 30000);
        QVERIFY(!back->isEnabled());

        // Loaded as a click would: Chromium's Back skips a page that a script left without the user.
        window.Page()->load(QUrl(second));
        QTRY_COMPARE_WITH_TIMEOUT(window.Page()->url(), QUrl(second), 30000);
        QTRY_VERIFY(back->isEnabled());
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(window.Page()->url(), QUrl(first), 30000);
        QTRY_VERIFY(!back->isEnabled());

        window.Page()->load(QUrl(first + QStringLiteral("#post1")));
        QTRY_COMPARE_WITH_TIMEOUT(window.Page()->url(), QUrl(first + QStringLiteral("#post1")), 30000);
        QTRY_VERIFY(back->isEnabled());
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(window.Page()->url(), QUrl(first), 30000);
        QTRY_VERIFY(!back->isEnabled());
    }
};

QUORLIN_TEST_MAIN(TestLogin)
#include "test_login.moc"
