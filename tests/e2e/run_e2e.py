#!/usr/bin/env python3
"""Real-engine tests: the built program, in a real window under Xvfb and
openbox, loads test pages from a loopback server and speaks to the shell
through the bridge; the pages report what they saw to the server.

    run_e2e.py --program BUILD/quenora [--engine gtk|chromium] [--only NAME ...] [--list]

The program must be built with http://127.0.0.1:47801/ as its frontend URL.
Prints one line per test and closes with "N passed, M failed"; exits 1 when
any test failed."""

import argparse
import json
import os
import signal
import subprocess
import sys
import tempfile
import threading
import time
import traceback
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import desktop_tools  # noqa: E402
import e2e_session as session  # noqa: E402
import engines  # noqa: E402
from e2e_session import FOREIGN_ORIGIN, LOCAL_ORIGIN  # noqa: E402

REPORT_TIMEOUT = 45      # generous: the first page load starts WebKit's processes
EXIT_TIMEOUT = 30
SUITE_BUDGET = 215       # seconds; tests not started by then count as failed


def acl(command):
    return f"Command {command} not allowed by ACL"


class Failures(Exception):
    pass


class Check:
    """Collects every failed expectation of one test."""

    def __init__(self):
        self.failures = []

    def true(self, condition, what):
        if not condition:
            self.failures.append(what)
        return bool(condition)

    def equal(self, actual, expected, what):
        if actual != expected:
            self.failures.append(f"{what}: expected {short(expected)}, got {short(actual)}")
            return False
        return True

    def answer(self, record, expected, what):
        """A bridge call that resolved with expected."""
        if not isinstance(record, dict) or record.get("ok") is not True:
            self.failures.append(f"{what}: expected the answer {short(expected)}, got {short(record)}")
            return False
        return self.equal(record.get("value"), expected, what)

    def refusal(self, record, text, what):
        """A bridge call that was rejected with exactly text."""
        if not isinstance(record, dict) or record.get("ok") is not False:
            self.failures.append(f"{what}: expected the rejection {text!r}, got {short(record)}")
            return False
        return self.equal(record.get("error"), text, what)

    def need(self, value, what):
        """Stops the test when value is missing (a report that never came)."""
        if value is None:
            self.failures.append(what)
            raise Failures()
        return value


def short(value, limit=300):
    text = json.dumps(value, ensure_ascii=False) if not isinstance(value, str) else repr(value)
    return text if len(text) <= limit else text[:limit] + "..."


class Context:
    def __init__(self, program, x, servers, engine=engines.GTK, desktop=None, page_api=None):
        self.program = program
        self.page_api = page_api
        self.engine = engine
        self.desktop = desktop
        self.x = x
        self.servers = servers
        self.reports = servers.reports
        self.run = None

    def start(self, root, trees=None, held_root=None):
        """Starts the program with "/" of the local origin serving root (and
        the folders of trees below their URL prefixes); with held_root (a
        threading.Event), the first answer for "/" waits until it is set."""
        self.servers.prepare(root)
        self.servers.local.trees = dict(trees or {})
        self.servers.local.held_root = held_root
        self.run = session.Program(self.program, self.x.env())
        return self.run.__enter__()

    def report(self, check, name, where=None, timeout=REPORT_TIMEOUT, what=None, count=1):
        data = self.reports.wait(name, timeout, where=where, exited=self.run.exited, count=count)
        if data is None:
            state = (f"the program ended with code {self.run.proc.returncode}"
                     if self.run.exited() else f"nothing after {timeout} s")
            held = self.reports.held()
            if held:
                state += f"; held for an earlier report of their page: {short(held, 600)}"
            check.need(None, f"{what or f'no report {name!r} from the page'} ({state})")
        return data

    def window(self, check):
        deadline = time.monotonic() + 20
        while True:
            found = next((w for w in self.x.managed_windows()
                          if engines.owns_window(self.engine, self.run.pid, w[1])), None)
            if found is not None or time.monotonic() > deadline:
                break
            time.sleep(0.1)
        return check.need(found, "the program's window never appeared in the window manager's list")


# --------------------------------------------------------------------------
# The tests. Each gets a Check and the Context; it starts the program itself.


def test_granted(c, ctx):
    """Granted commands answer from the real engine: app facts, path rules,
    an image round trip, event delivery; and the window the page lives in."""
    ctx.start(("page", "granted.html"))
    r = ctx.report(c, "granted")
    c.equal(ctx.servers.local.requests[:1], ["/"], "first request of the program")

    page = r["page"]
    c.equal(page["isKavra"], True, "isKavra")
    c.equal(page["metadata"], {"currentWindow": {"label": "main"},
                               "currentWebview": {"label": "main"}}, "metadata labels")
    c.equal(page["sep"], "\\", "path separator constant")
    c.equal(page["ipcUrl"], "http://ipc.localhost/plugin%3Aapp%7Cversion", "convertFileSrc for ipc")
    c.equal([page["innerWidth"], page["innerHeight"]], [1280, 800], "page viewport")

    window = ctx.window(c)
    c.equal(window[4], "Quenora", "window title")
    c.equal(window[2:4], (1280, 800), "window client size")

    c.answer(r["app.version"], "1.0.0", "app version")
    c.answer(r["app.name"], "Quenora", "app name")
    c.answer(r["app.identifier"], "py.brevalon.escritorio", "app identifier")
    c.answer(r["app.kavra_version"], "2.12.1", "shell version")
    # A build that was never packaged has no bundle type (the Debian
    # package's copy answers "deb": tests/packaging/deb_test.py).
    c.answer(r["app.bundle_type"], None, "bundle type")
    c.answer(r["app.supports_multiple_windows"], True, "supports_multiple_windows")

    c.answer(r["join"], "a\\b", "path join")
    c.answer(r["joinText"], "C:\\Usuarios\\ñandú\\日本語", "path join of non-ASCII names")
    c.answer(r["normalize"], "a\\c", "path normalize")
    # The Linux hosts show their POSIX folders as Windows paths on drive Z:
    # (the program runs in its home folder, with XDG_CONFIG_HOME under it).
    home = "Z:" + ctx.run.home.replace("/", "\\")
    c.answer(r["resolve"], home + "\\a", "path resolve against the current folder")
    c.answer(r["resolveIsAbsolute"], True, "the resolved path is absolute")
    c.answer(r["appData"], home + "\\config\\py.brevalon.escritorio", "the app data folder")
    c.answer(r["tempFile"], "Z:\\tmp\\x.txt", "a name in the temporary folder")

    made = r["imageNew"]
    if c.true(made.get("ok") and isinstance(made.get("value"), int), f"image new: {short(made)}"):
        rid = made["value"]
        c.answer(r["imageSize"], {"width": 2, "height": 1}, "image size")
        c.answer(r["imageRgba"], {"arrayBuffer": [255, 0, 0, 255, 1, 2, 3, 4]},
                 "image rgba bytes as an ArrayBuffer")
        c.answer(r["imageClose"], None, "resources close")
        c.refusal(r["imageCloseAgain"], f"The resource id {rid} is invalid.", "second close")
        c.refusal(r["imageSizeClosed"], f"The resource id {rid} is invalid.", "size after close")

    listen_any, listen_window = r["listenAny"], r["listenWindow"]
    c.true(listen_any.get("ok") and isinstance(listen_any.get("value"), int),
           f"listen (Any): {short(listen_any)}")
    c.true(listen_window.get("ok") and isinstance(listen_window.get("value"), int),
           f"listen (Window main): {short(listen_window)}")
    c.answer(r["emit"], None, "emit")
    c.answer(r["emitToApp"], None, "emit_to App")
    c.equal(r["sentinelArrived"], True, "the last event, sent after the others, arrived")
    delivered = sorted(r["delivered"], key=lambda d: (d["listener"], json.dumps(d["payload"])))
    expected = sorted([
        {"listener": "any", "event": "e2e-ping", "id": listen_any.get("value"),
         "payload": {"a": "é", "b": 2}, "payloadText": '{"a":"é","b":2}'},
        {"listener": "window", "event": "e2e-ping", "id": listen_window.get("value"),
         "payload": {"a": "é", "b": 2}},
        {"listener": "any", "event": "e2e-ping", "id": listen_any.get("value"),
         "payload": "to-app", "payloadText": '"to-app"'},
    ], key=lambda d: (d["listener"], json.dumps(d["payload"])))
    c.equal(delivered, expected, "event deliveries (emit reaches both listeners, "
                                 "emit_to App only the Any one; members sorted)")
    c.refusal(r["badEventName"], "invalid args `event` for command `listen`: Event name must "
              "include only alphanumeric characters, `-`, `/`, `:` and `_`.", "bad event name")


