#!/usr/bin/env python3
"""The sound path, side by side with the peer `morse` (Debian), through one private PulseAudio
server with a null sink whose monitor is recorded at the real pace.

  key to tone: a keyboard-source run of ditdah1 in tmux; 20 presses of "e", each timed from
  the moment tmux is told to send it to the first audible sample in the capture; against a
  reference client with a 5 ms stream, triggered the same way half a second later, so the
  capture's own delay cancels. Target: median at most 30 ms above the reference, spread
  (max - min) at most 10 ms.
  cost: CPU ticks (1/100 s, all threads) over 10 s of sending random groups, with morse
  sending random text at the same time on the same server; wake-ups (context switches) a
  second; resident memory during the run and at the menu afterwards. Targets: ticks no more
  than morse's; 12 MB in a run, 10 MB at the menu; at an idle menu 0 ticks and no wake-ups.

Both paths: libpulse (the server answers), and PortAudio through ALSA's pulse plug-in (the
program finds no server at PULSE_SERVER, ALSA's default device names the server itself).
Run as: bench/sound_bench.py BUILD_DIR."""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import uuid

from key_to_tone_stages import report as stage_report, stages
from process_bench import task_counters

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from pulse_null_sink import PulseNullSink as Server  # noqa: E402  the audio tests' own server

RATE = 48000
MAIN_MENU = "(E) Exit this menu and start code practice"


class Tmux:
    def __init__(self, command, env, cwd):
        self.base = ["tmux", "-L", "ditdah-sound-" + uuid.uuid4().hex[:8], "-f", "/dev/null"]
        args = ["new-session", "-d", "-s", "b", "-x", "80", "-y", "25", "-c", cwd]
        for key, value in env.items():
            args += ["-e", f"{key}={value}"]
        subprocess.run(self.base + args + [command], check=True)
        subprocess.run(self.base + ["set", "-g", "escape-time", "0"], check=True)

    def keys(self, *keys):
        subprocess.run(self.base + ["send-keys", "-t", "b"] + list(keys), check=True)

    def text(self):
        return subprocess.run(self.base + ["capture-pane", "-p", "-t", "b"], capture_output=True,
                              text=True).stdout

    def wait(self, needle, seconds=10):
        deadline = time.monotonic() + seconds
        while needle not in self.text():
            if time.monotonic() > deadline:
                raise TimeoutError(f"no {needle!r} on the screen:\n{self.text()}")
            time.sleep(0.02)

    def pid(self):
        out = subprocess.run(self.base + ["display", "-p", "-t", "b", "#{pane_pid}"],
                             capture_output=True, text=True).stdout
        return int(out.strip())

    def close(self):
        subprocess.run(self.base + ["kill-server"], stderr=subprocess.DEVNULL)


def onsets(samples, t0):
    """Machine times of the first audible sample after at least 20 ms of silence."""
    found, quiet = [], RATE
    for n, x in enumerate(samples):
        if abs(x) > 0.01:
            if quiet >= RATE // 50:
                found.append(t0 + n / RATE)
            quiet = 0
        else:
            quiet += 1
    return found


def first_after(times, start, window=0.4):
    later = [t for t in times if start <= t < start + window]
    return later[0] - start if later else None


def resident(pid):
    with open(f"/proc/{pid}/status") as f:
        fields = dict(line.split(":", 1) for line in f if ":" in line)
    pss = 0
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    pss = int(line.split()[1])
    except OSError:
        pass
    return int(fields["VmRSS"].split()[0]) / 1024, pss / 1024


