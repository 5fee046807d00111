#!/usr/bin/env python3
"""Key to tone for each sound stack and server state, and the worst mark and rest of a run
from a file on each stack, side by side in one table.

  key to tone: a keyboard-source run of ditdah1 in tmux, 20 presses of "e", each against the
  5 ms pa_simple reference triggered half a second later in the same capture (see
  sound_bench.py), every delay on the machine's clock (the capture counts samples on the
  sink's clock, whose rate the reference's delays give: capture_drift). Target: median at
  most 15 ms above the reference, spread (max - min) at most 5 ms. Stacks: a PulseAudio
  null sink that does not rewind, one that rewinds (as a card's sink does), and PipeWire
  through pipewire-pulse where PipeWire is installed. Server states: fresh (the first
  program the server serves), used before (a second ditdah1 on the same server), and beside
  a client (a 5 ms pacat stream playing silence all along).
  the tone menu's S: the same 20 presses of S in the tone menu, on the server used before;
  every burst as long as the others and about the menu's 5 ticks.
  cost: ticks of 10 s of sending random characters, and of morse (Debian's, the peer) sending
  beside it on the same server in the same 10 s. Target: no more than morse.
  marks and rests: the worst error, in samples, of every mark and rest of a run in the
  shape of a run from a file against the model, from the capture tests (test_real): a
  rewinding sink beside a 5 ms client, three runs in a row on one server; ALSA's clock PCM;
  ALSA's file plug-in over its null device; a plain sink beside a 5 ms client for 95 s
  without a break (the relaxed shape only here: DITDAH_SOUND_BENCH). Target: within one sample.
Run as: bench/sound_matrix.py BUILD_DIR."""

import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from sound_bench import KEYBOARD_RUN, MAIN_MENU, RANDOM_RUN, PulseDevice, Tmux, bursts, capture_drift, cost, first_after, press_then_reference, start_morse, ticks

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from pulse_null_sink import PulseNullSink, ServerDidNotStart  # noqa: E402

PRESSES = 20


def key_to_tone(build, device, *how):
    """Median and spread of key to first sample, and the reference's median, in seconds; or
    None and why it could not be measured (a press not heard, a burst not whole)."""
    try:
        return measure_key_to_tone(build, device, *how)
    except (AssertionError, TimeoutError, subprocess.SubprocessError) as e:
        return None, str(e).splitlines()[0] if str(e) else type(e).__name__


TONE_MENU = (("f", "Tone frequency control"),)
FIVE_TICKS = 5 / 18.2


def program(build, device, work):
    env = {"PULSE_SERVER": device.server.server, "HOME": work, "TERM": "tmux-256color",
           "DITDAH_PROGRESS": "off"}
    return Tmux(os.path.join(build, "ditdah1"), env, work)


def measure_key_to_tone(build, device, screen=KEYBOARD_RUN, key="e"):
    work = tempfile.mkdtemp(prefix="ditdah-sound-matrix-")
    tmux = program(build, device, work)
    reference = subprocess.Popen(device.reference, stdin=subprocess.PIPE, env=device.client_env)
    try:
        tmux.wait(MAIN_MENU)
        tmux.walk(screen)
        device.record()
        presses, triggers = zip(*(press_then_reference(tmux, reference, key) for _ in range(PRESSES)))
        samples = device.server.samples()
        found = bursts(samples, device.t0)
        tmux.keys("Escape")
        tmux.wait("Practice is over" if screen == KEYBOARD_RUN else MAIN_MENU)
    finally:
        reference.stdin.close()
        try:
            reference.wait(5)
        except subprocess.TimeoutExpired:
            reference.kill()
            reference.wait(5)
        tmux.close()
        shutil.rmtree(work, ignore_errors=True)
    heard = [start for start, _ in found]
    ref_delays = [first_after(heard, t) for t in triggers]
    # Each delay on the machine's clock: the capture's samples are counted on the sink's.
    drift = capture_drift(triggers, ref_delays)
    ours = [d - drift * (p - triggers[0]) for d, p in ((first_after(heard, p), p) for p in presses) if d is not None]
    refs = [d - drift * (t - triggers[0]) for d, t in zip(ref_delays, triggers) if d is not None]
    if len(ours) < PRESSES or len(refs) < PRESSES - 2:
        return None, f"{len(ours)} of {PRESSES} presses and {len(refs)} references heard"
    ours_bursts = [next((b for b in found if p <= b[0] < p + 0.4)) for p in presses]
    holes = [h for h in (longest_hole(samples, device.t0, b) for b in ours_bursts) if h > HOLE]
    if holes:
        return None, f"{len(holes)} of {PRESSES} tones with a hole (the longest {max(holes) / 48:.1f} ms)"
    if screen == TONE_MENU:
        lengths = [end - start for start, end in ours_bursts]
        # The burst is measured where the sound crosses a low threshold, so it includes most
        # of the rise and the fall, and where exactly depends on the phase the tone starts in.
        if max(lengths) - min(lengths) > 0.002 or abs(statistics.median(lengths) - FIVE_TICKS) > 0.005:
            return None, (f"bursts {min(lengths) * 1e3:.1f} to {max(lengths) * 1e3:.1f} ms, "
                          f"not all 5 ticks ({FIVE_TICKS * 1e3:.1f} ms)")
    return (statistics.median(ours), max(ours) - min(ours), statistics.median(refs), drift), ""