def test_window_queries(c, ctx):
    """Every granted window and webview query answers what the real window
    reports; the title bar's toggle really maximizes and restores."""
    ctx.start(("page", "window-queries.html"))
    r = ctx.report(c, "window-queries")
    window = ctx.window(c)

    c.answer(r["scale_factor"], 1, "scale_factor")
    c.answer(r["inner_size"], {"width": 1280, "height": 800}, "inner_size")
    c.answer(r["webview_size"], r["inner_size"].get("value"), "webview_size equals inner_size")
    c.answer(r["webview_position"], {"x": 0, "y": 0}, "webview_position")
    c.answer(r["title"], window[4], "title as the window manager shows it")
    c.answer(r["title"], "Quenora", "title")
    for name, expected in [("is_fullscreen", False), ("is_minimized", False),
                           ("is_maximized", False), ("is_decorated", True),
                           ("is_resizable", True), ("is_maximizable", True),
                           ("is_minimizable", True), ("is_closable", True),
                           ("is_visible", True), ("is_enabled", True),
                           ("is_always_on_top", False)]:
        c.answer(r[name], expected, name)
    c.true(r["is_focused"].get("ok") and isinstance(r["is_focused"].get("value"), bool),
           f"is_focused: {short(r['is_focused'])}")
    c.true(r["theme"].get("value") in ("light", "dark"), f"theme: {short(r['theme'])}")
    c.answer(r["get_all_windows"], ["main"], "get_all_windows")
    c.answer(r["get_all_webviews"], [{"window_label": "main", "label": "main"}], "get_all_webviews")
    c.equal(r["webviewKeys"], ["window_label", "label"], "web-view reference members in order")

    outer, inner = r["outer_size"].get("value") or {}, r["inner_size"].get("value") or {}
    c.true(outer.get("width", 0) >= inner.get("width", 1) and
           outer.get("height", 0) >= inner.get("height", 1),
           f"outer_size {short(outer)} holds inner_size {short(inner)}")
    inner_pos, outer_pos = r["inner_position"].get("value") or {}, r["outer_position"].get("value") or {}
    c.true(inner_pos.get("x", -1) >= outer_pos.get("x", 0) and
           inner_pos.get("y", -1) >= outer_pos.get("y", 0),
           f"inner_position {short(inner_pos)} inside outer_position {short(outer_pos)}")
    c.equal(window[2:4], (inner.get("width"), inner.get("height")),
            "inner_size as the window manager sees the client")

    c.equal(r["monitorKeys"], ["name", "size", "position", "workArea", "scaleFactor"],
            "monitor members in order")
    c.equal(r["workAreaKeys"], ["position", "size"], "work area members in order")
    monitors = r["available_monitors"].get("value") or []
    c.true(len(monitors) >= 1, f"available_monitors: {short(r['available_monitors'])}")
    c.true(r["current_monitor"].get("value") in monitors,
           f"current_monitor among the monitors: {short(r['current_monitor'])}")
    c.true(r["monitor_from_point"].get("value") in monitors,
           f"monitor_from_point of the window: {short(r['monitor_from_point'])}")
    # The display is one Xvfb screen, with no panel taking part of it.
    width, height = ctx.x.size
    screen = {"size": {"width": width, "height": height}, "position": {"x": 0, "y": 0},
              "workArea": {"position": {"x": 0, "y": 0}, "size": {"width": width, "height": height}},
              "scaleFactor": 1}
    for name in ("current_monitor", "monitor_from_point", "primary_monitor"):
        got = dict(r[name].get("value") or {})
        got.pop("name", None)
        c.equal(got, screen, f"{name} against the Xvfb screen")
    # Opened centred: the client area's centre is the screen's, give or take
    # the frame the window manager puts around it.
    frame = (outer.get("width", 0) - inner.get("width", 0),
             outer.get("height", 0) - inner.get("height", 0))
    centre = (inner_pos.get("x", 0) + inner.get("width", 0) / 2,
              inner_pos.get("y", 0) + inner.get("height", 0) / 2)
    c.true(abs(centre[0] - width / 2) <= frame[0] and abs(centre[1] - height / 2) <= frame[1],
           f"the window is centred on the screen: client at {short(inner_pos)}, "
           f"{short(inner)}, frame {frame}")
    c.equal(desktop_tools.client_origin(ctx.x, window[0]),
            (inner_pos.get("x"), inner_pos.get("y")), "inner_position as X places the client")
    c.answer(r["monitor_from_far_point"], None, "monitor_from_point far away")
    cursor = r["cursor_position"].get("value") or {}
    c.true(isinstance(cursor.get("x"), (int, float)) and isinstance(cursor.get("y"), (int, float)),
           f"cursor_position: {short(r['cursor_position'])}")
    c.refusal(r["notFound"], "window not found", "a label naming no window")

    c.answer(r["toggle"], None, "internal_toggle_maximize")
    c.answer(r["maximized"], True, "maximized after the toggle")
    size = r["maximizedSize"].get("value") or {}
    c.true(size.get("width", 0) > 1280 or size.get("height", 0) > 800,
           f"maximized inner_size grew: {short(size)}")
    c.answer(r["toggleBack"], None, "internal_toggle_maximize again")
    c.answer(r["restored"], False, "restored after the second toggle")

    c.refusal(r["setSize"], acl("plugin:window|set_size"), "set_size is not granted")
    c.refusal(r["createWindow"], acl("plugin:webview|create_webview_window"),
              "create_webview_window is not granted")
    c.refusal(r["activityName"], "Command activity_name not found", "activity_name has no handler")
    c.refusal(r["devtools"], "Command internal_toggle_devtools not found",
              "internal_toggle_devtools has no handler")


def test_refused(c, ctx):
    """Commands outside the grant are refused with the exact texts, and a
    refused exit leaves the program running."""
    ctx.start(("page", "refused.html"))
    r = ctx.report(c, "refused")
    c.refusal(r["exit"], acl("plugin:app|exit"), "app exit")
    c.refusal(r["setTitle"], acl("plugin:window|set_title"), "window set_title")
    c.refusal(r["noSuchGroup"], acl("plugin:nosuchgroup|x"), "a group that does not exist")
    c.refusal(r["tray"], "plugin tray not found", "granted tray command, no tray group")
    c.refusal(r["appCommand"], "Command hello not found", "application command")
    c.answer(r["nameAfter"], "Quenora", "a granted command after the refusals")
    c.true(not ctx.run.exited(), "the program ended after a refused exit "
           f"(code {ctx.run.proc.returncode})")


def check_foreign_page(c, r, origin=FOREIGN_ORIGIN):
    c.equal(r["origin"], origin, "origin of the page")
    c.equal(r["hasBridge"], True, "the bridge is installed in the foreign page")
    c.refusal(r["version"], acl("plugin:app|version"), "app version from another origin")
    c.refusal(r["join"], acl("plugin:path|join"), "path join from another origin")
    c.refusal(r["listen"], acl("plugin:event|listen"), "event listen from another origin")
    c.refusal(r["appCommand"], acl("hello"), "application command from another origin")
    c.refusal(r["channelFetch"], "missing channel id header",
              "channel fetch passes the gate from another origin")
    if origin != FOREIGN_ORIGIN:
        return  # the app scheme is this origin's own
    app_scheme = r["appScheme"]
    c.true(app_scheme.get("ok") is False,
           f"app scheme answer readable by another origin: {short(app_scheme)}")


