#include "app/stray_window_closer.h"

#include "common/process_stats.h"

#include <QEvent>
#include <QGuiApplication>
#include <QSysInfo>
#include <QWidget>

#include <xcb/xcb.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace quorlin {

namespace {

struct FreeReply
{
    void operator()(void *reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

xcb_atom_t Atom(xcb_connection_t *c, const char *name)
{
    const auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

Reply<xcb_get_property_reply_t> Property(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    if (property == XCB_ATOM_NONE)
        return nullptr;
    // Titles longer than 64 KiB are cut; nothing else here comes near that.
    const auto cookie = xcb_get_property(c, 0, window, property, type, 0, 16384);
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE)
        return nullptr;
    return reply;
}

// The first window named by a WINDOW property, or XCB_WINDOW_NONE.
xcb_window_t WindowProperty(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property)
{
    const auto reply = Property(c, window, property, XCB_ATOM_WINDOW);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return XCB_WINDOW_NONE;
    return *static_cast<const xcb_window_t *>(xcb_get_property_value(reply.get()));
}

bool AtomListContains(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t wanted)
{
    const auto reply = Property(c, window, property, XCB_ATOM_ATOM);
    if (!reply || reply->format != 32 || wanted == XCB_ATOM_NONE)
        return false;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(atoms, atoms + count, wanted) != atoms + count;
}

struct Atoms
{
    explicit Atoms(xcb_connection_t *c)
        : netSupportingWmCheck(Atom(c, "_NET_SUPPORTING_WM_CHECK"))
        , netSupported(Atom(c, "_NET_SUPPORTED"))
        , netActiveWindow(Atom(c, "_NET_ACTIVE_WINDOW"))
        , netCloseWindow(Atom(c, "_NET_CLOSE_WINDOW"))
        , netWmName(Atom(c, "_NET_WM_NAME"))
        , netWmPid(Atom(c, "_NET_WM_PID"))
        , utf8String(Atom(c, "UTF8_STRING"))
        , wmProtocols(Atom(c, "WM_PROTOCOLS"))
        , wmDeleteWindow(Atom(c, "WM_DELETE_WINDOW"))
    {
    }
    xcb_atom_t netSupportingWmCheck, netSupported, netActiveWindow, netCloseWindow, netWmName, netWmPid, utf8String,
        wmProtocols, wmDeleteWindow;
};

// A window manager that follows the EWMH, found through its check window (a stale property left
// by a window manager that has gone names a window that no longer points to itself).
bool WindowManagerRuns(xcb_connection_t *c, xcb_window_t root, const Atoms &atoms)
{
    const xcb_window_t check = WindowProperty(c, root, atoms.netSupportingWmCheck);
    return check != XCB_WINDOW_NONE && WindowProperty(c, check, atoms.netSupportingWmCheck) == check;
}

// The title as the window manager would show it, or a null string when the window has none.
QString Title(xcb_connection_t *c, xcb_window_t window, const Atoms &atoms)
{
    if (const auto reply = Property(c, window, atoms.netWmName, atoms.utf8String); reply && reply->format == 8) {
        return QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply.get())),
                                 xcb_get_property_value_length(reply.get()));
    }
    if (const auto reply = Property(c, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY);
        reply && reply->format == 8) {
        const auto *text = static_cast<const char *>(xcb_get_property_value(reply.get()));
        const int length = xcb_get_property_value_length(reply.get());
        if (reply->type == XCB_ATOM_STRING)
            return QString::fromLatin1(text, length);
        return QString::fromLocal8Bit(text, length);
    }
    return {};
}

// Whether the window belongs to this process or one of its descendants. _NET_WM_PID is written by
// the window's own client, and so is WM_CLIENT_MACHINE: a client on another host could name a pid
// of ours, so a window that names another host is not ours.
bool OwnWindow(xcb_connection_t *c, xcb_window_t window, const Atoms &atoms)
{
    const auto pid = Property(c, window, atoms.netWmPid, XCB_ATOM_CARDINAL);
    if (!pid || pid->format != 32 || xcb_get_property_value_length(pid.get()) < 4)
        return false;
    if (const auto machine = Property(c, window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_GET_PROPERTY_TYPE_ANY)) {
        if (machine->format != 8)
            return false;
        QByteArray name(static_cast<const char *>(xcb_get_property_value(machine.get())),
                        xcb_get_property_value_length(machine.get()));
        while (name.endsWith('\0'))
            name.chop(1);
        if (name != QSysInfo::machineHostName().toUtf8())
            return false;
    }
    return StrayWindowCloser::OwnProcess(*static_cast<const std::uint32_t *>(xcb_get_property_value(pid.get())));
}

