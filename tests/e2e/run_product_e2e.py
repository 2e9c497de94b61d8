#!/usr/bin/env python3
"""Real-engine tests of what the Linux program keeps for its user between
runs and beside other programs: downloads that never replace a file,
cookies that outlive a restart, one program per profile, and links the
engine cannot show handed to the desktop. The built program runs in a real
window under Xvfb and openbox, on a home folder of the test's own that may
outlive one run.

    run_product_e2e.py --program BUILD/quenora [--only NAME ...] [--list]

The program must be built with http://127.0.0.1:47801/ as its frontend URL.
Prints one line per test and closes with "N passed, M failed"; exits 1 when
any test failed."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import traceback
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import e2e_session as session  # noqa: E402
import engines  # noqa: E402
import run_e2e as suite  # noqa: E402
from run_e2e import Failures, short  # noqa: E402

REPORT_TIMEOUT = 45
EXIT_TIMEOUT = 30
FILES_TIMEOUT = 30
PROFILE_NAME = "py.brevalon.escritorio"

SERVER_CSV = "fecha;importe\n2024-01-31;1250000\n2024-02-29;980000\n"
BLOB_TEXT = "notas de la página ñandú\n"
SESSION_COOKIE = "quenora_session=firmado-7f3a"


# --------------------------------------------------------------------------
# The server's answers beyond the test pages.


class Served:
    """What the product routes of the local server have seen and sent."""

    def __init__(self):
        self.lock = threading.Condition()
        self.downloads = 0       # download responses sent, broken ones included
        self.cookies = []        # (path, Cookie header) of every request
        self.handed_lines = None  # what the desktop's fake handler was given


def product_handler(served):
    class Handler(session._Handler):
        def do_GET(self):
            path = self.path.split("?", 1)[0]
            with served.lock:
                served.cookies.append((path, self.headers.get("Cookie") or ""))
            if path.startswith("/download/"):
                name = path[len("/download/"):]
                self._send(200, SERVER_CSV.encode(), "text/csv; charset=utf-8",
                           headers=[("Content-Disposition", f'attachment; filename="{name}"')])
                self._count_download()
                return
            if path.startswith("/download-broken/"):
                # Headers that promise more than the connection brings: the
                # download fails half-way.
                name = path[len("/download-broken/"):]
                self.send_response(200)
                self.send_header("Content-Type", "text/csv; charset=utf-8")
                self.send_header("Content-Disposition", f'attachment; filename="{name}"')
                self.send_header("Content-Length", "1000000")
                self.end_headers()
                self.wfile.write(SERVER_CSV.encode())
                self.wfile.flush()
                self.close_connection = True
                self._count_download()
                return
            if path == "/downloads-served":
                with served.lock:
                    count = served.downloads
                self._send(200, str(count).encode())
                return
            if path == "/handed":
                scheme = self.path.split("scheme=", 1)[-1]
                lines = served.handed_lines() if served.handed_lines else []
                seen = any(line.startswith(scheme + ":") for line in lines)
                self._send(200, b"yes" if seen else b"no")
                return
            if path == "/whoami":
                self._send(200, (self.headers.get("Cookie") or "").encode())
                return
            super().do_GET()

        def do_POST(self):
            if self.path == "/sign-in":
                length = int(self.headers.get("Content-Length") or 0)
                self.rfile.read(length)
                self._send(204, headers=[("Set-Cookie", f"{SESSION_COOKIE}; Max-Age=86400; "
                                                        "Path=/; HttpOnly; SameSite=Lax")])
                return
            super().do_POST()

        def _count_download(self):
            with served.lock:
                served.downloads += 1
                served.lock.notify_all()

    return Handler


# --------------------------------------------------------------------------
# A user's home folder across runs, and one run of the program on it.


class Home:
    """A home folder with the XDG folders inside, kept across runs."""

    def __init__(self):
        self.path = Path(tempfile.mkdtemp(prefix="quenora-product-"))
        for sub in ("data", "cache", "config", "runtime"):
            (self.path / sub).mkdir(mode=0o700)

    def env(self, display_env):
        env = dict(display_env, HOME=str(self.path), LANG="C.UTF-8")
        for var, sub in (("XDG_DATA_HOME", "data"), ("XDG_CACHE_HOME", "cache"),
                         ("XDG_CONFIG_HOME", "config"), ("XDG_RUNTIME_DIR", "runtime")):
            env[var] = str(self.path / sub)
        return env

    def profile(self):
        return self.path / "data" / PROFILE_NAME

    def close(self):
        shutil.rmtree(self.path, ignore_errors=True)


class Run:
    """One start of the program on a home folder."""

    count = 0

    def __init__(self, program, home, display_env, extra_env=None):
        Run.count += 1
        self.home = home
        self.stderr_path = home.path / f"stderr-{Run.count}.txt"
        env = home.env(display_env)
        env.update(extra_env or {})
        with open(self.stderr_path, "wb") as err:
            self.proc = subprocess.Popen([program], env=env, cwd=str(home.path),
                                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                         stderr=err, start_new_session=True)

    @property
    def pid(self):
        return self.proc.pid

    def exited(self):
        return self.proc.poll() is not None

    def wait_exit(self, timeout):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def stderr(self):
        try:
            return self.stderr_path.read_text("utf-8", "replace")
        except OSError:
            return ""

    def close(self):
        session.stop_process(self.proc)


class Context:
    def __init__(self, program, x, servers, served):
        self.program = program
        self.x = x
        self.servers = servers
        self.served = served
        self.reports = servers.reports
        self.homes = []
        self.runs = []

    def home(self):
        home = Home()
        self.homes.append(home)
        return home

    def start(self, home, root=None, env=None):
        """Starts the program on home; root (when given) is what "/" serves
        from now on, and earlier reports are forgotten."""
        if root is not None:
            self.servers.prepare(root)
        run = Run(self.program, home, self.x.env(), env)
        self.runs.append(run)
        return run

    def report(self, c, run, name, where=None, count=1, what=None):
        data = self.reports.wait(name, REPORT_TIMEOUT, where=where, exited=run.exited,
                                 count=count)
        if data is None:
            state = (f"the program ended with code {run.proc.returncode}" if run.exited()
                     else f"nothing after {REPORT_TIMEOUT} s")
            held = self.reports.held()
            if held:
                state += f"; held for an earlier report of their page: {short(held, 600)}"
            c.need(None, f"{what or f'no report {name!r} from the page'} ({state})")
        return data

    def window(self, c, run):
        deadline = time.monotonic() + 20
        while True:
            found = next((w for w in self.x.managed_windows() if w[1] == run.pid), None)
            if found is not None or time.monotonic() > deadline:
                return c.need(found, "the program's window never appeared")
            time.sleep(0.1)

    def close(self):
        for run in self.runs:
            run.close()
        for home in self.homes:
            home.close()


def wait_until(condition, timeout):
    """condition()'s first true value, or its last value after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(0.05)