def test_foreign_link(c, ctx):
    """A link takes the window to a page of another origin, which is refused
    every command but passes the gate with the channel fetch."""
    ctx.start(("page", "link-away.html"))
    left = ctx.report(c, "left")
    c.answer(left["version"], "1.0.0", "the local page before leaving")
    check_foreign_page(c, ctx.report(c, "foreign"))


def test_foreign_redirect(c, ctx):
    """The local origin redirects the first load to another origin."""
    ctx.start(("redirect", f"{FOREIGN_ORIGIN}/foreign.html"))
    check_foreign_page(c, ctx.report(c, "foreign"))
    c.true("/" in ctx.servers.local.requests, "the program did not load / of the local origin")


def test_local_frame_in_foreign_page(c, ctx):
    """A frame of the local origin inside a page of another origin is
    refused like that page: a frame is admitted only when its top-level
    document would be."""
    ctx.start(("redirect", f"{FOREIGN_ORIGIN}/foreign-host.html"))
    check_foreign_page(c, ctx.report(c, "foreign"), origin=LOCAL_ORIGIN)


def test_foreign_iframe(c, ctx):
    """An iframe of another origin inside the local page can run nothing:
    its fetches to the invoke scheme are refused, its messages never reach
    the shell, and the main page sees nothing of either."""
    ctx.start(("page", "frame-host.html"))
    frame = ctx.report(c, "frame")
    host = ctx.report(c, "frame-host")

    c.equal([frame["origin"], frame["inFrame"], frame["hasBridge"]], [FOREIGN_ORIGIN, True, True],
            "frame origin, nesting and bridge")
    c.refusal(frame["fetchVersion"], acl("plugin:app|version"), "frame: app version over fetch")
    c.refusal(frame["fetchEmit"], acl("plugin:event|emit"), "frame: emit over fetch")
    c.true(frame["appScheme"].get("ok") is False,
           f"frame: app scheme answer readable by the frame: {short(frame['appScheme'])}")
    # Over the message channel the shell must not answer: once the main
    # page's later call down the same channel has been answered, the frame's
    # promises are still pending (or the page script failed on its own before
    # anything was sent).
    for key, what in (("channelEmit", "emit"), ("channelVersion", "app version")):
        got = frame.get(key)
        unanswered = got == {"pending": True} or (
            isinstance(got, dict) and got.get("ok") is False
            and isinstance(got.get("error"), dict) and "thrown" in got["error"])
        c.true(unanswered, f"frame: {what} over the message channel was answered: {short(got)}")

    c.equal(host["frameDone"], True, "the frame finished")
    c.true(host["listen"].get("ok"), f"main page listen: {short(host['listen'])}")
    c.equal(host["probesFromFrame"], [], "events that the frame's calls delivered to the main page")
    stray = [w for w in host["warningsFromFrame"] if "Couldn't find callback id" in w]
    c.equal(stray, [], "replies evaluated in the main page for the frame's calls")
    c.answer(host["emit"], None, "the main page's own emit down the message channel")
    c.equal(host["probes"], ["from-main"], "the main page's own emit (the listener works)")
    c.answer(host["version"], "1.0.0", "main page still answered")


def test_ipc_direct(c, ctx):
    """The transport's own answers, spoken to http://ipc.localhost/ and
    http://kavra.localhost/ directly from the page."""
    ctx.start(("page", "ipc-direct.html"))
    r = ctx.report(c, "ipc-direct")

    def http(name, status, body, content_type="text/plain"):
        got = r[name]
        expected = {"status": status, "contentType": content_type, "kavraResponse": None,
                    "body": body}
        if c.true(got.get("ok"), f"{name}: the fetch failed: {short(got)}"):
            c.equal(got["value"], expected, name)

    http("get", 405, "only POST and OPTIONS are allowed")
    opt = r["options"]
    if c.true(opt.get("ok"), f"options: the fetch failed: {short(opt)}"):
        c.equal([opt["value"]["status"], opt["value"]["body"]], [200, ""], "options")
    http("missingKey", 500, "missing Kavra-Invoke-Key header")
    http("badCallback", 500, "Kavra callback header value must be a numeric string")
    http("textPlain", 500, "content type text/plain is not implemented")
    # No answer the page can read: the engine's request ends with a network
    # error at once, and nothing of it is kept.
    wrong = r["wrongKey"]
    c.true(isinstance(wrong, dict) and wrong.get("ok") is False
           and "thrown" in (wrong.get("error") or {}),
           f"a request with a wrong invoke key gets no readable answer: {short(wrong)}")
    c.answer(r["invoked"], "1.0.0", "the same command through invoke")
    # Readable at all only because the answer allows this page's origin.
    http("assetAnything", 500, "asset not found: anything")
    http("assetRoot", 500, "asset not found: index.html")
    http("assetDecoded", 500, "asset not found: a b/c")


def test_body_limit(c, ctx):
    """Request bodies up to the invoke transport's limit reach the command;
    a larger one is answered 413 by the host, and the bridge rejects the
    call with the answer's text."""
    ctx.start(("page", "body-limit.html"))
    r = ctx.report(c, "body-limit", timeout=120)
    too_large = "request body too large: the limit is 335544320 bytes"
    c.answer(r["large"], "1.0.0", "a 64 MiB JSON body")
    c.refusal(r["over"], too_large, "a body one byte over the limit")
    direct = r["overDirect"]
    if c.true(direct.get("ok"), f"over the limit, direct: the fetch failed: {short(direct)}"):
        c.equal(direct["value"], {"status": 413, "contentType": "text/plain", "body": too_large},
                "over the limit, direct")
    c.answer(r["after"], "1.0.0", "a call after them")


def test_channel_parked(c, ctx):
    """A document moved to the message channel: large raw replies are parked
    and pulled with the channel fetch, small ones evaluated inline, and
    replies marked blocked always inline; the bytes arrive intact."""
    ctx.start(("page", "channel.html"))
    r = ctx.report(c, "channel")
    fetch_url = "http://ipc.localhost/plugin%3A__KAVRA_CHANNEL__%7Cfetch"

    c.equal(r["hasMessageFunction"], True, "window.chrome.webview.postMessage in the top document")
    c.answer(r["version"], "1.0.0", "first call, resent over the message channel")
    switched = [w for w in r["warnings"] if w.startswith("IPC custom protocol failed")]
    c.equal(len(switched), 1, f"switch warnings {short(r['warnings'])}")
    c.equal(r["fetchesBeforeAnyReply"], 0, "fetches made for the first reply")
    commands = [p["cmd"] for p in r["posted"]]
    c.true(commands.count("plugin:image|rgba") == 5,
           f"calls posted over the message channel: {short(commands)}")

    def bytes_reply(name, form, length, fetched):
        got = r[name]
        c.equal({k: got.get(k) for k in ("form", "length", "firstDifference")},
                {"form": form, "length": length, "firstDifference": -1}, f"{name}: reply")
        fetches = got.get("fetches", [])
        if fetched:
            ok = (len(fetches) == 1 and fetches[0]["url"] == fetch_url
                  and str(fetches[0]["channelId"] or "").isdigit())
            c.true(ok, f"{name}: one channel fetch with a channel id expected, got {short(fetches)}")
        else:
            c.equal(fetches, [], f"{name}: fetches")
        c.answer(got.get("close"), None, f"{name}: close")

    # Answered inline as an array of numbers, handed to the page as bytes.
    bytes_reply("blocked", "ArrayBuffer", 16384, fetched=False)
    bytes_reply("big", "ArrayBuffer", 16384, fetched=True)
    bytes_reply("below", "ArrayBuffer", 1023, fetched=False)
    bytes_reply("at", "ArrayBuffer", 1024, fetched=True)
    c.answer(r["size"], {"width": 1, "height": 1}, "a small JSON object reply")
    # The same channel fetch made first by a frame of another origin.
    bytes_reply("stolen", "ArrayBuffer", 16384, fetched=True)
    frame = ((r["stolen"].get("fetches") or [{}])[0]).get("frame") or {}
    c.true(frame.get("text") == '"data not found"',
           f"the frame's replay of the channel fetch: {short(frame)}")
    stray = [w for w in r["warnings"] if "Couldn't find callback id" in w]
    c.equal(stray, [], "replies for unknown callbacks")


