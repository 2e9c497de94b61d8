#!/usr/bin/env python3
"""Real-engine tests of the development build: a development shell and the
product program of the same build, in a real window under Xvfb and openbox,
on the test page tests/e2e/pages/dev.html.

    run_dev_e2e.py --program BUILD/quenora-dev --product BUILD/quenora [--engine gtk|chromium]

Both programs must be built with http://127.0.0.1:47801/ as their frontend
URL. The development shell, pointed at the other loopback origin with
QUENORA_DEV_URL, loads its page there and the access check counts that
origin as the application's own; it writes the page's console to standard
error, toggles the engine's inspector on F12 and Ctrl+Shift+I and reloads on F5 and Ctrl+R. The
product program ignores QUENORA_DEV_URL, writes no console and opens no
inspector."""

import argparse
import json
import os
import shutil
import signal
import ssl
import subprocess
import sys
import tarfile
import tempfile
import threading
import time
import traceback
import urllib.request
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import e2e_session as session  # noqa: E402
import engines  # noqa: E402
import run_e2e as suite  # noqa: E402
from e2e_session import FOREIGN_ORIGIN, LOCAL_ORIGIN, PAGES_DIR  # noqa: E402

REPORT_TIMEOUT = 45
INSPECTOR_TIMEOUT = 30
DEV_PAGE = ("page", "dev.html")
PACKAGE_DIR = Path(__file__).resolve().parents[2] / "packages" / "quenora-api"


def console_line(doc):
    """The line the page's console.warn gives on standard error: the level,
    the script's file name, the line of the call (counted from 1), the text."""
    lines = (PAGES_DIR / "dev.js").read_text(encoding="utf-8").splitlines()
    number = next(i for i, line in enumerate(lines, 1) if "console.warn(" in line)
    return f"[page console] warn dev.js:{number}: quenora-dev-console {doc}"


class Context(suite.Context):
    def __init__(self, programs, x, servers, engine):
        super().__init__(programs["dev"], x, servers, engine)
        self.programs = programs

    def start_program(self, which, root=DEV_PAGE, env=None, foreign_root=None, trees=None):
        self.servers.prepare(root)
        self.servers.local.trees = dict(trees or {})
        self.servers.foreign.root = foreign_root
        self.run = session.Program(self.programs[which], self.x.env(), env)
        return self.run.__enter__()

    def loaded(self, c, count=1, what=None):
        return self.report(c, "loaded", count=count, timeout=REPORT_TIMEOUT, what=what)

    def press(self, c, *keys):
        window = self.window(c)
        suite.xdo(c, self, "xdotool", "windowactivate", "--sync", window[0])
        for key in keys:
            suite.xdo(c, self, "xdotool", "key", "--clearmodifiers", key)

    def program_windows(self):
        return {w[0] for w in self.x.managed_windows()
                if engines.owns_window(self.engine, self.run.pid, w[1])}


def answered(c, loaded, what):
    c.true(isinstance(loaded.get("version"), dict) and loaded["version"].get("ok") is True,
           f"{what}: the bridge call did not answer: {suite.short(loaded.get('version'))}")


def test_dev_origin(c, ctx):
    """QUENORA_DEV_URL replaces the origin: the page comes from there, the
    access check counts it as local (a granted call answers), and the page's
    console reaches standard error."""
    ctx.start_program("dev", root=None, env={"QUENORA_DEV_URL": FOREIGN_ORIGIN + "/"},
                      foreign_root=DEV_PAGE)
    loaded = ctx.loaded(c)
    c.equal(loaded["origin"], FOREIGN_ORIGIN, "the page's origin")
    answered(c, loaded, "from the development origin")
    c.equal(ctx.servers.local.requests, [], "requests to the compiled-in origin")
    expected = console_line(loaded["doc"])
    deadline = time.monotonic() + 20
    while expected not in ctx.run.stderr() and time.monotonic() < deadline:
        time.sleep(0.1)
    c.true(expected in ctx.run.stderr(),
           f"standard error lacks {expected!r}: {suite.short(ctx.run.stderr()[-600:])}")


