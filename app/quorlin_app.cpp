#include "app/quorlin_app.h"

#include "app/input_urls_dialog.h"
#include "app/main_window.h"
#include "branding/about_dialog.h"
#include "desktop/app_icon.h"
#include "engine/session.h"

#include <QApplication>

namespace quorlin {

int RunQuorlin(QApplication &app)
{
    QApplication::setApplicationName(QStringLiteral("Quorlin"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quorlin"));
    QApplication::setWindowIcon(QuorlinIcon());
    // Lets a desktop match the windows to the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QuorlinDesktopEntryName());

    // The engine first; the windows show it and go before it.
    const std::unique_ptr<Session> session = OpenUserSession();
    MainWindow mainWindow(*session);
    AboutDialog aboutDialog(&mainWindow);
    InputUrlsDialog inputUrlsDialog(session->Store(), &mainWindow);
    mainWindow.SetDialogs(&aboutDialog, &inputUrlsDialog);
    mainWindow.show();
    return app.exec();
}

} // namespace quorlin
