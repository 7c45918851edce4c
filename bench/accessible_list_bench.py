#!/usr/bin/python3
"""Asks the running program over AT-SPI, as a screen reader would, every 50 ms while a quick search
lists a page of many matching links, and prints how long the longest answer took, how long the run
took, what the status bar says and, with --stop-after, how soon Stop ended the run.

Run by accessible_list_bench.sh, which starts the buses, a local site and the program."""

import argparse
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

# The events a screen reader listens to: while anyone listens, the program sends them.
EVENTS = ['object:children-changed', 'object:state-changed', 'object:property-change',
          'object:text-changed', 'object:active-descendant-changed', 'object:selection-changed',
          'object:visible-data-changed', 'focus:']


def find_app(name, timeout):
    end = time.time() + timeout
    while time.time() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name and app.childCount:
                return app
        time.sleep(0.2)
    sys.exit(f'no application {name!r} on the accessibility bus')


def walk(accessible):
    yield accessible
    for i in range(accessible.childCount):
        child = accessible.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--stop-after', type=float, default=0, help='seconds after the start to press Stop')
    parser.add_argument('--after', type=float, default=10, help='seconds to keep asking after the run')
    args = parser.parse_args()

    heard = [0]

    def listen(event):
        heard[0] += 1

    pyatspi.Registry.registerEventListener(listen, *EVENTS)
    context = GLib.MainContext.default()

    def pump():
        while context.iteration(False):
            pass

    window = find_app('Quorlin', 30).getChildAtIndex(0)
    nodes = list(walk(window))
    search = next(n for n in nodes if n.getRoleName() == 'push button' and n.name == 'Search')
    stop = next(n for n in nodes if n.getRoleName() == 'push button' and n.name == 'Stop')
    status_bar = next(n for n in nodes if n.getRoleName() == 'status bar')
    labels = [n for n in walk(status_bar) if n.getRoleName() == 'label']

    start = time.time()
    subprocess.run(['xdotool', 'key', 'Return'], check=True)
    longest = 0.0
    asked = 0
    ended = stopped = None
    while time.time() - start < 300:
        pump()
        before = time.time()
        _ = window.name
        idle = search.getState().contains(pyatspi.STATE_SENSITIVE)
        longest = max(longest, time.time() - before)
        asked += 1
        now = time.time()
        if idle and now - start > 0.5 and ended is None:
            ended = now
        if ended and now - ended > args.after:
            break
        if args.stop_after and stopped is None and ended is None and now - start > args.stop_after:
            stopped = time.time()
            stop.queryAction().doAction(0)
        time.sleep(0.05)

    print(f'run: {ended - start:.1f} s')
    if stopped:
        print(f'Stop ended the run after: {ended - stopped:.2f} s')
    print(f'status bar: {" | ".join(n.name for n in labels if n.name)}')
    print(f'AT-SPI questions: {asked}; longest answer: {longest * 1000:.0f} ms; events heard: {heard[0]}')


main()
