"""The long real run: ditdah1 in tmux at 80 x 25 sending random groups for ten minutes (no
sound device: the silent sink keeps the real pace), its resident memory and CPU time sampled
every second from /proc. Passes when the memory stays flat and the CPU stays under 1 % of a
core. `make soak` runs it; SOAK_SECONDS shortens or lengthens it. Prints the figures."""

import json
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from e2e_steps import end_run, main_menu, no_sound_env, quit_program  # noqa: E402
from tmux_harness import TmuxSession  # noqa: E402

PAGE = os.sysconf("SC_PAGE_SIZE")
TICKS = os.sysconf("SC_CLK_TCK")


def sample(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    cpu_ticks = int(fields[11]) + int(fields[12])  # utime + stime
    rss_bytes = int(fields[21]) * PAGE
    return cpu_ticks / TICKS, rss_bytes


def program_pid(shell):
    """ditdah1 itself, the child of the shell that records its status."""
    with open(f"/proc/{shell}/task/{shell}/children") as f:
        children = f.read().split()
    return int(children[0]) if children else shell


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    program = os.path.abspath(os.path.join(build, "ditdah1"))
    seconds = int(os.environ.get("SOAK_SECONDS", "600"))
    with tempfile.TemporaryDirectory(prefix="ditdah-soak-") as workdir:
        with TmuxSession([program], cwd=workdir, env=no_sound_env(workdir)) as s:
            main_menu(s)
            pid = program_pid(s.pane_pid())
            s.send_keys("e")  # the defaults: random groups at 22/15 wpm, every character shown
            s.wait_for("Press Esc to exit.", row=24)
            start = time.monotonic()
            cpu0, rss0 = sample(pid)
            samples = []
            while time.monotonic() - start < seconds:
                time.sleep(1)
                cpu, rss = sample(pid)
                samples.append((time.monotonic() - start, cpu - cpu0, rss))
            elapsed = time.monotonic() - start
            screen = s.text()
            end_run(s)
            quit_program(s)
            status = s.wait_exit()
    cpu_used = samples[-1][1]
    rss = [r for _, _, r in samples]
    # After the first half minute the resident size is what the run needs; it must not grow.
    settled = [r for t, _, r in samples if t >= min(30, elapsed / 2)]
    busiest = max(b - a for (_, a, _), (_, b, _) in zip(samples, samples[1:])) if len(samples) > 1 else 0
    figures = {
        "seconds": round(elapsed, 1),
        "samples": len(samples),
        "cpu_percent_of_a_core": round(100 * cpu_used / elapsed, 3),
        "busiest_second_cpu_percent": round(100 * busiest, 1),
        "rss_start_kib": rss0 // 1024,
        "rss_min_kib": min(rss) // 1024,
        "rss_max_kib": max(rss) // 1024,
        "rss_growth_after_settling_kib": (settled[-1] - settled[0]) // 1024,
        "exit_status": status,
        "groups_on_screen": sum(r.count(" ") for r in screen.split("\n")[8:21]) > 0,
    }
    print(json.dumps(figures, indent=2))
    with open(os.path.join(build, "soak.json"), "w") as f:
        json.dump(figures, f, indent=2)
    ok = (status == 0 and figures["cpu_percent_of_a_core"] < 1.0
          and figures["rss_growth_after_settling_kib"] <= 256 and max(rss) < 16 * 1024 * 1024)
    print("soak:", "passed" if ok else "FAILED")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