# A 700 Hz sine at half scale stays under the burst threshold for at most a sample at each
# zero crossing; a longer quiet run inside a tone is a hole in it.
HOLE = 4


def longest_hole(samples, t0, burst, rate=48000):
    """The longest run of quiet samples inside a burst, its rise and fall (5 ms each) left out."""
    first = int(round((burst[0] - t0) * rate)) + rate // 200
    last = int(round((burst[1] - t0) * rate)) - rate // 200
    longest = run = 0
    for x in samples[first:last]:
        run = run + 1 if abs(x) <= 0.01 else 0
        longest = max(longest, run)
    return longest


def sending_cost(build, device):
    """Ticks of 10 s of a random-character run, and of morse sending beside it in the same
    10 s on the same server; None for morse where it is not installed."""
    work = tempfile.mkdtemp(prefix="ditdah-sound-matrix-cost-")
    tmux = program(build, device, work)
    try:
        tmux.wait(MAIN_MENU)
        pid = tmux.pid()
        tmux.walk(RANDOM_RUN)
        morse = start_morse(device)
        time.sleep(1.0)
        m0 = ticks(morse.pid) if morse else 0
        ours, _ = cost(pid, 10)
        peer = ticks(morse.pid) - m0 if morse else None
        if morse:
            morse.kill()
            morse.wait()
        tmux.keys("Escape")
        tmux.wait("Practice is over")
    finally:
        tmux.close()
        shutil.rmtree(work, ignore_errors=True)
    return ours, peer


