#!/usr/bin/env python3
"""Whole-process figures of the built programs, on a pseudo-terminal of 80 x 25:
start to first complete screen, CPU and wake-ups (all threads) while idle at the first menu,
and resident memory. Run as: bench/process_bench.py BUILD_DIR [seconds]."""

import contextlib
import fcntl
import os
import pty
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import time

FIRST_SCREEN = {"ditdah1": b"Enter your choice:", "ditdah2": b"Enter your choice:"}


def task_counters(pid):
    """CPU nanoseconds and context switches summed over every thread of pid."""
    cpu_ns = 0
    switches = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        base = f"/proc/{pid}/task/{task}"
        try:
            with open(f"{base}/schedstat") as f:
                cpu_ns += int(f.read().split()[0])
            with open(f"{base}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        switches += int(line.split()[1])
        except FileNotFoundError:
            pass  # a thread that ended meanwhile
    return cpu_ns, switches


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        fields = dict(line.split(":", 1) for line in f if ":" in line)
    return int(fields["VmRSS"].split()[0]), int(fields["VmHWM"].split()[0])


def sample(pid, fd, seconds):
    """CPU share (% of a core), context switches a second, resident and peak KiB of pid over
    `seconds`, keeping its terminal output drained meanwhile."""
    cpu0, sw0 = task_counters(pid)
    t0 = time.monotonic()
    end = t0 + seconds
    while time.monotonic() < end:
        select.select([fd], [], [], end - time.monotonic())
        drain(fd)
    cpu1, sw1 = task_counters(pid)
    elapsed = time.monotonic() - t0
    rss, hwm = resident_kib(pid)
    return (cpu1 - cpu0) / 1e9 / elapsed * 100, (sw1 - sw0) / elapsed, rss, hwm


def spawn(program, workdir, env):
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(workdir)
        os.execve(program, [program], env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    return pid, fd


@contextlib.contextmanager
def running(program, env):
    """The program spawned in a scratch folder: its pid, its terminal and the moment it was
    started; ended by SIGTERM and cleared away afterwards."""
    workdir = tempfile.mkdtemp(prefix="ditdah-bench-")
    started = time.monotonic()
    pid, fd = spawn(program, workdir, env)
    try:
        yield pid, fd, started
    finally:
        os.kill(pid, 15)
        os.waitpid(pid, 0)
        os.close(fd)
        shutil.rmtree(workdir, ignore_errors=True)


def read_until(fd, marker, timeout):
    seen = b""
    deadline = time.monotonic() + timeout
    while marker not in seen:
        left = deadline - time.monotonic()
        if left <= 0:
            raise TimeoutError(f"no {marker!r} within {timeout} s; saw {seen[-300:]!r}")
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            try:
                seen += os.read(fd, 65536)
            except OSError:
                raise RuntimeError(f"program ended before {marker!r}; saw {seen[-300:]!r}")
    return seen


def drain(fd):
    while select.select([fd], [], [], 0)[0]:
        try:
            if not os.read(fd, 65536):
                return
        except OSError:
            return


def measure(program, label, env, idle_seconds):
    name = os.path.basename(program)
    with running(program, env) as (pid, fd, started):
        read_until(fd, FIRST_SCREEN[name], 10)
        first_screen_ms = (time.monotonic() - started) * 1000
        time.sleep(0.5)  # let the background device opening settle
        drain(fd)
        cpu_percent, wakeups, rss, hwm = sample(pid, fd, idle_seconds)
        threads = len(os.listdir(f"/proc/{pid}/task"))
    print(f"{name} {label}: first screen {first_screen_ms:.1f} ms (target < 50); "
          f"idle CPU {cpu_percent:.3f} % of a core (target < 0.2); "
          f"wake-ups {wakeups:.2f}/s over {threads} threads (target < 1); "
          f"resident {rss / 1024:.1f} MB, peak {hwm / 1024:.1f} MB (target < 16)")
    return first_screen_ms, cpu_percent, wakeups, hwm


def measure_run(program, label, env, setup_keys, seconds):
    """CPU of ditdah1 during a practice run at the default source (random groups, speaker on)."""
    with running(program, env) as (pid, fd, _):
        read_until(fd, FIRST_SCREEN["ditdah1"], 10)
        for key in setup_keys:
            os.write(fd, key)
            time.sleep(0.002)
        time.sleep(0.3)
        drain(fd)
        os.write(fd, b"e")
        read_until(fd, b"Press Esc to exit.", 10)
        time.sleep(1)
        cpu_percent, switches, rss, hwm = sample(pid, fd, seconds)
        os.write(fd, b"\x1b")
        read_until(fd, b"Practice is over", 10)
    print(f"ditdah1 practice run {label}: CPU {cpu_percent:.2f} % of a core "
          f"(target < 1); {switches:.0f} context switches/s; resident {rss / 1024:.1f} MB, "
          f"peak {hwm / 1024:.1f} MB (target < 16)")


def pulse_server():
    """A PulseAudio server with a null sink in a private runtime directory, or None."""
    if not shutil.which("pulseaudio"):
        return None, None
    runtime = tempfile.mkdtemp(prefix="ditdah-pulse-")
    env = dict(os.environ, XDG_RUNTIME_DIR=runtime, PULSE_RUNTIME_PATH=runtime, HOME=runtime)
    proc = subprocess.Popen(
        ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes",
         "--system=false", "-L", "module-native-protocol-unix", "-L",
         "module-null-sink sink_name=bench norewinds=1", "--log-target=stderr"],
        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(100):
        if subprocess.run(["pactl", "info"], env=env, capture_output=True).returncode == 0:
            return proc, env
        time.sleep(0.05)
    proc.kill()
    return None, None


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    idle = float(sys.argv[2]) if len(sys.argv) > 2 else 10
    base_env = dict(os.environ, TERM="xterm-256color")
    programs = [p for p in (os.path.join(build, "ditdah1"), os.path.join(build, "ditdah2")) if os.path.exists(p)]
    # No sound device: an ALSA configuration with no devices at all, and no sound server.
    quiet = tempfile.NamedTemporaryFile("w", suffix=".conf", delete=False)
    quiet.write("pcm.!default { type hw card 99 }\n")
    quiet.close()
    no_sound = dict(base_env, ALSA_CONFIG_PATH=quiet.name, PULSE_SERVER="unix:/nonexistent")
    for program in programs:
        measure(program, "without a sound device", no_sound, idle)
    measure_run(os.path.join(build, "ditdah1"), "at 22/15 wpm, no sound device", no_sound, [], idle)
    server, pulse_env = pulse_server()
    if server:
        try:
            with_sound = dict(base_env, **{k: pulse_env[k] for k in ("XDG_RUNTIME_DIR", "PULSE_RUNTIME_PATH")})
            for program in programs:
                measure(program, "with a PulseAudio null sink", with_sound, idle)
            ditdah1 = os.path.join(build, "ditdah1")
            measure_run(ditdah1, "at 22/15 wpm, PulseAudio null sink", with_sound, [], idle)
            fast = [b"t"] + [b"1"] * 78 + [b"3"] * 85 + [b"\x1b"]
            measure_run(ditdah1, "at 100 wpm, PulseAudio null sink", with_sound, fast, idle)
        finally:
            server.terminate()
            server.wait()
    else:
        print("no PulseAudio server could be started: the measurement with a sound device was skipped")
    os.unlink(quiet.name)


if __name__ == "__main__":
    main()
