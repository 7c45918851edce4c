#pragma once

#include "engine/listed_result.h"

#include <QHash>
#include <QObject>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace quorlin {

class WatchNotices;
class MainWindow;
class Session;
struct Watch;

// Watching while the window is away: a tray icon while there are watches (Open, Run watches now,
// Pause watching, Quit), a desktop notification for each watch run that found something new
// (activating it opens the window on that run's results), and whether closing the window keeps
// the program running in the tray.
class BackgroundWatching final : public QObject
{
    Q_OBJECT

public:
    // Closing the window asks this whether to keep watching; both outlive it.
    BackgroundWatching(Session &session, MainWindow &window, QObject *parent = nullptr);
    ~BackgroundWatching() override;

    // Whether the desktop shows a tray, and the icon is in it.
    bool HasTray() const;
    bool TrayShown() const;
    // Closing the window: true, and said once, when it keeps watching in the tray.
    bool KeepRunningOnClose();

    QMenu *TrayMenu() const { return m_menu; }
    QAction *QuitAction() const { return m_quit; }

    // Asks the program to end (the tray's Quit).
    void Quit();

Q_SIGNALS:
    void quitRequested();

private:
    void ShowTray();
    void Notify(const Watch &watch, const RunOutcome &outcome);

    Session &m_session;
    MainWindow &m_window;
    QSystemTrayIcon *m_tray = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_open = nullptr;
    QAction *m_runNow = nullptr;
    QAction *m_pause = nullptr;
    QAction *m_quit = nullptr;
    WatchNotices *m_notices = nullptr;
};

} // namespace quorlin
