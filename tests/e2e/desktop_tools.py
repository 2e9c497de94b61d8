"""The other programs of a desktop, for the real-engine tests: a drag source
and a settings manager (both quenora-e2e-desktop, tests/e2e/desktop), and the
pointer and window properties through xdotool and xprop."""

import queue
import subprocess
import threading
import time

import e2e_session as session


class DesktopProgram:
    """One run of quenora-e2e-desktop; its standard output read line by line."""

    def __init__(self, path, x, *args):
        self.lines = queue.Queue()
        self.seen = []  # every line so far
        self.proc = subprocess.Popen(
            [path, *args], env=x.env(), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL, text=True, start_new_session=True)
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        for line in self.proc.stdout:
            self.seen.append(line.rstrip("\n"))
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def wait_line(self, start, timeout=45):
        """The first line not read yet that starts with start, or None."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            try:
                line = self.lines.get(timeout=left)
            except queue.Empty:
                return None
            if line is None:
                return None
            if line.startswith(start):
                return line

    def send(self, text):
        self.proc.stdin.write(text)
        self.proc.stdin.flush()

    def close(self):
        try:
            self.proc.stdin.close()
        except OSError:
            pass
        session.stop_process(self.proc)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class DragSource(DesktopProgram):
    """A window at the top left that offers uris as a drag."""

    def __init__(self, path, x, uris):
        super().__init__(path, x, "drag-source", *uris)
        ready = self.wait_line("ready")
        if ready is None:
            self.close()
            raise session.SetupError("the drag source never showed its window")
        left, top, width, height = (int(v) for v in ready.split()[1:])
        self.centre = (left + width // 2, top + height // 2)


class SettingsManager(DesktopProgram):
    """The display's settings manager; publish() changes the settings."""

    def __init__(self, path, x):
        super().__init__(path, x, "xsettings")
        if self.wait_line("ready") is None:
            self.close()
            raise session.SetupError("the settings manager did not take the settings selection")

    def publish(self, **settings):
        """settings: name -> text or integer ("Net/ThemeName" is written Net__ThemeName)."""
        text = ""
        for name, value in settings.items():
            kind = "i" if isinstance(value, int) else "s"
            text += f"{kind} {name.replace('__', '/')} {value}\n"
        self.send(text + "\n")
        if self.wait_line("published") is None:
            raise session.SetupError("the settings manager did not publish the settings")


def client_origin(x, window):
    """The screen position of a window's client area."""
    out = x.run_tool("xwininfo", "-id", window).stdout
    values = dict(line.strip().split(":", 1) for line in out.splitlines() if ":" in line)
    return int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])


def window_states(x, window):
    """The atoms of a window's _NET_WM_STATE."""
    out = x.run_tool("xprop", "-id", window, "_NET_WM_STATE").stdout
    if "=" not in out:
        return set()
    return {atom.strip() for atom in out.split("=", 1)[1].split(",") if atom.strip()}
