// A window for the tests of the stray-window closing: it opens one top-level window with the given
// titles, takes the input focus as told, prints "ready", and exits printing "closed" when it is
// asked to close through WM_DELETE_WINDOW.
//
//   x11_window_helper [--net-title TEXT] [--wm-title TEXT] [--focus self|child|none|keep] [--stop]
//                     [--fake-wm [--no-active]] [--pid PID|none] [--machine NAME|none] [--fork]
//
// As toolkits do, the window names its process in _NET_WM_PID and this host in WM_CLIENT_MACHINE;
// --pid and --machine name others instead, or leave the property out with "none".
// --fork opens the window in a child process, which the first one waits for, so that the window's
// process is a grandchild of whoever started the helper.
// --stop makes the program stop itself (SIGSTOP) once ready, standing for a hung program.
// --fake-wm plays a window manager as far as the closing needs: it announces itself on the root
// window, names its window as the active one (none with --no-active) and takes _NET_CLOSE_WINDOW
// for it, printing "closed"; a WM_DELETE_WINDOW sent past it prints "deleted" instead.

#include <xcb/xcb.h>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

xcb_atom_t Atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

void SetText(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type, const std::string &text)
{
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, type, 8, static_cast<uint32_t>(text.size()),
                        text.data());
}

} // namespace

int main(int argc, char *argv[])
{
    const char *netTitle = nullptr;
    const char *wmTitle = nullptr;
    std::string focus = "self";
    bool stop = false;
    bool fakeWm = false;
    bool noActive = false;
    const char *pid = nullptr;
    const char *machine = nullptr;
    bool forked = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--net-title" && i + 1 < argc)
            netTitle = argv[++i];
        else if (arg == "--wm-title" && i + 1 < argc)
            wmTitle = argv[++i];
        else if (arg == "--focus" && i + 1 < argc)
            focus = argv[++i];
        else if (arg == "--stop")
            stop = true;
        else if (arg == "--fake-wm")
            fakeWm = true;
        else if (arg == "--no-active")
            noActive = true;
        else if (arg == "--pid" && i + 1 < argc)
            pid = argv[++i];
        else if (arg == "--machine" && i + 1 < argc)
            machine = argv[++i];
        else if (arg == "--fork")
            forked = true;
        else {
            std::fprintf(stderr, "unknown argument %s\n", argv[i]);
            return 2;
        }
    }

    if (forked) {
        const pid_t parent = getpid();
        const pid_t child = fork();
        if (child < 0)
            return 2;
        if (child > 0) {
            int status = 0;
            if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
                return 1;
            return WEXITSTATUS(status);
        }
        // The child goes with its parent, when the test kills that one.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            return 1;
    }

    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fputs("no X display\n", stderr);
        return 2;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;

    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_FOCUS_CHANGE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 40, 40, 240, 120, 1, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const xcb_window_t child = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, child, window, 10, 10, 100, 40, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    if (netTitle)
        SetText(c, window, Atom(c, "_NET_WM_NAME"), Atom(c, "UTF8_STRING"), netTitle);
    if (wmTitle)
        SetText(c, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, wmTitle);
    if (!pid || std::strcmp(pid, "none") != 0) {
        const uint32_t value = pid ? static_cast<uint32_t>(std::strtoul(pid, nullptr, 10)) : uint32_t(getpid());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, Atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &value);
    }
    if (!machine || std::strcmp(machine, "none") != 0) {
        char host[HOST_NAME_MAX + 1] = {};
        if (!machine && gethostname(host, sizeof host - 1) == 0)
            machine = host;
        if (machine)
            SetText(c, window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, machine);
    }
    const xcb_atom_t protocols = Atom(c, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = Atom(c, "WM_DELETE_WINDOW");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, protocols, XCB_ATOM_ATOM, 32, 1, &deleteWindow);
    xcb_map_window(c, child);
    xcb_map_window(c, window);
    xcb_flush(c);

    const xcb_atom_t closeWindow = Atom(c, "_NET_CLOSE_WINDOW");
    if (fakeWm) {
        const xcb_window_t check = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, check, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t checkAtom = Atom(c, "_NET_SUPPORTING_WM_CHECK");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, check, checkAtom, XCB_ATOM_WINDOW, 32, 1, &check);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, checkAtom, XCB_ATOM_WINDOW, 32, 1, &check);
        // Only the close request: announcing more would change how Qt activates its windows.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, Atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 32, 1,
                            &closeWindow);
        const xcb_window_t active = noActive ? xcb_window_t(XCB_NONE) : window;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, Atom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32,
                            1, &active);
        const uint32_t rootMask[] = {XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
        xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, rootMask);
    }

    bool ready = false;
    while (xcb_generic_event_t *event = xcb_wait_for_event(c)) {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_MAP_NOTIFY && !ready && reinterpret_cast<xcb_map_notify_event_t *>(event)->window == window) {
            ready = true;
            if (focus == "self")
                xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
            else if (focus == "child")
                xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, child, XCB_CURRENT_TIME);
            else if (focus == "none")
                xcb_set_input_focus(c, XCB_INPUT_FOCUS_NONE, XCB_NONE, XCB_CURRENT_TIME);
            // Round trip: the focus has moved once "ready" is out.
            std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
            std::puts("ready");
            std::fflush(stdout);
            if (stop)
                std::raise(SIGSTOP);
        } else if (type == XCB_CLIENT_MESSAGE) {
            const auto *message = reinterpret_cast<xcb_client_message_event_t *>(event);
            const bool deleted = message->type == protocols && message->data.data32[0] == deleteWindow;
            const bool closedByWm = fakeWm && message->type == closeWindow && message->window == window;
            if (deleted || closedByWm) {
                std::puts(fakeWm && deleted ? "deleted" : "closed");
                std::fflush(stdout);
                std::free(event);
                xcb_disconnect(c);
                return 0;
            }
        }
        std::free(event);
    }
    xcb_disconnect(c);
    return 1;
}