xcb_window_t Parent(xcb_connection_t *c, xcb_window_t window)
{
    Reply<xcb_query_tree_reply_t> reply(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    return reply ? reply->parent : xcb_window_t(XCB_WINDOW_NONE);
}

// Without a window manager the focus may sit on a sub-window of a program's top-level window: the
// nearest window up the tree that carries a title stands for the program's window.
xcb_window_t TitledAncestor(xcb_connection_t *c, xcb_window_t window, xcb_window_t root, const Atoms &atoms)
{
    for (int depth = 0; depth < 32 && window != XCB_WINDOW_NONE && window != root; ++depth) {
        if (!Title(c, window, atoms).isNull())
            return window;
        window = Parent(c, window);
    }
    return XCB_WINDOW_NONE;
}

// The window that now has the activation, or XCB_WINDOW_NONE.
xcb_window_t ActiveWindow(xcb_connection_t *c, xcb_window_t root, const Atoms &atoms)
{
    if (WindowManagerRuns(c, root, atoms))
        return WindowProperty(c, root, atoms.netActiveWindow);
    Reply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    // None and PointerRoot name no window.
    if (!focus || focus->focus == XCB_INPUT_FOCUS_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return XCB_WINDOW_NONE;
    return TitledAncestor(c, focus->focus, root, atoms);
}

void SendClientMessage(xcb_connection_t *c, xcb_window_t destination, uint32_t eventMask, xcb_window_t window,
                       xcb_atom_t type, uint32_t data0, uint32_t data1)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    message.data.data32[0] = data0;
    message.data.data32[1] = data1;
    xcb_send_event(c, 0, destination, eventMask, reinterpret_cast<const char *>(&message));
}

// Asks the window to close and returns at once: the request is queued to the X server, and no
// answer of the other program is awaited, so a hung program cannot hold this one up.
bool RequestClose(xcb_connection_t *c, xcb_window_t root, xcb_window_t window, const Atoms &atoms)
{
    if (WindowManagerRuns(c, root, atoms) && AtomListContains(c, root, atoms.netSupported, atoms.netCloseWindow)) {
        // Source indication 2: a pager-like tool acting for the user.
        SendClientMessage(c, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, window,
                          atoms.netCloseWindow, XCB_CURRENT_TIME, 2);
    } else if (AtomListContains(c, window, atoms.wmProtocols, atoms.wmDeleteWindow)) {
        SendClientMessage(c, window, XCB_EVENT_MASK_NO_EVENT, window, atoms.wmProtocols, atoms.wmDeleteWindow,
                          XCB_CURRENT_TIME);
    } else {
        // A window that takes no close request stays open, as one that refuses it would.
        return false;
    }
    xcb_flush(c);
    return true;
}

} // namespace

StrayWindowCloser::StrayWindowCloser(QWidget *watched)
    : QObject(watched)
    , m_watched(watched)
{
    watched->installEventFilter(this);
}

bool StrayWindowCloser::TitleMatches(const QString &title)
{
    return title.contains(QStringLiteral("Internet Explorer"), Qt::CaseSensitive);
}

bool StrayWindowCloser::OwnProcess(std::int64_t pid)
{
    const std::int64_t self = ::getpid();
    // The depth only bounds the walk.
    for (int depth = 0; depth < 4096 && pid > 0; ++depth) {
        if (pid == self)
            return true;
        if (pid == 1)
            return false;
        pid = ParseProcStat(ProcFile(pid, "stat")).Parent();
    }
    return false;
}

std::uint32_t StrayWindowCloser::CloseStrayBrowserWindow()
{
    const auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return 0;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return 0;
    const xcb_window_t root = screen->root;
    const Atoms atoms(c);

    const xcb_window_t other = ActiveWindow(c, root, atoms);
    // Other programs' windows are never touched, whatever their title.
    if (other == XCB_WINDOW_NONE || !TitleMatches(Title(c, other, atoms)) || !OwnWindow(c, other, atoms))
        return 0;
    return RequestClose(c, root, other, atoms) ? other : 0;
}

bool StrayWindowCloser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watched && event->type() == QEvent::WindowDeactivate)
        CloseStrayBrowserWindow();
    return QObject::eventFilter(watched, event);
}

} // namespace quorlin
