#!/usr/bin/python3
"""Drives Quorlin as a screen reader user would, over the accessibility bus (AT-SPI): a watch's kept
results survive a restart with their read state, narrow with the filter and "Unread only", and
"Mark all read" reads them all; a search with a site that cannot be read says so beside the count.

Usage: kept_results.py QUORLIN_EXECUTABLE WORK_FOLDER (inside accessibility_session.sh)
"""

import http.server
import os
import socket
import subprocess
import sys
import threading
import time

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from accessible_names import flatten, read_tree, wait_for_window  # noqa: E402

FORUM_PAGE = b"""<html><body><h1>Board</h1>
<a href="/t?id=1">Apple pie recipe</a>
<a href="/t?id=2">Best apple for a crumble</a>
<a href="/t?id=3">Apple tart with almonds</a>
<a href="/t?id=4">Cherry pie</a>
</body></html>"""


class Forum(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.send_header('Content-Type', 'text/html; charset=utf-8')
        self.send_header('Content-Length', str(len(FORUM_PAGE)))
        self.end_headers()
        self.wfile.write(FORUM_PAGE)

    def log_message(self, *args):
        pass


def closed_port():
    probe = socket.socket()
    probe.bind(('127.0.0.1', 0))
    port = probe.getsockname()[1]
    probe.close()
    return port


def wait_until(what, read, timeout=60):
    """read()'s first true answer; fails the check when time runs out."""
    deadline = time.monotonic() + timeout
    last = None
    while time.monotonic() < deadline:
        try:
            last = read()
            if last:
                return last
        except Exception as error:  # an object that went away while it was read: read again
            last = error
        time.sleep(0.2)
    raise AssertionError(f'{what}: not within {timeout} s (last read: {last!r})')


def shown(window):
    return [node for node in flatten(read_tree(window)) if node.shown]


def find(window, role, label, shown_only=True):
    """The accessible with that role and label, as the live object; with shown_only, only one that
    is shown (a menu's items are there before the menu opens, not shown)."""
    def walk(accessible):
        if accessible is None:
            return None
        if accessible.getRoleName() == role and (accessible.name or '') == label \
                and (not shown_only or accessible.getState().contains(pyatspi.STATE_SHOWING)):
            return accessible
        for child in accessible:
            found = walk(child)
            if found is not None:
                return found
        return None
    return walk(window)


def act(accessible, action_name=None):
    actions = accessible.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    index = names.index(action_name) if action_name in names else 0
    actions.doAction(index)


def caption_rows(window):
    """(caption, unread) of each row of the kept results, top to bottom: the cells of the first
    column, as a reader walks the rows."""
    table = find(window, 'tree', 'Results') or find(window, 'tree table', 'Results')
    if table is None:
        raise AssertionError('the kept results are not announced as a tree or table named Results')
    children = [child for child in table if child is not None]
    columns = sum(child.getRoleName() == 'table column header' for child in children)
    cells = [child for child in children if child.getRoleName() == 'table cell']
    return [(cell.name, (cell.description or '').startswith('unread')) for cell in cells[::max(columns, 1)]]


class Program:
    def __init__(self, executable, log):
        self.process = subprocess.Popen([executable], stdout=log, stderr=subprocess.STDOUT)

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def open_kept_results(pid):
    main = wait_for_window('Quorlin', 'Quorlin', pid, 60)
    assert main is not None, 'the main window was not shown'
    watches_item = wait_until('the Watches... menu item', lambda: find(main, 'menu item', 'Watches...', shown_only=False))
    act(watches_item)
    watches = wait_for_window('Quorlin', 'Watches', pid, 30)
    assert watches is not None, 'the Watches window was not shown'
    results_button = wait_until('an enabled Results... button', lambda: enabled(find(watches, 'push button',
                                                                                           'Results...')))
    act(results_button)
    kept = wait_for_window('Quorlin', '\u201cpies\u201d'.join(['Results of ', '']), pid, 30)
    assert kept is not None, 'the kept results window was not shown'
    return kept


def enabled(accessible):
    return accessible if accessible is not None and accessible.getState().contains(pyatspi.STATE_ENABLED) else None


def main():
    executable, work = sys.argv[1], sys.argv[2]
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Forum)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    forum = f'http://127.0.0.1:{server.server_port}/'
    dead = f'http://127.0.0.1:{closed_port()}/'
    config = os.path.join(os.environ['XDG_CONFIG_HOME'], 'Quorlin')
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, 'Quorlin.conf'), 'w', encoding='utf-8') as store:
        store.write(f'[General]\nURL1={forum}\nMenu1=*\nURL2={dead}\nMenu2=*\n')

    # The watch runs from the command line, with no window: its results are what the window keeps.
    quiet = {'stdout': subprocess.DEVNULL, 'stderr': subprocess.DEVNULL, 'timeout': 120}
    subprocess.run([executable, 'watch', 'add', 'pies', 'apple'], check=True, **quiet)
    subprocess.run([executable, 'watch', 'run'], **quiet)

    log = open(os.path.join(work, 'quorlin.log'), 'w')
    expected = ['Apple pie recipe', 'Best apple for a crumble', 'Apple tart with almonds']
    program = Program(executable, log)
    try:
        kept = open_kept_results(program.process.pid)
        rows = wait_until('three unread results', lambda: (r := caption_rows(kept)) and len(r) == 3 and r)
        assert sorted(caption for caption, _ in rows) == sorted(expected), rows
        assert all(unread for _, unread in rows), f'not all unread at first: {rows}'

        find(kept, 'text', 'Filter').queryEditableText().setTextContents('TART')
        wait_until('the filter narrows to one', lambda: [c for c, _ in caption_rows(kept)] == ['Apple tart with almonds'])
        find(kept, 'text', 'Filter').queryEditableText().setTextContents('')
        wait_until('the filter lets all back', lambda: len(caption_rows(kept)) == 3)

        act(find(kept, 'push button', 'Mark all read'))
        wait_until('all read', lambda: not any(unread for _, unread in caption_rows(kept)))
        act(find(kept, 'check box', 'Unread only'))
        wait_until('"Unread only" shows none', lambda: caption_rows(kept) == [] or None)
    finally:
        program.stop()

    # Started again: what was read stays read.
    program = Program(executable, log)
    try:
        kept = open_kept_results(program.process.pid)
        rows = wait_until('the kept results after a restart', lambda: (r := caption_rows(kept)) and len(r) == 3 and r)
        assert not any(unread for _, unread in rows), f'read state lost in the restart: {rows}'

        # A search by hand over both rows: "Done.", and beside the count the site not read.
        main = wait_for_window('Quorlin', 'Quorlin', program.process.pid, 30)
        find(main, 'text', 'Enter keyword(s)').queryEditableText().setTextContents('apple')
        act(find(main, 'push button', 'Search'))
        said = wait_until('the sites not read, beside the count',
                          lambda: [n for n in shown(main) if n.role == 'label'
                                   and n.name.startswith('1 of 2 sites could not be read.')])
        assert 'the connection was refused' in said[0].description, said[0].describe()
    finally:
        program.stop()
    print('ok: kept results across a restart, filter, unread only, mark all read, sites not read')
    return 0


if __name__ == '__main__':
    sys.exit(main())
