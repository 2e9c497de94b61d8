#!/usr/bin/env python3
"""Real-engine tests of the Chromium program as a product: a profile that
outlives every run (and a killed program) and leaves nothing behind, one
program per profile, the browser's own keys and offers that the product's
web view does not have, and new windows that never send a request. The
built program runs Debian's Chromium in a real window under Xvfb and
openbox, on a home folder of the test's own that may outlive one run.

    run_chromium_product_e2e.py --program BUILD/quenora-chromium [--only NAME ...] [--list]

The program must be built with http://127.0.0.1:47801/ as its frontend URL.
Prints one line per test and closes with "N passed, M failed"; exits 1 when
any test failed."""

import argparse
import os
import signal
import subprocess
import sys
import time
import traceback
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import e2e_session as session  # noqa: E402
import engines  # noqa: E402
import run_e2e as suite  # noqa: E402
import run_product_e2e as product  # noqa: E402
from run_e2e import Failures, short  # noqa: E402

REPORT_TIMEOUT = 45
EXIT_TIMEOUT = 30
PROFILE = Path("data") / product.PROFILE_NAME / "chromium"
NOTE = "nota guardada, ñandú"

SIGNED_IN_PAGE = """<!doctype html>
<meta charset="utf-8">
<title>signed in</title>
<script src="/e2e.js"></script>
<style>body { background: #fff; color: #000 } #drawn { display: none; width: 40px; height: 40px; background: #000 }</style>
<p>Sesión iniciada.</p>
<div id="drawn"></div>
<script>
// "q" is the sentinel: the page draws a black square after as many frames
// as the browser's bubbles take to fade in, and reports.
window.addEventListener('load', () => e2e.report('signed-in', { href: location.href }))
window.addEventListener('keydown', async (e) => {
  if (e.key !== 'q') return
  for (let i = 0; i < 60; i++) await new Promise((resolve) => requestAnimationFrame(resolve))
  document.getElementById('drawn').style.display = 'block'
  e2e.report('sentinel', { href: location.href })
})
</script>
"""


def chromium_handler(served):
    """The product routes, and a sign-in form's answer; every POST but the
    pages' reports is counted."""
    base = product.product_handler(served)

    class Handler(base):
        def do_POST(self):
            path = self.path.split("?", 1)[0]
            if path != "/report":
                with served.lock:
                    served.posts.append(path)
            if path == "/entrar":
                length = int(self.headers.get("Content-Length") or 0)
                self.rfile.read(length)
                self._send(200, SIGNED_IN_PAGE.encode(), "text/html; charset=utf-8")
                return
            super().do_POST()

    return Handler


class Context(product.Context):
    def windows(self, run):
        """The program's managed windows (its browser's, on Chromium)."""
        return [w for w in self.x.managed_windows()
                if engines.owns_window(engines.CHROMIUM, run.pid, w[1])]

    def window(self, c, run):
        found = product.wait_until(lambda: next(iter(self.windows(run)), None), 20)
        return c.need(found, "the program's window never appeared")


def alive(pid):
    """Whether process pid runs (a zombie has ended)."""
    try:
        stat = Path(f"/proc/{pid}/stat").read_text()
    except OSError:
        return False
    return stat.rsplit(")", 1)[1].split()[0] != "Z"


def press(c, ctx, window, *keys):
    suite.xdo(c, ctx, "xdotool", "windowactivate", "--sync", window[0])
    for key in keys:
        suite.xdo(c, ctx, "xdotool", "key", "--clearmodifiers", key)


# --------------------------------------------------------------------------
# The tests.


