#!/usr/bin/env python3
"""Real-engine benchmark: the built program, in a real window under Xvfb and
openbox, loads bench/engine/index.html from a loopback server and measures
bridge round trips in WebKitGTK itself; the page posts its figures back.

    run.py [--program BUILD/quenora] [--port N] [--json FILE] [--quick | --small]
           [--startup-runs N] [--preflights]

The program is the GTK one (quenora) or the Chromium one (quenora-chromium,
or quenora built with QUENORA_HOST=chromium): the same page, the same figures
and ratios.
On Chromium, --preflights also counts the CORS preflights (OPTIONS) the
browser sent to the ipc scheme per call (POST), from the host's protocol
trace (QUENORA_DEVTOOLS_TRACE=1, which itself slows the run a little).

Builds nothing. The program must have been built with the GTK host and
http://127.0.0.1:PORT/ as its frontend URL (PORT is read from the
CMakeCache.txt beside the program when there is one, else 47851). Prints a
table and the ratio of plugin:app|version's median to the floor's median
(the application scheme's bare 500 answer), and the other ratios next to
their goals. Then it starts the program a few times more, each time with a
page whose first script reports when it ran: start-up from process start to
the page's first script, next to the same figure for a minimal WebKitGTK
program (bench/engine/minimal_webview.c, built beside the benchmarks as
bench/quenora_minimal_webview) when that is built. Exits 0 when the page
reported results, 1 otherwise. A benchmark, not a test: it asserts no speed."""

import argparse
import http.server
import json
import os
import re
import signal
import sys
import threading
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
REPO = HERE.parent.parent
sys.path.insert(0, str(REPO / "tests" / "e2e"))
import e2e_session as session  # noqa: E402  (Xvfb, openbox, the program)

DEFAULT_PORT = 47851
GOAL_RATIO = 1.10
FILE_BYTES = 1 << 20
PAGE_FILES = {"/": "index.html", "/index.html": "index.html", "/bench.js": "bench.js"}
# The start-up page: its first script posts when it ran (milliseconds since
# the epoch, as the page's clock has it), when the navigation began, and
# whether the bridge was there.
STARTUP_PAGE = b"""<!doctype html><html><head><meta charset="utf-8"><script>
const at = performance.timeOrigin + performance.now()
fetch('/started', {method: 'POST', headers: {'Content-Type': 'application/json'},
  body: JSON.stringify({at, origin: performance.timeOrigin, bridge: !!window.__KAVRA_INTERNALS__})})
</script><title>start-up</title></head><body>start-up</body></html>"""
TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8"}

# How much the page measures. Small: floor, floor as POST, app|version; large: the 1 MiB
# cases (image|new, image|rgba, the loopback file, the raw request body and its
# loopback POST). Latency runs `rounds` rounds of `block` calls per case (cut
# short past budgetMs); throughput runs `throughputRounds` batches of `calls`
# calls with inFlight outstanding.
# block and calls are given for all cases of a group or per case.
FULL = {
    "settleMs": 1000,
    "inFlight": 64,
    "encodeSamples": 10,
    "scriptSamples": 2000,
    "small": {"warmup": 300, "rounds": 30, "block": 100, "budgetMs": 30000,
              "throughputRounds": 5, "calls": 2048},
    "large": {"warmup": 3, "rounds": 15, "budgetMs": 40000,
              "block": {"imageNew": 7, "imageRgba": 15, "file1MiB": 15, "rawBody": 15,
                        "post1MiB": 15},
              "throughputRounds": 1,
              "calls": {"imageNew": 128, "imageRgba": 512, "file1MiB": 512, "rawBody": 512,
                        "post1MiB": 512}},
}
QUICK = {
    "settleMs": 500,
    "inFlight": 64,
    "encodeSamples": 3,
    "scriptSamples": 200,
    "small": {"warmup": 50, "rounds": 4, "block": 50, "budgetMs": 5000,
              "throughputRounds": 1, "calls": 256},
    "large": {"warmup": 1, "rounds": 2, "budgetMs": 5000,
              "block": {"imageNew": 2, "imageRgba": 5, "file1MiB": 5, "rawBody": 5,
                        "post1MiB": 5},
              "throughputRounds": 1,
              "calls": {"imageNew": 64, "imageRgba": 128, "file1MiB": 128, "rawBody": 128,
                        "post1MiB": 128}},
}

