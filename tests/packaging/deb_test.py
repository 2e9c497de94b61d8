#!/usr/bin/env python3
"""The Debian package, end to end, on this machine's own system (as root):

    deb_test.py --build-dir BUILD

BUILD is a GTK build with http://127.0.0.1:47801/ compiled in. The test
packages its program with scripts/build-deb.sh (twice: the two packages must
be the same bytes), runs lintian on it (no errors), installs it with
`apt-get install ./quenora_….deb`, starts the installed /usr/bin/quenora
under Xvfb and openbox on a test page of the loopback server and checks the
bridge's answers there (the version, and "deb" for the bundle type), then
removes and purges the package and checks that nothing of it is left.

A package left installed by an earlier run that was killed is purged first.
The package is purged on every way out."""

import argparse
import os
import subprocess
import sys
import tempfile
import traceback
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
sys.path.insert(0, str(HERE.parent / "e2e"))
import e2e_session as session  # noqa: E402

REPORT_TIMEOUT = 60     # the first page load starts WebKit's processes
APT_LOCK_WAIT = "300"   # seconds another apt run may hold the lock
PACKAGE = "quenora"


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, **kwargs)


def apt(*args):
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    return run(["apt-get", "-o", f"DPkg::Lock::Timeout={APT_LOCK_WAIT}", "-y", "-q", *args],
               env=env)


def status():
    """dpkg's status of the package: "install ok installed", "deinstall ok
    config-files", ... or None when dpkg knows nothing of it."""
    r = run(["dpkg-query", "-W", "-f=${Status}", PACKAGE])
    return r.stdout.strip() if r.returncode == 0 and r.stdout.strip() else None


def installed():
    s = status()
    return s is not None and not s.endswith("not-installed")


def package_paths(deb):
    """The absolute paths the package holds, as (path, is_dir)."""
    out = run(["dpkg-deb", "--contents", deb], check=True).stdout
    paths = []
    for line in out.splitlines():
        fields = line.split(None, 5)
        name = fields[5].split(" -> ")[0]
        path = "/" + name.lstrip("./").rstrip("/")
        if path != "/":
            paths.append((path, fields[0].startswith("d")))
    return paths


class Check:
    def __init__(self):
        self.failures = []

    def true(self, condition, what):
        if not condition:
            self.failures.append(what)
        return bool(condition)

    def equal(self, actual, expected, what):
        return self.true(actual == expected, f"{what}: expected {expected!r}, got {actual!r}")


def build_package(build, output):
    r = run(["bash", str(ROOT / "scripts" / "build-deb.sh"), "--build-dir", build,
             "--output", str(output)], cwd=ROOT)
    if r.returncode != 0:
        raise session.SetupError(f"build-deb.sh failed ({r.returncode}):\n{r.stdout}{r.stderr}")


def check_package(c, deb, again):
    c.true(deb.read_bytes() == again.read_bytes(),
           "two builds of the package from the same build are not the same bytes")
    fields = run(["dpkg-deb", "--field", str(deb)], check=True).stdout
    c.true("\nDepends: " in "\n" + fields and "libwebkit2gtk-4.1-0" in fields,
           f"the package's dependencies do not name WebKitGTK:\n{fields}")
    names = {p for p, _ in package_paths(deb)}
    for expected in ("/usr/bin/quenora", "/usr/share/applications/quenora.desktop",
                     "/usr/share/icons/hicolor/48x48/apps/quenora.png",
                     "/usr/share/icons/hicolor/256x256/apps/quenora.png",
                     "/usr/share/doc/quenora/copyright"):
        c.true(expected in names, f"the package lacks {expected}")
    c.true(any(p.startswith("/usr/lib/") and p.endswith("/quenora/quenora-webext.so")
               for p in names), "the package lacks /usr/lib/<triplet>/quenora/quenora-webext.so")
    r = run(["lintian", "--fail-on", "error", "--tag-display-limit", "0", str(deb)])
    c.true(r.returncode == 0, f"lintian reports errors ({r.returncode}):\n{r.stdout}{r.stderr}")
    if r.stdout.strip():
        print("lintian (no errors):\n" + r.stdout.rstrip(), flush=True)