def ticks(pid):
    """User and system ticks of the whole process, ended threads included."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def cost(pid, seconds):
    """Ticks over `seconds`, and context switches a second of the threads that lived
    throughout."""
    t0, (_, sw0) = ticks(pid), task_counters(pid)
    time.sleep(seconds)
    t1, (_, sw1) = ticks(pid), task_counters(pid)
    return t1 - t0, max(0, sw1 - sw0) / seconds


def bench_path(build, label, server, program_env):
    work = tempfile.mkdtemp(prefix="ditdah-sound-bench-work-")
    trace = os.path.join(work, "latency.trace")
    env = dict(program_env, HOME=work, TERM="tmux-256color", DITDAH_LATENCY_TRACE=trace)
    tmux = Tmux(os.path.join(build, "ditdah1"), env, work)
    reference = subprocess.Popen([os.path.join(build, "bench", "reference_tone_client")],
                                 stdin=subprocess.PIPE, env=dict(os.environ, PULSE_SERVER=server.server))
    try:
        tmux.wait(MAIN_MENU)
        pid = tmux.pid()
        # Key to tone, keyboard source.
        for key, needle in (("i", "Character sources"), ("k", "(K) Keyboard:          YES"),
                            ("Escape", MAIN_MENU), ("e", "Press Esc to exit.")):
            tmux.keys(key)
            tmux.wait(needle)
        t0 = server.record()
        presses, triggers = [], []
        for _ in range(20):
            presses.append(time.monotonic())
            tmux.keys("e")
            time.sleep(0.5)
            triggers.append(time.monotonic())
            reference.stdin.write(b"x")
            reference.stdin.flush()
            time.sleep(0.5)
        heard = onsets(server.samples(), t0)
        ours = [d for d in (first_after(heard, p) for p in presses) if d is not None]
        refs = [d for d in (first_after(heard, t) for t in triggers) if d is not None]
        tmux.keys("Escape")
        tmux.wait("Practice is over")
        tmux.keys("x")
        tmux.wait(MAIN_MENU)
        by_stage = stages(trace, presses, lambda p: first_after(heard, p),
                          statistics.median(refs) if refs else 0)
        # Cost of sending random characters, morse beside it.
        for key, needle in (("i", "Character sources"), ("r", "(R) Random characters: YES"),
                            ("Escape", MAIN_MENU), ("e", "Press Esc to exit.")):
            tmux.keys(key)
            tmux.wait(needle)
        morse = subprocess.Popen(["morse", "-r", "-w", "22", "-f", "700", "-e"],
                                 stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL, env=dict(os.environ, PULSE_SERVER=server.server))
        time.sleep(1.0)
        m0 = ticks(morse.pid)
        run_ticks, wakeups = cost(pid, 10)
        m1 = ticks(morse.pid)
        run_rss, run_pss = resident(pid)
        morse_rss, morse_pss = resident(morse.pid)
        morse.kill()
        morse.wait()
        tmux.keys("Escape")
        tmux.wait("Practice is over")
        tmux.keys("x")
        tmux.wait(MAIN_MENU)
        time.sleep(4)  # the stream closes 3 s after the last tone
        idle_ticks, idle_wakeups = cost(pid, 5)
        menu_rss, menu_pss = resident(pid)
    finally:
        reference.stdin.close()
        reference.wait(5)
        tmux.close()
        shutil.rmtree(work, ignore_errors=True)

    if len(ours) < 15 or len(refs) < 15:
        print(f"{label}: key to tone not measured ({len(ours)} of ours, {len(refs)} references heard)")
    else:
        above = statistics.median(ours) - statistics.median(refs)
        spread = max(ours) - min(ours)
        print(f"{label}: key to tone {statistics.median(ours) * 1e3:.1f} ms median, reference "
              f"{statistics.median(refs) * 1e3:.1f} ms: {above * 1e3:.1f} ms above it (target <= 30), "
              f"spread {spread * 1e3:.1f} ms (target <= 10) over {len(ours)} presses")
    print(stage_report(label, by_stage))
    print(f"{label}: 10 s of sending {run_ticks} ticks, morse {m1 - m0} ticks "
          f"(target: no more); {wakeups:.0f} wake-ups/s; resident {run_rss:.1f} MB "
          f"(PSS {run_pss:.1f}; target <= 12), morse {morse_rss:.1f} MB (PSS {morse_pss:.1f})")
    print(f"{label}: idle menu {idle_ticks} ticks over 5 s, {idle_wakeups:.2f} wake-ups/s "
          f"(target 0); resident {menu_rss:.1f} MB (PSS {menu_pss:.1f}; target <= 10)", flush=True)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    if not (shutil.which("pulseaudio") and shutil.which("parec") and shutil.which("tmux")):
        print("sound bench: pulseaudio, parec or tmux missing; skipped")
        return
    if not shutil.which("morse"):
        print("sound bench: the peer `morse` is not installed; its figures are missing")
    server = Server()
    try:
        bench_path(build, "libpulse", server, {"PULSE_SERVER": server.server})
        alsa_conf = os.path.join(server.dir, "asound.conf")
        with open(alsa_conf, "w") as f:
            f.write(f'pcm.!default {{ type pulse server "{server.server}" }}\n'
                    f'ctl.!default {{ type pulse server "{server.server}" }}\n')
        # No server where libpulse looks: the program takes PortAudio, whose ALSA default
        # device reaches the same server through the plug-in.
        bench_path(build, "PortAudio via ALSA", server,
                   {"PULSE_SERVER": "unix:" + os.path.join(server.dir, "nobody-here"),
                    "ALSA_CONFIG_PATH": "/usr/share/alsa/alsa.conf:" + alsa_conf})
    finally:
        server.close()


if __name__ == "__main__":
    main()
