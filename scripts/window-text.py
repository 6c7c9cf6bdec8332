#!/usr/bin/python3
# window-text.py PID TITLE: prints what a top-level window of the program
# with that process id and title says, read through the accessibility bus
# (AT-SPI) as a screen reader reads it, on one line: "text: ..." with its
# texts (labels, in order), then "; buttons: ..." with its buttons.
# Exits 1 when no such window can be read (yet).
# Debian's own Python: the GObject bindings come from its packages.
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

TEXT_ROLES = {"label", "static", "text", "paragraph"}
BUTTON_ROLES = {"push button", "button"}


def children(node):
    try:
        count = node.get_child_count()
    except Exception:
        return []
    out = []
    for i in range(count):
        try:
            child = node.get_child_at_index(i)
        except Exception:
            continue
        if child is not None:
            out.append(child)
    return out


def walk(node, texts, buttons, depth=0):
    # A dialog is small; the depth bound keeps a damaged tree from looping.
    if depth > 12:
        return
    try:
        role = node.get_role_name()
        name = node.get_name() or ""
    except Exception:
        return
    if role in TEXT_ROLES and name.strip():
        texts.append(" ".join(name.split()))
    elif role in BUTTON_ROLES and name.strip():
        buttons.append(name.replace("&", ""))
    for child in children(node):
        walk(child, texts, buttons, depth + 1)


def main():
    if len(sys.argv) != 3:
        print("usage: window-text.py PID TITLE", file=sys.stderr)
        return 2
    pid, title = int(sys.argv[1]), sys.argv[2]
    Atspi.set_timeout(5000, 5000)
    desktop = Atspi.get_desktop(0)
    # The registry answers the first question before it has listed the
    # programs: ask again for a moment.
    apps = []
    for _ in range(20):
        apps = children(desktop)
        if apps:
            break
        time.sleep(0.1)
    for app in apps:
        try:
            if app.get_process_id() != pid:
                continue
        except Exception:
            continue
        for window in children(app):
            try:
                if window.get_name() != title:
                    continue
            except Exception:
                continue
            texts, buttons = [], []
            for child in children(window):
                walk(child, texts, buttons)
            if not texts and not buttons:
                continue
            print("text: " + " | ".join(texts) + "; buttons: " + ", ".join(buttons))
            return 0
    return 1


if __name__ == "__main__":
    sys.exit(main())