def console_call_line(marker):
    """The line of tests/e2e/pages/dev-console.js that makes marker's call."""
    lines = (PAGES_DIR / "dev-console.js").read_text(encoding="utf-8").splitlines()
    return next(i for i, line in enumerate(lines, 1) if f"'{marker}" in line)


def test_dev_console(c, ctx):
    """Every argument of a console call reaches standard error: objects and
    arrays summarised one level deep, format directives applied, control
    characters escaped, an error's stack on lines of its own, each with the
    call's level and place."""
    ctx.start_program("dev", root=("page", "dev-console.html"))
    deadline = time.monotonic() + REPORT_TIMEOUT
    while "c-done" not in ctx.run.stderr() and time.monotonic() < deadline:
        time.sleep(0.1)
    lines = ctx.run.stderr().splitlines()
    c.true(any(line.endswith(": c-done") for line in lines),
           f"the last console line never came: {suite.short(ctx.run.stderr()[-800:])}")

    def line_of(marker):
        starts = [i for i, line in enumerate(lines)
                  if line.startswith("[page console] ") and f": {marker} " in line + " "]
        return starts[0] if starts else None

    expected = {
        "c1": ("log", "c1 {a: 1, b: 'x', c: {…}, e: Array(2), f: null}"),
        "c2": ("log", "c2 (5) [1, 'two', null, undefined, true]"),
        "c3": ("info", "c3 cart has 3 items, {k: 'v'}, -2%, %s"),
        "c4": ("warn", "c4 ctl\\x1b[31m\\ttab\\nline\\u009b\\x00end"),
        "c5": ("error", "c5 failed: Error: boom"),
        "c6": ("log", "c6 {p1: 1, p2: 2, p3: 3, p4: 4, p5: 5, …}"),
        "c7": ("debug", "c7 Point {x: 1, y: 2}"),
        "c8": ("log", "c8 text 42 -0 12n true undefined null"),
        "c9": ("log", "c9 Map(1) {'a' => 1} Set(2) {1, 2}"),
        "c10": ("log", "c10 'q' and [object Object] {g: (...), n: Array(0)}"),
    }
    for marker, (level, text) in expected.items():
        want = f"[page console] {level} dev-console.js:{console_call_line(marker)}: {text}"
        found = line_of(marker)
        c.equal(lines[found] if found is not None else None, want, f"the line of {marker}")
    # The error's stack: lines of their own below the message, indented,
    # naming the script; the next message starts a line of its own.
    found = line_of("c5")
    if found is not None:
        frames = []
        for line in lines[found + 1:]:
            if not line.startswith("    "):
                break
            frames.append(line)
        c.true(frames and "dev-console.js" in frames[0],
               f"the stack of c5: {frames} (lines after it: {lines[found + 1:found + 4]})")
    c.true(not any("\x1b" in line or "\u009b" in line for line in lines),
           "a control character reached standard error raw")


class TlsSite(session.Site):
    """The pages of tests/e2e/pages over https on a port of the system's
    choosing, with a self-signed certificate for 127.0.0.1 made for the run.
    It counts the TLS handshakes the client refused."""

    def __init__(self, reports):
        self.name = "tls"
        self.reports = reports
        self.root = DEV_PAGE
        self.trees = {}
        self.requests = []
        self.held_root = None
        self.refused = 0
        self.folder = tempfile.mkdtemp(prefix="quenora-e2e-tls-")
        self.cert = os.path.join(self.folder, "cert.pem")
        self.other_cert = os.path.join(self.folder, "other.pem")
        for cert, key in ((self.cert, "key.pem"), (self.other_cert, "other-key.pem")):
            subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                            "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2",
                            "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                            "-keyout", os.path.join(self.folder, key), "-out", cert],
                           check=True, capture_output=True)
        tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        tls.load_cert_chain(self.cert, os.path.join(self.folder, "key.pem"))
        site = self

        class Server(session.LoopbackServer):
            def get_request(self):
                try:
                    return super().get_request()
                except ssl.SSLError:
                    site.refused += 1
                    raise

        self.httpd = Server(("127.0.0.1", 0), session._Handler)
        self.httpd.socket = tls.wrap_socket(self.httpd.socket, server_side=True)
        self.port = self.httpd.server_address[1]
        self.origin = f"https://127.0.0.1:{self.port}"
        self.httpd.site = self
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        super().close()
        shutil.rmtree(self.folder, ignore_errors=True)


