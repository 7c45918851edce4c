#include "app/quorlin_app.h"

#include "app/background_watching.h"
#include "app/input_urls_dialog.h"
#include "app/main_window.h"
#include "app/watches_window.h"
#include "branding/about_dialog.h"
#include "desktop/app_icon.h"
#include "engine/session.h"

#include <QApplication>

namespace quorlin {

int RunQuorlin(QApplication &app, bool inTray)
{
    QApplication::setApplicationName(QStringLiteral("Quorlin"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quorlin"));
    QApplication::setWindowIcon(QuorlinIcon());
    // Lets a desktop match the windows to the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QuorlinDesktopEntryName());
    // The window may close while watching goes on in the tray: the program ends when the user
    // closes it for good, exits or quits from the tray.
    QApplication::setQuitOnLastWindowClosed(false);

    // The engine first; the windows show it and go before it.
    const std::unique_ptr<Session> session = OpenUserSession();
    MainWindow mainWindow(*session);
    AboutDialog aboutDialog(&mainWindow);
    InputUrlsDialog inputUrlsDialog(session->Store(), &mainWindow);
    WatchesWindow watchesWindow(*session, &mainWindow);
    mainWindow.SetDialogs(&aboutDialog, &inputUrlsDialog);
    mainWindow.SetWatchesWindow(&watchesWindow);
    BackgroundWatching watching(*session, mainWindow);
    QObject::connect(&mainWindow, &MainWindow::closedForGood, &app, &QApplication::quit);
    QObject::connect(&watching, &BackgroundWatching::quitting, &app, &QApplication::quit);
    if (!inTray || !watching.HasTray() || !watching.TrayShown())
        mainWindow.show();
    return app.exec();
}

} // namespace quorlin