def folder_contents(folder):
    """{file name: its text} of folder's files."""
    if not folder.is_dir():
        return {}
    contents = {}
    for path in folder.iterdir():
        try:
            contents[path.name] = path.read_bytes().decode("utf-8", "replace")
        except FileNotFoundError:
            # A download's temporary file, gone between the listing and the
            # read: the next look sees the folder without it.
            pass
    return contents


def close_window(c, ctx, run):
    window = ctx.window(c, run)
    suite.xdo(c, ctx, "wmctrl", "-i", "-c", window[0])
    c.equal(run.wait_exit(EXIT_TIMEOUT), 0, "exit code after closing the window")


# --------------------------------------------------------------------------
# The tests.


def test_downloads_keep_existing_files(c, ctx):
    """With files of the same names in ~/Downloads, a server's attachment
    (twice) and the page's own blob: download are saved beside them as
    "name (1).ext", "name (2).ext"; a download that fails half-way removes
    only its own partial file; the user's files stay as they were."""
    home = ctx.home()
    downloads = home.path / "Downloads"
    downloads.mkdir()
    mine = {"informe-2024.csv": "el archivo del usuario\n", "notas.txt": "mis notas\n"}
    for name, text in mine.items():
        (downloads / name).write_text(text, encoding="utf-8")

    run = ctx.start(home, ("page", "downloads.html"))
    ctx.report(c, run, "clicked")
    expected = dict(mine)
    expected.update({"informe-2024 (1).csv": SERVER_CSV, "informe-2024 (2).csv": SERVER_CSV,
                     "notas (1).txt": BLOB_TEXT})
    got = wait_until(lambda: folder_contents(downloads) == expected and expected,
                     FILES_TIMEOUT)
    if not got:
        c.equal(folder_contents(downloads), expected, "the download folder")
    c.equal(ctx.served.downloads, 3, "download responses the server sent")


