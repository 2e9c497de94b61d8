#!/usr/bin/env python3
"""Quenora's MSI under Wine's msiexec.

The MSI built by scripts/build-msi.sh is checked as a file (the program in it
differs from the NSIS installer's in the bundle-type marker only) and then
installed, upgraded and uninstalled silently in a Wine prefix of its own
(removed afterwards): the program in Program Files\\Quenora, the Start-menu
shortcut, the per-machine product registration and the installed-programs
entry with its version and icon; an older MSI is upgraded in place by a newer
one and a downgrade is refused with the MSI's message; uninstalling leaves
nothing of the package, and leaves the user's WebView2 profile. The installed program starts to its missing-runtime
dialog and ends with exit code 101 (tests/win32/program_window.py). With a
throw-away certificate the MSI and the program in it are signed.

  msi_test.py [--build-dir build-win] [--wine WINE] [--wineserver WINESERVER]
              [--only TEST_NAME ...]
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from installer_test import (ROOT, Failure, Wine, check, icon_images, read_shortcut,  # noqa: E402
                            unsigned_environment, version_of)

PREFIX = b"__KAVRA_BUNDLE_TYPE_VAR_"
UPGRADE_CODE = "{78975097-EA97-498A-9F08-ED102B24F54C}"
UNINSTALL_KEYS = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
PRODUCTS_KEY = r"HKLM\Software\Classes\Installer\Products"
INSTALL_DIR = r"C:\Program Files\Quenora"
PROGRAM = INSTALL_DIR + r"\quenora.exe"
DOWNGRADE_MESSAGE = "A newer version of Quenora is already installed."
# Windows Installer's exit codes (under Wine, a Linux exit status holds
# their low byte only).
SUCCESS = 0
FATAL_ERROR = 1603
# The WebView2 runtime's registration the program and the NSIS installer read.
RUNTIME_KEY = (r"HKLM\SOFTWARE\Microsoft\EdgeUpdate\Clients"
               r"\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}")


def msi_table(msi, table):
    """The rows of one table of an MSI as dicts, read with msitools."""
    done = subprocess.run(["msiinfo", "export", str(msi), table], capture_output=True, text=True)
    check(done.returncode == 0, f"msiinfo export {table} failed: {done.stderr.strip()}")
    lines = done.stdout.splitlines()
    names = lines[0].split("\t")
    return [dict(zip(names, line.split("\t"))) for line in lines[3:]]


def build_msi(build, output, version, env=None):
    done = subprocess.run(["bash", str(ROOT / "scripts/build-msi.sh"), str(build), "--output",
                           str(output), "--version", version], capture_output=True, text=True,
                          env=env or unsigned_environment())
    check(done.returncode == 0, f"build-msi.sh failed: {done.stderr.strip()}")


class MsiTest:

    def __init__(self, args, folder):
        self.args = args
        self.folder = folder
        self.build = Path(args.build_dir).resolve()
        self.exe = self.build / "quenora.exe"
        check(self.exe.is_file(), f"no {self.exe}: build the Windows program first")
        self.version = version_of(self.build)
        self.msi = self.build / f"quenora-{self.version}-x64.msi"
        if not self.msi.is_file():
            build_msi(self.build, self.msi, self.version)
        self.msi_program = self.build / "quenora-msi.exe"
        # The upgrade's older and newer versions, built from the same program.
        self.older = folder / "older" / "quenora-0.9.0-x64.msi"
        self.newer = folder / "newer" / "quenora-1.1.0-x64.msi"
        build_msi(self.build, self.older, "0.9.0")
        build_msi(self.build, self.newer, "1.1.0")
        self.wine = Wine(args.wine, args.wineserver, folder)

    def close(self):
        self.wine.close()

    # -- helpers -------------------------------------------------------------

    def msiexec(self, *arguments):
        """Runs msiexec silently with a log; returns (exit code, log text)."""
        log = self.folder / "msiexec.log"
        log.unlink(missing_ok=True)
        status = self.wine.start("msiexec", *arguments, "/qn", "/l*v",
                                 self.wine.windows_path(log))
        self.wine.wait_for_processes()
        text = log.read_bytes().decode("utf-8", "replace") if log.exists() else ""
        return status, text

    def install(self, msi):
        status, log = self.msiexec("/i", self.wine.windows_path(msi))
        check(status == SUCCESS, f"msiexec /i {msi.name} ended with {status}")
        return log

    def uninstall(self, msi):
        status, _ = self.msiexec("/x", self.wine.windows_path(msi))
        check(status == SUCCESS, f"msiexec /x {msi.name} ended with {status}")

    def products(self):
        """{product code: values} of the installed-programs entries of Quenora."""
        done = self.wine.run(self.wine.wine, "reg", "query", UNINSTALL_KEYS, "/reg:64",
                             check_status=False)
        found = {}
        for line in done.stdout.splitlines():
            key = line.strip()
            if not key.upper().startswith(UNINSTALL_KEYS.upper().replace("HKLM", "HKEY_LOCAL_MACHINE")):
                continue
            values = self.wine.query(key)
            if values and values.get("DisplayName", ("", ""))[1] == "Quenora":
                found[key.rsplit("\\", 1)[1]] = values
        return found

    def shortcut(self):
        """The Start-menu folder's Quenora.lnk: Wine's msi puts a per-machine
        package's shortcuts in the installing user's Start menu, where
        Windows takes the all-users one (ProgramMenuFolder with ALLUSERS=1),
        so both are looked in."""
        candidates = [
            self.wine.unix_path(r"C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Quenora.lnk"),
            self.wine.unix_path(rf"C:\users\{self.wine.user}\AppData\Roaming\Microsoft\Windows"
                                r"\Start Menu\Programs\Quenora.lnk")]
        present = [p for p in candidates if p.exists()]
        check(len(present) <= 1, f"two shortcuts: {present}")
        return present[0] if present else None

    def check_installed(self, version):
        program = self.wine.unix_path(PROGRAM)
        check(program.is_file(), f"no {PROGRAM}")
        check(program.read_bytes() == self.msi_program.read_bytes(),
              "the installed quenora.exe is not the MSI's program")
        entries = self.products()
        check(len(entries) == 1, f"expected one installed-programs entry, found {list(entries)}")
        code, values = next(iter(entries.items()))
        for name, expected in (("DisplayVersion", version), ("Publisher", "Quenora")):
            check(values.get(name, ("", ""))[1] == expected,
                  f"{name} of the entry is {values.get(name)}, not {expected}")
        check("/X" + code in values.get("UninstallString", ("", ""))[1],
              f"the entry's uninstall command is {values.get('UninstallString')}")
        # Registered for the machine, with the product's icon (what the
        # installed-programs list shows).
        packed = self.packed(code)
        product = self.wine.query(PRODUCTS_KEY + "\\" + packed)
        check(product is not None, f"no per-machine product registration {packed}")
        icon = product.get("ProductIcon", ("", ""))[1]
        check(icon.lower().endswith("quenora.ico"), f"the product's icon is {icon!r}")
        icon_file = self.wine.unix_path(icon).read_bytes()
        check(all(image in icon_file for image in icon_images(ROOT / "resources/icons/icon.ico")),
              "the product's icon is not the program's")
        link = self.shortcut()
        check(link is not None, "no Start-menu shortcut Quenora.lnk")
        target, _, _, arguments = read_shortcut(link)
        check(target == PROGRAM and arguments == "", f"the shortcut runs {target} {arguments}")
        return code

    @staticmethod
    def packed(code):
        """A product code as the installer's registry keys write it."""
        hex_digits = code.strip("{}").replace("-", "")
        parts = [hex_digits[0:8], hex_digits[8:12], hex_digits[12:16]]
        packed = "".join(p[::-1] for p in parts)
        rest = hex_digits[16:]
        packed += "".join(rest[i + 1] + rest[i] for i in range(0, len(rest), 2))
        return packed

    def check_uninstalled(self):
        check(self.products() == {}, f"installed-programs entries left: {list(self.products())}")
        check(self.shortcut() is None, "the shortcut is left")
        check(not self.wine.unix_path(INSTALL_DIR).exists(), f"{INSTALL_DIR} is left")
        check(self.wine.query(r"HKLM\Software\Quenora") is None, r"HKLM\Software\Quenora is left")
        done = self.wine.run(self.wine.wine, "reg", "query", PRODUCTS_KEY, "/reg:64",
                             check_status=False)
        check("Quenora" not in done.stdout, "a product registration is left")
        strays = [str(p) for p in (self.wine.prefix / "drive_c").rglob("*")
                  if "quenora" in p.name.lower()]
        check(not strays, f"left behind: {strays}")

    # -- tests ---------------------------------------------------------------

    def test_marker_is_the_only_difference(self):
        """The MSI's program is the NSIS installer's with "MSI" for "NSS"."""
        nsis, msi = self.exe.read_bytes(), self.msi_program.read_bytes()
        check(len(nsis) == len(msi), "the two programs differ in length")
        markers = [m.start() for m in re.finditer(re.escape(PREFIX) + rb"[\x21-\x7e]{3}\0", nsis)]
        check(len(markers) == 1 and nsis[markers[0]:].startswith(PREFIX + b"NSS\0"),
              f"the built program has no single NSS marker ({len(markers)} markers)")
        marker = markers[0]
        code = marker + len(PREFIX)
        differing = [i for i in range(len(nsis)) if nsis[i] != msi[i]]
        check(differing and all(code <= i < code + 3 for i in differing),
              f"the programs differ at {differing[:10]}, not only in the marker's code at {code}")
        check(msi[code:code + 3] == b"MSI", f"the MSI's program carries {msi[code:code + 3]!r}")
        print(f"msi_test: the programs differ in {len(differing)} bytes at offsets "
              f"{differing} (the marker's code, NSS -> MSI)")
        # The file inside the MSI is that program.
        unpacked = self.folder / "unpacked"
        subprocess.run(["msiextract", "-C", str(unpacked), str(self.msi)], check=True,
                       capture_output=True)
        inside = list(unpacked.rglob("quenora.exe"))
        check(len(inside) == 1 and inside[0].read_bytes() == msi,
              "the MSI does not hold quenora-msi.exe")
        properties = {row["Property"]: row["Value"] for row in msi_table(self.msi, "Property")}
        check(properties.get("ALLUSERS") == "1", "the MSI does not install per machine")
        check(properties.get("UpgradeCode") == UPGRADE_CODE,
              f"the upgrade code is {properties.get('UpgradeCode')}")

    def test_install_and_uninstall(self):
        self.install(self.msi)
        self.check_installed(self.version)
        self.uninstall(self.msi)
        self.check_uninstalled()

    def test_installs_with_or_without_runtime(self):
        """The MSI does not look for the WebView2 runtime: it installs the
        same with one and without; the program explains when it starts."""
        for version in (None, "146.0.3856.62"):
            if version:
                self.wine.run(self.wine.wine, "reg", "add", RUNTIME_KEY, "/v", "pv", "/d", version,
                              "/f", "/reg:32")
            try:
                self.install(self.msi)
                self.check_installed(self.version)
                self.uninstall(self.msi)
                self.check_uninstalled()
            finally:
                self.wine.run(self.wine.wine, "reg", "delete", RUNTIME_KEY, "/f", "/reg:32",
                              check_status=False)

    def test_uninstall_keeps_user_data(self):
        """The program's WebView2 profile is the user's, not the package's:
        uninstalling removes what the MSI installed and leaves the profile
        (here beside the program, where it is kept when that folder can be
        written) with its folder."""
        self.install(self.msi)
        profile = self.wine.unix_path(PROGRAM + ".WebView2")
        cookies = profile / "EBWebView" / "Default" / "Network" / "Cookies"
        cookies.parent.mkdir(parents=True)
        cookies.write_bytes(b"the user's sign-in")
        self.uninstall(self.msi)
        check(cookies.read_bytes() == b"the user's sign-in", "the user's profile is gone")
        left = sorted(str(p.relative_to(self.wine.unix_path(INSTALL_DIR)))
                      for p in self.wine.unix_path(INSTALL_DIR).rglob("*") if p.is_file())
        check(left == ["quenora.exe.WebView2/EBWebView/Default/Network/Cookies"],
              f"left in the install folder: {left}")
        check(self.products() == {} and self.shortcut() is None,
              "the entry or the shortcut is left")
        shutil.rmtree(profile)
        self.wine.unix_path(INSTALL_DIR).rmdir()
        self.check_uninstalled()

    def test_upgrade_and_downgrade(self):
        self.install(self.older)
        older_code = self.check_installed("0.9.0")
        self.install(self.msi)
        code = self.check_installed(self.version)
        check(code != older_code, "the upgrade kept the older product code")
        # Refused by the MSI's launch condition, with its message. (Wine's
        # msiexec shows that message only with a user interface, and writes
        # it to no log: the test reads it from the MSI.)
        conditions = msi_table(self.older, "LaunchCondition")
        check(any(row["Condition"] == "NOT WIX_DOWNGRADE_DETECTED" and
                  row["Description"].startswith(DOWNGRADE_MESSAGE) for row in conditions),
              f"the MSI's launch conditions: {conditions}")
        status, log = self.msiexec("/i", self.wine.windows_path(self.older))
        # The exit code reaches Linux cut to its low byte.
        check(status == FATAL_ERROR & 0xFF, f"the downgrade ended with {status}, not "
              f"{FATAL_ERROR} ({FATAL_ERROR & 0xFF} here)")
        check("WIX_DOWNGRADE_DETECTED = {" in log, "the downgrade was not detected")
        self.check_installed(self.version)
        self.install(self.newer)
        self.check_installed("1.1.0")
        self.uninstall(self.newer)
        self.check_uninstalled()

    def test_installed_program_starts(self):
        """The installed program opens its window and, with no WebView2
        runtime under Wine, its dialog, then ends with exit code 101."""
        self.install(self.msi)
        try:
            program = self.wine.unix_path(PROGRAM)
            done = subprocess.run(
                [sys.executable, str(ROOT / "tests/win32/program_window.py"), "--wine",
                 self.args.wine, "--program", str(program), "--screenshot",
                 str(self.folder / "msi-program.png")], capture_output=True, text=True,
                timeout=300)
            check(done.returncode == 0, f"program_window.py: {done.stderr.strip()}")
        finally:
            self.uninstall(self.msi)
        self.check_uninstalled()

    def test_signed_build(self):
        """A certificate given: the MSI and the program in it are signed."""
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
        signed_msi = folder / "out" / "quenora-signed.msi"
        build_msi(self.build, signed_msi, self.version, env=env)

        def signed(path):
            return subprocess.run(["osslsigncode", "verify", "-CAfile", str(cert), "-in",
                                   str(path)], capture_output=True).returncode == 0

        check(signed(signed_msi), "the MSI is not signed")
        unpacked = folder / "unpacked"
        subprocess.run(["msiextract", "-C", str(unpacked), str(signed_msi)], check=True,
                       capture_output=True)
        inside = list(unpacked.rglob("quenora.exe"))
        check(len(inside) == 1 and signed(inside[0]), "the program in the MSI is not signed")
        check(PREFIX + b"MSI\0" in inside[0].read_bytes(),
              "the signed program lacks the MSI marker")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build-dir", default="build-win")
    parser.add_argument("--wine", default=shutil.which("wine64") or "/usr/lib/wine/wine64")
    parser.add_argument("--wineserver",
                        default=shutil.which("wineserver") or "/usr/lib/wine/wineserver")
    parser.add_argument("--only", nargs="+", help="run only these tests (test_* names)")
    args = parser.parse_args()
    names = ("test_marker_is_the_only_difference", "test_install_and_uninstall",
             "test_installs_with_or_without_runtime", "test_uninstall_keeps_user_data",
             "test_upgrade_and_downgrade",
             "test_installed_program_starts", "test_signed_build")
    unknown = [n for n in args.only or () if n not in names]
    if unknown:
        print(f"msi_test: unknown tests {unknown}; known: {', '.join(names)}", file=sys.stderr)
        return 2
    start = time.monotonic()
    failed = 0
    with tempfile.TemporaryDirectory(prefix="quenora-msi.", ignore_cleanup_errors=True) as folder:
        try:
            test = MsiTest(args, Path(folder))
        except Failure as failure:
            print(f"msi_test: FAILED: {failure}", file=sys.stderr)
            return 1
        try:
            for name in names:
                if args.only and name not in args.only:
                    continue
                try:
                    getattr(test, name)()
                    print(f"msi_test: {name} passed")
                except Failure as failure:
                    failed += 1
                    print(f"msi_test: {name} FAILED: {failure}", file=sys.stderr)
        finally:
            test.close()
    print(f"msi_test: {'FAILED' if failed else 'passed'} in {time.monotonic() - start:.1f} s")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
