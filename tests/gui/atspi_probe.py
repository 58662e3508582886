#!/usr/bin/python3
"""Reads the desktop program's accessible tree from the AT-SPI bus, as a
screen reader would, for the program tests (a test-only oracle).

  atspi_probe.py tree NAME            the tree of the application NAME as JSON
  atspi_probe.py listen NAME SECONDS [TEXT...]
                                      prints "ready", then one JSON line per
                                      focus, selection, name, children and
                                      announcement event of that application
                                      for SECONDS, or until an event has named
                                      or said each TEXT
Exits 3 when the application does not show on the bus within 10 seconds.
"""
import json
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402


def find_application(name):
    deadline = time.time() + 10
    while time.time() < deadline:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            try:
                if app is not None and app.get_name() == name:
                    return app
            except GLib.Error:
                pass
        time.sleep(0.2)
    return None


def states_of(acc):
    names = []
    s = acc.get_state_set()
    for state, name in ((Atspi.StateType.SELECTED, "selected"), (Atspi.StateType.FOCUSED, "focused"),
                        (Atspi.StateType.CHECKED, "checked"), (Atspi.StateType.ENABLED, "enabled"),
                        (Atspi.StateType.EXPANDED, "expanded"), (Atspi.StateType.SHOWING, "showing"),
                        (Atspi.StateType.ACTIVE, "active"), (Atspi.StateType.DEFUNCT, "defunct")):
        if s.contains(state):
            names.append(name)
    return names


def node(acc, depth):
    # Nothing cached: every answer comes from the program as it is now.
    acc.clear_cache()
    out = {"role": acc.get_role_name(), "name": acc.get_name(), "states": states_of(acc)}
    try:
        e = acc.get_extents(Atspi.CoordType.WINDOW)
        out["rect"] = [e.x, e.y, e.width, e.height]
    except (GLib.Error, NotImplementedError, AttributeError):
        pass
    if depth > 0:
        out["children"] = []
        for i in range(acc.get_child_count()):
            try:
                child = acc.get_child_at_index(i)
                if child is not None:
                    out["children"].append(node(child, depth - 1))
            except GLib.Error:
                pass  # gone while being read: the next frame removed it
    return out


def main():
    mode, name = sys.argv[1], sys.argv[2]
    app = find_application(name)
    if app is None:
        print(json.dumps({"error": "no application %s on the bus" % name}))
        return 3
    if mode == "tree":
        try:
            print(json.dumps(node(app, 4)))
        except GLib.Error as e:
            print(json.dumps({"error": str(e)}))
            return 4
        return 0
    seconds = float(sys.argv[3])
    awaited = set(sys.argv[4:])
    loop = GLib.MainLoop()

    def heard(event):
        try:
            if event.source.get_application().get_name() != name:
                return
            print(json.dumps({"type": event.type, "name": event.source.get_name(),
                              "role": event.source.get_role_name(), "detail1": event.detail1,
                              "text": event.any_data if isinstance(event.any_data, str) else None}), flush=True)
            awaited.discard(event.source.get_name())
            if isinstance(event.any_data, str):
                awaited.discard(event.any_data)
            if not awaited and len(sys.argv) > 4:
                loop.quit()
        except GLib.Error:
            pass

    listener = Atspi.EventListener.new(heard)
    for kind in ("object:state-changed:focused", "object:state-changed:selected", "object:property-change:accessible-name",
                 "object:announcement", "object:children-changed"):
        listener.register(kind)
    print("ready", flush=True)
    GLib.timeout_add(int(seconds * 1000), loop.quit)
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
