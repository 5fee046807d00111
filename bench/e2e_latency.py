#!/usr/bin/env python3
"""Whole-process latency through tmux: start to first complete screen, and key to screen.

Runs build/terminal_demo (or --program) in a private tmux server at 80 x 25 and watches the
pane's output through a tmux control-mode client, which reports each piece of output the
moment tmux reads it, so no screen polling blurs the figures.

  start to first screen: respawn the program, until its last row ("bottom row") arrives.
  key to screen: send-keys, until the program's answer arrives (Esc waits out the Esc delay).

Targets: start under 50 ms, key under 30 ms (Esc included). --check exits 1 when missed.
"""

import argparse
import os
import select
import shlex
import statistics
import subprocess
import sys
import tempfile
import time
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))
CONFIG = """\
set -g default-terminal tmux-256color
set -g escape-time 0
set -g status off
set -g remain-on-exit on
"""


class ControlClient:
    def __init__(self, program, env):
        self.socket = "ditdah-bench-" + uuid.uuid4().hex[:10]
        self.tmp = tempfile.mkdtemp(prefix="ditdah-bench-")
        self.config = os.path.join(self.tmp, "tmux.conf")
        with open(self.config, "w") as f:
            f.write(CONFIG)
        self.base = ["tmux", "-L", self.socket, "-f", self.config]
        args = ["new-session", "-d", "-s", "bench", "-x", "80", "-y", "25"]
        for key, value in env.items():
            args += ["-e", f"{key}={value}"]
        subprocess.run(self.base + args + ["sleep 1000"], check=True)
        subprocess.run(self.base + ["set", "-g", "window-size", "manual"], check=True)
        self.program = program
        self.proc = subprocess.Popen(self.base + ["-C", "attach", "-t", "bench"],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0)
        self.buffer = b""
        time.sleep(0.2)
        self.drain(0.1)

    def command(self, line):
        self.proc.stdin.write(line.encode() + b"\n")

    def lines(self, timeout):
        """Lines of control output that arrive within `timeout` seconds, with their times."""
        deadline = time.monotonic() + timeout
        fd = self.proc.stdout.fileno()
        while True:
            while b"\n" in self.buffer:
                line, self.buffer = self.buffer.split(b"\n", 1)
                yield time.monotonic(), line
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                return
            ready, _, _ = select.select([fd], [], [], remaining)
            if not ready:
                return
            chunk = os.read(fd, 65536)
            if not chunk:
                return
            self.buffer += chunk

    def drain(self, quiet):
        for _ in self.lines(quiet):
            pass

    def wait_output(self, needle=None, timeout=2.0):
        """Time of the first pane output (holding `needle`, if given)."""
        for when, line in self.lines(timeout):
            if line.startswith(b"%output") and (needle is None or needle in line):
                return when
        raise RuntimeError(f"no output {needle!r} within {timeout} s")

    def close(self):
        try:
            self.proc.stdin.close()
            self.proc.wait(timeout=2)
        except Exception:
            self.proc.kill()
        subprocess.run(self.base + ["kill-server"], capture_output=True)


def summary(name, samples_ms, target_ms):
    samples_ms = sorted(samples_ms)
    p95 = samples_ms[min(len(samples_ms) - 1, int(0.95 * len(samples_ms)))]
    ok = p95 < target_ms
    print(f"{name:36s} median {statistics.median(samples_ms):6.1f} ms  p95 {p95:6.1f} ms  "
          f"max {samples_ms[-1]:6.1f} ms  (target < {target_ms} ms: {'ok' if ok else 'MISSED'})")
    return ok


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build-dir", default=os.environ.get(
        "DITDAH_BUILD_DIR", os.path.join(HERE, "..", "build")))
    parser.add_argument("--program", help="default: <build-dir>/terminal_demo")
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--check", action="store_true", help="exit 1 when a target is missed")
    args = parser.parse_args()
    program = args.program or os.path.join(args.build_dir, "terminal_demo")

    client = ControlClient(program, {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})
    ok = True
    try:
        name = os.path.basename(program)
        ditdah1 = name in ("ditdah1", "ditdah2")
        starts = []
        for _ in range(args.runs):
            sent = time.monotonic()
            client.command("respawn-pane -k -t bench " + shlex.quote(program))
            starts.append((client.wait_output(b"choice" if ditdah1 else b"bottom row") - sent) * 1000)
            client.drain(0.05)
        ok &= summary("start to first screen", starts, 50)

        if name == "ditdah1":
            # Each measured key changes the screen: R opens the defaults dialogue and N closes
            # it; Esc leaves the rates menu that T opened before it.
            keys = {"ordinary key (R, N)": (None, ["r", "n"]), "Esc (from a menu)": ("t", ["Escape"])}
        elif name == "ditdah2":
            # H opens the help screen and any key leaves it.
            keys = {"ordinary key (H, X)": (None, ["h", "x"]), "Esc (from help)": ("h", ["Escape"])}
        else:
            keys = {"ordinary key (a)": (None, ["a"]), "function key (F1/F2)": (None, ["F1", "F2"]),
                    "cursor key (Up/Down)": (None, ["Up", "Down"]), "Esc": (None, ["Escape"])}
        for name, (before, names) in keys.items():
            samples = []
            for i in range(args.runs):
                if before:
                    client.command(f"send-keys -t bench {before}")
                    client.wait_output()
                    client.drain(0.05)
                sent = time.monotonic()
                client.command(f"send-keys -t bench {names[i % len(names)]}")
                samples.append((client.wait_output() - sent) * 1000)
                client.drain(0.03)
            ok &= summary("key to screen, " + name, samples, 30)
    finally:
        client.close()
    return 0 if ok or not args.check else 1


if __name__ == "__main__":
    sys.exit(main())
