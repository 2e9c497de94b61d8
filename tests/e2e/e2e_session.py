"""Pieces of the real-engine test session: an X display with a window
manager, the two loopback servers the test pages come from, and one run of
the program. Everything here cleans up after itself on every path."""

import http.server
import json
import os
import select
import shutil
import signal
import sys
import socketserver
import subprocess
import tempfile
import threading
import time
from pathlib import Path

PAGES_DIR = Path(__file__).resolve().parent / "pages"
LOCAL_PORT = 47801
FOREIGN_PORT = 47802
LOCAL_ORIGIN = f"http://127.0.0.1:{LOCAL_PORT}"
FOREIGN_ORIGIN = f"http://127.0.0.1:{FOREIGN_PORT}"


class SetupError(Exception):
    """The session itself could not be set up (missing tool, busy port...)."""


# --------------------------------------------------------------------------
# Processes


def print_outcome(name, failures):
    """Prints one test's PASS or FAIL line (with its failures); True when it passed."""
    if failures:
        print(f"FAIL {name}", flush=True)
        for failure in failures:
            print("    " + failure.replace("\n", "\n    "), flush=True)
        return False
    print(f"PASS {name}", flush=True)
    return True


def _children_of(pid):
    """Every live descendant of pid, found through /proc."""
    parents = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", "rb") as f:
                stat = f.read().decode("utf-8", "replace")
        except OSError:
            continue
        # The command name is in parentheses and may hold spaces.
        fields = stat[stat.rfind(")") + 2:].split()
        parents.setdefault(int(fields[1]), []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        for child in parents.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def stop_process(proc, grace=5.0):
    """Ends proc, its process group and every descendant (WebKit's helper
    processes may leave the group). Returns the exit code when the process
    had already ended by itself, else None."""
    if proc is None:
        return None
    code = proc.poll()
    descendants = _children_of(proc.pid)
    if code is None:
        for sig, wait in ((signal.SIGTERM, grace), (signal.SIGKILL, grace)):
            try:
                os.killpg(proc.pid, sig)
            except ProcessLookupError:
                pass
            try:
                proc.wait(timeout=wait)
                break
            except subprocess.TimeoutExpired:
                continue
    else:
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    for pid in descendants:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    return code


def require_tools(*names):
    missing = [n for n in names if shutil.which(n) is None]
    if missing:
        raise SetupError("missing programs: " + ", ".join(missing) +
                         " (scripts/setup.sh installs them)")


# --------------------------------------------------------------------------
# X display and window manager


class XSession:
    """Xvfb on a free display number, with openbox managing its windows."""

    def __init__(self, width=1920, height=1080):
        self.size = (width, height)
        self.display = None
        self.xvfb = None
        self.wm = None
        self.home = None

    def env(self):
        return {"PATH": os.environ.get("PATH", "/usr/bin:/bin"),
                "DISPLAY": self.display,
                "DBUS_SESSION_BUS_ADDRESS": "disabled:"}

    def _wm_env(self):
        # openbox keeps its settings and log under the user's folders.
        env = dict(self.env(), HOME=self.home)
        for var, sub in (("XDG_CONFIG_HOME", "config"), ("XDG_CACHE_HOME", "cache"),
                         ("XDG_DATA_HOME", "data"), ("XDG_RUNTIME_DIR", "runtime")):
            env[var] = os.path.join(self.home, sub)
            os.makedirs(env[var], 0o700, exist_ok=True)
        return env

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

    def _start(self):
        require_tools("Xvfb", "openbox", "xdotool", "wmctrl")
        read_fd, write_fd = os.pipe()
        try:
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
                 f"{self.size[0]}x{self.size[1]}x24", "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_fd,), stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                start_new_session=True)
            os.close(write_fd)
            write_fd = None
            number = b""
            deadline = time.monotonic() + 30
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([read_fd], [], [], left)[0]:
                    raise SetupError("Xvfb did not report its display number")
                chunk = os.read(read_fd, 64)
                if not chunk:
                    raise SetupError("Xvfb ended before it reported its display number")
                number += chunk
        finally:
            os.close(read_fd)
            if write_fd is not None:
                os.close(write_fd)
        self.display = ":" + number.decode().strip()

        self.home = tempfile.mkdtemp(prefix="quenora-e2e-wm-")
        self.wm = subprocess.Popen(
            ["openbox", "--sm-disable"], env=self._wm_env(), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        deadline = time.monotonic() + 30
        while True:
            probe = subprocess.run(["wmctrl", "-m"], env=self.env(), capture_output=True,
                                   text=True)
            if probe.returncode == 0 and "openbox" in probe.stdout.lower():
                return
            if self.wm.poll() is not None:
                raise SetupError(f"openbox ended with code {self.wm.returncode}")
            if time.monotonic() > deadline:
                raise SetupError("openbox did not take over the display")
            time.sleep(0.1)

    def close(self):
        stop_process(self.wm)
        stop_process(self.xvfb)
        self.wm = self.xvfb = None
        if self.home is not None:
            shutil.rmtree(self.home, ignore_errors=True)
            self.home = None

    # Window helpers -------------------------------------------------------

    def run_tool(self, *args, timeout=20):
        return subprocess.run(list(args), env=self.env(), capture_output=True, text=True,
                              timeout=timeout)

    def managed_windows(self):
        """[(window id, pid, width, height, title)] of the managed top-level
        windows, from the window manager's list."""
        out = self.run_tool("wmctrl", "-lpG").stdout
        windows = []
        for line in out.splitlines():
            parts = line.split(None, 8)
            if len(parts) < 8:
                continue
            title = parts[8] if len(parts) > 8 else ""
            windows.append((parts[0], int(parts[2]), int(parts[5]), int(parts[6]), title))
        return windows

    def window_of(self, pid, timeout=20):
        """The managed window of process pid, waiting for it to appear."""
        deadline = time.monotonic() + timeout
        while True:
            for window in self.managed_windows():
                if window[1] == pid:
                    return window
            if time.monotonic() > deadline:
                return None
            time.sleep(0.1)


# --------------------------------------------------------------------------
# Loopback servers


class Reports:
    """Everything the pages posted to /report. A report that names its place
    in its document's stream (e2e.js numbers them: "stream", "seq") is
    handed on only after every earlier report of that stream, so that a
    document's reports are seen in the order the page sent them even when
    their fetches overtake each other; a later one waits here meanwhile.
    Other reports (a beacon) are handed on as they arrive."""

    def __init__(self):
        self._items = []
        self._cond = threading.Condition()
        # stream -> the seq of the next report to hand on
        self._next = {}
        # stream -> {seq: report} that came before an earlier one
        self._held = {}

    def add(self, item):
        with self._cond:
            stream, seq = item.get("stream"), item.get("seq")
            if not isinstance(stream, str) or not isinstance(seq, int):
                self._items.append(item)
            else:
                held = self._held.setdefault(stream, {})
                held[seq] = item
                next_seq = self._next.get(stream, 0)
                while next_seq in held:
                    self._items.append(held.pop(next_seq))
                    next_seq += 1
                self._next[stream] = next_seq
            self._cond.notify_all()

    def held(self):
        """The reports still waiting for an earlier one of their stream."""
        with self._cond:
            return [item for held in self._held.values() for _, item in sorted(held.items())]

    def clear(self):
        """Forgets the reports handed on; a stream's place is kept, so that a
        report held for an earlier one is still handed on when that comes."""
        with self._cond:
            self._items.clear()

    def all(self):
        with self._cond:
            return list(self._items)

    def wait_for(self, find, timeout, exited=None):
        """The first non-None find(reports), or None after timeout. Stops
        early when exited() says the program is gone."""
        deadline = time.monotonic() + timeout
        with self._cond:
            while True:
                found = find(list(self._items))
                if found is not None:
                    return found
                left = deadline - time.monotonic()
                if left <= 0 or (exited is not None and exited()):
                    return None
                self._cond.wait(min(left, 0.25))

    def wait(self, name, timeout, where=None, exited=None, count=1):
        """The data of the count-th report called name (for which where(data)
        is true), or None after timeout. Reports that must be told apart
        from a timeout carry data other than null."""
        def find(items):
            matching = [i for i in items if i.get("name") == name
                        and (where is None or where(i.get("data")))]
            return matching[count - 1] if len(matching) >= count else None
        found = self.wait_for(find, timeout, exited)
        return None if found is None else found.get("data")


class LoopbackServer(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        # A program that is stopped drops its open connections; that is no
        # error of the test.
        if isinstance(sys.exc_info()[1], (ConnectionError, TimeoutError)):
            return
        super().handle_error(request, client_address)


class _Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "QuenoraE2E/1"

    def log_message(self, *args):
        pass

    def _send(self, status, body=b"", content_type="text/plain; charset=utf-8", headers=()):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def do_GET(self):
        site = self.server.site
        path = self.path.split("?", 1)[0].split("#", 1)[0]
        site.requests.append(self.path)
        if path == "/" and site.root is not None:
            # A test may hold back the answer to the first request of "/"
            # until it lets it go.
            held, site.held_root = site.held_root, None
            if held is not None:
                held.wait(timeout=120)
            kind, target = site.root
            if kind == "redirect":
                self._send(302, b"", headers=[("Location", target)])
                return
            path = "/" + target
        for prefix, folder in site.trees.items():
            if path.startswith(prefix):
                self._send_tree_file(Path(folder).resolve(), path[len(prefix):])
                return
        name = path.lstrip("/")
        file = (PAGES_DIR / name).resolve()
        if "/" in name or not name or file.parent != PAGES_DIR or not file.is_file():
            self._send(404, b"not found")
            return
        types = {".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8"}
        self._send(200, file.read_bytes(), types.get(file.suffix, "application/octet-stream"))

    do_HEAD = do_GET

    def _send_tree_file(self, folder, name):
        file = (folder / name).resolve()
        if folder not in file.parents or not file.is_file():
            self._send(404, b"not found")
            return
        types = {".js": "text/javascript; charset=utf-8", ".json": "application/json"}
        self._send(200, file.read_bytes(), types.get(file.suffix, "application/octet-stream"))

    def do_POST(self):
        site = self.server.site
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length)
        if self.path != "/report":
            self._send(404, b"not found")
            return
        try:
            item = json.loads(body.decode("utf-8"))
        except ValueError:
            self._send(400, b"report is not JSON")
            return
        if not isinstance(item, dict):
            item = {"name": None, "data": item}
        item["site"] = site.name
        site.reports.add(item)
        self._send(204)


class Site:
    """One loopback origin serving the files of tests/e2e/pages. What "/"
    serves is chosen per test: ("page", file name) or ("redirect", URL); a
    test may also serve folders of its own below URL prefixes (trees)."""

    def __init__(self, name, port, reports):
        self.name = name
        self.port = port
        self.reports = reports
        self.root = None
        # A threading.Event the first request of "/" waits for, or None.
        self.held_root = None
        # URL prefix -> folder served below it ("/package/" -> a package's files).
        self.trees = {}
        self.requests = []
        try:
            self.httpd = LoopbackServer(("127.0.0.1", port), _Handler)
        except OSError as e:
            raise SetupError(f"cannot listen on 127.0.0.1:{port}: {e}") from e
        self.httpd.site = self
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()
        self.thread.join(timeout=10)


class Servers:
    def __init__(self):
        self.reports = Reports()
        self.local = self.foreign = None

    def __enter__(self):
        try:
            self.local = Site("local", LOCAL_PORT, self.reports)
            self.foreign = Site("foreign", FOREIGN_PORT, self.reports)
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        for site in (self.local, self.foreign):
            if site is not None:
                site.close()
        self.local = self.foreign = None

    def prepare(self, root):
        """Forget earlier reports and choose what the local "/" serves."""
        self.reports.clear()
        self.local.root = root
        self.local.held_root = None
        self.local.trees = {}
        self.local.requests.clear()
        self.foreign.requests.clear()


# --------------------------------------------------------------------------
# The program


class Program:
    """One run of the program with a fresh profile, its own process group and
    its standard error kept in a file."""

    def __init__(self, path, display_env, extra_env=None):
        self.path = path
        self.display_env = display_env
        self.extra_env = dict(extra_env or {})
        self.proc = None
        self.home = None
        self.exit_code = None
        self.last_stderr = ""

    def __enter__(self):
        self.home = tempfile.mkdtemp(prefix="quenora-e2e-")
        env = dict(self.display_env)
        env["HOME"] = self.home
        env["LANG"] = "C.UTF-8"
        env.update(self.extra_env)
        for var, sub in (("XDG_DATA_HOME", "data"), ("XDG_CACHE_HOME", "cache"),
                         ("XDG_CONFIG_HOME", "config"), ("XDG_RUNTIME_DIR", "runtime")):
            folder = os.path.join(self.home, sub)
            os.mkdir(folder, 0o700)
            env[var] = folder
        self._stderr = open(os.path.join(self.home, "stderr.txt"), "wb")
        try:
            self.proc = subprocess.Popen([self.path], env=env, cwd=self.home,
                                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                         stderr=self._stderr, start_new_session=True)
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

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
        if self.home is None:
            return self.last_stderr
        try:
            with open(os.path.join(self.home, "stderr.txt"), "rb") as f:
                return f.read().decode("utf-8", "replace")
        except OSError:
            return ""

    def close(self):
        if self.proc is not None:
            self.exit_code = stop_process(self.proc)
        if getattr(self, "_stderr", None) is not None:
            self._stderr.close()
        if self.home is not None:
            self.last_stderr = self.stderr()
            shutil.rmtree(self.home, ignore_errors=True)
            self.home = None
