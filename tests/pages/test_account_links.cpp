/*
 * Checks a function that takes a link's address and inner markup and tells whether the link is a
 * command, such as logging out, deleting or marking as read, rather than content. Qt Test calls
 * the data method first, then runs the test method once for each row it added. The first rows let
 * the address decide, the next let the text decide, and the last hold near misses where neither
 * may. The first two groups keep the other input harmless, so a failing row points at the half
 * that went wrong.
 */
#include "pages/account_links.h"

#include <QTest>

using namespace quorlin;

class TestAccountLinks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this with actsOnAccount by the _data suffix, so renaming one without the other
    // leaves the test without its rows.
    void actsOnAccount_data()
    {
        // The column names and types must match the QFETCH calls below, and each row must stream
        // its values in this order.
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("acts");

        // This address is harmless on its own, as the "thread link" row shows, so a true result in
        // the rows that use it can come only from the text.
        const QString thread = QStringLiteral("https://f.example/threads/hello.12/");

        // Addresses that name the command, whatever the text.
        QTest::newRow("logout segment") << "https://f.example/logout/?t=1"
                                        << "Account" << true;
        // The name matches with its case and its extension set aside: "LogOut.php" counts as
        // "logout".
        QTest::newRow("logout.php") << "https://f.example/LogOut.php"
                                    << "" << true;
        QTest::newRow("log-out") << "https://f.example/account/log-out"
                                 << "" << true;
        QTest::newRow("log_out") << "https://f.example/log_out"
                                 << "" << true;
        QTest::newRow("logoff.asp") << "https://f.example/logoff.asp"
                                    << "" << true;
        QTest::newRow("sign-out") << "https://f.example/users/sign-out"
                                  << "" << true;
        QTest::newRow("signoff") << "https://f.example/signoff"
                                 << "" << true;
        QTest::newRow("auth route") << "https://f.example/auth/logout"
                                    << "" << true;
        // One pair of the query is enough: mode=logout decides, and sid=ab12 beside it changes
        // nothing.
        QTest::newRow("mode=logout") << "https://f.example/account.php?mode=logout&sid=ab12"
                                     << "" << true;
        // The value of "do" decides here, not the key logouthash, which gives false when it stands
        // alone in a later row.
        QTest::newRow("do=logout") << "https://f.example/login.php?do=logout&logouthash=1-2"
                                   << "" << true;
        QTest::newRow("action=logout") << "https://f.example/member.php?action=logout&logoutkey=9"
                                       << "" << true;
        // Some forums part their pairs with ";". Split at "&" alone, the value would read
        // "logout;c3a=1" and match nothing.
        QTest::newRow("pairs split by ;") << "https://f.example/index.php?action=logout;c3a=1"
                                          << "" << true;
        QTest::newRow("act=logout") << "https://f.example/index.php?act=Logout&CODE=03"
                                    << "" << true;
        // A bare key has no "=" and no value, so the key itself has to be tested as well as the
        // values.
        QTest::newRow("?logout") << "https://f.example/index.php?logout"
                                 << "" << true;
        QTest::newRow("logout key with value") << "https://f.example/?logout=true"
                                               << "" << true;
        // The value is percent-encoded: "site%2Flogout" decodes to "site/logout", and its last
        // part is the command. Comparing the raw value would miss it.
        QTest::newRow("route value") << "https://f.example/index.php?r=site%2Flogout"
                                     << "" << true;
        // The command need not be the last segment; here a token follows it.
        QTest::newRow("unsubscribe") << "https://f.example/email/unsubscribe/abc123"
                                     << "" << true;
        QTest::newRow("delete segment") << "https://f.example/posts/55/delete"
                                        << "" << true;
        QTest::newRow("remove.php") << "https://f.example/remove.php?id=3"
                                    << "" << true;
        QTest::newRow("action=delete") << "https://f.example/post.php?action=delete&p=3"
                                       << "" << true;
        QTest::newRow("markread") << "https://f.example/forums/markread"
                                  << "" << true;
        QTest::newRow("mark_read") << "https://f.example/mark_read.php"
                                   << "" << true;
        QTest::newRow("markallread") << "https://f.example/markallread"
                                     << "" << true;
        QTest::newRow("mark-all-read") << "https://f.example/forums/-/mark-all-read?date=1"
                                       << "" << true;
        QTest::newRow("mode=markread") << "https://f.example/x.php?mode=markread"
                                       << "" << true;
        QTest::newRow("do=markread") << "https://f.example/forum.php?do=markread&f=2"
                                     << "" << true;
        QTest::newRow("act=markread") << "https://f.example/?act=markread"
                                      << "" << true;
        QTest::newRow("action=markasread") << "https://f.example/index.php?action=markasread;sa=all"
                                           << "" << true;
        // The roles are swapped here: the key is the command and the value names what it applies
        // to, as with watch=topic below.
        QTest::newRow("mark=forums") << "https://f.example/index.php?hash=1&mark=forums"
                                     << "" << true;
        QTest::newRow("watch=topic") << "https://f.example/topic.php?t=2&watch=topic"
                                     << "" << true;
        QTest::newRow("read-all") << "https://f.example/notifications/read-all"
                                  << "" << true;

        // Texts that are a command, however the address reads.
        QTest::newRow("Log out") << thread << "Log out" << true;
        // A user name in brackets after the command, with or without inner spaces, leaves it a
        // command.
        QTest::newRow("Log out [name]") << thread << "Log out [ bob ]" << true;
        QTest::newRow("Logout (name)") << thread << "Logout (bob)" << true;
        QTest::newRow("LOG-OUT") << thread << "LOG-OUT" << true;
        // Tags go, "&nbsp;" and "&#32;" become spaces and the ends are trimmed, which leaves "Sign
        // out".
        QTest::newRow("markup and entities") << thread << "<i class=\"fa\"></i>&nbsp;Sign&#32;out " << true;
        QTest::newRow("Log off") << thread << "Log off" << true;
        QTest::newRow("Sign off") << thread << "Sign off" << true;
        // Words may follow the command when they still belong to it. "Sign out sheet" below is
        // shorter and yet false, so length cannot be the test.
        QTest::newRow("Log out everywhere") << thread << "Log out of all sessions" << true;
        QTest::newRow("Unsubscribe") << thread << "Unsubscribe from this thread" << true;
        QTest::newRow("Delete") << thread << "Delete" << true;
        QTest::newRow("Delete post") << thread << "Delete post" << true;
        QTest::newRow("Remove") << thread << "Remove" << true;
        QTest::newRow("Mark read") << thread << "Mark read" << true;
        QTest::newRow("Mark all read") << thread << "Mark all read" << true;
        QTest::newRow("Mark forums read") << thread << "Mark Forums Read" << true;
        QTest::newRow("Mark all topics as read") << thread << "Mark all topics as read" << true;
        // The words are spread over two elements and bare text, so they have to be joined before
        // the phrase "Mark all read" can match.
        QTest::newRow("Mark all read markup") << thread << "<span>Mark</span> <b>all</b> read" << true;

        // Content that only speaks of such things.
        QTest::newRow("thread link") << thread << "Hello there" << false;
        // The near misses start here. They share words with the commands above, so a plain search
        // for "delete" or "log out" would fail them.
        QTest::newRow("deleted my account") << thread << "Why I deleted my account" << false;
        QTest::newRow("log out of Windows") << thread << "How to log out of Windows remotely?" << false;
        QTest::newRow("sign out sheet") << thread << "Sign out sheet for the picnic" << false;
        QTest::newRow("short sign out title") << thread << "Sign out sheet" << false;
        QTest::newRow("delete key") << thread << "Delete key stuck" << false;
        // "Mark" and "read" both occur, as in "Mark Forums Read", but the word between them is no
        // known target and another word follows.
        QTest::newRow("mark in a title") << thread << "Mark Twain read aloud" << false;
        // The segment "logout-button-broken.123" begins with the word but is a title. Segments are
        // compared whole, not by prefix.
        QTest::newRow("logout slug") << "https://f.example/threads/logout-button-broken.123/"
                                     << "Logout button broken" << false;
        QTest::newRow("delete slug") << "https://f.example/blog/delete-key-stuck"
                                     << "Delete key stuck" << false;
        QTest::newRow("word inside a segment") << "https://f.example/logouts/stats"
                                               << "Stats" << false;
        // The value "logout" counts only under certain keys: "q" holds a search term, and "mode"
        // holds a harmless value here.
        QTest::newRow("search for the word") << "https://f.example/search.php?q=logout&mode=results"
                                             << "Next" << false;
        QTest::newRow("key that merely contains it") << "https://f.example/x.php?logouthash=1"
                                                     << "x" << false;
        // Only the path and the query count; neither the host name here nor the fragment in the
        // next row may decide.
        QTest::newRow("host name") << "https://logout.example/forum/t/5"
                                   << "Topic" << false;
        QTest::newRow("fragment") << "https://f.example/t/5#logout"
                                  << "Topic" << false;
        // Empty input is valid and gives false.
        QTest::newRow("empty") << ""
                               << "" << false;
    }

    // Runs once per row; a mismatch is reported under the row's name, so names should stay
    // distinct.
    void actsOnAccount()
    {
        QFETCH(QString, address);
        QFETCH(QString, html);
        QFETCH(bool, acts);
        QCOMPARE(ActsOnAccount(address, html), acts);
    }
};

// No application object is created, which is enough here because the function under test works on
// plain strings.
QTEST_APPLESS_MAIN(TestAccountLinks)
#include "test_account_links.moc"
