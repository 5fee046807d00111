#!/usr/bin/env python3
"""The sound path, side by side with the peer `morse` (Debian), on each of its two paths:

  libpulse: a private PulseAudio server with a null sink whose monitor is recorded at the
  real pace; the reference is a pa_simple client with a 5 ms stream; the peer is `morse`.
  ALSA on plain ALSA: no sound server answers (PULSE_SERVER names a socket nobody
  serves) and ALSA's default PCM is the clock plug-in (bench/alsa_clock/clock_pcm.cpp), which
  keeps real time like a card and records each stream with the machine time of its first
  frame, so every sound is placed on the clock exactly; the reference is an ALSA client with
  a 5 ms buffer; the peer is morse's ALSA build, `morseALSA`.

  key to tone: a keyboard-source run of ditdah1 in tmux; 20 presses of "e", each timed from
  the moment tmux is told to send it to the first audible sample; against the reference
  triggered the same way half a second later, so a capture's own delay cancels. Target:
  median at most 30 ms above the reference, spread (max - min) at most 10 ms.
  cost: CPU ticks (1/100 s, all threads) over 10 s of sending random groups, with the peer
  sending random text at the same time on the same device; wake-ups (context switches) a
  second; resident memory during the run and at the menu afterwards. Targets: ticks no more
  than the peer's; 12 MB in a run, 10 MB at the menu; at an idle menu 0 ticks and no wake-ups.
  the tone menu's S: key to first sample (with the stream running, and when the press opens
  it) and the burst's length, against the same reference; target 30 ms above it.
  no sound device (no server, no card): resident memory at the menu, target 10 MB.
  ALSA's null device as the default (it takes every block at once and never blocks): the CPU
  of 10 s of sending, target about what the clock PCM costs (no spin).

ALSA through its pulse plug-in is not measured: wherever that plug-in reaches a server,
libpulse reaches it too and the program takes the libpulse path.
Run as: bench/sound_bench.py BUILD_DIR."""

import array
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


# From the main menu into a practice run with one character source.
KEYBOARD_RUN = (("i", "Character sources"), ("k", "(K) Keyboard:          YES"), ("Escape", MAIN_MENU),
                ("e", "Press Esc to exit."))
RANDOM_RUN = (("i", "Character sources"), ("r", "(R) Random characters: YES"), ("Escape", MAIN_MENU),
              ("e", "Press Esc to exit."))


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

    def walk(self, steps):
        """Each key of `steps`, waiting for the text it brings to the screen."""
        for key, needle in steps:
            self.keys(key)
            self.wait(needle)

    def pid(self):
        out = subprocess.run(self.base + ["display", "-p", "-t", "b", "#{pane_pid}"],
                             capture_output=True, text=True).stdout
        return int(out.strip())

    def close(self):
        subprocess.run(self.base + ["kill-server"], stderr=subprocess.DEVNULL)


def bursts(samples, t0, rate=RATE):
    """(start, end) machine times of each sound after at least 20 ms of silence: its first and
    its last audible sample."""
    found, quiet = [], rate
    for n, x in enumerate(samples):
        if abs(x) > 0.01:
            t = t0 + n / rate
            if quiet >= rate // 50:
                found.append([t, t])
            found[-1][1] = t
            quiet = 0
        else:
            quiet += 1
    return [tuple(b) for b in found]


class PulseDevice:
    """The private server as the device of one bench path: its monitor recorded, its
    reference client and morse's PulseAudio build as the peers."""

    def __init__(self, server, build):
        self.server = server
        self.client_env = dict(os.environ, PULSE_SERVER=server.server)
        self.reference = [os.path.join(build, "bench", "reference_tone_client")]
        self.morse = "morse"
        self.t0 = None

    def record(self):
        self.t0 = self.server.record()

    def bursts(self):
        return bursts(self.server.samples(), self.t0)

    def heard(self):
        return [start for start, _ in self.bursts()]


