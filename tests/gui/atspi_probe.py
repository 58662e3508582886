#!/usr/bin/python3
"""Reads the desktop program's accessible tree from the AT-SPI bus, as a
screen reader would, for the program tests (a test-only oracle).

  atspi_probe.py tree NAME            the tree of the application NAME as JSON
  atspi_probe.py act NAME ROLE LABEL  does the action of the first node of
                                      that role and name; prints its actions
  atspi_probe.py text NAME LABEL [ROLE]
                                      the text of the first node so named
                                      (of that role): whole, its character
                                      count, the word and the character at
                                      offset 1
  atspi_probe.py table NAME ROW COLUMN
                                      the sheet's table: its extent, the
                                      cell at ROW, COLUMN (name, text,
                                      position, spans, its table, headers),
                                      and the column's and row's descriptions
  atspi_probe.py lines NAME ROW COLUMN
                                      the sheet table's selection: its whole
                                      rows and columns, and whether the row,
                                      the column and the cell are selected
  atspi_probe.py select NAME add-row|remove-row|add-column|remove-column INDEX
                                      asks the sheet's table to select (or
                                      unselect) a whole row or column
  atspi_probe.py choose NAME add|remove|clear|all|count [LABEL]
                                      the sheet table's selection of its
                                      children: adds the child so named,
                                      takes it out, clears, selects all, or
                                      counts and names the selected children
  atspi_probe.py listen NAME SECONDS [TEXT...]
                                      prints "ready", then one JSON line per
                                      focus, selection, name, text, defunct,
                                      children and announcement event of that
                                      application
                                      for SECONDS, or until an event has named
                                      or said each TEXT
Exits 3 when the application does not show on the bus within 60 seconds
(generous: a loaded machine only makes the tests slower).
"""
import json
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# The interface getters this uses are old names of the client library.
warnings.simplefilter("ignore", DeprecationWarning)


def find_application(name):
    deadline = time.time() + 60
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


def find_node(acc, pick, depth=6):
    if pick(acc):
        return acc
    if depth == 0:
        return None
    for i in range(acc.get_child_count()):
        try:
            child = acc.get_child_at_index(i)
            hit = find_node(child, pick, depth - 1) if child is not None else None
            if hit is not None:
                return hit
        except GLib.Error:
            pass
    return None


def text_of(acc):
    t = acc.get_text_iface()
    if t is None:
        return None
    return Atspi.Text.get_text(t, 0, -1)