def test_dev_certificate(c, ctx):
    """QUENORA_DEV_CERT trusts the development server's own self-signed
    certificate: the page loads over https and its bridge call answers.
    Without it, or with another certificate, the engine refuses the server
    (the refused handshake is the sign that nothing more comes). A
    certificate without an https development origin ends the start."""
    site = TlsSite(ctx.servers.reports)
    try:
        ctx.start_program("dev", root=None, env={"QUENORA_DEV_URL": site.origin + "/",
                                                  "QUENORA_DEV_CERT": site.cert})
        loaded = ctx.loaded(c)
        c.equal(loaded["origin"], site.origin, "the page's origin")
        answered(c, loaded, "over https with the trusted certificate")
        ctx.run.close()
        for what, env in (("no certificate", {}), ("another certificate",
                                                   {"QUENORA_DEV_CERT": site.other_cert})):
            refused = site.refused
            site.requests.clear()
            ctx.start_program("dev", root=None, env=dict(env, QUENORA_DEV_URL=site.origin + "/"))

            # Chromium fails the handshake; WebKit keeps the connection and
            # says so on its console.
            def turned_away():
                return site.refused > refused or "Unacceptable TLS certificate" in ctx.run.stderr()
            deadline = time.monotonic() + REPORT_TIMEOUT
            while not turned_away() and time.monotonic() < deadline:
                time.sleep(0.1)
            c.true(turned_away(), f"{what}: the engine never refused the server "
                   f"({suite.short(ctx.run.stderr()[-300:])})")
            c.equal(site.requests, [], f"{what}: requests that reached the server")
            c.equal([i for i in ctx.reports.all() if i.get("name") == "loaded"], [],
                    f"{what}: pages loaded")
            ctx.run.close()
        for what, env in (("an http origin", {"QUENORA_DEV_URL": FOREIGN_ORIGIN + "/"}),
                          ("no development origin", {}),
                          ("a file that is not there", {"QUENORA_DEV_URL": site.origin + "/"})):
            cert = site.cert if what != "a file that is not there" else site.cert + ".missing"
            ctx.start_program("dev", env=dict(env, QUENORA_DEV_CERT=cert))
            c.equal(ctx.run.wait_exit(suite.EXIT_TIMEOUT), 101, f"exit code with {what}")
            c.true("QUENORA_DEV_CERT" in ctx.run.stderr(),
                   f"standard error with {what}: {suite.short(ctx.run.stderr()[-400:])}")
            ctx.run.close()
        ctx.run = None
    finally:
        site.close()