class ClockDevice:
    """Plain ALSA with a card that keeps real time: ALSA's default PCM is the bench's clock
    plug-in (bench/alsa_clock/clock_pcm.cpp), with no sound server anywhere. Every stream
    records what it played with the machine time of its first frame, so each sound is placed
    on the clock exactly; a reference client with a 5 ms buffer and morse's ALSA build play on
    it too."""

    def __init__(self, build):
        self.dir = tempfile.mkdtemp(prefix="ditdah-alsa-clock-")
        self.records = os.path.join(self.dir, "played")
        os.mkdir(self.records)
        self.conf = os.path.join(self.dir, "asound.conf")
        with open(self.conf, "w") as f:
            f.write(f'pcm_type.clock {{ lib "{os.path.join(build, "bench", "alsa_clock", "libasound_module_pcm_clock.so")}" }}\n'
                    f'pcm.!default {{ type clock record "{self.records}" }}\n')
        self.program_env = {"PULSE_SERVER": "unix:" + os.path.join(self.dir, "nobody-here"),
                            "ALSA_CONFIG_PATH": "/usr/share/alsa/alsa.conf:" + self.conf}
        self.client_env = dict(os.environ, **self.program_env)
        self.reference = [os.path.join(build, "bench", "reference_alsa_tone_client")]
        self.morse = "morseALSA"
        self.begin = 0

    def record(self):
        self.begin = time.monotonic()

    def streams(self):
        """(samples, machine time of the first, rate) of every stretch played."""
        for name in sorted(os.listdir(self.records)):
            if not name.endswith(".log"):
                continue
            data = array.array("f")
            with open(os.path.join(self.records, name[:-4] + ".f32"), "rb") as f:
                data.frombytes(f.read())
            start = None
            with open(os.path.join(self.records, name)) as f:
                for words in (line.split() for line in f):
                    if words[0] == "start":
                        start = (int(words[1]), int(words[2]) / 1e9, int(words[3]))
                    elif words[0] == "end" and start:
                        yield data[start[0]:int(words[1])], start[1], start[2]
                        start = None
            if start:  # still playing
                yield data[start[0]:], start[1], start[2]

    def bursts(self):
        found = []
        for samples, t0, rate in self.streams():
            found += [b for b in bursts(samples, t0, rate) if b[0] >= self.begin]
        return sorted(found)

    def heard(self):
        return [start for start, _ in self.bursts()]

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)


def first_after(times, start, window=0.4):
    later = [t for t in times if start <= t < start + window]
    return later[0] - start if later else None


def capture_drift(triggers, delays):
    """How fast the capture's sample clock runs against the machine's, from the reference's
    delays (seconds per second): the reference keeps 5 ms queued on the device, so its delay
    is the same at every press, and any slope of it over the run is the capture's own clock
    (a null sink's runs hundreds of parts per million off). 0 with fewer than two delays."""
    pairs = [(t, d) for t, d in zip(triggers, delays) if d is not None]
    if len({t for t, _ in pairs}) < 2:
        return 0.0
    return statistics.linear_regression([t for t, _ in pairs], [d for _, d in pairs]).slope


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


def bench_path(build, label, device, program_env):
    work = tempfile.mkdtemp(prefix="ditdah-sound-bench-work-")
    trace = os.path.join(work, "latency.trace")
    env = dict(program_env, HOME=work, TERM="tmux-256color", DITDAH_LATENCY_TRACE=trace)
    tmux = Tmux(os.path.join(build, "ditdah1"), env, work)
    reference = subprocess.Popen(device.reference, stdin=subprocess.PIPE, env=device.client_env)
    try:
        tmux.wait(MAIN_MENU)
        pid = tmux.pid()
        # Key to tone, keyboard source.
        tmux.walk(KEYBOARD_RUN)
        device.record()
        presses, triggers = zip(*(press_then_reference(tmux, reference, "e") for _ in range(20)))
        heard = device.heard()
        ours = [d for d in (first_after(heard, p) for p in presses) if d is not None]
        refs = [d for d in (first_after(heard, t) for t in triggers) if d is not None]
        tmux.keys("Escape")
        tmux.wait("Practice is over")
        tmux.keys("x")
        tmux.wait(MAIN_MENU)
        by_stage = stages(trace, presses, lambda p: first_after(heard, p),
                          statistics.median(refs) if refs else 0)
        # Cost of sending random characters, morse beside it.
        tmux.walk(RANDOM_RUN)
        morse = start_morse(device)
        time.sleep(1.0)
        m0 = ticks(morse.pid) if morse else 0
        run_ticks, wakeups = cost(pid, 10)
        run_rss, run_pss = resident(pid)
        if morse:
            peer = f"morse {ticks(morse.pid) - m0} ticks (target: no more)"
            morse_rss, morse_pss = resident(morse.pid)
            peer_memory = f", morse {morse_rss:.1f} MB (PSS {morse_pss:.1f})"
            morse.kill()
            morse.wait()
        else:
            peer, peer_memory = f"{device.morse} not installed", ""
        tmux.keys("Escape")
        tmux.wait("Practice is over")
        tmux.keys("x")
        tmux.wait(MAIN_MENU)
        time.sleep(4)  # the stream closes 3 s after the last tone
        idle_ticks, idle_wakeups = cost(pid, 5)
        menu_rss, menu_pss = resident(pid)
        test_tone = tone_menu_test(tmux, device, reference)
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
              f"{statistics.median(refs) * 1e3:.1f} ms: {above * 1e3:.1f} ms above it (target <= 15), "
              f"spread {spread * 1e3:.1f} ms (target <= 5) over {len(ours)} presses; the first, which "
              f"opens the stream, {ours[0] * 1e3:.1f} ms, the others within "
              f"{(max(ours[1:]) - min(ours[1:])) * 1e3:.1f} ms")
    print(stage_report(label, by_stage))
    print(f"{label}: 10 s of sending {run_ticks} ticks, {peer}; {wakeups:.0f} wake-ups/s; "
          f"resident {run_rss:.1f} MB (PSS {run_pss:.1f}; target <= 12){peer_memory}")
    print(f"{label}: idle menu {idle_ticks} ticks over 5 s, {idle_wakeups:.2f} wake-ups/s "
          f"(target 0); resident {menu_rss:.1f} MB (PSS {menu_pss:.1f}; target <= 10)")
    print(f"{label}: {test_tone}", flush=True)


