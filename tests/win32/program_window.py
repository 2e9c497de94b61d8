#!/usr/bin/env python3
"""quenora.exe opens its window: the program under Wine with its X11 driver on
a display of its own (Xvfb, with openbox for window frames when present).

Wine has no WebView2 runtime, so the program shows its main window and the
"Error" dialog that says so. The test waits for both, keeps a screenshot,
closes the dialog with the keyboard and checks that start-up then ends with
exit code 101 and the fatal text on standard error.

  program_window.py --wine WINE --program quenora.exe --screenshot OUT.png

A Wine prefix of its own (the tests' prefix uses the null graphics driver)
and a display of its own are made and removed again. Standard library, plus
Xvfb, xdotool and ImageMagick's import and convert.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

# The main window as the application's configuration makes it, in logical
# pixels; the fresh Wine prefix has no display scaling.
WINDOW_SIZE = (1280, 800)
SCREEN = (1600, 1000)
DEADLINE = 120  # seconds for each wait


def fail(message):
    print(f"program_window: {message}", file=sys.stderr)
    sys.exit(1)


def wait_for(what, condition, deadline=DEADLINE):
    """Polls `condition` until it gives a true value or the deadline passes."""
    end = time.monotonic() + deadline
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    fail(f"timed out waiting for {what}")


def start_display(folder):
    """Xvfb on a free display number; returns (process, DISPLAY value)."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24",
         "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=folder)
    os.close(write_end)
    with os.fdopen(read_end) as f:
        number = f.readline().strip()
    if not number:
        xvfb.kill()
        fail("Xvfb did not start")
    return xvfb, f":{number}"


def visible_windows(env, name):
    """X window ids of the visible windows whose name is exactly `name`."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{name}$"],
                           env=env, capture_output=True, text=True)
    return found.stdout.split()


def geometry(env, window):
    """(x, y, width, height) of an X window, from xdotool."""
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=env,
                         capture_output=True, text=True, check=True).stdout
    values = dict(line.split("=", 1) for line in out.split())
    return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))


def pixel(image, x, y):
    """The colour of one pixel of `image` as ImageMagick writes it, e.g. "srgb(255,255,255)"."""
    return subprocess.run(["convert", image, "-format", f"%[pixel:p{{{x},{y}}}]", "info:"],
                          capture_output=True, text=True, check=True).stdout.strip()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--screenshot", required=True)
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool", "import", "convert"):
        if shutil.which(tool) is None:
            fail(f"{tool} not found (Debian: xvfb, xdotool, imagemagick)")
    wineserver = shutil.which("wineserver") or os.path.join(os.path.dirname(args.wine),
                                                            "wineserver")

    folder = tempfile.mkdtemp(prefix="quenora-x11-")
    processes = []
    env = dict(os.environ)
    env.update(WINEPREFIX=os.path.join(folder, "prefix"), WINEARCH="win64", WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=", HOME=folder)
    try:
        xvfb, display = start_display(folder)
        processes.append(xvfb)
        env["DISPLAY"] = display
        if shutil.which("openbox"):
            processes.append(subprocess.Popen(["openbox", "--sm-disable"], env=env,
                                              stdout=subprocess.DEVNULL,
                                              stderr=subprocess.DEVNULL))
        # One server for the prefix's set-up and the program; Wine's services
        # start here, before the program, so they never hold its output.
        os.makedirs(env["WINEPREFIX"])
        subprocess.run([wineserver, "-p"], env=env, check=True)
        subprocess.run([args.wine, "wineboot", "--init"], env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=DEADLINE)

        error_file = os.path.join(folder, "stderr.txt")
        with open(error_file, "wb") as error_output:
            program = subprocess.Popen([args.wine, args.program], env=env,
                                       stdout=subprocess.DEVNULL, stderr=error_output)
        try:
            dialog = wait_for("the \"Error\" dialog", lambda: visible_windows(env, "Error"))[0]
            main_window = wait_for("the \"Quenora\" window",
                                   lambda: visible_windows(env, "Quenora"))[0]
            x, y, width, height = geometry(env, main_window)
            if (width, height) != WINDOW_SIZE:
                fail(f"the main window is {width}x{height}, not {WINDOW_SIZE[0]}x{WINDOW_SIZE[1]}")

            # The screenshot is kept: it shows what a user without the
            # runtime sees.
            os.makedirs(os.path.dirname(os.path.abspath(args.screenshot)), exist_ok=True)
            subprocess.run(["import", "-window", "root", args.screenshot], env=env, check=True)
            # The client area is painted (the system's window colour, white),
            # next to the dialog that sits in its middle.
            corner = pixel(args.screenshot, x + 20, y + 20)
            if corner not in ("srgb(255,255,255)", "white"):
                fail(f"the main window's client area is {corner}, not painted white")

            # OK is the dialog's default button.
            subprocess.run(["xdotool", "windowactivate", "--sync", dialog, "key", "Return"],
                           env=env, check=True, timeout=DEADLINE)
            code = program.wait(timeout=DEADLINE)
        finally:
            if program.poll() is None:
                program.kill()
        with open(error_file, "rb") as f:
            text = f.read().decode("utf-8", "replace")
        if code != 101:
            fail(f"exit code {code}, not 101; standard error: {text!r}")
        expected = "Failed to setup app: failed to create webview: the WebView2 Runtime is not installed"
        if expected not in text:
            fail(f"standard error lacks {expected!r}: {text!r}")
        print(f"program_window: window {width}x{height} at {x},{y}; screenshot {args.screenshot}")
    finally:
        subprocess.run([wineserver, "-k"], env=env, stderr=subprocess.DEVNULL)
        subprocess.run([wineserver, "-w"], env=env, stderr=subprocess.DEVNULL)
        for process in reversed(processes):
            process.kill()
            process.wait()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
