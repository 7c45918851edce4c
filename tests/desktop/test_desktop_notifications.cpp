/*
 * Checks desktop notifications from both ends: the signals given to the caller, and what the
 * notification daemon dunst says it displayed. A notice is shown with a key, the answer comes
 * later through the shown signal, and a click comes back through activated with the same key. The
 * tests need two kinds of session, one with a daemon on the bus and one without, and fail at once
 * in the wrong one. Dunst's list of displayed notices is shared, so each test that fills it also
 * empties it.
 */
#include "desktop/desktop_notifications.h"
#include "tests/support/desktop_tools.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace quorlin;

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");

// The closed notices with this summary.
QList<QJsonObject> HistoryWithSummary(const QString &summary)
{
    // The history can still hold notices of earlier data rows, so a test finds its own by the
    // summary, which differs from row to row.
    QList<QJsonObject> found;
    for (const QJsonObject &notice : DunstHistory())
        if (DunstField(notice, QStringLiteral("summary")) == summary)
            found.append(notice);
    return found;
}

// The text a reader sees of Pango markup, as dunst renders its message.
QString VisibleText(QString markup)
{
    // Tags go before the entities are decoded; the other way round, an escaped tag would turn into
    // a real one and be removed with the rest.
    markup.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    markup.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    markup.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    markup.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    markup.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    // The ampersand comes last. Decoded first, an escaped "&lt;" would be decoded twice and end as
    // a bare less-than sign.
    markup.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return markup;
}

bool DaemonRuns()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    // The connection is tested first, because without one there is no bus interface to ask.
    return bus.isConnected() && bus.interface()->isServiceRegistered(kService).value();
}

} // namespace

class TestDesktopNotifications : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Run under desktop_session.sh with dunst.
    void showsBodyAsPlainText_data();
    void showsBodyAsPlainText();
    void activationGivesTheNoticesKey();
    // Run under desktop_session.sh --no-notifications.
    void failsWithoutService_data();
    void failsWithoutService();
};

void TestDesktopNotifications::showsBodyAsPlainText_data()
{
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("body");

    QTest::newRow("plain") << QStringLiteral("Quorlin: 3 new results") << QStringLiteral("tomatoes on forum.example");
    // All of this has to be seen as typed, including the last a<b, whose sign opens no tag.
    QTest::newRow("markup in a title") << QStringLiteral("Quorlin: <b> & co")
                                       << QStringLiteral("<b>Bold</b> & <i>tags</i> <a href=\"x\">link</a> a<b");
    // Text that already looks escaped needs escaping once more: the reader must see "&amp;" here,
    // not a lone ampersand.
    QTest::newRow("entity look-alikes") << QStringLiteral("Quorlin: entities")
                                        << QStringLiteral("&amp; stays &amp;, &lt;3 and &#60; too");
    QTest::newRow("lines and accents") << QStringLiteral("Quorlin: Ünïcode") << QStringLiteral("première\nligne — ok");
}

void TestDesktopNotifications::showsBodyAsPlainText()
{
    QFETCH(QString, summary);
    QFETCH(QString, body);
    QVERIFY2(DaemonRuns(), "run under desktop_session.sh, with its notification daemon");

    DesktopNotifications notifications;
    // The spy is in place before Show, so the answer cannot be missed.
    QSignalSpy shown(&notifications, &DesktopNotifications::shown);
    notifications.Show({summary, body}, QStringLiteral("key"));
    QVERIFY(shown.wait());
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).at(0).toString(), QStringLiteral("key"));
    // The answer holds the key, whether the notice was shown, and the reason if it was not; the
    // reason becomes the failure message.
    QVERIFY2(shown.at(0).at(1).toBool(), qPrintable(shown.at(0).at(2).toString()));
    // By the time the answer is out, the notice no longer counts as pending.
    QCOMPARE(notifications.Pending(), 0);

    // Closed notices are what dunstctl lists.
    QTRY_COMPARE(DunstDisplayed(), 1);
    // Closed only once it is on display, so that there is a notice to move into the history.
    QVERIFY(Dunstctl({QStringLiteral("close-all")}));
    const QList<QJsonObject> history = HistoryWithSummary(summary);
    QCOMPARE(history.size(), 1);
    const QJsonObject &notice = history.first();
    QCOMPARE(DunstField(notice, QStringLiteral("appname")), QStringLiteral("Quorlin"));
    // In the notification protocol the action named default is the one a click on the notice
    // itself invokes.
    QCOMPARE(DunstField(notice, QStringLiteral("default_action_name")), QStringLiteral("default"));
    // The session's dunstrc shows "<b>%s</b>\n%b" as markup.
    QCOMPARE(VisibleText(DunstField(notice, QStringLiteral("message"))), summary + u'\n' + body);
}