def query(mode, app):
    if mode == "act":
        role, label = sys.argv[3], sys.argv[4]
        node = find_node(app, lambda a: a.get_role_name() == role and a.get_name() == label)
        if node is None:
            return {"error": "no %s %s" % (role, label)}
        action = node.get_action_iface()
        if action is None:
            return {"actions": []}
        names = [Atspi.Action.get_action_name(action, i) for i in range(Atspi.Action.get_n_actions(action))]
        done = Atspi.Action.do_action(action, 0) if names else False
        return {"actions": names, "done": bool(done)}
    if mode == "text":
        label = sys.argv[3]
        role = sys.argv[4] if len(sys.argv) > 4 else None
        node = find_node(app, lambda a: a.get_name() == label and (role is None or a.get_role_name() == role))
        if node is None:
            return {"error": "no node %s" % label}
        t = node.get_text_iface()
        if t is None:
            return {"text": None}
        word = Atspi.Text.get_string_at_offset(t, 1, Atspi.TextGranularity.WORD)
        return {"text": Atspi.Text.get_text(t, 0, -1), "count": Atspi.Text.get_character_count(t),
                "word": word.content, "wordStart": word.start_offset, "wordEnd": word.end_offset,
                "char": Atspi.Text.get_string_at_offset(t, 1, Atspi.TextGranularity.CHAR).content}
    if mode == "table":
        row, column = int(sys.argv[3]), int(sys.argv[4])
        node = find_node(app, lambda a: a.get_role_name() == "table")
        if node is None:
            return {"error": "no table"}
        table = node.get_table_iface()
        if table is None:
            return {"error": "the table answers no table interface"}
        out = {"name": node.get_name(), "rows": Atspi.Table.get_n_rows(table),
               "columns": Atspi.Table.get_n_columns(table),
               "columnDescription": Atspi.Table.get_column_description(table, column),
               "rowDescription": Atspi.Table.get_row_description(table, row)}
        header = Atspi.Table.get_column_header(table, column)
        out["columnHeader"] = header.get_name() if header is not None else None
        cell = Atspi.Table.get_accessible_at(table, row, column)
        if cell is not None:
            c = {"name": cell.get_name(), "text": text_of(cell)}
            tc = cell.get_table_cell()
            if tc is not None:
                pos = Atspi.TableCell.get_position(tc)
                c["position"] = [pos.x, pos.y] if hasattr(pos, "x") else list(pos)[-2:]
                c["rowSpan"] = Atspi.TableCell.get_row_span(tc)
                c["columnSpan"] = Atspi.TableCell.get_column_span(tc)
                t = Atspi.TableCell.get_table(tc)
                c["table"] = t.get_name() if t is not None else None
                c["columnHeaders"] = [h.get_name() for h in Atspi.TableCell.get_column_header_cells(tc)]
                c["rowHeaders"] = [h.get_name() for h in Atspi.TableCell.get_row_header_cells(tc)]
            out["cell"] = c
        else:
            out["cell"] = None
        return out
    if mode in ("lines", "select"):
        node = find_node(app, lambda a: a.get_role_name() == "table")
        table = node.get_table_iface() if node is not None else None
        if table is None:
            return {"error": "no table"}
        if mode == "select":
            ask = {"add-row": Atspi.Table.add_row_selection, "remove-row": Atspi.Table.remove_row_selection,
                   "add-column": Atspi.Table.add_column_selection,
                   "remove-column": Atspi.Table.remove_column_selection}[sys.argv[3]]
            return {"done": bool(ask(table, int(sys.argv[4])))}
        row, column = int(sys.argv[3]), int(sys.argv[4])
        return {"rows": list(Atspi.Table.get_selected_rows(table)),
                "columns": list(Atspi.Table.get_selected_columns(table)),
                "rowSelected": bool(Atspi.Table.is_row_selected(table, row)),
                "columnSelected": bool(Atspi.Table.is_column_selected(table, column)),
                "cellSelected": bool(Atspi.Table.is_selected(table, row, column))}
    if mode == "choose":
        node = find_node(app, lambda a: a.get_role_name() == "table")
        chooser = node.get_selection_iface() if node is not None else None
        if chooser is None:
            return {"error": "no table answering for its selection"}
        what = sys.argv[3]
        if what == "count":
            n = Atspi.Selection.get_n_selected_children(chooser)
            return {"count": n, "selected": [Atspi.Selection.get_selected_child(chooser, i).get_name() for i in range(n)]}
        if what == "clear":
            return {"done": bool(Atspi.Selection.clear_selection(chooser))}
        if what == "all":
            return {"done": bool(Atspi.Selection.select_all(chooser))}
        label = sys.argv[4]
        if what == "add":
            for i in range(node.get_child_count()):
                child = node.get_child_at_index(i)
                if child is not None and child.get_name() == label:
                    return {"done": bool(Atspi.Selection.select_child(chooser, i)),
                            "wasSelected": bool(Atspi.Selection.is_child_selected(chooser, i))}
            return {"error": "no child %s" % label}
        for i in range(Atspi.Selection.get_n_selected_children(chooser)):
            if Atspi.Selection.get_selected_child(chooser, i).get_name() == label:
                return {"done": bool(Atspi.Selection.deselect_selected_child(chooser, i))}
        return {"error": "no selected child %s" % label}
    return {"error": "unknown mode %s" % mode}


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
    if mode in ("act", "text", "table", "lines", "select", "choose"):
        try:
            out = query(mode, app)
        except GLib.Error as e:
            out = {"error": str(e)}
        print(json.dumps(out))
        return 0 if "error" not in out else 4
    seconds = float(sys.argv[3])
    awaited = set(sys.argv[4:])
    loop = GLib.MainLoop()

    def heard(event):
        try:
            if event.source.get_application().get_name() != name:
                return
            record = {"type": event.type, "name": event.source.get_name(),
                      "role": event.source.get_role_name(), "detail1": event.detail1,
                      "text": event.any_data if isinstance(event.any_data, str) else None}
            if event.type.startswith("object:bounds-changed") and event.any_data is not None:
                r = event.any_data
                record["rect"] = [r.x, r.y, r.width, r.height]
            print(json.dumps(record), flush=True)
            awaited.discard(event.source.get_name())
            if isinstance(event.any_data, str):
                awaited.discard(event.any_data)
            if not awaited and len(sys.argv) > 4:
                loop.quit()
        except GLib.Error:
            pass

    listener = Atspi.EventListener.new(heard)
    for kind in ("object:state-changed:focused", "object:state-changed:selected", "object:property-change:accessible-name",
                 "object:announcement", "object:children-changed", "object:bounds-changed",
                 "object:selection-changed", "object:text-changed", "object:state-changed:defunct"):
        listener.register(kind)
    print("ready", flush=True)
    GLib.timeout_add(int(seconds * 1000), loop.quit)
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