def test_dev_script(c, ctx):
    """scripts/dev.sh URL waits for the server, then opens the shell on it;
    Ctrl+C (SIGINT to its process group, as a terminal sends it) ends the
    script and the shell with nothing of them left running."""
    import socket
    # A port nobody listens on yet: the script must wait for it.
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    ctx.servers.prepare(None)
    home = tempfile.mkdtemp(prefix="quenora-e2e-devsh-")
    env = dict(ctx.x.env(), HOME=home, QUENORA_DEV_PROGRAM=ctx.programs["dev"], LANG="C.UTF-8")
    for var, sub in (("XDG_DATA_HOME", "data"), ("XDG_CACHE_HOME", "cache"),
                     ("XDG_CONFIG_HOME", "config"), ("XDG_RUNTIME_DIR", "runtime")):
        os.makedirs(os.path.join(home, sub), 0o700)
        env[var] = os.path.join(home, sub)
    script = Path(__file__).resolve().parents[2] / "scripts" / "dev.sh"
    err = open(os.path.join(home, "stderr.txt"), "wb")
    proc = subprocess.Popen(["bash", str(script), f"http://127.0.0.1:{port}/"], env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err,
                            start_new_session=True)
    site = None
    try:
        deadline = time.monotonic() + 20
        while b"dev: waiting" not in open(err.name, "rb").read() and time.monotonic() < deadline:
            time.sleep(0.1)
        c.true(len(engines.descendants(proc.pid)) <= 2 and proc.poll() is None,
               "the script did not wait for the server")
        site = session.Site("late", port, ctx.servers.reports)
        site.root = DEV_PAGE
        loaded = c.need(ctx.reports.wait("loaded", REPORT_TIMEOUT,
                                         exited=lambda: proc.poll() is not None),
                        "the shell never loaded the page once its server answered")
        c.equal(loaded["origin"], f"http://127.0.0.1:{port}", "the page's origin")
        family = engines.descendants(proc.pid)
        os.killpg(proc.pid, signal.SIGINT)
        try:
            code = proc.wait(timeout=suite.EXIT_TIMEOUT)
        except subprocess.TimeoutExpired:
            code = None
        c.equal(code, 130, "the script's exit code after Ctrl+C")
        deadline = time.monotonic() + suite.EXIT_TIMEOUT
        while any(Path(f"/proc/{p}").exists() for p in family) and time.monotonic() < deadline:
            time.sleep(0.1)
        left = [p for p in family if Path(f"/proc/{p}").exists()]
        c.equal(left, [], "processes left after Ctrl+C")
    finally:
        if proc.poll() is None:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
        err.close()
        if site is not None:
            site.close()
        shutil.rmtree(home, ignore_errors=True)


def test_product_ignores_dev_url(c, ctx):
    """The product program reads no QUENORA_DEV_URL and writes no console."""
    ctx.start_program("product", env={"QUENORA_DEV_URL": FOREIGN_ORIGIN + "/"},
                      foreign_root=DEV_PAGE)
    loaded = ctx.loaded(c)
    c.equal(loaded["origin"], LOCAL_ORIGIN, "the page's origin")
    answered(c, loaded, "from the compiled-in origin")
    c.equal(ctx.servers.foreign.requests, [], "requests to the other origin")
    c.true("[page console]" not in ctx.run.stderr(),
           f"the product wrote the page's console: {suite.short(ctx.run.stderr()[-600:])}")


def test_dev_invalid_url(c, ctx):
    """A development origin that is no http(s) URL, the empty text
    included, ends the start with 101 and a message naming the variable."""
    for text in ("ftp://127.0.0.1/", "http://[::1", "127.0.0.1:47801", ""):
        ctx.start_program("dev", env={"QUENORA_DEV_URL": text})
        code = ctx.run.wait_exit(suite.EXIT_TIMEOUT)
        c.equal(code, 101, f"exit code for {text!r}")
        err = ctx.run.stderr()
        c.true("QUENORA_DEV_URL" in err and text in err,
               f"standard error for {text!r}: {suite.short(err[-400:])}")
        c.equal(ctx.servers.local.requests, [], f"requests after {text!r}")
        ctx.run.close()
        ctx.run = None


def test_dev_reload_keys(c, ctx):
    """F5 and Ctrl+R load the page again: a new document whose scripts run
    and whose bridge calls answer."""
    ctx.start_program("dev")
    docs = [ctx.loaded(c)["doc"]]
    for count, key in ((2, "F5"), (3, "ctrl+r")):
        ctx.press(c, key)
        loaded = ctx.loaded(c, count=count, what=f"no new document after {key}")
        c.true(loaded["doc"] not in docs, f"{key}: the same document reported again")
        answered(c, loaded, f"after {key}")
        docs.append(loaded["doc"])


def inspector_state(ctx, before, height, items):
    """"window" when the program has a window more than before, "docked"
    when the page's last reported height is below height (an inspector docked
    below it), None when neither."""
    if ctx.program_windows() - before:
        return "window"
    heights = [i["data"]["height"] for i in items if i.get("name") == "resize"]
    return "docked" if heights and heights[-1] < height else None


