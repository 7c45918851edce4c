#include "app/quorlin_app.h"

#include "app/main_window.h"
#include "branding/about_dialog.h"
#include "config/input_urls_dialog.h"
#include "desktop/app_icon.h"

#include <QApplication>

int RunQuorlin(QApplication &app)
{
    QApplication::setApplicationName(QStringLiteral("Quorlin"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quorlin"));
    QApplication::setWindowIcon(QuorlinIcon());
    // Lets a desktop match the windows to the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QuorlinDesktopEntryName());

    MainWindow form1(SettingsStore::UserStore());
    AboutDialog form2(&form1);
    InputUrlsDialog form3(form1.Store(), &form1);
    form1.SetDialogs(&form2, &form3);
    form1.show();
    return app.exec();
}