def test_profile_outlives_a_killed_program(c, ctx):
    """The profile is the user's, in the XDG data folder under the
    application's identifier: killed with SIGKILL, the program leaves
    nothing in the temporary folder (its browser ends with it and closes
    the profile cleanly) and nothing under ~/.config; the next run finds the
    server's cookie, the page's cookie and its local storage, and so does
    the run after one the user closed."""
    home = ctx.home()
    tmp = home.path / "tmp"
    tmp.mkdir()
    env = {"TMPDIR": str(tmp)}
    run = ctx.start(home, ("page", "profile-state.html"), env=env)
    first = ctx.report(c, run, "state")
    c.equal(first, {"server": "", "page": "", "stored": None}, "a new profile's site data")
    stored = ctx.report(c, run, "stored")
    c.true(product.SESSION_COOKIE in stored["server"], f"cookies after signing in: {short(stored)}")
    profile = home.path / PROFILE
    c.true((profile / "Default").is_dir(), f"no browser profile in {profile}")

    browser = engines.descendants(run.pid)[1:]
    c.true(browser, "the program runs no browser")
    os.kill(run.pid, signal.SIGKILL)
    run.wait_exit(EXIT_TIMEOUT)
    ended = product.wait_until(lambda: not any(alive(pid) for pid in browser), EXIT_TIMEOUT)
    c.true(ended, "the browser still runs after the program was killed: "
           f"{[pid for pid in browser if alive(pid)]}")
    c.equal(sorted(p.name for p in tmp.iterdir()), [], "left in the temporary folder")
    c.equal((profile / "SingletonLock").is_symlink(), False,
            "the browser's lock is left in the profile (it did not close it)")
    c.equal((home.path / "config" / "chromium").exists() or
            (home.path / ".config" / "chromium").exists(), False,
            "the browser made a folder of its own in ~/.config")

    ctx.reports.clear()
    again = ctx.start(home, env=env)
    second = ctx.report(c, again, "state")
    c.true(product.SESSION_COOKIE in second["server"] and "preferencia=oscuro" in second["server"],
           f"cookies the second run sends: {short(second)}")
    c.equal(second["page"], "preferencia=oscuro", "cookies the page sees (the session is HttpOnly)")
    c.equal(second["stored"], NOTE, "local storage in the second run")
    c.equal(ctx.reports.wait("stored", 0), None, "the second run signed in again")

    # Closed by the user, the program leaves nothing behind either, and the
    # next run finds the site data again.
    product.close_window(c, ctx, again)
    c.equal(sorted(p.name for p in tmp.iterdir()), [], "left in the temporary folder after closing")
    ctx.reports.clear()
    third = ctx.start(home, env=env)
    c.equal(ctx.report(c, third, "state")["stored"], NOTE, "local storage in the third run")


def test_a_browser_lock_left_behind_is_no_obstacle(c, ctx):
    """A browser that did not end (killed, or on a computer since renamed)
    leaves its claim on the profile: the program, which holds the profile,
    starts on it all the same and loads the page."""
    home = ctx.home()
    profile = home.path / PROFILE
    profile.mkdir(parents=True)
    os.symlink("otro-equipo-4242", profile / "SingletonLock")
    run = ctx.start(home, ("page", "instance.html"))
    loaded = ctx.report(c, run, "loaded", what="the page never loaded on the profile")
    c.equal(loaded["version"], {"ok": True, "value": "1.0.0"}, "the bridge")
    c.equal([w[4] for w in ctx.x.managed_windows() if w[4] == "Chromium"], [],
            "windows of the browser's own (its profile-in-use message)")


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
    c.true(product.wait_until(lambda: product.active_window(ctx) == other_window[0], 20),
           "the program on another profile never got the focus")
    suite.xdo(c, ctx, "xdotool", "windowminimize", "--sync", first_window[0])
    c.true("_NET_WM_STATE_HIDDEN" in product.window_state(ctx, first_window[0]),
           "the first window is not minimized")

    second = ctx.start(first_home)
    c.equal(second.wait_exit(EXIT_TIMEOUT), 0, "exit code of the second start")
    c.true(product.wait_until(lambda: product.active_window(ctx) == first_window[0], 20),
           f"the first program's window is not in front: {product.active_window(ctx)} has the "
           f"focus (first {first_window[0]}, other {other_window[0]})")
    c.true("_NET_WM_STATE_HIDDEN" not in product.window_state(ctx, first_window[0]),
           "the first window is still minimized")
    c.equal(first.exited() or other.exited(), False, "a running program ended")
    c.equal(sorted(w[0] for w in ctx.x.managed_windows()),
            sorted([first_window[0], other_window[0]]), "the programs' windows")
    c.equal(ctx.servers.local.requests.count("/"), 2, "page loads (one per running program)")
    c.equal(len([i for i in ctx.reports.all() if i["name"] == "loaded"]), 2,
            "documents that loaded")
    c.equal(second.stderr(), "", "standard error of the second start")


