#!/usr/bin/env python3
"""The README's table of Debian packages names exactly what scripts/install-deps.sh installs,
row by row: building, testing, the Debian package, benchmarks, the Debian 13 leg."""

import os
import re
import subprocess
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
ROWS = {"building": "build", "testing": "test", "the Debian package": "package", "benchmarks": "bench",
        "the Debian 13 leg": "debian13"}


def main():
    with open(os.path.join(ROOT, "README.md")) as f:
        readme = f.read()
    table = {}
    for first, packages in re.findall(r"^\| ([^|]+?) \| ([^|]+?) \|$", readme, re.MULTILINE):
        for start, group in ROWS.items():
            if first.startswith(start + " ("):
                table[group] = packages.split()
    faults = []
    for group in ROWS.values():
        listed = subprocess.run([os.path.join(ROOT, "scripts", "install-deps.sh"), "--list", group],
                                capture_output=True, text=True, check=True).stdout.split()
        if table.get(group) != listed:
            faults.append(f"{group}: README has {table.get(group)}, install-deps.sh {listed}")
    for fault in faults:
        print(fault)
    if not faults:
        print("README package table agrees with scripts/install-deps.sh")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