EVERY_CONDITION = ["--noise", "6", "--qsb", "flutter", "--qrn", "10", "--qrm", "-6"]
BAND_CPU_TARGET = 2.0  # a run with every condition against a clean one


def sending_cost(build, device, program_env, extra):
    """Ticks and resident MB of 10 s of a random-character run, ditdah1 started with `extra`."""
    work = tempfile.mkdtemp(prefix="ditdah-sound-bench-band-")
    env = dict(program_env, HOME=work, TERM="tmux-256color")
    tmux = Tmux(" ".join([os.path.join(build, "ditdah1"), *extra]), env, work)
    try:
        tmux.wait(MAIN_MENU)
        pid = tmux.pid()
        tmux.keys("e")
        tmux.wait("Press Esc to exit.")
        time.sleep(1.0)
        run_ticks, _ = cost(pid, 10)
        rss, pss = resident(pid)
        tmux.keys("Escape")
        tmux.wait("Practice is over")
        tmux.keys("x")
        tmux.wait(MAIN_MENU)
        time.sleep(4)  # the stream closes 3 s after the run's end
        idle_ticks, idle_wakeups = cost(pid, 5)
    finally:
        tmux.close()
        shutil.rmtree(work, ignore_errors=True)
    return run_ticks, rss, pss, idle_ticks, idle_wakeups


def band_cost(build, label, device, program_env):
    """A run with every band condition against a clean one through the same server, morse
    sending beside a third run of the same length."""
    clean = sending_cost(build, device, program_env, [])
    band = sending_cost(build, device, program_env, EVERY_CONDITION)
    morse = start_morse(device)
    peer = f"{device.morse} not installed"
    if morse:
        time.sleep(1.0)
        m0 = ticks(morse.pid)
        time.sleep(10)
        peer = f"morse {ticks(morse.pid) - m0} ticks"
        morse.kill()
        morse.wait()
    ratio = band[0] / max(clean[0], 1)
    verdict = "within" if ratio <= BAND_CPU_TARGET else "OVER"
    print(f"{label}: 10 s of sending with {' '.join(EVERY_CONDITION)}: {band[0]} ticks against {clean[0]} "
          f"clean, x{ratio:.2f} (target <= {BAND_CPU_TARGET:.0f}: {verdict}); {peer}; resident "
          f"{band[1]:.1f} MB (PSS {band[2]:.1f}; target <= 12) against {clean[1]:.1f} MB; idle menu after "
          f"it {band[3]} ticks over 5 s, {band[4]:.2f} wake-ups/s", flush=True)


def start_morse(device):
    """The peer sending random text at 22 wpm on the same device, or None without it."""
    if not shutil.which(device.morse):
        return None
    return subprocess.Popen([device.morse, "-r", "-w", "22", "-f", "700", "-e"], stdin=subprocess.PIPE,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=device.client_env)


def press_then_reference(tmux, reference, key):
    """One press of `key`, then the reference triggered half a second later: both moments."""
    pressed = time.monotonic()
    tmux.keys(key)
    time.sleep(0.5)
    triggered = time.monotonic()
    reference.stdin.write(b"x")
    reference.stdin.flush()
    time.sleep(0.5)
    return pressed, triggered


