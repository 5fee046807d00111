#!/usr/bin/env python3
"""Writes the screen pictures of README.md from the real programs, run in tmux at 80 x 25.

Each picture in the README sits in a ```text block right after a marker line
    <!-- screen: NAME -->
and is the text of the screen, rows trimmed on the right, blank rows at the bottom left out.

    scripts/update-readme-screens.py           rewrite the pictures in README.md
    scripts/update-readme-screens.py --check   only compare; exit 1 and show the difference

The programs are taken from DITDAH_BUILD_DIR (default: build/).
"""

import argparse
import difflib
import os
import re
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

from tmux_harness import TmuxSession, build_path  # noqa: E402

README = os.path.join(ROOT, "README.md")
BLOCK = re.compile(r"(<!-- screen: (?P<name>[\w-]+) -->\n```text\n)(?P<body>.*?)(```)", re.S)


def _picture(rows):
    lines = [r.rstrip() for r in rows]
    while lines and not lines[-1]:
        lines.pop()
    return "\n".join(lines) + "\n"


def _quiet_env(workdir):
    # No sound device, so the capture is the same on every machine and nothing is heard.
    conf = os.path.join(workdir, ".no-sound.conf")
    with open(conf, "w") as f:
        f.write("pcm.!default { type hw card 99 }\n")
    return {"ALSA_CONFIG_PATH": conf, "PULSE_SERVER": "unix:/nonexistent"}


def _menu(program, prompt_row):
    with tempfile.TemporaryDirectory(prefix="ditdah-readme-") as workdir:
        with TmuxSession([build_path(program)], cwd=workdir, env=_quiet_env(workdir)) as s:
            rows = s.wait_for("Enter your choice:", timeout=10, row=prompt_row)
            s.send_keys("q")
            s.wait_for("Press any key to continue.", timeout=10)
            s.send_keys("Enter")
            s.wait_until(s.is_dead, 10, "the program to end")
            return _picture(rows)


SCREENS = {
    "ditdah1-main-menu": lambda: _menu("ditdah1", 21),
    "ditdah2-main-menu": lambda: _menu("ditdah2", 16),
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare only; change nothing")
    args = parser.parse_args()

    with open(README) as f:
        text = f.read()
    found = {m.group("name") for m in BLOCK.finditer(text)}
    problems = [f"README.md has no picture '{name}'" for name in SCREENS if name not in found]
    problems += [f"README.md has a picture '{name}' that no program makes"
                 for name in found if name not in SCREENS]
    captured = {name: make() for name, make in SCREENS.items() if name in found}

    def replace(m):
        name = m.group("name")
        new = captured.get(name, m.group("body"))
        if new != m.group("body"):
            diff = difflib.unified_diff(m.group("body").splitlines(), new.splitlines(),
                                        "README.md", "screen", lineterm="")
            problems.append(f"picture '{name}' differs from the screen:\n" + "\n".join(diff))
        return m.group(1) + new + m.group(4)

    updated = BLOCK.sub(replace, text)
    if args.check:
        for p in problems:
            print(p)
        return 1 if problems else 0
    if updated != text:
        with open(README, "w") as f:
            f.write(updated)
        print("README.md: pictures updated")
    missing = [p for p in problems if "differs" not in p]
    for p in missing:
        print(p)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