void TestDesktopNotifications::activationGivesTheNoticesKey()
{
    QVERIFY2(DaemonRuns(), "run under desktop_session.sh, with its notification daemon");

    DesktopNotifications notifications;
    QSignalSpy shown(&notifications, &DesktopNotifications::shown);
    QSignalSpy activated(&notifications, &DesktopNotifications::activated);
    const QStringList keys{QStringLiteral("thread-1"), QStringLiteral("thread-2"), QStringLiteral("thread-3")};
    for (const QString &key : keys)
        notifications.Show({QStringLiteral("New results"), key}, key);
    // All three must be up before the first action, since their place in dunst's list decides
    // which one is acted on.
    QTRY_COMPARE(shown.size(), keys.size());
    for (const QList<QVariant> &answer : shown)
        QVERIFY2(answer.at(1).toBool(), qPrintable(answer.at(2).toString()));

    // dunst lists the notices oldest first; "action 0" acts on the oldest one and "close" closes
    // it, so each activation in turn belongs to the next notice shown.
    QTRY_COMPARE(DunstDisplayed(), int(keys.size()));
    for (qsizetype i = 0; i < keys.size(); ++i) {
        QVERIFY(Dunstctl({QStringLiteral("action"), QStringLiteral("0")}));
        QVERIFY(activated.wait());
        // One more than before, so an action must not activate two notices.
        QCOMPARE(activated.size(), i + 1);
        QCOMPARE(activated.at(i).at(0).toString(), keys.at(i));
        QVERIFY(Dunstctl({QStringLiteral("close")}));
        // With three notices, two are left after the first round, then one, then none. Without
        // this wait the next action could still hit the notice being closed.
        QTRY_COMPARE(DunstDisplayed(), int(keys.size() - i - 1));
    }
}

void TestDesktopNotifications::failsWithoutService_data()
{
    QTest::addColumn<bool>("sessionBus");

    QTest::newRow("no daemon on the session bus") << true;
    QTest::newRow("no bus at all") << false;
}

void TestDesktopNotifications::failsWithoutService()
{
    QFETCH(bool, sessionBus);
    // Only this row depends on the session it runs in; the other brings a dead connection of its
    // own.
    if (sessionBus)
        QVERIFY2(QDBusConnection::sessionBus().isConnected() && !DaemonRuns(),
                 "run under desktop_session.sh --no-notifications");

    // A connection object for a name that was never connected stands for a machine without a bus.
    const QDBusConnection bus = sessionBus ? QDBusConnection::sessionBus() : QDBusConnection(QStringLiteral("none"));
    QVERIFY(bus.isConnected() == sessionBus);
    DesktopNotifications notifications(bus);
    QSignalSpy shown(&notifications, &DesktopNotifications::shown);
    notifications.Show({QStringLiteral("Quorlin"), QStringLiteral("nobody shows this")}, QStringLiteral("lost"));
    notifications.Show({QStringLiteral("Quorlin"), QStringLiteral("nor this")}, QStringLiteral("lost too"));
    // The answers come from the event loop, never from within Show.
    QCOMPARE(shown.size(), 0);
    // Both notices wait for their answer, even though nothing can show them.
    QCOMPARE(notifications.Pending(), 2);

    QTRY_COMPARE(shown.size(), 2);
    QCOMPARE(notifications.Pending(), 0);
    QStringList keys;
    for (const QList<QVariant> &arguments : shown) {
        keys.append(arguments.at(0).toString());
        QCOMPARE(arguments.at(1).toBool(), false);
        // A failure has to come with a reason.
        QVERIFY(!arguments.at(2).toString().isEmpty());
    }
    // The answers keep the order of the calls.
    QCOMPARE(keys, (QStringList{QStringLiteral("lost"), QStringLiteral("lost too")}));
}

QTEST_GUILESS_MAIN(TestDesktopNotifications)
#include "test_desktop_notifications.moc"