def wait_inspector(ctx, before, height, shown):
    """Whether the inspector came to be shown (or gone, for shown False)."""
    def find(items):
        state = inspector_state(ctx, before, height, items)
        return (state if shown else "gone") if (state is not None) == shown else None
    return ctx.reports.wait_for(find, INSPECTOR_TIMEOUT, exited=ctx.run.exited) is not None


def test_dev_inspector(c, ctx):
    """F12 and Ctrl+Shift+I toggle the engine's inspector: a press opens it,
    the next closes it again, whether the page or the inspector (which takes
    the focus when it opens) has the focus."""
    ctx.start_program("dev")
    loaded = ctx.loaded(c)
    page_window = ctx.window(c)[0]
    before = ctx.program_windows()
    steps = (("F12", True, page_window), ("F12", False, None),
             ("ctrl+shift+i", True, page_window), ("ctrl+shift+i", False, page_window))
    for key, shown, window in steps:
        if window is not None:
            suite.xdo(c, ctx, "xdotool", "windowactivate", "--sync", window)
        suite.xdo(c, ctx, "xdotool", "key", "--clearmodifiers", key)
        where = "the page's window" if window is not None else "the focused window"
        if not c.true(wait_inspector(ctx, before, loaded["height"], shown),
                      f"{key} in {where}: the inspector not {'shown' if shown else 'closed'} "
                      f"within {INSPECTOR_TIMEOUT} s"):
            break


def test_dev_menu_f5(c, ctx):
    """A menu item of the page's on F5 wins over the development reload: the
    press reaches the item's handler and the document stays (a last key
    press, seen by the same document, closes the test)."""
    ctx.start_program("dev", root=("page", "dev-menu.html"))
    loaded = ctx.loaded(c)
    c.true(loaded["menu"].get("ok") and loaded["shown"].get("ok"),
           f"the window menu: {suite.short(loaded)}")
    ctx.press(c, "F5")
    ctx.report(c, "menu-message", what="F5 did not reach the menu item's handler")
    ctx.press(c, "q")
    last = ctx.report(c, "key", where=lambda d: d["key"] == "q",
                      what="the closing key press never reached the page")
    c.equal(last["doc"], loaded["doc"], "the document that saw the last key")
    docs = {i["data"]["doc"] for i in ctx.reports.all() if i["name"] == "loaded"}
    c.equal(docs, {loaded["doc"]}, "documents loaded")
    messages = [i["data"]["message"] for i in ctx.reports.all() if i["name"] == "menu-message"]
    c.equal(messages, [{"message": "dev-refresh", "index": 0}], "menu handler messages")


class InspectorWatch:
    """The engine's own record of its inspectors, read from outside the
    program: on GTK the web processes of the program (an inspector's page
    has one of its own, started as the inspector is made, while the key
    press that asks for it is handled); on Chromium the browser's list of
    targets, where a DevTools page is one as soon as it is made (the browser
    is started through a wrapper that also opens a debugging port)."""

    def __init__(self, ctx, folder):
        self.ctx = ctx
        self.folder = Path(folder)
        self.env = {}
        if ctx.engine == engines.CHROMIUM:
            browser = os.environ.get("QUENORA_CHROMIUM") or (
                "/usr/lib/chromium/chromium" if os.access("/usr/lib/chromium/chromium", os.X_OK)
                else "/usr/bin/chromium")
            self.profile_note = self.folder / "profile"
            wrapper = self.folder / "browser"
            wrapper.write_text(
                "#!/bin/sh\n"
                "for a in \"$@\"; do case \"$a\" in --user-data-dir=*) "
                f"printf '%s' \"${{a#--user-data-dir=}}\" > '{self.profile_note}';; esac; done\n"
                f"exec '{browser}' --remote-debugging-port=0 \"$@\"\n")
            wrapper.chmod(0o755)
            self.env = {"QUENORA_CHROMIUM": str(wrapper)}

    def start(self):
        """Called once the program's page has loaded: what is there before."""
        self.before = self.inspectors()
        return self.before

    def _devtools_targets(self):
        deadline = time.monotonic() + INSPECTOR_TIMEOUT
        while True:
            try:
                profile = self.profile_note.read_text()
                port = int((Path(profile) / "DevToolsActivePort").read_text().split()[0])
                direct = urllib.request.build_opener(urllib.request.ProxyHandler({}))
                with direct.open(f"http://127.0.0.1:{port}/json/list", timeout=10) as r:
                    targets = json.loads(r.read().decode("utf-8"))
                return sorted(t.get("id", "") for t in targets
                              if str(t.get("url", "")).startswith("devtools://"))
            except (OSError, ValueError, IndexError):
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.1)

    def inspectors(self):
        if self.ctx.engine == engines.CHROMIUM:
            return self._devtools_targets()
        return sorted(engines.content_processes(self.ctx.engine, self.ctx.run.pid))