# The browser's keys that must do nothing, each with what it would do.
ENGINE_KEYS = [
    ("ctrl+w", "closes the window and ends the program"),
    ("ctrl+s", "opens the browser's Save page dialog"),
    ("F11", "puts the window in full screen"),
    ("ctrl+plus", "zooms in"),
    ("ctrl+equal", "zooms in"),
    ("ctrl+minus", "zooms out"),
    ("ctrl+n", "opens a new browser window"),
    ("ctrl+shift+n", "opens a private browser window"),
    ("ctrl+t", "opens a new tab"),
    ("ctrl+o", "opens the browser's Open file dialog"),
    ("ctrl+h", "opens the browser's history"),
    ("ctrl+j", "opens the browser's downloads"),
    ("ctrl+u", "opens the page's source"),
    ("shift+Escape", "opens the browser's task manager"),
    ("alt+Home", "opens the browser's home page"),
    ("F1", "opens the browser's help"),
]


def test_engine_keys_do_nothing(c, ctx):
    """The browser's own keys for what the product's web view does not do
    reach the page and do nothing else: after each, a sentinel key still
    reaches the page (no dialog or window took the focus), the program
    runs with its one window, not in full screen and at the zoom it had.
    Ctrl+0 after Ctrl+plus, and Ctrl+wheel, change no zoom either."""
    home = ctx.home()
    run = ctx.start(home, ("page", "engine-keys.html"))
    ready = ctx.report(c, run, "ready")
    window = ctx.window(c, run)
    press(c, ctx, window, "q")
    before = ctx.report(c, run, "sentinel")
    c.equal(before["fullscreen"], {"ok": True, "value": False}, "full screen at the start")
    c.equal(before["zoom"], ready["zoom"], "zoom at the start")

    def after(count, what):
        data = ctx.report(c, run, "sentinel", count=count,
                          what=f"{what}: the sentinel key never reached the page")
        c.equal(data, before, f"{what}: the page's zoom, size and full screen")
        c.equal([w[0] for w in ctx.windows(run)], [window[0]], f"{what}: the program's windows")
        return data

    count = 1
    keys = ENGINE_KEYS + [("ctrl+plus ctrl+0", "zoom in, then reset")]
    for keys_text, does in keys:
        press(c, ctx, window, *keys_text.split(), "q")
        count += 1
        after(count, f"{keys_text} (which {does})")
    suite.xdo(c, ctx, "xdotool", "mousemove", "--window", window[0], "200", "200")
    suite.xdo(c, ctx, "xdotool", "keydown", "ctrl", "click", "4", "click", "4", "keyup", "ctrl")
    press(c, ctx, window, "q")
    count += 1
    after(count, "ctrl+wheel (which zooms)")
    pressed = [i["data"] for i in ctx.reports.all() if i["name"] == "key"]
    c.true(any(k["key"].lower() == "w" and k["ctrl"] for k in pressed) and
           any(k["key"] == "F11" for k in pressed),
           f"the page did not see the keys: {short(pressed, 600)}")
    c.equal(run.exited(), False, "the program ended")


def window_pixels(ctx, window):
    """The (r, g, b) pixels of window's client area, row by row."""
    shot = subprocess.run(["import", "-window", window[0], "ppm:-"], env=ctx.x.env(),
                          capture_output=True, timeout=30).stdout
    # P6 header: magic, width, height, maximum, each followed by whitespace.
    fields, at = [], 0
    while len(fields) < 4 and at < len(shot):
        while shot[at:at + 1].isspace():
            at += 1
        start = at
        while at < len(shot) and not shot[at:at + 1].isspace():
            at += 1
        fields.append(shot[start:at])
    data = shot[at + 1:]
    return [tuple(data[i:i + 3]) for i in range(0, len(data) - 2, 3)]


def saturated(pixels):
    """How many pixels are of a strong colour (the pages under test are
    black on white)."""
    return sum(1 for p in pixels if max(p) - min(p) > 80)


def black(pixels):
    return sum(1 for p in pixels if max(p) < 16)


