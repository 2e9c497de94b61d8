#!/usr/bin/env python3
"""Quenora's Windows installer under Wine.

In a Wine prefix of its own (removed afterwards), the installer built by
scripts/build-installer.sh installs silently for the current user: the
program byte for byte with its installer marker, the Start-menu shortcut, the
uninstaller and the entry in the list of installed programs; the silent
uninstaller then leaves nothing behind but the web view's data folder, and
that too with /REMOVEDATA, once the browser that holds it has let go. Neither
the installer nor the uninstaller goes on while quenora.exe runs in this
user's session. A WebView2 loader given to the build goes in beside the
program. With a throw-away self-signed certificate made here,
the installer, the uninstaller it writes and the program are signed.

The WebView2 step runs the runtime's bootstrapper with "/silent /install" only
when the program would find no runtime it can use (none, or one older than
the program's minimum version). Installers built for this test carry a
stand-in bootstrapper (tests/win32/installer_fake_bootstrapper.c, compiled
here with mingw-w64) that records its arguments, or download it from a local
web server, or from an address where nothing answers.

  installer_test.py [--build-dir build-win] [--wine WINE] [--wineserver WINESERVER]
                    [--only TEST_NAME ...]

The build folder holds quenora.exe and CMakeCache.txt; its installer
(quenora-<version>-setup.exe) is built first when it is missing.
"""

import argparse
import hashlib
import http.server
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
DEADLINE = 60  # seconds for each Wine command
MARKER = b"__KAVRA_BUNDLE_TYPE_VAR_NSS\0"
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quenora"
WEBVIEW2_CLIENTS_KEY = (r"SOFTWARE\Microsoft\EdgeUpdate\Clients"
                        r"\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}")
BOOTSTRAPPER_ARGUMENTS = ["/silent", "/install"]
# The registry locations the WebView2 runtime's version is looked for in, and
# the one the program never reads (HKLM's 64-bit view).
RUNTIME_LOCATIONS = {
    "HKLM32": ("HKLM\\" + WEBVIEW2_CLIENTS_KEY, "/reg:32"),
    "HKLM64": ("HKLM\\" + WEBVIEW2_CLIENTS_KEY, "/reg:64"),
    "HKCU": ("HKCU\\" + WEBVIEW2_CLIENTS_KEY, "/reg:64"),
}
# The oldest runtime the program works with, one older and one newer.
MINIMUM_VERSION = "145.0.3800.47"
OLD_VERSION = "131.0.2903.112"
INSTALLED_VERSION = "146.0.3856.62"
# (case, registry values as {location: version}, client DLL in a folder named
# by WEBVIEW2_BROWSER_EXECUTABLE_FOLDER: None for no variable, whether the
# bootstrapper runs).
RUNTIME_CASES = [
    ("no runtime", {}, None, True),
    ("all users, version 0.0.0.0", {"HKLM32": "0.0.0.0"}, None, True),
    ("all users, empty version", {"HKLM32": ""}, None, True),
    ("all users, 64-bit view only", {"HKLM64": INSTALLED_VERSION}, None, True),
    ("all users, too long a version", {"HKLM32": "1" * 128}, None, True),
    ("all users", {"HKLM32": INSTALLED_VERSION}, None, False),
    ("this user", {"HKCU": INSTALLED_VERSION}, None, False),
    ("all users, the minimum version", {"HKLM32": MINIMUM_VERSION}, None, False),
    ("this user, an older version", {"HKCU": OLD_VERSION}, None, True),
    ("all users, an older version", {"HKLM32": OLD_VERSION}, None, True),
    ("all users older, this user new enough", {"HKLM32": OLD_VERSION, "HKCU": INSTALLED_VERSION},
     None, False),
    ("older by its last part", {"HKCU": "145.0.3800.46"}, None, True),
    ("private runtime folder", {}, True, False),
    ("private runtime folder without the client", {}, False, True),
]


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def version_of(build):
    cache = (build / "CMakeCache.txt").read_text()
    found = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.*)$", cache, re.M)
    check(found, f"no project version in {build / 'CMakeCache.txt'}")
    return found.group(1)


def unsigned_environment():
    """The environment without a signing certificate: the test's own builds are unsigned."""
    return {k: v for k, v in os.environ.items() if not k.startswith("QUENORA_SIGN_")}


