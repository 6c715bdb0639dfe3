#!/usr/bin/python3
"""A small screen reader for tests: listens to every object, focus and window
event of the accessibility bus and, as a real one does, asks the source of
each event for its name, role, state and children. Runs until it is ended."""
import sys

import pyatspi


def look_at(accessible, depth=0):
    try:
        accessible.name
        accessible.getRole()
        accessible.getState()
        if depth < 2:
            for index in range(min(accessible.childCount, 20)):
                child = accessible.getChildAtIndex(index)
                if child is not None:
                    look_at(child, depth + 1)
    except Exception:
        # The object may be gone by the time its event is read: ask the next one.
        pass


def on_event(event):
    look_at(event.source)
    if event.any_data is not None and hasattr(event.any_data, "getRole"):
        look_at(event.any_data)


def main():
    pyatspi.Registry.registerEventListener(on_event, "object:", "focus:", "window:")
    print("screen reader listening", file=sys.stderr, flush=True)
    pyatspi.Registry.start()


if __name__ == "__main__":
    main()