def test_password_manager_offers_nothing(c, ctx):
    """Signing in through a form the user typed into brings no offer to
    save the password: once the signed-in page has drawn a black square
    after a sentinel key (as many frames later as the browser's bubbles take
    to fade in), nothing of a colour of the browser's bubbles is on the
    window."""
    home = ctx.home()
    run = ctx.start(home, ("page", "password-form.html"))
    ctx.report(c, run, "ready")
    window = ctx.window(c, run)
    c.equal(saturated(window_pixels(ctx, window)), 0, "strong colours on the sign-in page")
    suite.xdo(c, ctx, "xdotool", "windowactivate", "--sync", window[0])
    suite.xdo(c, ctx, "xdotool", "type", "--delay", "20", "anamaria")
    suite.xdo(c, ctx, "xdotool", "key", "Tab")
    suite.xdo(c, ctx, "xdotool", "type", "--delay", "20", "secreto-123")
    suite.xdo(c, ctx, "xdotool", "key", "Return")
    ctx.report(c, run, "signed-in", what="the form was not sent")
    c.equal(ctx.served.posts, ["/entrar"], "requests the form sent")
    before = black(window_pixels(ctx, window))
    press(c, ctx, window, "q")
    ctx.report(c, run, "sentinel", what="the sentinel key never reached the signed-in page")
    # The square (40 x 40 pixels) on the window: what is seen next was drawn
    # after the sentinel's frames.
    pixels = product.wait_until(
        lambda: (lambda p: p if black(p) >= before + 1600 else None)(window_pixels(ctx, window)),
        REPORT_TIMEOUT)
    c.need(pixels, "the signed-in page's square never showed")
    c.equal(saturated(pixels), 0,
            "strong colours on the signed-in page (the browser's offer to save the password)")


def test_new_windows_send_no_request(c, ctx):
    """New windows the user's keys ask for (links and a form aimed at a new
    browsing context, window.open of a page and of an empty window) open
    nothing and send nothing: no request of theirs reaches the server, not
    even the form's POST, and the page goes on answering in its one
    window."""
    home = ctx.home()
    run = ctx.start(home, ("page", "new-window-requests.html"))
    ctx.report(c, run, "ready")
    window = ctx.window(c, run)

    def only_the_window():
        return ([w[0] for w in ctx.windows(run)] == [window[0]] and
                product.active_window(ctx) == window[0])

    # Each new window is gone (the page says so) before the next key, which
    # would otherwise go to it. The link to a new browsing context leaves the
    # page no way to see its window: window.open follows it, its key sent to
    # the program's window whichever window has the focus then.
    for key, kind in (("l", "link"), ("f", "form"), ("b", "empty"), ("k", None), ("o", "open")):
        if key == "o":
            suite.xdo(c, ctx, "xdotool", "key", "--window", window[0], key)
        else:
            c.true(product.wait_until(only_the_window, 20),
                   f"before {key}: a window other than the program's own: "
                   f"{ctx.x.managed_windows()}")
            press(c, ctx, window, key)
        if kind:
            ctx.report(c, run, "gone", where=lambda d: d["kind"] == kind,
                       what=f"the window of the {kind} never went (keys the page saw: "
                       f"{[i['data']['key'] for i in ctx.reports.all() if i['name'] == 'key']})")
    c.true(product.wait_until(only_the_window, 20),
           f"a window other than the program's own: {ctx.x.managed_windows()}")
    press(c, ctx, window, "q")
    answers = ctx.report(c, run, "answers")
    c.answer(answers["version"], "1.0.0", "the page still answers")
    c.equal(answers["href"], session.LOCAL_ORIGIN + "/", "the page's address afterwards")
    requests = [p for p in ctx.servers.local.requests if p.startswith("/popup-target")]
    opened = {i["data"]["kind"]: i["data"]["opened"] for i in ctx.reports.all()
              if i["name"] == "opened"}
    c.equal(requests, [], f"requests of the new windows (the page got {opened})")
    c.equal(ctx.served.posts, [], "posts of the new window's form")
    c.equal([i["data"] for i in ctx.reports.all() if i["name"] == "popup-loaded"], [],
            "new windows' pages that ran")


TESTS = [
    test_profile_outlives_a_killed_program,
    test_a_browser_lock_left_behind_is_no_obstacle,
    test_one_program_per_profile,
    test_engine_keys_do_nothing,
    test_password_manager_offers_nothing,
    test_new_windows_send_no_request,
]


# --------------------------------------------------------------------------


def test_name(fn):
    return fn.__name__[len("test_"):]


def run_one(fn, program, x, servers):
    c = suite.Check()
    served = product.Served()
    served.posts = []
    servers.local.httpd.RequestHandlerClass = chromium_handler(served)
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
    parser.add_argument("--program", required=True, help="path of the built quenora-chromium")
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
        if not Path(program).is_file():
            raise session.SetupError(f"{program} does not exist: build quenora-chromium")
        session.require_tools("import")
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