def build_installers(build, *option_lists):
    """Builds an installer for each list of build-installer.sh options, side by side."""
    builds = [subprocess.Popen(["bash", str(ROOT / "scripts/build-installer.sh"), str(build),
                                *options], stdout=subprocess.DEVNULL, env=unsigned_environment())
              for options in option_lists]
    for process in builds:
        check(process.wait() == 0, "build-installer.sh failed")


def icon_images(path):
    """The image data of each entry of an .ico file."""
    data = path.read_bytes()
    _, _, count = struct.unpack_from("<HHH", data, 0)
    images = []
    for i in range(count):
        size, offset = struct.unpack_from("<II", data, 6 + 16 * i + 8)
        images.append(data[offset:offset + size])
    return images


def read_shortcut(path):
    """Target path, icon location and icon index of a shell link (.lnk) file."""
    data = path.read_bytes()
    check(len(data) > 0x4C and data[:4] == b"\x4c\0\0\0", f"{path} is no shell link")
    flags = struct.unpack_from("<I", data, 0x14)[0]
    icon_index = struct.unpack_from("<i", data, 0x38)[0]
    pos = 0x4C
    if flags & 0x1:  # a target ID list
        pos += 2 + struct.unpack_from("<H", data, pos)[0]
    target = None
    if flags & 0x2:  # link info: the local base path and its suffix
        size, header, info_flags, _, base, _, suffix = struct.unpack_from("<7I", data, pos)
        if info_flags & 0x1:

            def ansi(offset):
                return data[pos + offset:data.index(b"\0", pos + offset)].decode("latin-1")

            target = ansi(base) + ansi(suffix)
        pos += size
    strings = {}
    for bit, name in ((0x4, "name"), (0x8, "relative path"), (0x10, "working folder"),
                      (0x20, "arguments"), (0x40, "icon")):
        if flags & bit:
            count = struct.unpack_from("<H", data, pos)[0]
            unit = 2 if flags & 0x80 else 1
            raw = data[pos + 2:pos + 2 + count * unit]
            # Wine counts the ending zero, Windows does not.
            strings[name] = raw.decode("utf-16-le" if unit == 2 else "latin-1").rstrip("\0")
            pos += 2 + count * unit
    return target, strings.get("icon"), icon_index, strings.get("arguments", "")