# The small cases alone (floor, floor as POST, app|version), for taking
# several runs of the cost of one call; the large cases are checked once
# and not measured, and there are no start-ups.
SMALL = dict(FULL, encodeSamples=1, large=None)


class Inbox:
    """What the page posted, by kind."""

    def __init__(self):
        self.cond = threading.Condition()
        self.results = None
        self.error = None
        self.started = None
        self.progress = []

    def put(self, kind, data):
        with self.cond:
            if kind == "started":
                self.started = data
            elif kind == "results":
                self.results = data
            elif kind == "error":
                self.error = data
            else:
                self.progress.append(data)
                print(f"  page: {data.get('text')}", flush=True)
            self.cond.notify_all()

    def wait_started(self, timeout, stop):
        deadline = time.monotonic() + timeout
        with self.cond:
            while self.started is None:
                left = deadline - time.monotonic()
                if left <= 0 or stop():
                    return None
                self.cond.wait(min(left, 0.05))
            return self.started

    def wait(self, timeout, stop):
        deadline = time.monotonic() + timeout
        with self.cond:
            while self.results is None and self.error is None:
                left = deadline - time.monotonic()
                if left <= 0 or stop():
                    return False
                self.cond.wait(min(left, 0.5))
            return True


def file_bytes():
    return bytes(i & 0xFF for i in range(256)) * (FILE_BYTES // 256)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "QuenoraEngineBench/1"

    def log_message(self, *args):
        pass

    def send(self, status, body=b"", content_type="text/plain; charset=utf-8"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        # Cross-origin isolation, so that performance.now() is not coarsened.
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cross-Origin-Resource-Policy", "same-origin")
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def do_GET(self):
        path = self.path.split("?", 1)[0]
        if path == "/" and self.server.startup:
            self.send(200, STARTUP_PAGE, TYPES[".html"])
        elif path in PAGE_FILES:
            name = PAGE_FILES[path]
            self.send(200, (HERE / name).read_bytes(), TYPES[Path(name).suffix])
        elif path == "/config":
            self.send(200, json.dumps(self.server.config).encode(), "application/json")
        elif path == "/data/1mib.bin":
            self.send(200, self.server.file, "application/octet-stream")
        elif path == "/sink-check":
            sink = self.server.sink
            self.send(200, json.dumps(sink).encode(), "application/json")
        else:
            self.send(404, b"not found")

    do_HEAD = do_GET

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length") or 0))
        kind = self.path.lstrip("/")
        if kind == "sink":
            # The floor of a raw request body: read it, check it, answer nothing.
            self.server.sink = {"ok": body == self.server.file, "bytes": len(body)}
            self.send(204)
            return
        if kind not in ("results", "error", "progress", "started"):
            self.send(404, b"not found")
            return
        try:
            data = json.loads(body.decode("utf-8"))
        except ValueError:
            self.send(400, b"not JSON")
            return
        self.server.inbox.put(kind, data)
        self.send(204)


def is_chromium(program):
    """Whether program runs on the Chromium host: quenora-chromium, or a
    quenora built with QUENORA_HOST=chromium (its CMakeCache.txt says so)."""
    if "chromium" in program.name:
        return True
    cache = program.parent / "CMakeCache.txt"
    try:
        return re.search(r"^QUENORA_HOST:STRING=chromium$", cache.read_text(), re.M) is not None
    except OSError:
        return False


def port_of(program):
    cache = Path(program).parent / "CMakeCache.txt"
    try:
        text = cache.read_text()
    except OSError:
        return DEFAULT_PORT
    found = re.search(r"^QUENORA_FRONTEND_URL:\w+=http://127\.0\.0\.1:(\d+)/?\s*$", text, re.M)
    if not found:
        raise SystemExit(f"{cache}: the frontend URL is not http://127.0.0.1:PORT/; "
                         "configure with -DQUENORA_FRONTEND_URL=http://127.0.0.1:47851/")
    return int(found.group(1))


# ------------------------------------------------------------------ report


def ms(value):
    if value is None:
        return "-"
    return f"{value * 1000:.0f} us" if value < 1 else f"{value:.2f} ms"


def table(results):
    cases = results["cases"]
    order = ["floor", "floorPost", "version", "imageNew", "imageRgba", "file1MiB", "rawBody",
             "post1MiB"]
    header = ("case", "n", "median", "p99", "calls/s (64 in flight)", "MiB/s")
    rows = []
    for key in order:
        c = cases.get(key)
        if c is None:
            continue
        lat, thr = c["latency"], c["throughput"]
        mib = f"{thr['median'] * c['bytes'] / (1 << 20):.0f}" if c["bytes"] else ""
        rows.append((c["label"], str(lat["n"]), ms(lat["median"]), ms(lat["p99"]),
                     f"{thr['median']:.0f}", mib))
    widths = [max(len(r[i]) for r in rows + [header]) for i in range(len(header))]
    lines = ["  ".join(h.ljust(w) if i == 0 else h.rjust(w)
                       for i, (h, w) in enumerate(zip(header, widths)))]
    lines.append("  ".join("-" * w for w in widths))
    for r in rows:
        lines.append("  ".join(v.ljust(w) if i == 0 else v.rjust(w)
                               for i, (v, w) in enumerate(zip(r, widths))))
    return "\n".join(lines)


def summary(results, load_before, load_after):
    cases = results["cases"]
    env = results["env"]
    out = [table(results), ""]
    if "floor" not in cases or "version" not in cases:
        return "\n".join(out)
    floor, version = cases["floor"]["latency"]["median"], cases["version"]["latency"]["median"]
    ratio = version / floor
    verdict = "within" if ratio <= GOAL_RATIO else "above"
    out.append(f"app|version median / floor median = {ratio:.2f}x "
               f"({verdict} the {GOAL_RATIO:.2f}x goal)")
    if "floorPost" in cases:
        post = cases["floorPost"]["latency"]["median"]
        out.append(f"of the gap of {ms(version - floor)}: {ms(post - floor)} is the request's "
                   f"shape (POST, body, headers), {ms(version - post)} the bridge "
                   f"(page script and the shell)")
    thr_ratio = cases["version"]["throughput"]["median"] / cases["floor"]["throughput"]["median"]
    out.append(f"app|version throughput / floor throughput = {thr_ratio:.2f}x (goal: 0.90x or more)")
    if "file1MiB" in cases:
        file_median = cases["file1MiB"]["latency"]["median"]
        for key in ("imageNew", "imageRgba"):
            out.append(f"{cases[key]['label']} median / 1 MiB loopback fetch median = "
                       f"{cases[key]['latency']['median'] / file_median:.2f}x")
        out.append(f"image|new 512x512 median = {ms(cases['imageNew']['latency']['median'])} "
                   f"(goal: 60 ms or less); image|rgba / 1 MiB fetch goal: 1.00x or less")
    if "rawBody" in cases and "post1MiB" in cases:
        out.append(f"1 MiB raw request body median / 1 MiB loopback POST median = "
                   f"{cases['rawBody']['latency']['median'] / cases['post1MiB']['latency']['median']:.2f}x"
                   f" (goal: 1.20x or less)")
    encode = results.get("encode")
    if encode and "file1MiB" in cases:
        out.append(f"of which the page's own JSON.stringify of the image payload "
                   f"({encode['textBytes'] / 1e6:.1f} MB of text): median {ms(encode['median'])}")
        if "withReplacer" in encode:
            out.append(f"  the same with a replacer function like the bridge script's: median "
                       f"{ms(encode['withReplacer']['median'])}")
    script = results.get("script")
    if script:
        out.append(f"the bridge script's own work, fetch answered by the page: "
                   f"app|version median {script['version']['median'] * 1000:.0f} us, "
                   f"image|new 512x512 median {ms(script['imageNew']['median'])}")
    out.append("")
    out.append(f"engine: {env['userAgent']}")
    out.append(f"cross-origin isolated: {env['crossOriginIsolated']}, "
               f"timer step {env['timerStepMs'] * 1000:.0f} us")
    out.append("page phases (s): " + ", ".join(f"{k} {v / 1000:.1f}"
                                               for k, v in results["phases"].items()))
    out.append(f"cores: {os.cpu_count()}; load average before "
               f"{load_before[0]:.2f}, after {load_after[0]:.2f} (1 min)")
    return "\n".join(out)


# ---------------------------------------------------------------- start-up


def measure_startups(x, server, inbox, program, minimal, port, runs):
    """Milliseconds from process start to the first script of the start-up
    page, `runs` times per program, the programs taking turns."""
    server.startup = True
    programs = [("quenora", program, {})]
    if minimal.is_file():
        programs.append(("minimal WebKitGTK program", minimal,
                         {"QUENORA_MINIMAL_URL": f"http://127.0.0.1:{port}/"}))
    times = {name: [] for name, _, _ in programs}
    try:
        for _ in range(runs):
            for name, path, extra in programs:
                with inbox.cond:
                    inbox.started = None
                env = dict(x.env(), **extra)
                started_at = time.time()
                with session.Program(str(path), env) as run:
                    seen = inbox.wait_started(30, run.exited)
                if seen is None:
                    print(f"  start-up of {name}: no first script within 30 s", flush=True)
                    continue
                start_ms = started_at * 1000
                times[name].append({"total": seen["at"] - start_ms,
                                    "navigation": seen["origin"] - start_ms,
                                    "document": seen["at"] - seen["origin"]})
                if name == "quenora" and not seen.get("bridge"):
                    print("  start-up: the bridge was not installed before the first script",
                          flush=True)
    finally:
        server.startup = False
    return times


def startup_summary(startups):
    def median(values):
        values = sorted(values)
        n = len(values)
        return None if n == 0 else (values[n // 2] if n % 2 else
                                    (values[n // 2 - 1] + values[n // 2]) / 2)
    lines = ["start-up, process start to the page's first script (median of the runs):"]
    medians = {}
    for name, runs in startups.items():
        values = [r["total"] for r in runs]
        medians[name] = median(values)
        shown = ", ".join(f"{v:.0f}" for v in values)
        lines.append(f"  {name}: {ms(medians[name])} (runs: {shown} ms)")
        # Where the time went: process start to the navigation's start, and
        # from there to the first script (loading the page, parsing it, and
        # the scripts injected before it).
        lines.append(f"    medians: to the navigation {median([r['navigation'] for r in runs]):.1f} ms, "
                     f"navigation to first script {median([r['document'] for r in runs]):.1f} ms")
    if len(medians) == 2 and None not in medians.values():
        ours, minimal = medians.values()
        lines.append(f"  quenora - minimal program = {ours - minimal:+.0f} ms (goal: 0 or less)")
    return "\n".join(lines)


# ------------------------------------------------------------- preflights

PAUSED = re.compile(r'^devtools <- \{"method":"Fetch\.requestPaused".*?"request":\{"url":"'
                    r'https?://ipc\.localhost/([^"?]*)[^"]*","method":"([A-Z]+)"')


def preflight_summary(trace):
    """The ipc scheme's requests in the host's protocol trace: calls (POST)
    and preflights (OPTIONS), per command URL."""
    calls, preflights = {}, {}
    for line in trace.splitlines():
        m = PAUSED.match(line)
        if not m:
            continue
        target = calls if m.group(2) == "POST" else preflights if m.group(2) == "OPTIONS" else None
        if target is not None:
            target[m.group(1)] = target.get(m.group(1), 0) + 1
    total_calls, total_preflights = sum(calls.values()), sum(preflights.values())
    lines = [f"ipc scheme on Chromium: {total_calls} calls, {total_preflights} CORS preflights "
             f"({total_preflights / max(total_calls, 1):.5f} per call) over "
             f"{len(calls)} command URLs"]
    for url in sorted(set(calls) | set(preflights)):
        lines.append(f"  {url}: {calls.get(url, 0)} calls, {preflights.get(url, 0)} preflights")
    return "\n".join(lines)


# -------------------------------------------------------------------- main


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", default=str(REPO / "build-enginebench" / "quenora"),
                        help="the built program (default: build-enginebench/quenora)")
    parser.add_argument("--port", type=int, help="port of the frontend URL compiled in "
                        "(default: read from CMakeCache.txt beside the program, else 47851)")
    parser.add_argument("--json", help="also write the page's raw figures to this file")
    parser.add_argument("--quick", action="store_true",
                        help="a short run with few iterations, to check that all works")
    parser.add_argument("--small", action="store_true",
                        help="the small cases only (floor, floor as POST, app|version), "
                        "no start-ups: for several runs of the cost of one call")
    parser.add_argument("--only", choices=("floor", "floorPost", "version"),
                        help="with --small: this one case alone, for a profile of it")
    parser.add_argument("--timeout", type=float, default=300,
                        help="seconds to wait for the page's results (default 300)")
    parser.add_argument("--preflights", action="store_true",
                        help="Chromium only: count the ipc scheme's preflights per call")
    parser.add_argument("--startup-runs", type=int,
                        help="start-ups measured per program after the page's run "
                        "(default 7; 2 with --quick; 0 for none)")
    args = parser.parse_args()
    startup_runs = (args.startup_runs if args.startup_runs is not None else
                    0 if args.small or args.only else 2 if args.quick else 7)

    program = Path(args.program).resolve()
    chromium = is_chromium(program)
    needed = [program] if chromium else [program, program.parent / "webext" / "quenora-webext.so"]
    for path in needed:
        if not path.is_file():
            print(f"missing {path}: build the " + ("quenora-chromium target" if chromium else
                  "quenora and quenora-webext targets") + " first (see docs/performance.md)",
                  file=sys.stderr)
            return 2
    if args.preflights and not chromium:
        print("--preflights counts from the Chromium host's protocol trace: "
              "give a quenora-chromium program", file=sys.stderr)
        return 2
    port = args.port or port_of(program)

    # SIGTERM unwinds like Ctrl-C, so every process started below is stopped.
    def interrupted(signum, frame):
        raise KeyboardInterrupt()
    signal.signal(signal.SIGTERM, interrupted)

    inbox = Inbox()
    try:
        server = session.LoopbackServer(("127.0.0.1", port), Handler)
    except OSError as e:
        print(f"cannot listen on 127.0.0.1:{port}: {e}", file=sys.stderr)
        return 2
    server.inbox = inbox
    server.config = dict(QUICK if args.quick else SMALL if args.small else FULL)
    if chromium:
        server.config["floorPost"] = False
    if args.only:
        server.config = dict(SMALL, **{k: v for k, v in server.config.items() if k == "floorPost"},
                             only=args.only)
    server.file = file_bytes()
    server.sink = {"ok": False, "bytes": 0}
    server.startup = False
    # The minimal program to compare start-up with is a WebKitGTK one.
    minimal = program.parent / ("no minimal program" if chromium else "bench/quenora_minimal_webview")
    startups = {}
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()

    load_before = os.getloadavg()
    started = time.monotonic()
    run = None
    stderr_text = ""
    try:
        with session.XSession() as x:
            print(f"X display {x.display}; starting {program}", flush=True)
            env = dict(x.env(), QUENORA_DEVTOOLS_TRACE="1") if args.preflights else x.env()
            with session.Program(str(program), env) as run:
                done = inbox.wait(args.timeout, run.exited)
                stderr_text = run.stderr()
                exited = run.exited()
            if inbox.results is not None and startup_runs > 0:
                startups = measure_startups(x, server, inbox, program, minimal, port,
                                            startup_runs)
    except session.SetupError as e:
        print(f"setup failed: {e}", file=sys.stderr)
        return 2
    except KeyboardInterrupt:
        print("interrupted", file=sys.stderr)
        return 130
    finally:
        server.shutdown()
        server.server_close()
        thread.join(timeout=10)
    elapsed = time.monotonic() - started
    load_after = os.getloadavg()

    if inbox.results is None:
        if inbox.error is not None:
            print(f"the page failed: {inbox.error.get('stack') or inbox.error.get('error')}",
                  file=sys.stderr)
        elif exited:
            print(f"the program ended (code {run.exit_code}) before the page reported",
                  file=sys.stderr)
        else:
            print(f"no results after {args.timeout:.0f} s", file=sys.stderr)
        if stderr_text.strip():
            print("program's standard error (last lines):\n" +
                  "\n".join(stderr_text.strip().splitlines()[-20:]), file=sys.stderr)
        return 1

    results = inbox.results
    print()
    print(summary(results, load_before, load_after))
    if startups:
        print()
        print(startup_summary(startups))
    if args.preflights:
        print()
        print(preflight_summary(stderr_text))
    print(f"whole run: {elapsed:.0f} s")
    if args.json:
        with open(args.json, "w") as f:
            json.dump(dict(results, loadBefore=load_before, loadAfter=load_after,
                           wallSeconds=elapsed, startups=startups), f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