def test_product_keys(c, ctx):
    """In the product program F12 and Ctrl+Shift+I do nothing of the kind:
    the page sees the presses and no inspector is made. A last key press,
    seen by the same document, closes the test: the program has handled the
    inspector keys before it, so an inspector asked for by them is in the
    engine's record by then."""
    with tempfile.TemporaryDirectory(prefix="quenora-e2e-inspector-") as folder:
        watch = InspectorWatch(ctx, folder)
        ctx.start_program("product", env=watch.env)
        loaded = ctx.loaded(c)
        before = ctx.program_windows()
        inspectors = watch.start()
        ctx.press(c, "F12", "ctrl+shift+i", "q")
        last = ctx.report(c, "key", where=lambda d: d["key"] == "q",
                          what="the closing key press never reached the page")
        c.equal(watch.inspectors(), inspectors,
                "the engine's inspectors (GTK: web processes; Chromium: DevTools targets) "
                "after the keys")
    c.equal(last["doc"], loaded["doc"], "the document that saw the last key")
    keys = [i["data"]["key"] for i in ctx.reports.all() if i["name"] == "key"]
    c.true("F12" in keys and "I" in keys, f"keys the page saw: {keys}")
    c.equal(sorted(ctx.program_windows() - before), [], "windows opened by the keys")
    lower = [i["data"] for i in ctx.reports.all()
             if i["name"] == "resize" and i["data"]["height"] < loaded["height"]]
    c.equal(lower, [], "the page made lower")


def packed_package(folder):
    """The page package as `npm pack` makes it, unpacked into folder: the
    folder that holds its files."""
    npm = shutil.which("npm")
    if npm is None:
        raise session.SetupError("npm not found (Debian: nodejs): the page package cannot be packed")
    env = dict(os.environ, npm_config_cache=str(folder / "cache"), npm_config_offline="true",
               npm_config_update_notifier="false", npm_config_fund="false",
               npm_config_audit="false")
    out = subprocess.run([npm, "pack", "--json", "--pack-destination", str(folder)],
                         cwd=PACKAGE_DIR, env=env, capture_output=True, text=True, timeout=120)
    if out.returncode != 0:
        raise session.SetupError(f"npm pack failed: {out.stderr[-600:]}")
    tarball = folder / json.loads(out.stdout)[0]["filename"]
    with tarfile.open(tarball) as archive:
        # The tarball is the one npm just packed from the tree; the "data"
        # filter (Python 3.11.4 and later) refuses links and paths out of the
        # folder where Python has it.
        if hasattr(tarfile, "data_filter"):
            archive.extractall(folder / "unpacked", filter="data")
        else:
            archive.extractall(folder / "unpacked")
    return folder / "unpacked" / "package"