class Wine:
    """A Wine prefix of its own, removed by close()."""

    def __init__(self, wine, wineserver, folder):
        self.wine = wine
        self.wineserver = wineserver
        self.prefix = folder / "prefix"
        self.env = {k: v for k, v in os.environ.items()
                    if not k.startswith("WINE") and k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        self.env.update(WINEPREFIX=str(self.prefix), WINEARCH="win64", WINEDEBUG="-all",
                        # No .NET or HTML engine prompts, and no desktop
                        # entries on the host for the shortcuts made here.
                        WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
        self.keeper = None
        self.ready = False
        try:
            self.run(self.wine, "wineboot", "--init")
            # Windows get the null graphics driver: no display needed, so the
            # program runs (and shows its dialog) without one.
            self.run(self.wine, "reg", "add", r"HKCU\Software\Wine\Drivers", "/v", "Graphics",
                     "/d", "null", "/f")
            self.wait_for_processes()
        except BaseException:
            self.close()
            raise
        self.ready = True
        users = [p for p in (self.prefix / "drive_c/users").iterdir() if p.name != "Public"]
        check(len(users) == 1, f"expected one user folder in the prefix, found {users}")
        self.user = users[0].name

    def run(self, *command, env=None, check_status=True):
        if self.ready and command[0] == self.wine:
            self.keep_running()
        # Output goes to files, not pipes: a Wine service that a program
        # starts on first use inherits them and outlives the program.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            try:
                status = subprocess.run(command, env={**self.env, **(env or {})}, stdout=out,
                                        stderr=err, timeout=DEADLINE).returncode
            except subprocess.TimeoutExpired:
                raise Failure(f"{' '.join(command)} did not end within {DEADLINE} s")
            out.seek(0)
            err.seek(0)
            done = subprocess.CompletedProcess(command, status, out.read().decode(errors="replace"),
                                               err.read().decode(errors="replace"))
        if check_status and done.returncode != 0:
            raise Failure(f"{' '.join(command)} failed ({done.returncode}): {done.stderr.strip()}")
        return done

    def start(self, *command, env=None):
        """Runs a Windows program; returns its exit code."""
        return self.run(self.wine, *command, env=env, check_status=False).returncode

    def keep_running(self):
        """Keeps the Wine server and its system processes up between commands
        (each command would otherwise start them again): a command prompt
        that waits for input."""
        if self.keeper is None:
            self.keeper = subprocess.Popen([self.wine, "cmd.exe"], env=self.env,
                                           stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL)
            # Wine's background services start now, with no output: started
            # by a command whose output is read, they would keep its pipe open.
            subprocess.run([self.wine, "wineboot"], env=self.env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=DEADLINE)

    def wait_for_processes(self):
        """Until every Windows process of the prefix has ended."""
        if self.keeper is not None:
            self.keeper.stdin.close()
            self.keeper.wait(timeout=DEADLINE)
            self.keeper = None
        self.run(self.wineserver, "-w")

    def close(self):
        if self.keeper is not None:
            self.keeper.kill()
            self.keeper.wait()
        subprocess.run([self.wineserver, "-k"], env=self.env, capture_output=True)
        subprocess.run([self.wineserver, "-w"], env=self.env, capture_output=True)
        shutil.rmtree(self.prefix, ignore_errors=True)

    def unix_path(self, windows_path):
        check(windows_path[:3].upper() == "C:\\", f"not on drive C: {windows_path}")
        return self.prefix.joinpath("drive_c", *windows_path[3:].split("\\"))

    def windows_path(self, unix_path):
        return "Z:" + str(Path(unix_path).resolve()).replace("/", "\\")

    def query(self, key, view="/reg:64"):
        """The values of a registry key as {name: (type, data)}, or None without the key."""
        done = self.run(self.wine, "reg", "query", key, view, check_status=False)
        if done.returncode != 0:
            return None
        values = {}
        for line in done.stdout.splitlines():
            found = re.match(r"^    (\S+)    (REG_\w+)    ?(.*)$", line.rstrip("\r"))
            if found:
                values[found.group(1)] = (found.group(2), found.group(3))
        return values

    def set_runtime_version(self, location, version):
        key, view = RUNTIME_LOCATIONS[location]
        self.run(self.wine, "reg", "add", key, "/v", "pv", "/d", version, "/f", view)

    def clear_runtime_version(self, location):
        key, view = RUNTIME_LOCATIONS[location]
        self.run(self.wine, "reg", "delete", key, "/f", view, check_status=False)


class BootstrapperServer:
    """Serves the stand-in bootstrapper behind a redirect, as the real link does."""

    def __init__(self, program):
        self.requests = []
        payload = program.read_bytes()
        requests = self.requests

        class Handler(http.server.BaseHTTPRequestHandler):

            def do_GET(self):
                requests.append(self.path)
                if self.path.startswith("/fwlink"):
                    self.send_response(302)
                    self.send_header("Location", "/MicrosoftEdgeWebview2Setup.exe")
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                elif self.path == "/MicrosoftEdgeWebview2Setup.exe":
                    self.send_response(200)
                    self.send_header("Content-Type", "application/octet-stream")
                    self.send_header("Content-Length", str(len(payload)))
                    self.end_headers()
                    self.wfile.write(payload)
                else:
                    self.send_error(404)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/fwlink/?LinkId=2124703"
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class InstallerTest:

    def __init__(self, args, folder):
        self.folder = folder
        self.build = Path(args.build_dir).resolve()
        self.exe = self.build / "quenora.exe"
        check(self.exe.is_file(), f"no {self.exe}: build the Windows program first")
        self.version = version_of(self.build)
        self.installer = self.build / f"quenora-{self.version}-setup.exe"
        self.fake = self.compile_fake_bootstrapper()
        self.probe = self.compile_helper("installer_process_probe.c")
        self.holder = self.compile_helper("installer_profile_holder.c")
        self.log = folder / "bootstrapper.log"
        self.server = BootstrapperServer(self.fake)
        # A port that refuses connections: bound, never listening.
        self.closed = socket.socket()
        self.closed.bind(("127.0.0.1", 0))
        closed_url = f"http://127.0.0.1:{self.closed.getsockname()[1]}/fwlink/?LinkId=2124703"
        self.carrying = folder / "carrying-setup.exe"
        self.downloading = folder / "downloading-setup.exe"
        self.offline = folder / "offline-setup.exe"
        build_installers(
            self.build, *([] if self.installer.is_file() else [[]]),
            ["--output", str(self.carrying), "--test-bootstrapper", str(self.fake)],
            ["--output", str(self.downloading), "--test-bootstrapper-url", self.server.url],
            ["--output", str(self.offline), "--test-bootstrapper-url", closed_url])
        self.wine = Wine(args.wine, args.wineserver, folder)
        local = rf"C:\users\{self.wine.user}\AppData\Local"
        self.install_dir = local + r"\Programs\Quenora"
        self.program = self.install_dir + r"\quenora.exe"
        self.uninstaller = self.install_dir + r"\uninstall.exe"
        self.shortcut = self.wine.unix_path(
            rf"C:\users\{self.wine.user}\AppData\Roaming\Microsoft\Windows"
            r"\Start Menu\Programs\Quenora.lnk")
        self.runtime_set = set()

    def close(self):
        self.server.close()
        self.closed.close()
        self.wine.close()

    def compile_helper(self, source):
        out = self.folder / (Path(source).stem + ".exe")
        compiler = shutil.which("x86_64-w64-mingw32-gcc-posix") or "x86_64-w64-mingw32-gcc"
        subprocess.run([compiler, "-O2", "-municode", "-mwindows", "-static", "-o", str(out),
                        str(ROOT / "tests/win32" / source)], check=True)
        return out

    def compile_fake_bootstrapper(self):
        return self.compile_helper("installer_fake_bootstrapper.c")

    def bootstrapper_runs(self):
        """The argument lists the stand-in bootstrapper was started with."""
        if not self.log.exists():
            return []
        return [run.split("\n") for run in self.log.read_text().split("\n\n") if run]

    def set_runtime(self, versions):
        for location in self.runtime_set - set(versions):
            self.wine.clear_runtime_version(location)
        for location, version in versions.items():
            self.wine.set_runtime_version(location, version)
        self.runtime_set = set(versions)

    def install(self, installer, env=None):
        self.log.unlink(missing_ok=True)
        env = {"QUENORA_FAKE_BOOTSTRAPPER_LOG": self.wine.windows_path(self.log), **(env or {})}
        status = self.wine.start(str(installer), "/S", env=env)
        check(status == 0, f"{installer.name} /S ended with {status}")

    def uninstall(self, *options):
        # The uninstaller copies itself to a temporary folder and runs from
        # there: its first process ends at once.
        status = self.wine.start(self.uninstaller, "/S", *options)
        check(status == 0, f"uninstall.exe /S ended with {status}")
        self.wine.wait_for_processes()

    def program_runs(self):
        """Whether a Windows process of the prefix runs quenora.exe."""
        return self.wine.start(str(self.probe), "quenora.exe") == 0

    def check_installed(self):
        program = self.wine.unix_path(self.program)
        check(program.is_file(), f"no {self.program}")
        built = self.exe.read_bytes()
        installed = program.read_bytes()
        check(hashlib.sha256(installed).digest() == hashlib.sha256(built).digest(),
              "the installed quenora.exe differs from the built one")
        check(MARKER in installed, "the installed quenora.exe has no NSIS installer marker")
        uninstaller = self.wine.unix_path(self.uninstaller)
        check(uninstaller.is_file(), f"no {self.uninstaller}")
        icon = ROOT / "resources/icons/icon.ico"
        for name, data in (("installer", self.installer.read_bytes()),
                           ("uninstaller", uninstaller.read_bytes())):
            check(all(image in data for image in icon_images(icon)),
                  f"the {name} does not carry every image of {icon.name}")

        check(self.shortcut.is_file(), f"no shortcut {self.shortcut}")
        target, icon_location, icon_index, arguments = read_shortcut(self.shortcut)
        check(target == self.program, f"the shortcut points at {target}")
        check(icon_location == self.program and icon_index == 0,
              f"the shortcut's icon is {icon_location},{icon_index}")
        check(arguments == "", f"the shortcut passes {arguments!r}")

        values = self.wine.query(UNINSTALL_KEY)
        check(values is not None, f"no {UNINSTALL_KEY}")
        size_kib = (len(built) + uninstaller.stat().st_size) // 1024
        expected = {
            "DisplayName": ("REG_SZ", "Quenora"),
            "DisplayVersion": ("REG_SZ", self.version),
            "DisplayIcon": ("REG_SZ", self.program),
            "UninstallString": ("REG_SZ", f'"{self.uninstaller}"'),
            "QuietUninstallString": ("REG_SZ", f'"{self.uninstaller}" /S'),
            "InstallLocation": ("REG_SZ", self.install_dir),
            "NoModify": ("REG_DWORD", "0x1"),
            "NoRepair": ("REG_DWORD", "0x1"),
            "EstimatedSize": ("REG_DWORD", hex(size_kib)),
        }
        check(values == expected, f"{UNINSTALL_KEY} holds {values}, expected {expected}")

    def check_uninstalled(self, kept=()):
        """Nothing of the installation is left, except the given files."""
        check(not self.shortcut.exists(), "the shortcut is still there")
        check(self.wine.query(UNINSTALL_KEY) is None, f"{UNINSTALL_KEY} is still there")
        install_dir = self.wine.unix_path(self.install_dir)
        left = sorted(str(p.relative_to(install_dir)) for p in install_dir.rglob("*")
                      if p.is_file()) if install_dir.exists() else []
        check(left == sorted(kept), f"left in the install folder: {left}")
        if not kept:
            check(not install_dir.exists(), "the install folder is still there")
            strays = [str(p) for p in (self.wine.prefix / "drive_c").rglob("*")
                      if "quenora" in p.name.lower()]
            check(not strays, f"left behind: {strays}")

    def test_install_and_uninstall(self):
        # A runtime is there, so the installer as shipped downloads nothing.
        self.set_runtime({"HKCU": INSTALLED_VERSION})
        self.install(self.installer)
        self.check_installed()
        self.uninstall()
        self.check_uninstalled()

    def test_runtime_cases(self):
        client_folder = self.folder / "private runtime"
        client = client_folder / "EBWebView/x64/EmbeddedBrowserWebView.dll"
        client.parent.mkdir(parents=True)
        client.write_bytes(b"MZ")
        empty_folder = self.folder / "empty runtime"
        empty_folder.mkdir()
        failures = []
        for name, versions, private_client, runs in RUNTIME_CASES:
            self.set_runtime(versions)
            env = {}
            if private_client is not None:
                folder = client_folder if private_client else empty_folder
                env["WEBVIEW2_BROWSER_EXECUTABLE_FOLDER"] = self.wine.windows_path(folder)
            self.install(self.carrying, env)
            expected = [BOOTSTRAPPER_ARGUMENTS] if runs else []
            if self.bootstrapper_runs() != expected:
                failures.append(f"{name}: the bootstrapper ran with {self.bootstrapper_runs()}, "
                                f"expected {expected}")
        check(not failures, "; ".join(failures))

    def test_download(self):
        self.set_runtime({})
        self.install(self.downloading)
        expected = ["/fwlink/?LinkId=2124703", "/MicrosoftEdgeWebview2Setup.exe"]
        check(self.server.requests == expected,
              f"the installer asked for {self.server.requests}")
        check(self.bootstrapper_runs() == [BOOTSTRAPPER_ARGUMENTS],
              f"the downloaded bootstrapper ran with {self.bootstrapper_runs()}")

    def test_download_fails(self):
        self.set_runtime({})
        program = self.wine.unix_path(self.program)
        program.unlink(missing_ok=True)
        self.install(self.offline)
        check(program.is_file(), "without the bootstrapper the program is not installed")
        check(self.bootstrapper_runs() == [], "a bootstrapper ran")

    def make_web_view_data(self):
        # WebView2 keeps the profile of a program without a data folder of its
        # own next to the program file.
        data = self.wine.unix_path(self.program + r".WebView2\EBWebView\Default\Cookies")
        data.parent.mkdir(parents=True, exist_ok=True)
        data.write_text("session")

    def test_uninstall_keeps_web_view_data(self):
        self.install(self.carrying)
        self.make_web_view_data()
        self.uninstall()
        self.check_uninstalled(kept=[r"quenora.exe.WebView2/EBWebView/Default/Cookies"])

    def test_uninstall_removes_web_view_data_when_asked(self):
        self.install(self.carrying)
        self.make_web_view_data()
        self.uninstall("/REMOVEDATA")
        self.check_uninstalled()

    def test_removing_data_waits_for_the_browser(self):
        """The browser holds the profile for a moment after the program ends:
        "Remove my data" waits for it to let go, then removes everything."""
        self.install(self.carrying)
        self.make_web_view_data()
        data = self.program + r".WebView2"
        ready = self.folder / "holder.ready"
        ready.unlink(missing_ok=True)
        holder = subprocess.Popen(
            [self.wine.wine, str(self.holder), data + r"\EBWebView\lockfile",
             data + r"\EBWebView\Default\Cookies", self.wine.windows_path(ready)],
            env=self.wine.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            deadline = time.monotonic() + DEADLINE
            while not ready.exists():
                check(holder.poll() is None, f"the lock holder ended ({holder.returncode})")
                check(time.monotonic() < deadline, "the lock holder did not start")
                time.sleep(0.05)
            self.uninstall("/REMOVEDATA")
            check(holder.wait(timeout=DEADLINE) == 0, "the lock holder was not let go")
        finally:
            if holder.poll() is None:
                holder.kill()
                holder.wait()
        self.check_uninstalled()

    def test_loader_is_carried_beside_the_program(self):
        """A packager's WebView2Loader.dll goes in beside quenora.exe and out with it."""
        installer = self.folder / "loader-setup.exe"
        loader = self.folder / "WebView2Loader.dll"
        # Any PE file stands in for Microsoft's loader here.
        shutil.copyfile(self.fake, loader)
        env = {**unsigned_environment(), "QUENORA_WEBVIEW2_LOADER": str(loader)}
        status = subprocess.run(["bash", str(ROOT / "scripts/build-installer.sh"),
                                 str(self.build), "--output", str(installer),
                                 "--test-bootstrapper", str(self.fake)],
                                stdout=subprocess.DEVNULL, env=env).returncode
        check(status == 0, "build-installer.sh failed with a loader")
        self.install(installer)
        installed = self.wine.unix_path(self.install_dir + r"\WebView2Loader.dll")
        check(installed.is_file() and installed.read_bytes() == loader.read_bytes(),
              "the loader is not installed beside the program")
        self.uninstall()
        self.check_uninstalled()
        # Not a program library: refused before anything is built.
        loader.write_text("not a library")
        status = subprocess.run(["bash", str(ROOT / "scripts/build-installer.sh"),
                                 str(self.build), "--output", str(installer)],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                env=env).returncode
        check(status != 0, "build-installer.sh took a loader that is no library")

    def test_running_program_is_refused(self):
        self.set_runtime({})
        self.install(self.carrying)
        # Without a runtime the program shows its dialog and waits there.
        program = subprocess.Popen([self.wine.wine, self.program], env=self.wine.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            deadline = time.monotonic() + DEADLINE
            while not self.program_runs():
                check(program.poll() is None, f"the program ended ({program.returncode})")
                check(time.monotonic() < deadline, "the program did not start")
                time.sleep(0.2)
            # Run in place (_?=), the uninstaller's own exit code is seen.
            status = self.wine.start(self.uninstaller, "/S", "/REMOVEDATA",
                                     "_?=" + self.install_dir)
            check(status == 3, f"uninstall.exe /S ended with {status} while the program ran")
            status = self.wine.start(str(self.carrying), "/S")
            check(status == 3, f"the installer ended with {status} while the program ran")
            for path in (self.program, self.uninstaller):
                check(self.wine.unix_path(path).is_file(), f"{path} went while the program ran")
            check(self.wine.query(UNINSTALL_KEY) is not None, "the uninstall entry went")
        finally:
            self.wine.run(self.wine.wine, "taskkill", "/f", "/im", "quenora.exe",
                          check_status=False)
            program.wait(timeout=DEADLINE)
        self.uninstall()
        self.check_uninstalled()

    def test_signed_build(self):
        """A certificate given: the program, installer and uninstaller are signed."""
        folder = self.folder / "signing"
        folder.mkdir()
        key, cert, bundle = folder / "key.pem", folder / "cert.pem", folder / "cert.p12"
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                        "-subj", "/CN=Quenora test signing", "-keyout", str(key), "-out",
                        str(cert)], check=True, capture_output=True)
        subprocess.run(["openssl", "pkcs12", "-export", "-in", str(cert), "-inkey", str(key),
                        "-out", str(bundle), "-passout", "pass:throw away"], check=True,
                       capture_output=True)
        env = {**unsigned_environment(), "QUENORA_SIGN_PKCS12": str(bundle),
               "QUENORA_SIGN_PASSWORD": "throw away"}
        # A build folder of its own: the program as built, signed as
        # scripts/build-windows.sh signs it.
        build = folder / "build"
        build.mkdir()
        shutil.copy(self.build / "CMakeCache.txt", build)
        # Unsigned to start with, whatever the build was given.
        if subprocess.run(["osslsigncode", "remove-signature", "-in", str(self.exe), "-out",
                           str(build / "quenora.exe")], capture_output=True).returncode != 0:
            shutil.copy(self.exe, build)
        installer = folder / "signed-setup.exe"
        command = ["bash", str(ROOT / "scripts/build-installer.sh"), str(build), "--output",
                   str(installer), "--test-bootstrapper", str(self.fake)]
        done = subprocess.run(command, env=env, capture_output=True, text=True)
        check(done.returncode != 0 and not installer.exists(),
              "an installer was built around an unsigned quenora.exe")
        subprocess.run(["bash", str(ROOT / "scripts/sign-windows.sh"), str(build / "quenora.exe")],
                       env=env, check=True, capture_output=True)
        done = subprocess.run(command, env=env, capture_output=True, text=True)
        check(done.returncode == 0, f"build-installer.sh failed: {done.stderr.strip()}")

        def signed(path):
            return subprocess.run(["osslsigncode", "verify", "-CAfile", str(cert), "-in",
                                   str(path)], capture_output=True).returncode == 0

        check(not signed(self.exe), "the check sees a signature on the unsigned program")
        check(signed(build / "quenora.exe"), "quenora.exe is not signed")
        check(signed(installer), "the installer is not signed")
        self.set_runtime({"HKCU": INSTALLED_VERSION})
        self.install(installer)
        for path in (self.program, self.uninstaller):
            check(signed(self.wine.unix_path(path)), f"the installed {path} is not signed")
        self.uninstall()
        self.check_uninstalled()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build-dir", default="build-win")
    parser.add_argument("--wine", default=shutil.which("wine64") or "/usr/lib/wine/wine64")
    parser.add_argument("--wineserver",
                        default=shutil.which("wineserver") or "/usr/lib/wine/wineserver")
    parser.add_argument("--only", nargs="+", help="run only these tests (test_* names)")
    args = parser.parse_args()
    start = time.monotonic()
    failed = 0
    with tempfile.TemporaryDirectory(prefix="quenora-installer.",
                                     ignore_cleanup_errors=True) as folder:
        try:
            test = InstallerTest(args, Path(folder))
        except Failure as failure:
            print(f"installer_test: FAILED: {failure}", file=sys.stderr)
            return 1
        try:
            names = ("test_install_and_uninstall", "test_runtime_cases", "test_download",
                     "test_download_fails", "test_uninstall_keeps_web_view_data",
                     "test_uninstall_removes_web_view_data_when_asked",
                     "test_removing_data_waits_for_the_browser",
                     "test_loader_is_carried_beside_the_program",
                     "test_running_program_is_refused", "test_signed_build")
            for name in names:
                if args.only and name not in args.only:
                    continue
                try:
                    getattr(test, name)()
                    print(f"installer_test: {name} passed")
                except Failure as failure:
                    failed += 1
                    print(f"installer_test: {name} FAILED: {failure}", file=sys.stderr)
        finally:
            test.close()
    print(f"installer_test: {'FAILED' if failed else 'passed'} in {time.monotonic() - start:.1f} s")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
