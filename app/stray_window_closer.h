#pragma once

#include <QObject>

#include <cstdint>

class QWidget;

namespace quorlin {

// Watches a window and, each time it loses the activation, asks the window that took it to close
// when both hold:
//  - the window belongs to this process or to one of its descendants (the browser's helper
//    processes, QtWebEngineProcess): its _NET_WM_PID names this process or one whose parent links
//    in /proc lead to it, and its WM_CLIENT_MACHINE, when set, names this host. A window without
//    _NET_WM_PID, or of any other program, is never touched, whatever its title;
//  - its title contains "Internet Explorer" (exact letter case).
// The hidden browser pages of the searches open no windows, so this is a safeguard only: it
// closes nothing in ordinary use. The close request is only queued, no answer is awaited. Works on
// X11 only; elsewhere it does nothing.
class StrayWindowCloser final : public QObject
{
    Q_OBJECT

public:
    explicit StrayWindowCloser(QWidget *watched);

    // The X window that was asked to close, or 0 when nothing was.
    std::uint32_t CloseStrayBrowserWindow();

    static bool TitleMatches(const QString &title);

    // Whether the process is this one or one of its descendants, by the parent links in /proc.
    static bool OwnProcess(std::int64_t pid);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_watched;
};

} // namespace quorlin
