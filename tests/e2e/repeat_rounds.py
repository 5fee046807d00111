"""Runs the end-to-end tests round after round and reports how often each one failed.

    python3 tests/e2e/repeat_rounds.py --build-dir build --rounds 20 --jobs 2 [--exclude REGEX]

Each round is one `ctest -R ^e2e_` over the built tree. The log of every failing round is
kept as <build>/test-repeat/round-<n>.log; the exit status is 1 when anything failed.
"""

import argparse
import collections
import os
import re
import shutil
import subprocess
import sys
import time

RESULT = re.compile(r"Test\s+#\d+: (\S+) \.+\s*(\*\*\*)?(\w+)")
CASE = re.compile(r"^(?:FAIL|ERROR): (\S+) \((\S+)\)(.*)$", re.M)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", default="build")
    parser.add_argument("--rounds", type=int, default=20)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--exclude", default="", help="a ctest -E pattern of tests to leave out")
    args = parser.parse_args()

    logs = os.path.join(args.build_dir, "test-repeat")
    shutil.rmtree(logs, ignore_errors=True)
    os.makedirs(logs)
    runs = collections.Counter()
    failures = collections.Counter()
    cases = collections.Counter()
    started = time.monotonic()
    for round_number in range(1, args.rounds + 1):
        result = subprocess.run(
            ["ctest", "--test-dir", args.build_dir, "-R", "^e2e_", "-j", str(args.jobs),
             "--output-on-failure"] + (["-E", args.exclude] if args.exclude else []),
            capture_output=True, text=True)
        output = result.stdout + result.stderr
        seen = RESULT.findall(output)
        if not seen:
            sys.exit(f"round {round_number}: no end-to-end tests ran:\n{output}")
        failed = [name for name, _, verdict in seen if verdict != "Passed"]
        for name, _, _ in seen:
            runs[name] += 1
        for name in failed:
            failures[name] += 1
        for method, where, sub in CASE.findall(output):
            cases[f"{where.rsplit('.', 1)[0]}.{method}{sub}"] += 1
        if failed or result.returncode != 0:
            with open(os.path.join(logs, f"round-{round_number}.log"), "w") as f:
                f.write(output)
        print(f"round {round_number}/{args.rounds}: {len(seen) - len(failed)} passed, "
              f"{len(failed)} failed{': ' + ', '.join(failed) if failed else ''} "
              f"({time.monotonic() - started:.0f} s so far)", flush=True)

    print(f"\n{args.rounds} rounds, {args.jobs} jobs, {time.monotonic() - started:.0f} s:")
    for name in sorted(runs):
        print(f"  {name:40} {failures[name]:3} failed of {runs[name]}")
    for case, count in sorted(cases.items()):
        print(f"    {case}: {count}")
    total = sum(failures.values())
    print(f"test-repeat: {total} failures in {sum(runs.values())} test runs")
    sys.exit(1 if total else 0)


if __name__ == "__main__":
    main()