def test_downloads_go_to_the_xdg_download_folder(c, ctx):
    """The user's download folder of the XDG user folders is where
    downloads go; it is made when missing."""
    home = ctx.home()
    (home.path / "config" / "user-dirs.dirs").write_text(
        'XDG_DOWNLOAD_DIR="$HOME/Descargas"\n', encoding="utf-8")
    run = ctx.start(home, ("page", "downloads.html"))
    ctx.report(c, run, "clicked")
    folder = home.path / "Descargas"
    expected = {"informe-2024.csv": SERVER_CSV, "informe-2024 (1).csv": SERVER_CSV,
                "notas.txt": BLOB_TEXT}
    got = wait_until(lambda: folder_contents(folder) == expected and expected, FILES_TIMEOUT)
    if not got:
        c.equal(folder_contents(folder), expected, "the XDG download folder")
    c.equal((home.path / "Downloads").exists(), False, "a ~/Downloads folder was made")


def test_cookies_survive_a_restart(c, ctx):
    """A sign-in (the server's Set-Cookie, and a cookie the page sets
    itself) is still there when the program starts again on the same
    profile: the first request of the second run carries both."""
    home = ctx.home()
    run = ctx.start(home, ("page", "cookies.html"))
    first = ctx.report(c, run, "cookies")
    c.equal(first, {"server": "", "page": ""}, "cookies of a new profile")
    signed = ctx.report(c, run, "signed-in")
    c.true(SESSION_COOKIE in signed["server"] and "preferencia=oscuro" in signed["server"],
           f"cookies after signing in: {short(signed)}")
    close_window(c, ctx, run)
    c.true((home.profile() / "cookies.sqlite").is_file(),
           "no cookie file in the profile folder")

    with ctx.served.lock:
        ctx.served.cookies.clear()
    ctx.reports.clear()
    again = ctx.start(home)
    second = ctx.report(c, again, "cookies")
    c.true(SESSION_COOKIE in second["server"] and "preferencia=oscuro" in second["server"],
           f"cookies the second run sends: {short(second)}")
    c.equal(second["page"], "preferencia=oscuro", "cookies the page sees (the session is HttpOnly)")
    with ctx.served.lock:
        page_request = next((cookie for path, cookie in ctx.served.cookies if path == "/"), None)
    c.true(page_request is not None and SESSION_COOKIE in page_request,
           f"the second run's first page request: {short(page_request)}")
    c.equal(ctx.reports.wait("signed-in", 0), None, "the second run signed in again")


def active_window(ctx):
    """The id of the window with the focus, as wmctrl writes ids."""
    done = ctx.x.run_tool("xdotool", "getactivewindow")
    if done.returncode != 0:
        return None
    return f"0x{int(done.stdout.strip()):08x}"


def window_state(ctx, window):
    return ctx.x.run_tool("xprop", "-id", window, "_NET_WM_STATE").stdout


