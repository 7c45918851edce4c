#pragma once

#include <QObject>

#include <memory>

class QApplication;

namespace quorlin {

class AboutDialog;
class BackgroundWatching;
class InputUrlsDialog;
class MainWindow;
class Session;
class TerminationSignals;
class WatchesWindow;

// The program with its windows: the session's views built in their order (the main window, its
// dialogs, the Watches window, the tray), and the one way the program ends, whoever asks.
class QuorlinApp final : public QObject
{
    Q_OBJECT

public:
    // Keeps the session to the end: the windows go before it.
    explicit QuorlinApp(std::unique_ptr<Session> session, QObject *parent = nullptr);
    ~QuorlinApp() override;

    // Shows the main window (with `inTray` only the tray icon, when there are watches and a tray)
    // and starts watching.
    void Show(bool inTray = false);

    // Quit from the tray, Exit, closing the window for good, SIGTERM, SIGINT and SIGHUP all end
    // here, once: no watch starts again, the run going ends with its history written, a window no
    // longer hides to the tray, and ended() follows.
    void Quit();

    Session &Engine() { return *m_session; }
    MainWindow &Window() { return *m_mainWindow; }
    BackgroundWatching &Watching() { return *m_watching; }

Q_SIGNALS:
    // The program may end now; its event loop is the caller's.
    void ended();

private:
    std::unique_ptr<Session> m_session;
    std::unique_ptr<MainWindow> m_mainWindow;
    AboutDialog *m_aboutDialog = nullptr;         // the main window's child
    InputUrlsDialog *m_inputUrlsDialog = nullptr; // the main window's child
    WatchesWindow *m_watchesWindow = nullptr;     // the main window's child
    std::unique_ptr<BackgroundWatching> m_watching;
    std::unique_ptr<TerminationSignals> m_signals;
    bool m_quitting = false;
};

// Builds the user's session and the program on it, shows it and runs the event loop until the
// program ends. The exit status.
int RunQuorlin(QApplication &app, bool inTray = false);

} // namespace quorlin