def test_reload_in_flight(c, ctx):
    """A page sends 200 menu appends without waiting and reloads at once. The
    engine may reject the pending POSTs as the page unloads, and the invoke
    script then sends them again over the message channel: still every call
    runs at most once (each appends an item with an id of its own)."""
    calls = 200
    ctx.start(("redirect", f"/reload-in-flight.html?calls={calls}"))
    r = ctx.report(c, "in-flight", timeout=REPORT_TIMEOUT + 20)
    items = r.get("items")
    if not c.true(isinstance(items, list), f"the items of the submenu: {short(r)}"):
        return
    repeated = sorted({i for i in items if items.count(i) > 1})
    c.equal(repeated, [], f"calls run more than once ({len(items)} items for {calls} calls)")
    c.true(len(items) <= calls, f"{len(items)} items for {calls} calls")
    c.true(set(items) <= {f"call-{i}" for i in range(calls)}, f"items: {short(items)}")


def test_reply_not_parsed(c, ctx):
    """A reply whose body does not parse in the page: the invoke script sends
    the call again over the message channel, which answers it with the first
    run's answer without running it again."""
    ctx.start(("page", "reply-not-parsed.html"))
    r = ctx.report(c, "reply-not-parsed")
    c.equal(r.get("failures"), 1, "replies that failed to parse")
    c.answer(r.get("append"), None, "the append, answered after the resend")
    items = (r.get("items") or {}).get("value")
    c.equal([i[1] for i in items] if isinstance(items, list) else items, ["appended-once"],
            "items after one append that was sent twice")
    switched = [w for w in r.get("warnings", []) if w.startswith("IPC custom protocol failed")]
    c.equal(len(switched), 1, f"switch warnings {short(r.get('warnings'))}")


def test_csp_fallback(c, ctx):
    """A page whose policy allows connections to its own origin only cannot
    reach the ipc scheme: its calls go over the message channel, each runs
    once and each is answered."""
    ctx.start(("page", "csp-fallback.html"))
    r = ctx.report(c, "csp-fallback")
    c.answer(r.get("version"), "1.0.0", "app version over the message channel")
    appends = r.get("appends") or []
    c.equal([a.get("ok") for a in appends], [True] * 20, f"appends: {short(appends)}")
    items = (r.get("items") or {}).get("value")
    c.equal([i[1] for i in items] if isinstance(items, list) else items,
            [f"csp-{i}" for i in range(20)], "items after 20 appends")
    switched = [w for w in r.get("warnings", []) if w.startswith("IPC custom protocol failed")]
    c.true(len(switched) >= 1, f"switch warnings {short(r.get('warnings'))}")
    c.equal(r.get("bytes"), [{"length": n, "form": "[object ArrayBuffer]", "same": True}
                             for n in (16, 16384)], "image bytes over the message channel")


def test_csp_allows_the_bridge(c, ctx):
    """With `connect-src 'self' http://ipc.localhost` (what the reference
    asks of a page's policy) the calls go over the ipc scheme: no fallback."""
    ctx.start(("page", "csp-allowed.html"))
    r = ctx.report(c, "csp-allowed")
    c.answer(r.get("version"), "1.0.0", "app version")
    c.equal(r.get("warnings"), [], "console warnings")
    c.equal(r.get("posted"), 0, "calls posted over the message channel")


def events_root(*events):
    return ("redirect", "/window-events.html?events=" + ",".join(events))


def xdo(c, ctx, *args):
    done = ctx.x.run_tool(*args)
    c.true(done.returncode == 0, f"{' '.join(args)} failed: {done.stderr.strip()}")


def test_resize_events(c, ctx):
    """Resizing the window reaches a resize listener with the new size."""
    ctx.start(events_root("kavra://resize"))
    ready = ctx.report(c, "ready")
    c.true(ready["listens"]["kavra://resize"].get("ok"), f"listen: {short(ready)}")
    window = ctx.window(c)
    for width, height in ((900, 700), (1100, 640)):
        xdo(c, ctx, "xdotool", "windowsize", "--sync", window[0], str(width), str(height))
        ctx.report(c, "window-event", where=lambda d, w=width, h=height: d == {
            "event": "kavra://resize", "payload": {"width": w, "height": h}},
            what=f"no kavra://resize with {width} x {height}; events seen: "
                 f"{short([i['data'] for i in ctx.reports.all() if i['name'] == 'window-event'])}")


def test_move_events(c, ctx):
    """Moving the window reaches a move listener with the window's position:
    two moves 100 x 60 pixels apart give positions 100 x 60 apart."""
    ctx.start(events_root("kavra://move"))
    ctx.report(c, "ready")
    window = ctx.window(c)

    def moves(items):
        return [i["data"]["payload"] for i in items if i["name"] == "window-event"
                and i["data"].get("event") == "kavra://move"]

    xdo(c, ctx, "xdotool", "windowmove", "--sync", window[0], "40", "30")
    ctx.report(c, "window-event", where=lambda d: d.get("event") == "kavra://move",
               what="no kavra://move after the window was moved")
    xdo(c, ctx, "xdotool", "windowmove", "--sync", window[0], "140", "90")

    def apart(items):
        seen = moves(items)
        for p in seen:
            if isinstance(p, dict) and isinstance(p.get("x"), int) and isinstance(p.get("y"), int):
                if {"x": p["x"] + 100, "y": p["y"] + 60} in seen:
                    return p
        return None

    found = ctx.reports.wait_for(apart, REPORT_TIMEOUT, exited=ctx.run.exited)
    c.true(found is not None, "no two kavra://move positions 100 x 60 apart; seen: "
           f"{short(moves(ctx.reports.all()))}")
    for payload in moves(ctx.reports.all()):
        c.true(isinstance(payload, dict) and sorted(payload) == ["x", "y"]
               and all(type(payload[k]) is int for k in payload), f"move payload {short(payload)}")


def test_menu_accelerator(c, ctx):
    """A window menu built by the page: the bar sits above the web view (the
    client area keeps its size), and an accelerator pressed on the window
    reaches that item's handler with the item's id, once."""
    ctx.start(("page", "menu.html"))
    r = ctx.report(c, "menu")
    made = r["menu"]
    c.true(made.get("ok") and isinstance(made.get("value"), list)
           and made["value"][1:] == ["e2e-bar"], f"menu new: {short(made)}")
    c.answer(r.get("previous"), None, "set_as_window_menu: no earlier menu")
    again = (r.get("again") or {}).get("value") or [None, None]
    c.true(isinstance(again[0], int) and again[1] == "e2e-bar",
           f"set_as_window_menu again: the menu it replaces: {short(r.get('again'))}")
    file_item = (r.get("file") or {}).get("value") or [None]
    c.answer(r.get("file"), [file_item[0], "e2e-file", "Submenu"], "get of a direct child")
    c.answer(r.get("nested"), None, "get does not search submenus")
    items = (r.get("fileItems") or {}).get("value") or []
    c.equal([i[1:] for i in items], [["e2e-save", "MenuItem"], ["e2e-other", "MenuItem"]],
            "items of the submenu")
    c.answer(r.get("saveText"), "&Save", "text")
    c.answer(r.get("setText"), None, "set_text")
    c.answer(r.get("saveTextAfter"), "Save &all", "text after set_text")
    c.answer(r.get("saveEnabled"), True, "is_enabled")
    c.true((r.get("wrongKind") or {}).get("ok") is False, f"is_checked of a plain item: "
           f"{short(r.get('wrongKind'))}")
    default = (r.get("defaultMenu") or {}).get("value") or []
    c.true(len(default) == 2 and isinstance(default[0], int), f"create_default: {short(default)}")
    c.answer(r["innerSize"], {"width": 1280, "height": 800}, "inner_size leaves the menu bar out")
    c.equal(r["viewport"], [1280, 800], "page viewport below the menu bar")
    window = ctx.window(c)
    deadline = time.monotonic() + 10
    while window[3] <= 800 and time.monotonic() < deadline:
        time.sleep(0.1)
        window = ctx.window(c)
    c.true(window[2] == 1280 and window[3] > 800,
           f"the window grew by the menu bar: {window[2]} x {window[3]}")

    def messages(handler):
        return [i["data"]["message"] for i in ctx.reports.all()
                if i["name"] == "menu-message" and i["data"].get("handler") == handler]

    xdo(c, ctx, "xdotool", "windowactivate", "--sync", window[0])
    xdo(c, ctx, "xdotool", "key", "--clearmodifiers", "ctrl+shift+k")
    ctx.report(c, "menu-message", where=lambda d: d.get("handler") == "save",
               what="pressing Ctrl+Shift+K did not reach the Save item's handler")
    # A second accelerator: its message comes after any repeat of the first.
    xdo(c, ctx, "xdotool", "key", "--clearmodifiers", "ctrl+shift+j")
    ctx.report(c, "menu-message", where=lambda d: d.get("handler") == "other",
               what="pressing Ctrl+Shift+J did not reach the Other item's handler")
    c.equal(messages("save"), [{"message": "e2e-save", "index": 0}], "Save handler messages")
    c.equal(messages("other"), [{"message": "e2e-other", "index": 0}], "Other handler messages")
    c.equal(messages("menu"), [], "the menu's own handler")