def tone_menu_test(tmux, device, reference):
    """The tone menu's S, from the main menu after the stream has closed: its key to the
    first sample (the first press of each group opens the stream again, the others find it
    running) and the burst's length, against the reference triggered half a second later."""
    tmux.keys("f")
    tmux.wait("Tone frequency control")
    device.record()
    presses, triggers, cold = [], [], []
    for group in range(3):
        if group:
            time.sleep(4)  # past the idle stop: the next press opens the stream
        for n in range(4):
            pressed, triggered = press_then_reference(tmux, reference, "s")
            presses.append(pressed)
            triggers.append(triggered)
            if n == 0:
                cold.append(pressed)
    found = device.bursts()
    tmux.keys("Escape")
    tmux.wait(MAIN_MENU)
    starts = [b[0] for b in found]
    ours = {p: first_after(starts, p) for p in presses}
    refs = [d for d in (first_after(starts, t) for t in triggers) if d is not None]
    heard = [p for p in presses if ours[p] is not None]
    if len(heard) < len(presses) - 2 or len(refs) < len(triggers) - 2:
        return f"tone menu S not measured ({len(heard)} of {len(presses)} heard, {len(refs)} references)"
    lengths = [next(end - start for start, end in found if start == p + ours[p]) for p in heard]
    reference_delay = statistics.median(refs)
    warm = [ours[p] for p in heard if p not in cold]
    opening = [ours[p] for p in heard if p in cold]
    return (f"tone menu S: key to first sample {statistics.median(warm) * 1e3:.1f} ms median "
            f"({min(warm) * 1e3:.1f}-{max(warm) * 1e3:.1f}) with the stream running, "
            + ", ".join(f"{d * 1e3:.1f}" for d in opening) + " ms when it opens; reference "
            f"{reference_delay * 1e3:.1f} ms (target <= 15 above it); burst "
            f"{statistics.median(lengths) * 1e3:.1f} ms ({min(lengths) * 1e3:.1f}-{max(lengths) * 1e3:.1f}; "
            f"5 ticks are {5 / 18.2 * 1e3:.1f})")


def no_device(build, label="no sound device",
              config="pcm.!default { type hw card 99 }\nctl.!default { type hw card 99 }\n"):
    """ditdah1 with no sound server and, by default, no sound card: resident memory at the menu
    after its start and after a run whose tones tried the device again, and the CPU of 10 s
    of sending. With ALSA's null device as `config`, whether it spins."""
    work = tempfile.mkdtemp(prefix="ditdah-sound-bench-work-")
    conf = os.path.join(work, "asound.conf")
    with open(conf, "w") as f:
        f.write(config)
    env = {"HOME": work, "TERM": "tmux-256color", "PULSE_SERVER": "unix:" + os.path.join(work, "nobody-here"),
           "ALSA_CONFIG_PATH": "/usr/share/alsa/alsa.conf:" + conf}
    tmux = Tmux(os.path.join(build, "ditdah1"), env, work)
    try:
        tmux.wait(MAIN_MENU)
        pid = tmux.pid()
        time.sleep(2)
        start_rss, start_pss = resident(pid)
        tmux.walk(RANDOM_RUN)
        time.sleep(1)
        run_ticks, _ = cost(pid, 10)
        tmux.keys("Escape")
        tmux.wait("Practice is over")
        tmux.keys("x")
        tmux.wait(MAIN_MENU)
        time.sleep(2)
        idle_ticks, idle_wakeups = cost(pid, 5)
        after_rss, after_pss = resident(pid)
    finally:
        tmux.close()
        shutil.rmtree(work, ignore_errors=True)
    print(f"{label}: menu after start {start_rss:.1f} MB (PSS {start_pss:.1f}), after a run "
          f"{after_rss:.1f} MB (PSS {after_pss:.1f}; target <= 10); idle {idle_ticks} ticks over 5 s, "
          f"{idle_wakeups:.2f} wake-ups/s; 10 s of sending {run_ticks} ticks",
          flush=True)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    if not shutil.which("tmux"):
        print("sound bench: tmux missing; skipped")
        return
    if not (shutil.which("pulseaudio") and shutil.which("parec")):
        print("sound bench: pulseaudio or parec missing; the libpulse path is skipped")
    else:
        if not shutil.which("morse"):
            print("sound bench: the peer `morse` is not installed; its figures are missing")
        server = Server()
        try:
            bench_path(build, "libpulse", PulseDevice(server, build), {"PULSE_SERVER": server.server})
            band_cost(build, "libpulse", PulseDevice(server, build), {"PULSE_SERVER": server.server})
        finally:
            server.close()
    # No server where libpulse looks: the program takes alsa-lib on ALSA's default device.
    clock = ClockDevice(build)
    try:
        bench_path(build, "ALSA on plain ALSA", clock, clock.program_env)
    finally:
        clock.close()
    no_device(build)
    no_device(build, "ALSA's null device", "pcm.!default { type null }\n")


if __name__ == "__main__":
    main()
