#!/usr/bin/env python3
"""ditdah1 --render of the twenty QSO texts of one G of ditdah2 (QSO-21.TXT) to FLAC, on one
core: wall and CPU time, best and median of five, against the target of 2 s; then resident
memory of that render and of one from a text ten times as long, which must stay flat. Then
the same with every band condition (noise, fading, static, a second station sending QSO-1.TXT), to
WAV and to FLAC, against the target of 500 times real time, and its memory, flat again.
Run as: bench/render_bench.py BUILD_DIR."""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from process_bench import read_until, spawn

TARGET_SECONDS = 2.0
RUNS = 5
BAND_TARGET_X_REALTIME = 500
EVERY_CONDITION = ["--noise", "6", "--qsb", "flutter", "--qrn", "10", "--qrm", "-6", "--seed", "1"]


def generate_qso_texts(ditdah2, workdir):
    """QSO-1.TXT to QSO-21.TXT, written by ditdah2's key G as a user would press it."""
    pid, fd = spawn(ditdah2, workdir, dict(os.environ, TERM="xterm-256color"))
    try:
        read_until(fd, b"Enter your choice:", 10)
        os.write(fd, b"g")
        deadline = time.monotonic() + 10
        path = os.path.join(workdir, "QSO-21.TXT")
        while time.monotonic() < deadline and not os.path.exists(os.path.join(workdir, "QSO-20.TXT")):
            time.sleep(0.01)
        time.sleep(0.2)
        os.write(fd, b"q")
        time.sleep(0.2)
        os.write(fd, b" ")
    finally:
        try:
            os.waitpid(pid, 0)
        except ChildProcessError:
            pass
        os.close(fd)
    return path


def flac_seconds(path):
    """Length of a FLAC file from its STREAMINFO block."""
    with open(path, "rb") as f:
        head = f.read(42)
    info = head[8:42]
    rate = int.from_bytes(info[10:13], "big") >> 4
    samples = int.from_bytes(info[13:18], "big") & ((1 << 36) - 1)
    return samples / rate


def peak_resident_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except (FileNotFoundError, ProcessLookupError):
        pass
    return 0


def render_once(ditdah1, text, output, cpu, extra=()):
    """Wall seconds, CPU seconds and peak resident KiB of one render pinned to `cpu`. The peak
    is ditdah1's own (VmHWM, sampled until it ends): the rusage figure would count the
    benchmark's own memory, from before the exec."""
    started = time.monotonic()
    proc = subprocess.Popen(["taskset", "-c", str(cpu), ditdah1, "--render", output, *extra, text])
    peak = 0
    while True:
        pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
        if pid != 0:
            break
        peak = max(peak, peak_resident_kib(proc.pid))
        time.sleep(0.005)
    wall = time.monotonic() - started
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        raise RuntimeError(f"ditdah1 --render exited with {proc.returncode}")
    return wall, usage.ru_utime + usage.ru_stime, peak


def sound_seconds(path):
    if path.endswith(".flac"):
        return flac_seconds(path)
    # sox reads the extensible format chunk that Python's wave module reads only from 3.12 on.
    return float(subprocess.run(["soxi", "-D", path], capture_output=True, text=True, check=True).stdout)


def band_conditions(ditdah1, text, workdir, cpu):
    """Every band condition at once: x real time to WAV and FLAC, and memory for ten times the text."""
    extra = [*EVERY_CONDITION, "--qrm-text", os.path.join(workdir, "QSO-1.TXT")]
    for extension in ("wav", "flac"):
        output = os.path.join(workdir, "band." + extension)
        runs = [render_once(ditdah1, text, output, cpu, extra) for _ in range(3)]
        seconds = sound_seconds(output)
        wall = min(r[0] for r in runs)
        cpu_best = min(r[1] for r in runs)
        x = seconds / wall
        verdict = "within" if x >= BAND_TARGET_X_REALTIME else "OVER"
        print(f"ditdah1 --render QSO-21.TXT with every band condition to {extension.upper()}: wall best "
              f"{wall:.2f} s, CPU best {cpu_best:.2f} s; {x:.0f} x real time "
              f"(target >= {BAND_TARGET_X_REALTIME}: {verdict}); peak {runs[0][2] / 1024:.1f} MB")
    longer = os.path.join(workdir, "QSO-21x10.TXT")
    output = os.path.join(workdir, "band.wav")
    wall10, _, large_rss = render_once(ditdah1, longer, output, cpu, extra)
    print(f"ditdah1 --render with every band condition, ten times the text ({sound_seconds(output) / 3600:.1f} h "
          f"in {wall10:.1f} s): peak {large_rss / 1024:.1f} MB (target: flat)")


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    ditdah1 = os.path.join(build, "ditdah1")
    ditdah2 = os.path.join(build, "ditdah2")
    cpu = min(os.sched_getaffinity(0))
    workdir = tempfile.mkdtemp(prefix="ditdah-render-bench-")
    try:
        text = generate_qso_texts(ditdah2, workdir)
        output = os.path.join(workdir, "qso.flac")
        runs = [render_once(ditdah1, text, output, cpu) for _ in range(RUNS)]
        morse = flac_seconds(output)
        walls = sorted(r[0] for r in runs)
        cpus = sorted(r[1] for r in runs)
        verdict = "within" if walls[0] < TARGET_SECONDS else "OVER"
        print(f"ditdah1 --render QSO-21.TXT ({os.path.getsize(text)} bytes, {morse / 60:.1f} min of Morse) "
              f"to FLAC ({os.path.getsize(output) / 1e6:.1f} MB) on CPU {cpu}: wall best {walls[0]:.2f} s, "
              f"median {statistics.median(walls):.2f} s; CPU best {cpus[0]:.2f} s, median "
              f"{statistics.median(cpus):.2f} s; {morse / walls[0]:.0f} x real time, "
              f"{cpus[0] / (morse / 60) * 1000:.0f} ms of CPU a minute of Morse "
              f"(target < {TARGET_SECONDS:.0f} s: {verdict})")

        longer = os.path.join(workdir, "QSO-21x10.TXT")
        with open(text, "rb") as f:
            once = f.read()
        with open(longer, "wb") as f:
            f.write(once * 10)
        small_rss = runs[0][2]
        wall10, cpu10, large_rss = render_once(ditdah1, longer, output, cpu)
        print(f"ditdah1 --render resident memory: peak {small_rss / 1024:.1f} MB for QSO-21.TXT, "
              f"{large_rss / 1024:.1f} MB for ten times the text ({flac_seconds(output) / 3600:.1f} h of Morse "
              f"in {wall10:.1f} s); grows by {(large_rss - small_rss) / 1024:+.2f} MB (target: flat)")
        band_conditions(ditdah1, text, workdir, cpu)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