def test_close_held(c, ctx):
    """With a close-requested listener, close requests leave the window open
    and reach the page each time."""
    ctx.start(events_root("kavra://close-requested", "kavra://resize"))
    ctx.report(c, "ready")
    window = ctx.window(c)
    for attempt in (1, 2):
        xdo(c, ctx, "wmctrl", "-i", "-c", window[0])
        ctx.report(c, "window-event", count=attempt,
                   where=lambda d: d == {"event": "kavra://close-requested", "payload": None},
                   what=f"close request {attempt} did not reach the page")
    # The window survives both requests: a resize after them still reaches
    # the same page.
    xdo(c, ctx, "xdotool", "windowsize", "--sync", window[0], "1000", "700")
    ctx.report(c, "window-event",
               where=lambda d: d == {"event": "kavra://resize",
                                     "payload": {"width": 1000, "height": 700}},
               what="no kavra://resize after the close requests (the window was closed)")
    c.true(not ctx.run.exited(), f"the program ended with code {ctx.run.proc.returncode}")
    c.true(any(w[0] == window[0] for w in ctx.x.managed_windows()), "the window was closed")


def test_close_exits(c, ctx):
    """Without a listener a close request closes the window and the program
    exits with code 0."""
    ctx.start(events_root())
    ctx.report(c, "ready")
    window = ctx.window(c)
    xdo(c, ctx, "wmctrl", "-i", "-c", window[0])
    code = ctx.run.wait_exit(EXIT_TIMEOUT)
    c.equal(code, 0, "exit code after the close request")


def test_close_after_reload(c, ctx):
    """A close-requested listener belongs to its document: after a reload
    the new document listens to nothing, and a close request closes the
    window and ends the program with 0."""
    ctx.start(("redirect", "/window-events.html?events=kavra://close-requested&reload=1"))
    ctx.report(c, "ready", where=lambda d: d.get("reloaded") is True,
               what="the reloaded document never reported")
    window = ctx.window(c)
    xdo(c, ctx, "wmctrl", "-i", "-c", window[0])
    code = ctx.run.wait_exit(EXIT_TIMEOUT)
    c.equal(code, 0, "exit code after the close request")
    c.equal([i["data"] for i in ctx.reports.all() if i["name"] == "window-event"], [],
            "events delivered to the reloaded document")


def test_web_process_killed(c, ctx):
    """A web process that dies is replaced: the shell says so on standard
    error and reloads the page, which works again."""
    ctx.start(events_root())
    ctx.report(c, "ready")
    victims = engines.content_processes(ctx.engine, ctx.run.pid)
    if not c.true(victims, "no web content process found among the program's descendants"):
        return
    for victim in victims:
        os.kill(victim, signal.SIGKILL)
    ctx.report(c, "ready", count=2, what="the page did not come back after its process died")
    c.true(not ctx.run.exited(), "the program ended")
    c.true("stopped" in ctx.run.stderr() and "reloading it" in ctx.run.stderr(),
           f"standard error: {short(ctx.run.stderr())}")


