#include "app/quorlin_app.h"

#include "app/background_watching.h"
#include "app/input_urls_dialog.h"
#include "app/main_window.h"
#include "app/watches_window.h"
#include "branding/about_dialog.h"
#include "common/termination_signals.h"
#include "desktop/app_icon.h"
#include "engine/session.h"
#include "engine/watcher.h"

#include <QApplication>

namespace quorlin {

QuorlinApp::QuorlinApp(std::unique_ptr<Session> session, QObject *parent)
    : QObject(parent)
    , m_session(std::move(session))
    , m_mainWindow(std::make_unique<MainWindow>(*m_session))
    , m_aboutDialog(new AboutDialog(m_mainWindow.get()))
    , m_inputUrlsDialog(new InputUrlsDialog(m_session->UserSettings(), m_mainWindow.get()))
    , m_watchesWindow(new WatchesWindow(*m_session, m_mainWindow.get()))
    , m_watching(std::make_unique<BackgroundWatching>(*m_session, *m_mainWindow))
    , m_signals(std::make_unique<TerminationSignals>())
{
    m_mainWindow->SetDialogs(m_aboutDialog, m_inputUrlsDialog);
    m_mainWindow->SetWatchesWindow(m_watchesWindow);
    m_inputUrlsDialog->SetAddressNote(
        [session = m_session.get()](const QString &address) { return session->ReadingNote(address); });
    connect(m_mainWindow.get(), &MainWindow::quitRequested, this, &QuorlinApp::Quit);
    connect(m_watching.get(), &BackgroundWatching::quitRequested, this, &QuorlinApp::Quit);
    connect(m_signals.get(), &TerminationSignals::received, this, &QuorlinApp::Quit);
}

// The tray and the windows go before the session they show.
QuorlinApp::~QuorlinApp()
{
    m_signals.reset();
    m_watching.reset();
    m_mainWindow.reset();
    m_session.reset();
}

void QuorlinApp::Show(bool inTray)
{
    if (!inTray || !m_watching->HasTray() || !m_watching->TrayShown())
        m_mainWindow->show();
    m_session->Watches().StartSchedule();
}

void QuorlinApp::Quit()
{
    if (m_quitting)
        return;
    m_quitting = true;
    m_mainWindow->SetClosing();
    m_session->Shutdown();
    Q_EMIT ended();
}

int RunQuorlin(QApplication &app, bool inTray)
{
    QApplication::setApplicationName(QStringLiteral("Quorlin"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quorlin"));
    QApplication::setWindowIcon(QuorlinIcon());
    // Lets a desktop match the windows to the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QuorlinDesktopEntryName());
    // The window may close while watching goes on in the tray: the program ends when Quit says so.
    QApplication::setQuitOnLastWindowClosed(false);

    // The engine first; the windows show it and go before it.
    QuorlinApp program(OpenUserSession());
    // exit() rather than quit(): nothing may cancel the end once the engine has shut down.
    QObject::connect(&program, &QuorlinApp::ended, &app, [] { QCoreApplication::exit(0); });
    program.Show(inTray);
    return app.exec();
}

} // namespace quorlin
