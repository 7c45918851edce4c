#!/usr/bin/python3
"""Reads a program's window over the accessibility bus (AT-SPI) as a screen reader does.

Usage: accessible_names.py [--app NAME] [--window TITLE] [--pid PID] [--timeout SECONDS] [EXPECTED]

Waits until the application NAME shows a window TITLE, then walks the window's accessible tree.
Without EXPECTED it prints the tree. With EXPECTED, a file of lines 'ROLE[|ROLE...]: LABEL' (AT-SPI
role names, '#' starts a comment), it checks that each line's control is shown exactly once with
that label, and that no shown control is announced without a label; on failure it prints the tree.

The label a screen reader announces is that of the labels the control is labelled by, else the
control's own name: a reader speaks the label, then the role, then the value.
"""

import argparse
import os
import sys
import time

import pyatspi
from gi.repository import Atspi, GLib

# Roles a user can act on: each needs a label of its own.
CONTROL_ROLES = {
    'check box', 'check menu item', 'combo box', 'entry', 'link', 'list', 'menu item', 'page tab',
    'password text', 'push button', 'radio button', 'radio menu item', 'slider', 'spin button', 'table',
    'text', 'toggle button', 'tree', 'tree table',
}


class Node:
    """One accessible object, read once, with whether it and every container above it are shown."""

    def __init__(self, accessible, depth, parent_shown):
        self.depth = depth
        self.role = accessible.getRoleName()
        self.name = accessible.name or ''
        self.description = accessible.description or ''
        states = accessible.getState()
        self.states = sorted(pyatspi.stateToString(state) for state in states.getStates())
        self.shown = parent_shown and states.contains(pyatspi.STATE_SHOWING)
        self.labelled_by = []
        for relation in accessible.getRelationSet():
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
                self.labelled_by += [relation.getTarget(i).name or '' for i in range(relation.getNTargets())]
        self.children = []

    def label(self):
        """What a screen reader announces as the control's label."""
        return ' '.join(name for name in self.labelled_by if name) or self.name

    def item_names(self):
        """The names of the items below, as a combo box's choices: the popup list's items."""
        names = []
        for child in self.children:
            names += [child.name] + child.item_names()
        return names

    def describe(self):
        text = f'[{self.role}] {self.name!r}'
        if self.labelled_by:
            text += f' labelled by {self.labelled_by!r}'
        if self.description:
            text += f' description {self.description!r}'
        return text + f' states {" ".join(self.states)}'


def read_tree(accessible, depth=0, parent_shown=True):
    node = Node(accessible, depth, parent_shown)
    for child in accessible:
        if child is not None:
            node.children.append(read_tree(child, depth + 1, node.shown))
    return node


def flatten(node):
    yield node
    for child in node.children:
        yield from flatten(child)


def process_gone(pid):
    if pid is None:
        return False
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return True
    except PermissionError:
        pass
    return False


def shown_window(app, title):
    for window in app:
        if window is not None and window.name == title and window.getState().contains(pyatspi.STATE_SHOWING):
            return window
    return None


def wait_for_window(app_name, title, pid, timeout):
    """The application's shown window, once it is on the bus; None when time runs out."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline and not process_gone(pid):
        try:
            for app in pyatspi.Registry.getDesktop(0):
                if app is not None and app.name == app_name:
                    # Every read goes to the program: nothing read before the window showed is reused.
                    app.set_cache_mask(Atspi.Cache.NONE)
                    window = shown_window(app, title)
                    if window is not None:
                        return window
        except GLib.Error:
            # An application leaving the bus while it is read; the next round reads afresh.
            pass
        time.sleep(0.2)
    return None


def read_expectations(path):
    """(roles, label) pairs from the file: 'ROLE[|ROLE...]: LABEL'."""
    expectations = []
    with open(path, encoding='utf-8') as lines:
        for number, line in enumerate(lines, 1):
            line = line.strip()
            if not line or line.startswith('#'):
                continue
            roles, separator, label = line.partition(':')
            roles = {role.strip() for role in roles.split('|') if role.strip()}
            if not separator or not roles or not label.strip():
                sys.exit(f'{path}:{number}: not ROLE[|ROLE...]: LABEL: {line!r}')
            expectations.append((roles, label.strip()))
    return expectations


def check(window, expectations):
    """The faults found, as lines to print; none when every control is announced as it should be."""
    shown = [node for node in flatten(window) if node.shown]
    faults = []
    for roles, label in expectations:
        candidates = [node for node in shown if node.role in roles]
        matches = [node for node in candidates if node.label() == label]
        wanted = '|'.join(sorted(roles))
        if not matches:
            heard = ', '.join(f'{node.role} {node.label()!r}' for node in candidates) or 'none shown'
            faults.append(f'no {wanted} is announced as {label!r}; announced: {heard}')
        elif len(matches) > 1:
            faults.append(f'{len(matches)} of {wanted} are announced as {label!r}')
    for node in shown:
        if node.role not in CONTROL_ROLES:
            continue
        if not node.label():
            faults.append(f'a {node.role} is announced without a label: {node.describe()}')
        elif node.role == 'combo box' and node.label() in node.item_names():
            faults.append(f'a combo box is announced only as its choice {node.label()!r}: {node.describe()}')
    return faults


def print_tree(window):
    for node in flatten(window):
        print('  ' * node.depth + node.describe())


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--app', default='Quorlin', help='the application name on the bus')
    parser.add_argument('--window', default='Quorlin', help='the title of the window to read')
    parser.add_argument('--pid', type=int, help='stop waiting when this process has ended')
    parser.add_argument('--timeout', type=float, default=30, help='seconds to wait for the window')
    parser.add_argument('expected', nargs='?', help='file of ROLE[|ROLE...]: LABEL lines')
    args = parser.parse_args()

    expectations = read_expectations(args.expected) if args.expected else None
    accessible = wait_for_window(args.app, args.window, args.pid, args.timeout)
    if accessible is None:
        if process_gone(args.pid):
            print(f'FAIL: the program ended before its window {args.window!r} was shown')
            return 1
        apps = [app.name for app in pyatspi.Registry.getDesktop(0) if app is not None]
        print(f'FAIL: no window {args.window!r} of {args.app!r} shown on the accessibility bus '
              f'within {args.timeout:g} s; applications there: {apps!r}')
        return 1
    window = read_tree(accessible)
    if expectations is None:
        print_tree(window)
        return 0

    faults = check(window, expectations)
    controls = sum(node.shown and node.role in CONTROL_ROLES for node in flatten(window))
    if faults:
        for fault in faults:
            print(f'FAIL: {fault}')
        print(f'{len(faults)} fault(s) among {controls} shown controls; the window as read:')
        print_tree(window)
        return 1
    for roles, label in expectations:
        print(f'ok: {"|".join(sorted(roles))} {label!r}')
    print(f'every one of {controls} shown controls is announced with its label')
    return 0


if __name__ == '__main__':
    sys.exit(main())