def test_one_program_per_profile(c, ctx):
    """A second start on the profile of a running program brings that
    program's window to the front (out of its minimized state too) and ends
    with 0, opening no window and loading nothing; a program on another
    profile runs beside it."""
    first_home, other_home = ctx.home(), ctx.home()
    ctx.servers.prepare(("page", "instance.html"))
    first = ctx.start(first_home)
    loaded = ctx.report(c, first, "loaded")
    c.equal(loaded["version"], {"ok": True, "value": "1.0.0"}, "the first program's bridge")
    first_window = ctx.window(c, first)

    other = ctx.start(other_home)
    ctx.report(c, other, "loaded", count=2, what="the program on another profile never loaded")
    other_window = ctx.window(c, other)
    c.true(wait_until(lambda: active_window(ctx) == other_window[0], 20),
           "the program on another profile never got the focus")
    suite.xdo(c, ctx, "xdotool", "windowminimize", "--sync", first_window[0])
    c.true("_NET_WM_STATE_HIDDEN" in window_state(ctx, first_window[0]),
           "the first window is not minimized")

    second = ctx.start(first_home)
    c.equal(second.wait_exit(EXIT_TIMEOUT), 0, "exit code of the second start")
    c.true(wait_until(lambda: active_window(ctx) == first_window[0], 20),
           f"the first program's window is not in front: {active_window(ctx)} has the focus "
           f"(first {first_window[0]}, other {other_window[0]})")
    c.true("_NET_WM_STATE_HIDDEN" not in window_state(ctx, first_window[0]),
           "the first window is still minimized")
    c.equal(first.exited() or other.exited(), False, "a running program ended")
    c.equal(sorted(w[1] for w in ctx.x.managed_windows()), sorted([first.pid, other.pid]),
            "the programs' windows")
    c.equal(ctx.servers.local.requests.count("/"), 2, "page loads (one per running program)")
    c.equal(len([i for i in ctx.reports.all() if i["name"] == "loaded"]), 2,
            "documents that loaded")
    c.equal(second.stderr(), "", "standard error of the second start")


HANDLER_SCRIPT = """#!/bin/sh
printf '%s\\n' "$1" >> "$QUENORA_TEST_HANDED"
"""


def fake_desktop_handler(home, schemes_and_types):
    """Makes a test script the desktop's default application for the given
    URL schemes and file types in home; returns the file it writes each
    address it is given to, one a line."""
    marker = home.path / "handed.txt"
    script = home.path / "handler.sh"
    script.write_text(HANDLER_SCRIPT, encoding="utf-8")
    script.chmod(0o755)
    applications = home.path / "data" / "applications"
    applications.mkdir(parents=True)
    types = ";".join(schemes_and_types)
    (applications / "quenora-test-handler.desktop").write_text(
        "[Desktop Entry]\nType=Application\nName=Quenora test handler\n"
        f"Exec={script} %u\nMimeType={types};\nNoDisplay=true\n", encoding="utf-8")
    defaults = "".join(f"{t}=quenora-test-handler.desktop\n" for t in schemes_and_types)
    (home.path / "config" / "mimeapps.list").write_text(
        "[Default Applications]\n" + defaults, encoding="utf-8")
    return marker


def test_links_the_engine_does_not_show_go_to_the_desktop(c, ctx):
    """mailto: and tel: links reach the desktop's default application for
    their scheme, exactly as the page gave them, and the page stays (the
    same document goes on, nothing else loads); a file: link never reaches
    the desktop, even where an application opens that file's type."""
    home = ctx.home()
    marker = fake_desktop_handler(home, ["x-scheme-handler/mailto", "x-scheme-handler/tel",
                                         "text/plain", "application/octet-stream"])

    def lines():
        return marker.read_text("utf-8").splitlines() if marker.exists() else []

    ctx.served.handed_lines = lines
    run = ctx.start(home, ("page", "external-links.html"),
                    env={"QUENORA_TEST_HANDED": str(marker)})
    loaded = ctx.report(c, run, "loaded")
    after_mail = ctx.report(c, run, "after", where=lambda d: d["scheme"] == "mailto",
                            what="the page did not see the mailto: link handed over")
    after_tel = ctx.report(c, run, "after", where=lambda d: d["scheme"] == "tel",
                           what="the page did not see the tel: link handed over")
    for after in (after_mail, after_tel):
        c.equal(after["doc"], loaded["doc"], f"the document after the {after['scheme']}: link")
        c.equal(after["href"], session.LOCAL_ORIGIN + "/", "the page's address")
    c.equal(lines(), ["mailto:ventas@example.com?subject=Hola%20Quenora", "tel:+595211234567"],
            "what the desktop's handler was given")
    c.equal(ctx.servers.local.requests.count("/"), 1, "page loads")
    c.equal(len([i for i in ctx.reports.all() if i["name"] == "loaded"]), 1, "documents")


def dialog_of(ctx, run, main_window, timeout=30):
    """The program's managed window other than main_window, waiting for it."""
    def find():
        return next((w for w in ctx.x.managed_windows()
                     if w[1] == run.pid and w[0] != main_window[0]), None)
    return wait_until(find, timeout)