def check_installed_program(c):
    program = "/usr/bin/quenora"
    with open(program, "rb") as f:
        data = f.read()
    c.true(b"__KAVRA_BUNDLE_TYPE_VAR_DEB\0" in data, "the installed program lacks the DEB marker")
    with session.XSession() as x, session.Servers() as servers:
        servers.prepare(("page", "package.html"))
        with session.Program(program, x.env()) as p:
            report = servers.reports.wait("package", REPORT_TIMEOUT, exited=p.exited)
            if not c.true(report is not None, "the installed program's page reported nothing "
                          f"(program {'ended' if p.exited() else 'running'}); its standard "
                          f"error:\n{p.stderr()}"):
                return
            window = x.window_of(p.pid)
            c.true(window is not None and window[4] == "Quenora",
                   f"the installed program's window: {window!r}")
    c.equal(report.get("version"), {"ok": True, "value": "1.0.0"}, "version through the bridge")
    c.equal(report.get("name"), {"ok": True, "value": "Quenora"}, "name through the bridge")
    c.equal(report.get("bundle_type"), {"ok": True, "value": "deb"},
            "bundle_type of the installed program")


def remove_and_purge(c, deb, existed_before):
    r = apt("remove", PACKAGE)
    c.true(r.returncode == 0, f"apt-get remove failed:\n{r.stdout}{r.stderr}")
    for path, is_dir in package_paths(deb):
        if not is_dir:
            c.true(not os.path.lexists(path), f"{path} is left after apt-get remove")
    # The package has no configuration files: dpkg forgets it on removal
    # already, and apt-get then has nothing to purge.
    if status() is not None:
        r = apt("purge", PACKAGE)
        c.true(r.returncode == 0, f"apt-get purge failed:\n{r.stdout}{r.stderr}")
    left = status()
    c.true(left in (None, "unknown ok not-installed"),
           f"dpkg's status of the package after the purge: {left!r}")
    c.true(run(["dpkg-query", "-L", PACKAGE]).returncode != 0,
           "dpkg still lists files of the package after the purge")
    for path, is_dir in package_paths(deb):
        if is_dir and path in existed_before:
            continue
        c.true(not os.path.lexists(path), f"{path} is left after apt-get purge")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build-dir", required=True)
    args = parser.parse_args()
    if os.geteuid() != 0:
        print("FAIL deb_package: installing a package needs root (the test command runs as root)")
        return 1
    session.require_tools("dpkg-deb", "dpkg-shlibdeps", "lintian", "apt-get")
    c = Check()
    with tempfile.TemporaryDirectory(prefix="quenora-deb-test-") as folder:
        deb = Path(folder) / "one" / "quenora.deb"
        again = Path(folder) / "two" / "quenora.deb"
        try:
            if installed():
                print("deb_test: purging a quenora package left installed earlier", flush=True)
                apt("purge", PACKAGE)
            build_package(args.build_dir, deb)
            build_package(args.build_dir, again)
            check_package(c, deb, again)
            existed_before = {p for p, is_dir in package_paths(str(deb))
                              if is_dir and os.path.isdir(p)}
            # apt-get takes a local package by a path with a slash in it.
            r = apt("install", str(deb))
            if c.true(r.returncode == 0 and installed(),
                      f"apt-get install {deb} failed:\n{r.stdout}{r.stderr}"):
                check_installed_program(c)
                remove_and_purge(c, str(deb), existed_before)
        except session.SetupError as e:
            c.failures.append(f"setup: {e}")
        except Exception:  # noqa: BLE001 - every failure goes into the report
            c.failures.append(traceback.format_exc())
        finally:
            if installed():
                apt("purge", PACKAGE)
                c.failures.append("the package was still installed at the end: purged")
    return 0 if session.print_outcome("deb_package", c.failures) else 1


if __name__ == "__main__":
    sys.exit(main())
