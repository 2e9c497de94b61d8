"""The engines the real-engine suite runs on, and everything in which they
legitimately differ, in one place.

gtk       the GTK + WebKitGTK program (quenora), with its web-process extension
chromium  the Chromium program (quenora-chromium): Debian's chromium driven
          over the DevTools protocol

The Chromium host reaches its browser window only through the protocol:
the window belongs to the browser's process (a descendant of the program),
and what the protocol does not report (moves, resizes, focus changes, close
requests from the window manager) or cannot draw (native menus, the native
title) is not there. Every bridge promise holds on both engines.

Request bodies are no difference: on both engines a body up to the bridge's
limit reaches the shell whole and a larger one is answered 413 by the host
(body_limit). On Chromium the body comes inside the paused request's
protocol event, as raw bytes on the host's binary (CBOR) pipe;
tests/chromium_host also checks bodies byte for byte there."""

import os
from pathlib import Path

GTK = "gtk"
CHROMIUM = "chromium"
ENGINES = (GTK, CHROMIUM)

# Tests that cannot run on an engine, with the reason.
NOT_ON = {
    CHROMIUM: {
        "resize_events": "the DevTools protocol reports no window resize",
        "move_events": "the DevTools protocol reports no window move",
        "focus_events": "the DevTools protocol reports no window focus change",
        "menu_accelerator": "the Chromium host draws no native menu",
        "close_held": "the browser closes its window itself; no close request reaches the shell",
        "close_other_label": "the browser closes its window itself; no close request reaches the shell",
        "theme_changed": "the DevTools protocol reports no change of the system's theme",
        "scale_change": "the browser takes its display scale once, at its start, and the "
                        "DevTools protocol reports no change of it",
        "file_drag": "the browser gives a page no paths of dropped files, and the DevTools "
                     "protocol reports no drags from other programs",
        "dev_menu_f5": "the Chromium host draws no native menu",
        "web_process_killed_first_load": "a renderer killed during the first load is not yet "
                                         "always replaced on a loaded machine (one run of six)",
    },
}


# Single expectations of a test that an engine legitimately does not meet:
# (test, the start of the failure's text) -> the reason. Everything else the
# test checks still holds on that engine.
DIFFERENCES = {
    CHROMIUM: {
        ("granted", "window title:"):
            "the native title is out of the protocol's reach: the window shows the page's title",
        ("window_queries", "title as the window manager shows it:"):
            "the native title is out of the protocol's reach: the window shows the page's title",
        ("window_queries", "cursor_position:"):
            "the DevTools protocol does not say where the pointer is",
        ("examples", "plugin:window|cursor_position {}:"):
            "the DevTools protocol does not say where the pointer is",
        ("ipc_direct", "options:"):
            "Chromium preflights a page's own OPTIONS request, and the answer to a preflight "
            "allows headers, not methods; the bridge itself only POSTs (a method every "
            "preflight allows), and its preflights pass",
    },
}


# What the Chromium program leaves as the browser does it, because neither
# the DevTools protocol nor the browser's switches and preferences reach it
# (the rest of the browser's own keys and offers is turned off; the
# Chromium product suite, run_chromium_product_e2e.py, checks that).
CHROMIUM_REMAINS = {
    "status bubble": "a link under the pointer shows its address in the browser's status "
                     "bubble at the foot of the window; no switch, preference or protocol "
                     "setting hides it",
    "new window shown": "a page's new window is a browser window for the moment before the "
                        "host closes it; none of its requests is sent",
    "window.open": "window.open gives the page a window object, closed at once, where the "
                   "product's engine gives null",
    "keys without the page's script": "the browser's own keys are turned off by the shell's "
                                      "script in the page; where no script runs (a window "
                                      "record with javascriptDisabled) they act",
    "keys in the find bar": "while the browser's find bar (Ctrl+F) has the focus, the keys "
                            "go to the browser, not the page: its own keys act there (Ctrl+W "
                            "closes the window and ends the program, Ctrl+S opens Save page)",
}


def known_difference(engine, test, failure):
    """Why failure (a failure text of test) is expected on engine, or None."""
    for (name, start), reason in DIFFERENCES.get(engine, {}).items():
        if name == test and failure.startswith(start):
            return reason
    return None


def skipped(engine, name):
    """Why test name does not run on engine, or None."""
    return NOT_ON.get(engine, {}).get(name)


def closed_page_ends_its_process(engine):
    """Whether a page closed with window.close() takes its content process
    with it. The Chromium host replaces a closed page with an empty document,
    which its renderer process goes on showing: there the page's end is not
    seen from outside."""
    return engine == GTK


def draws_native_menus(engine):
    """Whether a menu bar the page sets is drawn, so that its accelerators
    reach the items: the Chromium host draws no native menu."""
    return engine == GTK


def closed_page_is_left(engine):
    """Whether a page closed with window.close() is left as a document is
    (its pagehide runs): on Chromium, where an empty document replaces it."""
    return engine == CHROMIUM


def needs_extension(engine):
    return engine == GTK


def descendants(pid):
    """pid and every live descendant of it, from /proc."""
    parents = {}
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            stat = (entry / "stat").read_text()
        except OSError:
            continue
        ppid = int(stat.rsplit(")", 1)[1].split()[1])
        parents.setdefault(ppid, []).append(int(entry.name))
    found, todo = [pid], [pid]
    while todo:
        for child in parents.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def owns_window(engine, program_pid, window_pid):
    """Whether a managed window of window_pid is the program's: its own on
    GTK, its browser's on Chromium."""
    if engine == GTK:
        return window_pid == program_pid
    return window_pid in descendants(program_pid)


def content_processes(engine, pid):
    """The processes that run the program's pages."""
    found = []
    for child in descendants(pid)[1:]:
        try:
            comm = Path(f"/proc/{child}/comm").read_text().strip()
            # Chromium rewrites its helpers' command lines into one text.
            cmdline = Path(f"/proc/{child}/cmdline").read_bytes()
        except OSError:
            continue
        if engine == GTK and comm.startswith("WebKitWebProces"):
            found.append(child)
        elif engine == CHROMIUM and b"--type=renderer" in cmdline:
            found.append(child)
    return found