def answer_dialog(c, ctx, dialog, key):
    suite.xdo(c, ctx, "xdotool", "windowactivate", "--sync", dialog[0])
    suite.xdo(c, ctx, "xdotool", "key", "--clearmodifiers", key)


def test_permissions_are_asked_for_the_application_origin_only(c, ctx):
    """The hosted application's page is asked about notifications and the
    location in a dialog of its window that names its origin; an answer
    holds for the rest of the run (the second location request is refused
    without a dialog); a page of another origin is refused without one."""
    home = ctx.home()
    run = ctx.start(home, ("page", "permissions.html"))
    ctx.report(c, run, "ready")
    main = ctx.window(c, run)
    origin = session.LOCAL_ORIGIN
    suite.xdo(c, ctx, "xdotool", "windowactivate", "--sync", main[0])
    # A letter that answers nothing in the dialog: on a busy machine the
    # dialog may have the focus before the key is released, and a repeat of
    # Space there would press its focused button.
    suite.xdo(c, ctx, "xdotool", "key", "--clearmodifiers", "x")

    dialog = c.need(dialog_of(ctx, run, main), "no dialog asked about notifications")
    c.equal(dialog[4], f"Permiso para {origin}", "the dialog's title")
    transient = ctx.x.run_tool("xprop", "-id", dialog[0], "WM_TRANSIENT_FOR").stdout
    c.true(transient.strip().endswith(hex(int(main[0], 16))),
           f"the dialog is not the window's own: {transient.strip()} (window {main[0]})")
    answer_dialog(c, ctx, dialog, "alt+p")
    c.equal(ctx.report(c, run, "notifications"), {"first": "granted"}, "after allowing")
    c.equal(ctx.report(c, run, "notifications-after"), {"permission": "granted"},
            "the page's permission after allowing")

    dialog = c.need(dialog_of(ctx, run, main), "no dialog asked about the location")
    c.equal(dialog[4], f"Permiso para {origin}", "the second dialog's title")
    answer_dialog(c, ctx, dialog, "alt+b")
    c.equal(ctx.report(c, run, "location"), {"location": "error 1"}, "after blocking")
    c.equal(ctx.report(c, run, "location-again"),
            {"location": "error 1", "notifications": "granted"}, "in the next document")

    c.equal(ctx.report(c, run, "foreign"), {"location": "error 1"},
            "another origin's request")
    c.equal([w for w in ctx.x.managed_windows() if w[1] == run.pid and w[0] != main[0]], [],
            "dialogs left open")


def press(c, ctx, window, *keys):
    suite.xdo(c, ctx, "xdotool", "windowactivate", "--sync", window[0])
    for key in keys:
        suite.xdo(c, ctx, "xdotool", "key", "--clearmodifiers", key)


MODIFIERS = {"Alt", "Control", "Shift", "Meta"}


def keys_seen(ctx, doc):
    """The keys (modifier presses left out) document doc saw, in order."""
    return [i["data"]["key"] for i in ctx.reports.all()
            if i["name"] == "key" and i["data"]["doc"] == doc
            and i["data"]["key"] not in MODIFIERS]


