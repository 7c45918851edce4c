/*
 * Ties a tray icon to the watcher and decides whether closing the window leaves the program
 * running. Menu actions go out to the watcher and the window; the watcher's signals come back
 * through ShowTray and Notify, and the window asks KeepRunningOnClose through the callback set in
 * the constructor. ShowTray reads the state of the watches afresh from the session each time, so
 * no copy of it is kept here. Quit only emits quitRequested: ending the program is left to whoever
 * is connected.
 */
#include "app/background_watching.h"

#include "app/main_window.h"
#include "desktop/app_icon.h"
#include "engine/search_controller.h"
#include "engine/session.h"
#include "engine/settings.h"
#include "engine/watch_notices.h"
#include "engine/watcher.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

namespace quorlin {

BackgroundWatching::BackgroundWatching(Session &session, MainWindow &window, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_window(window)
    , m_tray(new QSystemTrayIcon(QuorlinIcon(), this))
    , m_menu(new QMenu)
    , m_notices(new WatchNotices(this))
{
    m_menu->setObjectName(QStringLiteral("trayMenu"));
    m_open = m_menu->addAction(tr("&Open Quorlin"));
    m_open->setObjectName(QStringLiteral("trayOpenAction"));
    m_runNow = m_menu->addAction(tr("&Run watches now"));
    m_runNow->setObjectName(QStringLiteral("trayRunAction"));
    m_pause = m_menu->addAction(tr("&Pause watching"));
    m_pause->setObjectName(QStringLiteral("trayPauseAction"));
    m_pause->setCheckable(true);
    m_menu->addSeparator();
    m_quit = m_menu->addAction(tr("&Quit"));
    m_quit->setObjectName(QStringLiteral("trayQuitAction"));
    m_tray->setContextMenu(m_menu);

    Watcher &watcher = m_session.Watches();
    connect(m_open, &QAction::triggered, &m_window, &MainWindow::Reopen);
    connect(m_runNow, &QAction::triggered, &watcher, &Watcher::RunAllNow);
    // The action is checkable, so triggered carries its new state: ticking it pauses the watcher,
    // unticking it resumes.
    connect(m_pause, &QAction::triggered, this, [&watcher](bool paused) { watcher.SetPaused(paused); });
    connect(m_quit, &QAction::triggered, this, &BackgroundWatching::Quit);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Other reasons, such as the right click that brings up the menu, must not raise the
        // window.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            m_window.Reopen();
    });
    connect(&watcher, &Watcher::watchesChanged, this, &BackgroundWatching::ShowTray);
    connect(&watcher, &Watcher::runStarted, this, &BackgroundWatching::ShowTray);
    connect(&watcher, &Watcher::runEnded, this, &BackgroundWatching::Notify);
    connect(m_notices, &WatchNotices::activated, this, [this](const QString &watch, const RunOutcome &outcome) {
        m_window.ShowWatchResults(watch, outcome);
        m_window.Reopen();
    });
    m_window.SetKeepRunningOnClose([this] { return KeepRunningOnClose(); });
    // Watches may exist already, and no signal received here has told of them.
    ShowTray();
}

BackgroundWatching::~BackgroundWatching()
{
    // A tray icon does not take ownership of its context menu, and this menu was made without a
    // parent.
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
    // setChecked does not emit triggered, so showing the watcher's state here does not call
    // SetPaused again.
    m_pause->setChecked(watcher.Paused());
    const QString running = watcher.Running();
    // A run in progress wins over the pause: if a watch is still running while paused, the tip
    // names that watch.
    m_tray->setToolTip(!running.isEmpty() ? tr("Quorlin: running the watch \u201c%1\u201d").arg(running)
                       : watcher.Paused() ? tr("Quorlin: watching paused")
                                          : tr("Quorlin: watching %1").arg(watcher.Watches().size()));
    m_tray->setVisible(!watcher.Watches().isEmpty());
}

bool BackgroundWatching::KeepRunningOnClose()
{
    const Watcher &watcher = m_session.Watches();
    // Without a tray there is no icon to come back by, and without watches or while paused there
    // is no watching to stay for.
    if (!HasTray() || watcher.Watches().isEmpty() || watcher.Paused())
        return false;
    // The icon has to be visible before showMessage, which shows nothing for a hidden one.
    ShowTray();
    Settings &settings = m_session.UserSettings();
    if (!settings.TrayNoticeShown()) {
        m_tray->showMessage(tr("Quorlin keeps watching"),
                            tr("Quorlin runs your watches in the tray. Quit it from the tray icon's menu."),
                            QSystemTrayIcon::Information);
        settings.SetTrayNoticeShown();
    }
    return true;
}

void BackgroundWatching::Quit()
{
    Q_EMIT quitRequested();
}

void BackgroundWatching::Notify(const Watch &watch, const RunOutcome &outcome)
{
    // The tray is brought up to date after every run, whichever channels the watch uses.
    ShowTray();
    if (watch.channels.testFlag(Channel::Desktop))
        m_notices->Send(watch, outcome);
}

} // namespace quorlin