def bundled_page(c, package, folder):
    """The page script as an app that installed the tarball builds it: type-
    checked with tsc against the installed package's declarations, then
    bundled with esbuild into one script; the folder that holds it."""
    tools = {name: shutil.which(name) for name in ("tsc", "esbuild")}
    missing = [name for name, path in tools.items() if path is None]
    if missing:
        raise session.SetupError(f"{', '.join(missing)} not found (Debian: node-typescript, "
                                 "esbuild): the page package's page cannot be built")
    app = folder / "app"
    shutil.copytree(package, app / "node_modules" / "@brevalon" / "quenora-api")
    shutil.copy(PAGES_DIR / "page-package.js", app / "page-package.js")
    (app / "e2e.d.ts").write_text("declare const e2e: any;\n", encoding="utf-8")
    (app / "tsconfig.json").write_text(json.dumps({
        "compilerOptions": {"target": "es2022", "module": "es2022", "moduleResolution": "node",
                            "lib": ["es2022", "dom"], "allowJs": True, "checkJs": True,
                            "noEmit": True, "types": []},
        "files": ["page-package.js", "e2e.d.ts"]}), encoding="utf-8")
    checked = subprocess.run([tools["tsc"], "--pretty", "false", "-p", str(app)],
                             capture_output=True, text=True, timeout=120)
    c.true(checked.returncode == 0, f"the page does not type-check: {checked.stdout[-800:]}")
    out = folder / "bundle"
    built = subprocess.run([tools["esbuild"], str(app / "page-package.js"), "--bundle",
                            "--format=esm", "--target=es2022", f"--outfile={out / 'page-package.js'}"],
                           capture_output=True, text=True, timeout=120)
    c.true(built.returncode == 0, f"esbuild failed: {built.stderr[-800:]}")
    return out


def test_page_package(c, ctx):
    """A page that uses the packed page package calls commands, tells the
    shell's errors apart, listens, unlistens and hears one emission once,
    reads raw bytes as an ArrayBuffer, builds a menu from plain data and
    closes what it made; the menu item's action reaches the page over its
    channel after the menu was closed. The page script imports the package's
    ES modules (named by an import map), and again bundled with the installed
    tarball into one script, and bundled under a page policy that refuses the
    ipc scheme, so that everything goes over the message channel."""
    with tempfile.TemporaryDirectory(prefix="quenora-package-") as scratch:
        package = packed_package(Path(scratch))
        bundle = bundled_page(c, package, Path(scratch))
        trees = {"/package/": package, "/bundle/": bundle}
        for page in ("page-package.html", "page-package-bundle.html", "page-package-csp.html"):
            ctx.start_program("dev", root=("page", page), trees=trees)
            r = ctx.report(c, "package", timeout=REPORT_TIMEOUT, what=f"{page}: no report")
            check_package_report(c, r, page)
            if engines.draws_native_menus(ctx.engine):
                ctx.press(c, "ctrl+shift+k")
                ctx.report(c, "package-action", where=lambda d: d.get("id") == "package-save",
                           what=f"{page}: Ctrl+Shift+K did not reach the item's action")
            ctx.run.close()
            ctx.run = None


def check_package_report(c, r, page):
    c.equal(r.get("failed"), None, f"{page}: the page script")
    c.equal(r.get("inShell"), True, f"{page}: isInShell")
    c.answer(r.get("version"), "1.0.0", f"{page}: commands.app.version")
    c.answer(r.get("join"), "C:\\a\\b", f"{page}: commands.path.join")
    c.answer(r.get("innerSize"), {"width": 1280, "height": 800}, f"{page}: innerSize")
    c.equal(r.get("refused"), {"ok": False, "error": {
        "name": "AccessDeniedError", "isError": True,
        "message": "Command plugin:window|set_title not allowed by ACL"}}, f"{page}: refused")
    c.equal(r.get("badArgs"), {"ok": False, "error": {
        "name": "InvalidArgumentsError", "isError": True,
        "message": "invalid args `paths` for command `join`: command join missing required key paths"}},
        f"{page}: missing argument")
    c.equal(r.get("classes"), {"refused": True, "badArgs": True}, f"{page}: error classes")
    c.equal(r.get("heard"), [{"n": 1}], f"{page}: emissions heard until unlisten")
    c.equal(r.get("onceHeard"), [1], f"{page}: once")
    c.equal(r.get("smallRgba"), {"arrayBuffer": True, "bytes": [1, 2, 3, 4, 5, 6, 7, 8]},
            f"{page}: small raw reply")
    c.equal(r.get("bigRgba"), {"arrayBuffer": True, "length": 16384, "same": True},
            f"{page}: 16 KiB raw reply")
    c.answer(r.get("smallSize"), {"width": 2, "height": 1}, f"{page}: image size")
    c.equal(r.get("closedImageClass"), True, f"{page}: a closed image: {r.get('closedImage')}")
    c.answer(r.get("previous"), None, f"{page}: setAsWindowMenu")
    c.equal(r.get("file"), {"kind": "Submenu", "id": "package-file", "text": "&File"},
            f"{page}: the menu's child")
    c.equal(r.get("save"), {"kind": "MenuItem", "id": "package-save", "text": "&Save"},
            f"{page}: the submenu's child")
    c.equal(r.get("closedMenuClass"), True, f"{page}: a closed menu: {r.get('closedMenu')}")


