#!/usr/bin/env python3
"""Writes a package's bundle-type code into a copy of a program.

    bundle_marker.py PROGRAM CODE OUTPUT

The program carries one marker, "__KAVRA_BUNDLE_TYPE_VAR_" and a three-letter
code ending in a zero byte (src/commands/bundle_marker.cpp), which the
`bundle_type` command reads at run time. OUTPUT gets the program's bytes
with that code replaced by CODE (DEB, RPM, APP, MSI or NSS) and nothing else
changed, and the program's file mode. Fails, writing nothing, when the
program holds no such marker or more than one."""

import os
import re
import sys

PREFIX = b"__KAVRA_BUNDLE_TYPE_VAR_"
CODES = {"DEB", "RPM", "APP", "MSI", "NSS"}


def main(argv):
    if len(argv) != 4 or argv[2] not in CODES:
        sys.stderr.write(__doc__.split("\n\n")[1] + "\n")
        sys.stderr.write(f"CODE is one of {', '.join(sorted(CODES))}\n")
        return 2
    program, code, output = argv[1], argv[2].encode(), argv[3]
    with open(program, "rb") as f:
        data = bytearray(f.read())
    found = [m.start() for m in re.finditer(re.escape(PREFIX) + rb"[\x21-\x7e]{3}\x00", data)]
    if len(found) != 1:
        sys.stderr.write(f"bundle_marker: {program} holds {len(found)} bundle-type markers, "
                         "not one\n")
        return 1
    at = found[0] + len(PREFIX)
    data[at:at + 3] = code
    temporary = output + ".marker-tmp"
    with open(temporary, "wb") as f:
        f.write(data)
    os.chmod(temporary, os.stat(program).st_mode & 0o7777)
    os.replace(temporary, output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
