#include "app/background_watching.h"

#include "app/main_window.h"
#include "config/settings_keys.h"
#include "config/site_table.h"
#include "desktop/app_icon.h"
#include "desktop/desktop_notifications.h"
#include "engine/search_controller.h"
#include "engine/session.h"
#include "engine/watch_news.h"
#include "engine/watcher.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

namespace quorlin {

namespace {

// Notifications kept for activation: older ones are gone from any desktop by then.
constexpr int KeptNotices = 20;

} // namespace

BackgroundWatching::BackgroundWatching(Session &session, MainWindow &window, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_window(window)
    , m_tray(new QSystemTrayIcon(QuorlinIcon(), this))
    , m_menu(new QMenu)
    , m_notifications(new DesktopNotifications(this))
{
    m_menu->setObjectName(QStringLiteral("trayMenu"));
    m_open = m_menu->addAction(QStringLiteral("&Open Quorlin"));
    m_open->setObjectName(QStringLiteral("trayOpenAction"));
    m_runNow = m_menu->addAction(QStringLiteral("&Run watches now"));
    m_runNow->setObjectName(QStringLiteral("trayRunAction"));
    m_pause = m_menu->addAction(QStringLiteral("&Pause watching"));
    m_pause->setObjectName(QStringLiteral("trayPauseAction"));
    m_pause->setCheckable(true);
    m_menu->addSeparator();
    m_quit = m_menu->addAction(QStringLiteral("&Quit"));
    m_quit->setObjectName(QStringLiteral("trayQuitAction"));
    m_tray->setContextMenu(m_menu);

    Watcher &watcher = m_session.Watches();
    connect(m_open, &QAction::triggered, &m_window, &MainWindow::Reopen);
    connect(m_runNow, &QAction::triggered, &watcher, &Watcher::RunAllNow);
    connect(m_pause, &QAction::triggered, this, [&watcher](bool paused) { watcher.SetPaused(paused); });
    connect(m_quit, &QAction::triggered, this, &BackgroundWatching::Quit);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            m_window.Reopen();
    });
    connect(&watcher, &Watcher::watchesChanged, this, &BackgroundWatching::ShowTray);
    connect(&watcher, &Watcher::runStarted, this, &BackgroundWatching::ShowTray);
    connect(&watcher, &Watcher::runEnded, this, &BackgroundWatching::Notify);
    connect(m_notifications, &DesktopNotifications::activated, this, [this](const QString &key) {
        const auto notified = m_notified.constFind(key);
        if (notified == m_notified.cend())
            return;
        m_window.ShowWatchResults(notified->first, notified->second);
        m_window.Reopen();
    });
    m_window.SetKeepRunningOnClose([this] { return KeepRunningOnClose(); });
    ShowTray();
}

BackgroundWatching::~BackgroundWatching()
{
    delete m_menu;
}

bool BackgroundWatching::HasTray() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool BackgroundWatching::TrayShown() const
{
    return m_tray->isVisible();
}

void BackgroundWatching::ShowTray()
{
    const Watcher &watcher = m_session.Watches();
    m_pause->setChecked(watcher.Paused());
    const QString running = watcher.Running();
    m_tray->setToolTip(!running.isEmpty() ? QStringLiteral("Quorlin: running the watch \u201c%1\u201d").arg(running)
                       : watcher.Paused() ? QStringLiteral("Quorlin: watching paused")
                                          : QStringLiteral("Quorlin: watching %1").arg(watcher.Watches().size()));
    m_tray->setVisible(!watcher.Watches().isEmpty());
}

bool BackgroundWatching::KeepRunningOnClose()
{
    const Watcher &watcher = m_session.Watches();
    if (!HasTray() || watcher.Watches().isEmpty() || watcher.Paused())
        return false;
    ShowTray();
    const QString told = SettingName(SettingKey::TrayNoticeShown);
    try {
        if (!IsFlagSet(m_session.Store().ReadString(told))) {
            m_tray->showMessage(QStringLiteral("Quorlin keeps watching"),
                                QStringLiteral("Quorlin runs your watches in the tray. Quit it from the tray "
                                               "icon's menu."),
                                QSystemTrayIcon::Information);
            m_session.Store().WriteString(told, QString(FlagChar(true)));
        }
    } catch (const StoreError &) {
        // Said again next time.
    }
    return true;
}

void BackgroundWatching::Quit()
{
    Q_EMIT quitRequested();
}

void BackgroundWatching::Notify(const Watch &watch, const RunOutcome &outcome)
{
    ShowTray();
    const auto news = NewsOf(watch, outcome);
    if (!news)
        return;
    const QString key = QString::number(++m_notices);
    m_notified.insert(key, {watch.name, outcome});
    m_notified.remove(QString::number(m_notices - KeptNotices));
    m_notifications->Show({news->summary, news->body}, key);
}

} // namespace quorlin