def test_dev_fallback_notice(c, ctx):
    """A page whose policy keeps it from the ipc scheme falls back to the
    message channel: a development build says so on standard error once for
    the document, with the likely cause; the product says nothing."""
    notice = "now sends its calls over the message channel"
    for which in ("dev", "product"):
        ctx.start_program(which, root=("page", "csp-fallback.html"))
        ctx.report(c, "csp-fallback")
        lines = [line for line in ctx.run.stderr().splitlines() if notice in line]
        if which == "product":
            c.equal(lines, [], "the product's notices")
            break
        c.equal(lines, [f"quenora (development build): {LOCAL_ORIGIN}/ {notice}: its POSTs to "
                        "http://ipc.localhost/ never reached the shell (most likely the page's "
                        "Content-Security-Policy: connect-src needs http://ipc.localhost)"],
                "the development build's notices")
        ctx.run.close()


TESTS = [test_dev_origin, test_dev_console, test_dev_certificate, test_dev_script,
         test_product_ignores_dev_url, test_dev_invalid_url,
         test_dev_reload_keys, test_dev_inspector, test_dev_menu_f5, test_product_keys,
         test_page_package, test_dev_fallback_notice]


def run_one(fn, programs, x, servers, engine):
    c = suite.Check()
    ctx = Context(programs, x, servers, engine)
    try:
        fn(c, ctx)
        if fn is not test_dev_invalid_url and ctx.run is not None and ctx.run.exited():
            c.failures.append(f"the program ended by itself with code {ctx.run.proc.returncode}")
    except suite.Failures:
        pass
    except Exception:
        c.failures.append("test error:\n" + traceback.format_exc())
    finally:
        if ctx.run is not None:
            ctx.run.close()
    if c.failures and ctx.run is not None and ctx.run.last_stderr.strip():
        tail = "\n".join(ctx.run.last_stderr.strip().splitlines()[-15:])
        c.failures.append("program stderr (last lines):\n" + tail)
    return c.failures


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True, help="the development shell")
    parser.add_argument("--product", required=True, help="the product program of the same build")
    parser.add_argument("--engine", choices=engines.ENGINES, default=engines.GTK)
    parser.add_argument("--only", nargs="*", default=[], help="names of the tests to run")
    args = parser.parse_args()
    programs = {"dev": str(Path(args.program).resolve()),
                "product": str(Path(args.product).resolve())}
    names = [suite.test_name(fn) for fn in TESTS]
    unknown = [n for n in args.only if n not in names]
    if unknown:
        parser.error("unknown tests: " + ", ".join(unknown))
    selected = [fn for fn in TESTS if not args.only or suite.test_name(fn) in args.only]
    passed = failed = 0
    try:
        for needed in programs.values():
            if not Path(needed).is_file():
                raise session.SetupError(f"{needed} does not exist")
        with session.XSession() as x, session.Servers() as servers:
            for fn in selected:
                name = suite.test_name(fn)
                reason = engines.skipped(args.engine, name)
                if reason:
                    print(f"SKIP {name}: {reason}", flush=True)
                    continue
                failures = run_one(fn, programs, x, servers, args.engine)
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