def short_buffer_client(server):
    """A program beside ours with a 5 ms stream of silence, as a call or a game would have."""
    return subprocess.Popen(["pacat", "--playback", "--latency-msec=5", "--raw", "--format=float32le",
                             "--rate=48000", "--channels=1", "/dev/zero"],
                            env=dict(os.environ, PULSE_SERVER=server.server),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def row(stack, state, result, why):
    if result is None:
        return f"| {stack} | {state} | not measured: {why} | | |"
    median, spread, reference, drift = result
    above = median - reference
    verdict = "yes" if above <= 0.015 and spread <= 0.005 else "no"
    return (f"| {stack} | {state} | {median * 1e3:.1f} ms, reference {reference * 1e3:.1f} ms: "
            f"{above * 1e3:+.1f} ms (capture clock {drift * 1e6:+.0f} ppm) | {spread * 1e3:.1f} ms | {verdict} |")


class PipeWireServer:
    """PipeWire with pipewire-pulse in a private runtime folder, its default sink a null
    sink recorded through its monitor like the PulseAudio one."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="ditdah-pipewire-")
        self.env = dict(os.environ, XDG_RUNTIME_DIR=self.dir, HOME=self.dir, PIPEWIRE_RUNTIME_DIR=self.dir,
                        PULSE_RUNTIME_PATH=os.path.join(self.dir, "pulse"))
        self.env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        # WirePlumber links the streams and needs a session bus: a private one for the three.
        self.processes = [subprocess.Popen(
            ["dbus-run-session", "--", "sh", "-c",
             "pipewire & sleep 0.5; wireplumber & pipewire-pulse & wait"],
            env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)]
        self.socket = os.path.join(self.dir, "pulse", "native")
        self.server = "unix:" + self.socket
        deadline = time.monotonic() + 10
        while not os.path.exists(self.socket) and time.monotonic() < deadline:
            time.sleep(0.05)
        if not os.path.exists(self.socket):
            self.close()
            raise ServerDidNotStart("pipewire-pulse did not start")
        subprocess.run(["pactl", "load-module", "module-null-sink", "sink_name=capture", "rate=48000",
                        "channels=1"], env=dict(self.env, PULSE_SERVER=self.server),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10)
        subprocess.run(["pactl", "set-default-sink", "capture"], env=dict(self.env, PULSE_SERVER=self.server),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10)
        self.recorder = None

    # The same recording as the PulseAudio server's.
    record = PulseNullSink.record
    samples = PulseNullSink.samples

    def close(self):
        if self.recorder and self.recorder.poll() is None:
            self.recorder.terminate()
            self.recorder.wait(5)
        for proc in self.processes:  # the session of its own that it leads: all three
            if proc.poll() is None:
                os.killpg(proc.pid, 15)
                proc.wait(5)
        shutil.rmtree(self.dir, ignore_errors=True)


def stacks():
    yield "PulseAudio", lambda: PulseNullSink()
    yield "PulseAudio, rewinding sink", lambda: PulseNullSink(rewinds=True)
    if all(shutil.which(name) for name in ("pipewire", "pipewire-pulse", "wireplumber", "dbus-run-session")):
        yield "PipeWire (pipewire-pulse)", PipeWireServer


def cost_row(stack, build, device):
    try:
        ours, peer = sending_cost(build, device)
    except (AssertionError, TimeoutError, subprocess.SubprocessError) as e:
        return f"| {stack} | 10 s of sending | not measured: {str(e).splitlines()[0]} | | |"
    if peer is None:
        return f"| {stack} | 10 s of sending | {ours} ticks; morse not installed | | |"
    verdict = "yes" if ours <= peer else "no"
    return f"| {stack} | 10 s of sending | {ours} ticks, morse beside it {peer} ticks | | {verdict} |"


def key_to_tone_table(build):
    lines = ["| stack | server | key to tone, median | spread | within target |", "|---|---|---|---|---|"]
    for stack, start in stacks():
        try:
            server = start()
        except ServerDidNotStart as e:
            lines.append(f"| {stack} | | not measured: {e} | | |")
            continue
        try:
            device = PulseDevice(server, build)
            lines.append(row(stack, "fresh", *key_to_tone(build, device)))
            time.sleep(4)  # the first program's stream has closed
            lines.append(row(stack, "used before", *key_to_tone(build, device)))
            time.sleep(4)
            lines.append(row(stack, "used before, the tone menu's S",
                             *key_to_tone(build, device, TONE_MENU, "s")))
            time.sleep(4)
            lines.append(cost_row(stack, build, device))
            other = short_buffer_client(server)
            try:
                time.sleep(0.5)
                lines.append(row(stack, "beside a 5 ms client", *key_to_tone(build, device)))
            finally:
                other.terminate()
                other.wait(5)
        finally:
            server.close()
        print(*lines[-5:], sep="\n", flush=True)
    if not any("PipeWire" in line for line in lines):
        lines.append("| PipeWire | | not installed here (pipewire, pipewire-pulse, wireplumber) | | |")
    return lines


CAPTURES = [
    ("PulseAudio, rewinding sink, beside a 5 ms client, 3 runs", "*SoundCaptureBesideAnotherClient*",
     re.compile(r"beside a 5 ms client on a rewinding sink, (\w+), run \d+: .*tones within ([\d.]+) samples, "
                r"rests ([\d.]+)")),
    ("ALSA, file plug-in over the null device", "*ThroughTheFilePlugin*",
     re.compile(r"file plug-in, (\w+): .*tones within ([\d.]+) samples, rests ([\d.]+)")),
    ("PulseAudio, plain sink, beside a 5 ms client, 95 s without a break", "*OverALongRun*",
     re.compile(r"95 s beside a 5 ms client on a plain sink, (\w+): tones within ([\d.]+) samples, rests ([\d.]+)")),
]
# A run whose capture had holes prints how many edges it found instead of its figures.
HOLES = re.compile(r", (\w+): (\d+) edges of (\d+), underflows (\d+)")


def marks_and_rests_table(build):
    lines = ["| stack | shape | worst mark | worst rest | within one sample |", "|---|---|---|---|---|"]
    for stack, test, pattern in CAPTURES:
        done = subprocess.run([os.path.join(build, "tests", "test_real"), f"--gtest_filter={test}"],
                              capture_output=True, text=True, timeout=600,
                              env=dict(os.environ, DITDAH_SOUND_BENCH="1"))
        out = done.stdout
        failed = sorted(set(re.findall(r"\[  FAILED  \] (\S+)", out)))
        if done.returncode != 0:
            lines.append(f"| {stack} | | FAILED: {', '.join(failed) or 'exit ' + str(done.returncode)} | | |")
        worst = {}
        for shape, tones, rests in pattern.findall(out):
            old = worst.get(shape, (0.0, 0.0))
            worst[shape] = (max(old[0], float(tones)), max(old[1], float(rests)))
        holed = HOLES.findall(out)
        if not worst and not holed:
            lines.append(f"| {stack} | | not measured (test_real printed no figures) | | |")
        for shape, found, wanted, underflows in holed:
            if found != wanted and shape not in worst:
                lines.append(f"| {stack} | {shape} | {found} edges of {wanted}: tones with holes, "
                             f"{underflows} underflows | | no |")
        for shape, (tones, rests) in sorted(worst.items()):
            verdict = "yes" if tones <= 1 and rests <= 1 else "no"
            lines.append(f"| {stack} | {shape} | {tones:.3f} samples | {rests:.3f} samples | {verdict} |")
    return lines


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    if not (shutil.which("tmux") and shutil.which("pulseaudio") and shutil.which("parec")):
        print("sound matrix: tmux, pulseaudio or parec missing; skipped")
        return
    print("sound matrix: key to tone (target: at most 15 ms above the reference, spread <= 5 ms)")
    key_lines = key_to_tone_table(build)
    print("sound matrix: marks and rests of a run from a file against the model")
    mark_lines = marks_and_rests_table(build) if os.path.exists(os.path.join(build, "tests", "test_real")) \
        else ["(test_real not built: configure with DITDAH_TESTS=ON)"]
    print("\n".join(key_lines + [""] + mark_lines), flush=True)


if __name__ == "__main__":
    main()