def wait_until(condition, timeout=REPORT_TIMEOUT):
    """condition() once it is true, or None after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value or None
        time.sleep(0.05)


def test_web_process_killed_first_load(c, ctx):
    """A web process that dies while the first page is still on its way (no
    document has come in yet) is replaced too, and the page is loaded, not
    left blank."""
    release = threading.Event()
    try:
        ctx.start(events_root(), held_root=release)
        c.need(wait_until(lambda: "/" in ctx.servers.local.requests),
               "the page was never asked for")
        victims = engines.content_processes(ctx.engine, ctx.run.pid)
        if not c.true(victims, "no web content process found among the program's descendants"):
            return
        for victim in victims:
            os.kill(victim, signal.SIGKILL)
        c.need(wait_until(lambda: "reloading it" in ctx.run.stderr() or ctx.run.exited()),
               "no word of the process's end on standard error")
    finally:
        release.set()
    ctx.report(c, "ready", what="the first page was never loaded after its process died")
    c.true(not ctx.run.exited(), "the program ended")


def test_focus_events(c, ctx):
    """Losing and regaining the input focus reaches blur and focus listeners."""
    ctx.start(events_root("kavra://focus", "kavra://blur"))
    ctx.report(c, "ready")
    window = ctx.window(c)
    xdo(c, ctx, "xdotool", "windowminimize", "--sync", window[0])
    ctx.report(c, "window-event", where=lambda d: d == {"event": "kavra://blur", "payload": None},
               what="no kavra://blur after the window was minimized")
    xdo(c, ctx, "xdotool", "windowactivate", "--sync", window[0])
    ctx.report(c, "window-event", where=lambda d: d == {"event": "kavra://focus", "payload": None},
               what="no kavra://focus after the window was activated again")


def test_new_windows(c, ctx):
    """window.open and a link to a new browsing context open nothing: no
    second window, no load of the target, and the page stays where it is."""
    ctx.start(("page", "popups.html"))
    r = ctx.report(c, "popups")
    c.equal(r["opened"], "null", "what window.open gave the page")
    c.equal(r["href"], LOCAL_ORIGIN + "/", "the page's address afterwards")
    c.answer(r["version"], "1.0.0", "the page still answered")
    # The page's own frame, loaded through a link after the others, is the
    # sentinel: it did load, and nothing else did.
    ctx.report(c, "popup-loaded", where=lambda d: d == "?from=sentinel",
               what="the page's own frame never loaded through its link")
    popups = [i["data"] for i in ctx.reports.all() if i["name"] == "popup-loaded"]
    c.equal(popups, ["?from=sentinel"], "pages loaded by the links and window.open")
    loads = [p for p in ctx.servers.local.requests if p.startswith("/popup-target.html")]
    c.equal(loads, ["/popup-target.html?from=sentinel"], "requests for the links' page")
    windows = [w for w in ctx.x.managed_windows()
               if engines.owns_window(ctx.engine, ctx.run.pid, w[1])]
    c.equal(len(windows), 1, f"windows of the program: {short(windows)}")


def test_script_close(c, ctx):
    """window.close() from the page removes the web view only: the window
    stays open and the program keeps running."""
    ctx.start(("page", "script-close.html"))
    ctx.report(c, "closing")
    # The page ticks before it closes: its ticks do reach the server.
    ctx.report(c, "tick", what="no tick from the page before window.close()")
    window = ctx.window(c)
    # The page keeps ticking for as long as it lives; once its web process is
    # gone no tick can come any more.
    pid = ctx.run.pid
    deadline = time.monotonic() + REPORT_TIMEOUT
    if engines.closed_page_ends_its_process(ctx.engine):
        while (engines.content_processes(ctx.engine, pid) and time.monotonic() < deadline
               and not ctx.run.exited()):
            time.sleep(0.1)
        c.equal(engines.content_processes(ctx.engine, pid), [],
                "web content processes after window.close() (the web view lives on)")
    if engines.closed_page_is_left(ctx.engine):
        # The document is replaced: it is left, and no tick of it comes after
        # the last one it counted.
        last = ctx.report(c, "left", what="the page was never left after window.close()")
        ticks = [i["data"] for i in ctx.reports.all() if i["name"] == "tick"]
        c.equal([t for t in ticks if t > last], [], f"ticks after the page was left at tick {last}")
    c.true(not ctx.run.exited(), f"the program ended with code {ctx.run.proc.returncode}")
    c.true(any(w[0] == window[0] for w in ctx.x.managed_windows()), "the window was closed")


# --------------------------------------------------------------------------
# What the rest of the desktop does to the window: drags from another
# program, a settings manager's theme and scale, the title bar's region.

DRAG_EVENTS = ("kavra://drag-enter", "kavra://drag-over", "kavra://drag-drop",
               "kavra://drag-leave")


def desktop_root(*events):
    return ("redirect", "/desktop-events.html?events=" + ",".join(events))


def need_desktop(c, ctx):
    c.need(ctx.desktop, "the test needs quenora-e2e-desktop (run_e2e.py --desktop)")


def desktop_events(ctx, listener=None):
    return [(i["data"]["event"], i["data"]["payload"]) for i in ctx.reports.all()
            if i["name"] == "desktop-event"
            and (listener is None or i["data"]["listener"] == listener)]


def pointer(c, ctx, *steps):
    """xdotool pointer steps: ("move", x, y), ("down",), ("up",)."""
    for step in steps:
        if step[0] == "move":
            xdo(c, ctx, "xdotool", "mousemove", "--sync", str(step[1]), str(step[2]))
        else:
            xdo(c, ctx, "xdotool", "mouse" + step[0], "1")


def start_drag(x, y):
    """Pointer steps that press at x, y and move past the drag threshold."""
    return [("move", x, y), ("down",)] + [("move", x + 5 * i, y + 5 * i) for i in range(1, 6)]


def test_file_drag(c, ctx):
    """Files dragged from another program: enter with the paths and the
    pointer's client position, over with positions only, drop with the paths;
    a drag that leaves again ends with leave. Every drag event reaches the
    window's and the web view's listeners of the label (not another label's),
    the page's own drop area never sees the files, and the page stays."""
    need_desktop(c, ctx)
    folder = Path(ctx.x.home) / "drag"
    folder.mkdir(exist_ok=True)
    files = [folder / "informe anual.txt", folder / "ñandú 日本.csv"]
    for f in files:
        f.write_text("e2e")
    ctx.start(desktop_root(*DRAG_EVENTS))
    ready = ctx.report(c, "ready")
    window = ctx.window(c)
    left, top = desktop_tools.client_origin(ctx.x, window[0])
    paths = [str(f) for f in files]
    with desktop_tools.DragSource(ctx.desktop, ctx.x, [f.as_uri() for f in files]) as source:
        sx, sy = source.centre

        def wait(event, payload, count=1, what=None):
            return ctx.report(c, "desktop-event", count=count,
                              where=lambda d: d["listener"] == "window" and d["event"] == event
                              and d["payload"] == payload,
                              what=f"{what or event} never came with {short(payload)}; "
                                   f"events: {short(desktop_events(ctx, 'window'), 900)}; "
                                   f"the drag source said: {source.seen}")

        # Into the window, across it, and dropped.
        # The two drags start apart: no press is taken for a double one.
        pointer(c, ctx, *start_drag(sx - 30, sy - 30), ("move", left + 100, top + 150))
        wait("kavra://drag-enter", {"paths": paths, "position": {"x": 100, "y": 150}})
        pointer(c, ctx, ("move", left + 300, top + 220))
        wait("kavra://drag-over", {"position": {"x": 300, "y": 220}})
        pointer(c, ctx, ("up",))
        wait("kavra://drag-drop", {"paths": paths, "position": {"x": 300, "y": 220}})
        dropped = desktop_events(ctx, "window")
        c.need(source.wait_line("ended"), "the drag source never saw its drag end")

        # Into the window and out again.
        pointer(c, ctx, *start_drag(sx + 10, sy + 10), ("move", left + 200, top + 400))
        wait("kavra://drag-enter", {"paths": paths, "position": {"x": 200, "y": 400}},
             what="the second kavra://drag-enter")
        pointer(c, ctx, ("move", sx, sy))
        wait("kavra://drag-leave", None)
        pointer(c, ctx, ("up",))
        c.need(source.wait_line("ended"), "the drag source never saw its second drag end")
        # The web view's listeners are called apart from the window's: their
        # reports of the leave may come after the window's.
        ctx.report(c, "desktop-event", count=2,
                   where=lambda d: d["listener"] == "webview" and d["event"] in (
                       "kavra://drag-drop", "kavra://drag-leave"),
                   what="the web view's listeners never got the drop and the leave")

    def shapes(events):
        return [(e, tuple(p) if isinstance(p, dict) else p) for e, p in events]

    first = shapes(dropped)
    # Members in the order the page receives them.
    over = ("kavra://drag-over", ("position",))
    first = shapes(dropped)
    c.equal([first[0], first[-1]], [("kavra://drag-enter", ("paths", "position")),
                                    ("kavra://drag-drop", ("paths", "position"))],
            "the first drag begins and ends")
    c.equal({e for e in first[1:-1]}, {over}, "between enter and drop: kavra://drag-over")
    second = shapes(desktop_events(ctx, "window")[len(dropped):])
    c.equal([second[0], second[-1]], [("kavra://drag-enter", ("paths", "position")),
                                      ("kavra://drag-leave", None)],
            "the second drag begins and ends")
    c.equal({e for e in second[1:-1]} - {over}, set(),
            "between enter and leave: nothing but kavra://drag-over")
    c.equal(desktop_events(ctx, "webview"), desktop_events(ctx, "window"),
            "what the web view's listeners of the label got")
    c.equal(desktop_events(ctx, "other"), [], "what another label's listeners got")
    c.equal([i["data"] for i in ctx.reports.all() if i["name"] == "page-drag"], [],
            "drag events the page's own drop area saw")
    c.equal({i["data"]["doc"] for i in ctx.reports.all() if i["name"] == "desktop-event"},
            {ready["doc"]}, "the document that got the events")
    c.equal([i for i in ctx.reports.all() if i["name"] == "pagehide"], [], "the page was left")


def test_dropped_link(c, ctx):
    """A link and a file dropped on the window from another program leave the
    page where it is: nothing loads the link or opens the file."""
    need_desktop(c, ctx)
    file = Path(ctx.x.home) / "dropped.txt"
    file.write_text("e2e")
    ctx.start(desktop_root(*DRAG_EVENTS))
    ready = ctx.report(c, "ready")
    window = ctx.window(c)
    left, top = desktop_tools.client_origin(ctx.x, window[0])
    link = f"{FOREIGN_ORIGIN}/foreign.html?from=drop"
    endings = []

    def this_drag(since, event, position=None):
        # The window's event of the drag that began after report number since.
        def find(items):
            return next((i for i in items[since:] if i["name"] == "desktop-event"
                         and i["data"]["listener"] == "window" and i["data"]["event"] == event
                         and (position is None or i["data"]["payload"]["position"] == position)),
                        None)
        return ctx.reports.wait_for(find, REPORT_TIMEOUT, exited=ctx.run.exited)

    for uri in (link, file.as_uri()):
        since = len(ctx.reports.all())
        with desktop_tools.DragSource(ctx.desktop, ctx.x, [uri]) as source:
            sx, sy = source.centre
            pointer(c, ctx, *start_drag(sx - 30, sy - 30), ("move", left + 400, top + 300))
            # The window reads the dragged data before it answers the drag's
            # first position; the moves after it are answered in their order.
            c.need(source.wait_line("sent"), f"the window never read the dragged {uri}")
            pointer(c, ctx, ("move", left + 420, top + 310), ("move", left + 440, top + 320))
            if ctx.engine == engines.GTK:
                c.need(this_drag(since, "kavra://drag-over", {"x": 440, "y": 320}),
                       f"no kavra://drag-over at the last position for {uri}; events: "
                       f"{short(desktop_events(ctx, 'window'), 900)}; "
                       f"the drag source said: {source.seen}")
            pointer(c, ctx, ("up",))
            endings.append(c.need(source.wait_line("ended"), f"the drag of {uri} never ended; "
                                  f"the drag source said: {source.seen}"))
            if ctx.engine == engines.GTK:
                c.need(this_drag(since, "kavra://drag-drop"),
                       f"no kavra://drag-drop for {uri}; events: "
                       f"{short(desktop_events(ctx, 'window'), 900)}")
    # The shell takes the drops (and WebKit never sees them); the browser is
    # told to refuse them: there is no drop.
    accepted = "ended 2" if ctx.engine == engines.GTK else "ended 0"
    c.equal(endings, [accepted, accepted], "the action of each drop")
    c.equal(ctx.servers.foreign.requests, [], "requests for the dropped link")
    c.equal([i["data"] for i in ctx.reports.all() if i["name"] in ("foreign", "pagehide")], [],
            "the page was left")


def settings_event(c, ctx, event, payload, what):
    ctx.report(c, "desktop-event",
               where=lambda d: d["listener"] == "window" and d["event"] == event
               and d["payload"] == payload,
               what=f"{what}: no {event} with {short(payload)}; events: "
                    f"{short(desktop_events(ctx), 900)}")


def test_theme_changed(c, ctx):
    """The desktop's settings manager switches the theme to a dark one and
    back: each switch reaches the window's listeners as kavra://theme-changed
    with "dark" or "light" (the web view's and another label's listeners get
    nothing), and the theme query follows."""
    need_desktop(c, ctx)
    ctx.start(desktop_root("kavra://theme-changed"))
    ctx.report(c, "ready")
    with desktop_tools.SettingsManager(ctx.desktop, ctx.x) as settings:
        settings.publish(Net__ThemeName="Adwaita-dark")
        settings_event(c, ctx, "kavra://theme-changed", "dark", "a dark theme")
        settings.publish(Net__ThemeName="Adwaita")
        settings_event(c, ctx, "kavra://theme-changed", "light", "the light theme again")
    c.equal(desktop_events(ctx, "window"), [("kavra://theme-changed", "dark"),
                                            ("kavra://theme-changed", "light")],
            "what the window's listeners got")
    c.equal(desktop_events(ctx, "webview") + desktop_events(ctx, "other"), [],
            "what the web view's and another label's listeners got")
    answers = [(i["data"]["payload"], i["data"].get("theme")) for i in ctx.reports.all()
               if i["name"] == "desktop-event" and i["data"]["listener"] == "window"]
    c.equal(answers, [("dark", {"ok": True, "value": "dark"}),
                      ("light", {"ok": True, "value": "light"})],
            "the theme query after each change")


def test_scale_change(c, ctx):
    """The settings manager doubles the display's scale: the window's
    listeners get kavra://scale-change with the factor and the client size
    in physical pixels. (On a screen of its own that holds the window at
    twice its size, so that the window manager leaves the size as it is.)"""
    need_desktop(c, ctx)
    with session.XSession(3000, 2000) as screen:
        ctx.x = screen
        ctx.start(desktop_root("kavra://scale-change"))
        ctx.report(c, "ready")
        with desktop_tools.SettingsManager(ctx.desktop, screen) as settings:
            settings.publish(Gdk__WindowScalingFactor=2)
            settings_event(c, ctx, "kavra://scale-change",
                           {"scaleFactor": 2, "size": {"width": 2560, "height": 1600}}, "scale 2")
            window = ctx.window(c)
            c.equal(window[2:4], (2560, 1600), "the window's size on the screen at scale 2")
        ctx.run.close()
        ctx.run = None
    c.equal(desktop_events(ctx, "webview") + desktop_events(ctx, "other"), [],
            "what the web view's and another label's listeners got")


MAXIMIZED = {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}


def wait_states(ctx, window, maximized, timeout=REPORT_TIMEOUT):
    """The window's _NET_WM_STATE once it says maximized (or not), or the
    last one read after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        states = desktop_tools.window_states(ctx.x, window)
        if (MAXIMIZED <= states) == maximized or time.monotonic() > deadline:
            return states
        time.sleep(0.1)


def test_drag_region(c, ctx):
    """A double press on the page's drag region maximizes the window and a
    second one restores it, as the window manager records it; a single
    press asks to move the window, which the compiled-in grants refuse
    without an unhandled rejection in the page."""
    ctx.start(desktop_root())
    ready = ctx.report(c, "ready")
    window = ctx.window(c)
    left, top = desktop_tools.client_origin(ctx.x, window[0])
    c.true(not MAXIMIZED & desktop_tools.window_states(ctx.x, window[0]),
           "the window starts maximized")
    # Each double press, and the single press after them, at a place of its
    # own: the engine counts presses at one place together.
    for maximized, x in ((True, 400), (False, 700)):
        # A press and a second one at the same place, as a double click
        # (close together however busy the machine is).
        xdo(c, ctx, "xdotool", "mousemove", "--sync", str(left + x), str(top + 40),
            "click", "--repeat", "2", "--delay", "10", "1")
        states = wait_states(ctx, window[0], maximized)
        c.equal(MAXIMIZED <= states, maximized,
                f"maximized after a double press on the drag region: _NET_WM_STATE {sorted(states)}")
        # The window manager moves the region with the window.
        left, top = desktop_tools.client_origin(ctx.x, window[0])
    xdo(c, ctx, "xdotool", "mousemove", "--sync", str(left + 1000), str(top + 40), "click", "1")
    pressed = ctx.report(c, "pressed", count=3, what="the page never finished its single press")
    c.refusal(pressed["own"], acl("plugin:window|start_dragging"),
              "start_dragging under the compiled-in grants")
    c.equal([i["data"] for i in ctx.reports.all() if i["name"] == "page-error"], [],
            "unhandled errors and rejections in the page")
    # Five presses in all, whose reports may still be on their way.
    ctx.report(c, "press", count=5, what="the page did not report its five presses")
    presses = sorted((i["data"] for i in ctx.reports.all() if i["name"] == "press"),
                     key=lambda press: press["n"])
    c.equal([press["detail"] for press in presses], [1, 2, 1, 2, 1], "presses the page saw")
    c.true(not MAXIMIZED & desktop_tools.window_states(ctx.x, window[0]),
           "the single press maximized the window")
    c.equal({i["data"]["doc"] for i in ctx.reports.all() if "doc" in (i["data"] or {})},
            {ready["doc"]}, "documents that reported")


def test_unlisten(c, ctx):
    """plugin:event|unlisten in a real page: the shell stops delivering to
    the listener it forgot while the other listener of the event still gets
    every emission; unknown ids answer null, a bad event name is refused."""
    ctx.start(("page", "unlisten.html"))
    r = ctx.report(c, "unlisten")
    c.answer(r["emitBefore"], None, "emit before unlisten")
    c.answer(r["unlisten"], None, "unlisten")
    c.answer(r["emitAfter"], None, "emit after unlisten")
    c.answer(r["unlistenAgain"], None, "unlisten of an id already forgotten")
    c.answer(r["unlistenUnknown"], None, "unlisten of an id never given")
    c.refusal(r["unlistenBadName"], "invalid args `event` for command `unlisten`: Event name must "
              "include only alphanumeric characters, `-`, `/`, `:` and `_`.", "a bad event name")
    c.equal(sorted(r["got"]), [["first", 1], ["second", 1], ["second", 2]],
            "deliveries (the forgotten listener gets nothing after unlisten)")


def test_close_other_label(c, ctx):
    """A close-requested listener on another window's label does not hold
    this window: the close request closes it and the program ends with 0."""
    ctx.start(("redirect", "/desktop-events.html?events=kavra://close-requested&targets=other"))
    ready = ctx.report(c, "ready")
    c.true(ready["listens"].get("kavra://close-requested other", {}).get("ok"),
           f"listen on the other label: {short(ready['listens'])}")
    window = ctx.window(c)
    xdo(c, ctx, "wmctrl", "-i", "-c", window[0])
    c.equal(ctx.run.wait_exit(EXIT_TIMEOUT), 0, "exit code after the close request")
    c.equal(desktop_events(ctx), [], "events the other label's listener got")


def test_fatal_no_display(c, ctx):
    """Pointed at a display with no X server, the program exits with 101 and
    says why on standard error."""
    number = 99
    while os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
        number += 1
    env = dict(ctx.x.env(), DISPLAY=f":{number}")
    ctx.servers.prepare(("page", "window-events.html"))
    ctx.run = session.Program(ctx.program, env).__enter__()
    code = ctx.run.wait_exit(EXIT_TIMEOUT)
    c.equal(code, 101, "exit code")
    lines = ctx.run.stderr().splitlines()
    c.true(any(line.startswith("no se pudo iniciar Quenora: ") for line in lines),
           f"standard error: {short(ctx.run.stderr())}")


def test_examples(c, ctx):
    """The reference's example of every command, run in a real page as the
    generator prints them: a granted one answers what the reference shows
    (or its documented rejection), any other is refused by the access check."""
    c.need(ctx.page_api, "the examples need --page-api (the quenora_page_api program)")
    table = json.loads(subprocess.run([ctx.page_api, "examples"], check=True,
                                      capture_output=True, text=True).stdout)
    c.true(table["examples"], "the reference has examples")
    with tempfile.TemporaryDirectory() as folder:
        (Path(folder) / "examples.json").write_text(json.dumps(table), encoding="utf-8")
        ctx.start(("page", "examples.html"), trees={"/examples/": folder})
        r = ctx.report(c, "examples")
    made = r["values"]
    c.true(all(v.get("ok") for v in made.values()), f"the values the examples name: {short(made)}")
    answers = r["answers"]
    c.equal(len(answers), len(table["examples"]), "one answer per example")
    for example, record in zip(table["examples"], answers):
        what = f"{example['cmd']} {json.dumps(example['args'])}"
        if not example["granted"]:
            c.refusal(record, acl(example["cmd"]), what)
        elif example["rejects"]:
            c.refusal(record, example["answer"], what)
        elif "answer" in example:
            c.answer(record, example["answer"], what)
        else:
            c.true(isinstance(record, dict) and record.get("ok") is True,
                   f"{what}: expected an answer, got {short(record)}")


TESTS = [
    test_granted,
    test_examples,
    test_refused,
    test_window_queries,
    test_foreign_link,
    test_foreign_redirect,
    test_foreign_iframe,
    test_local_frame_in_foreign_page,
    test_ipc_direct,
    test_body_limit,
    test_channel_parked,
    test_reload_in_flight,
    test_reply_not_parsed,
    test_csp_fallback,
    test_csp_allows_the_bridge,
    test_resize_events,
    test_move_events,
    test_focus_events,
    test_menu_accelerator,
    test_close_after_reload,
    test_web_process_killed,
    test_web_process_killed_first_load,
    test_close_held,
    test_close_exits,
    test_new_windows,
    test_script_close,
    test_file_drag,
    test_dropped_link,
    test_theme_changed,
    test_scale_change,
    test_drag_region,
    test_unlisten,
    test_close_other_label,
    test_fatal_no_display,
]


# --------------------------------------------------------------------------


def test_name(fn):
    return fn.__name__[len("test_"):]


def run_one(fn, program, x, servers, engine=engines.GTK, desktop=None, page_api=None):
    """Runs one test; returns its failures (empty when it passed)."""
    c = Check()
    ctx = Context(program, x, servers, engine, desktop, page_api)
    expect_running = fn not in (test_close_exits, test_close_after_reload, test_fatal_no_display,
                                test_close_other_label)
    try:
        fn(c, ctx)
        if expect_running and ctx.run is not None and ctx.run.exited():
            c.failures.append(f"the program ended by itself with code {ctx.run.proc.returncode}")
    except Failures:
        pass
    except Exception:
        c.failures.append("test error:\n" + traceback.format_exc())
    finally:
        if ctx.run is not None:
            ctx.run.close()
    name = test_name(fn)
    for failure in [f for f in c.failures if engines.known_difference(engine, name, f)]:
        c.failures.remove(failure)
        print(f"    differs on {engine}: {failure.splitlines()[0]} "
              f"({engines.known_difference(engine, name, failure)})", flush=True)
    if c.failures:
        errors = [i["data"] for i in servers.reports.all() if i["name"] == "page-error"]
        if errors:
            c.failures.append(f"page errors: {short(errors, 600)}")
        if ctx.run is not None and ctx.run.last_stderr.strip():
            tail = "\n".join(ctx.run.last_stderr.strip().splitlines()[-15:])
            c.failures.append("program stderr (last lines):\n" + tail)
    return c.failures


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", help="path of the built quenora program")
    parser.add_argument("--extension", help="path of the built web-process extension "
                        "(default: webext/quenora-webext.so beside the program)")
    parser.add_argument("--engine", choices=engines.ENGINES, default=engines.GTK,
                        help="the engine the program is built on (default: gtk)")
    parser.add_argument("--desktop", help="the built quenora-e2e-desktop (a drag source and a "
                        "settings manager), which the drag, theme and scale tests need")
    parser.add_argument("--page-api", help="the built quenora_page_api, which prints the "
                        "reference's examples for the examples test")
    parser.add_argument("--only", nargs="*", default=[], help="names of the tests to run")
    parser.add_argument("--list", action="store_true", help="list the tests and stop")
    args = parser.parse_args()

    names = [test_name(fn) for fn in TESTS]
    if args.list:
        print("\n".join(names))
        return 0
    unknown = [n for n in args.only if n not in names]
    if unknown:
        parser.error("unknown tests: " + ", ".join(unknown))
    selected = [fn for fn in TESTS if not args.only or test_name(fn) in args.only]
    if not args.program:
        parser.error("--program is required")

    program = str(Path(args.program).resolve())
    # The program loads its extension from webext/ beside itself.
    extension = Path(program).parent / "webext" / "quenora-webext.so"
    if not engines.needs_extension(args.engine):
        extension = Path(program)
    elif args.extension and Path(args.extension).resolve() != extension.resolve():
        parser.error(f"the program loads its extension from {extension}, not {args.extension}")
    desktop = str(Path(args.desktop).resolve()) if args.desktop else None
    passed, failed = 0, 0
    try:
        for needed in (program, extension) + ((desktop,) if desktop else ()):
            if not Path(needed).is_file():
                raise session.SetupError(f"{needed} does not exist: build quenora and quenora-webext")
        started = time.monotonic()
        with session.XSession() as x, session.Servers() as servers:
            for fn in selected:
                name = test_name(fn)
                reason = engines.skipped(args.engine, name)
                if reason:
                    print(f"SKIP {name}: {reason}", flush=True)
                    continue
                if time.monotonic() - started > SUITE_BUDGET:
                    print(f"FAIL {name}: not run, the suite's time budget is spent", flush=True)
                    failed += 1
                    continue
                failures = run_one(fn, program, x, servers, args.engine, desktop,
                                   str(Path(args.page_api).resolve()) if args.page_api else None)
                if session.print_outcome(name, failures):
                    passed += 1
                else:
                    failed += 1
    except session.SetupError as e:
        print(f"FAIL setup: {e}", flush=True)
        failed += len(selected) - passed - failed
    print(f"{passed} passed, {failed} failed", flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