def test_browser_keys(c, ctx):
    """F5 and Ctrl+R reload, Alt+Left and Alt+Right go back and forward,
    Ctrl+F opens a find bar that takes the typing until Escape, Ctrl+P
    opens the print dialog of the window; a page that keeps F5 and Ctrl+F
    for itself gets them and nothing else happens."""
    home = ctx.home()
    run = ctx.start(home, ("page", "keys.html"))
    first = ctx.report(c, run, "loaded")
    window = ctx.window(c, run)
    docs = [first["doc"]]
    for count, key in ((2, "F5"), (3, "ctrl+r")):
        press(c, ctx, window, key)
        docs.append(ctx.report(c, run, "loaded", count=count, what=f"{key} loaded nothing")["doc"])
    c.equal(len(set(docs)), 3, "documents after F5 and Ctrl+R")

    press(c, ctx, window, "n")
    ctx.report(c, run, "loaded", where=lambda d: d["search"] == "?second",
               what="the link was not followed")
    press(c, ctx, window, "alt+Left")
    ctx.report(c, run, "shown", where=lambda d: d["search"] == "", count=4,
               what="Alt+Left did not go back")
    press(c, ctx, window, "alt+Right")
    ctx.report(c, run, "shown", where=lambda d: d["search"] == "?second", count=2,
               what="Alt+Right did not go forward")

    shown = [i["data"] for i in ctx.reports.all() if i["name"] == "shown"][-1]
    press(c, ctx, window, "ctrl+f", "z", "a", "n", "Return", "Escape", "q")
    ctx.report(c, run, "key", where=lambda d: d["key"] == "q" and d["doc"] == shown["doc"],
               what="the key after the find bar's Escape never reached the page")
    # The page sees Ctrl+F first (it may keep it), then nothing until the
    # find bar has closed.
    c.equal(keys_seen(ctx, shown["doc"]), ["f", "q"],
            "keys the page saw while the find bar had the typing")

    before = {w[0] for w in ctx.x.managed_windows() if w[1] == run.pid}
    press(c, ctx, window, "ctrl+p")
    dialog = wait_until(lambda: next((w for w in ctx.x.managed_windows()
                                      if w[1] == run.pid and w[0] not in before), None), 30)
    if c.true(dialog is not None, "Ctrl+P opened no print dialog"):
        transient = ctx.x.run_tool("xprop", "-id", dialog[0], "WM_TRANSIENT_FOR").stdout
        c.true(transient.strip().endswith(hex(int(window[0], 16))),
               f"the print dialog is not the window's own: {transient.strip()}")
        suite.xdo(c, ctx, "xdotool", "windowactivate", "--sync", dialog[0])
        suite.xdo(c, ctx, "xdotool", "key", "--clearmodifiers", "Escape")
        c.true(wait_until(lambda: dialog[0] not in {w[0] for w in ctx.x.managed_windows()}, 20),
               "the print dialog did not close on Escape")
    close_window(c, ctx, run)

    ctx.reports.clear()
    run = ctx.start(home, ("redirect", "/keys.html?keep"))
    kept = ctx.report(c, run, "loaded")
    window = ctx.window(c, run)
    press(c, ctx, window, "F5", "ctrl+f", "x", "q")
    ctx.report(c, run, "key", where=lambda d: d["key"] == "q", what="the last key never came")
    c.equal(keys_seen(ctx, kept["doc"]), ["F5", "f", "x", "q"], "keys the page kept and saw")
    c.equal(len([i for i in ctx.reports.all() if i["name"] == "loaded"]), 1,
            "documents after the kept F5")


TESTS = [
    test_downloads_keep_existing_files,
    test_downloads_go_to_the_xdg_download_folder,
    test_cookies_survive_a_restart,
    test_one_program_per_profile,
    test_links_the_engine_does_not_show_go_to_the_desktop,
    test_permissions_are_asked_for_the_application_origin_only,
    test_browser_keys,
]


# --------------------------------------------------------------------------


def test_name(fn):
    return fn.__name__[len("test_"):]


def run_one(fn, program, x, servers):
    c = suite.Check()
    served = Served()
    servers.local.httpd.RequestHandlerClass = product_handler(served)
    ctx = Context(program, x, servers, served)
    try:
        fn(c, ctx)
    except Failures:
        pass
    except Exception:
        c.failures.append("test error:\n" + traceback.format_exc())
    finally:
        stderr = "".join(run.stderr() for run in ctx.runs)
        ctx.close()
    if c.failures:
        errors = [i["data"] for i in servers.reports.all() if i["name"] == "page-error"]
        if errors:
            c.failures.append(f"page errors: {short(errors, 600)}")
        if stderr.strip():
            tail = "\n".join(stderr.strip().splitlines()[-15:])
            c.failures.append("program stderr (last lines):\n" + tail)
    return c.failures


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True, help="path of the built quenora program")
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
    program = str(Path(args.program).resolve())
    passed, failed = 0, 0
    try:
        extension = Path(program).parent / "webext" / "quenora-webext.so"
        for needed in (program, extension):
            if not Path(needed).is_file():
                raise session.SetupError(f"{needed} does not exist: build quenora and quenora-webext")
        with session.XSession() as x, session.Servers() as servers:
            for fn in selected:
                if session.print_outcome(test_name(fn), run_one(fn, program, x, servers)):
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
