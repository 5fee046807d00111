"""Every way out of the programs, as a shell sees it: a Ctrl-C that stops a shell loop, the
crash signals and Ctrl-\\ restoring the terminal before their default action, Esc never stuck
behind typed-ahead keys, and a terminal that vanishes without a hang-up signal."""

import os
import signal
import subprocess
import time
import unittest

from e2e_steps import ScratchFolderTest, back_to_main_menu, main_menu
from tmux_harness import TmuxSession, build_path
from test_terminal import DEMO, ShellSession

DITDAH1 = build_path("ditdah1")
DITDAH2 = build_path("ditdah2")


def gone_or_zombie(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().split(")")[-1].split()[0] == "Z"
    except OSError:  # gone, perhaps between the open and the read
        return True


def cpu_seconds(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().split(")")[-1].split()
    except OSError:
        return 0.0
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


@unittest.skipUnless(os.path.exists(DEMO) and os.path.exists(DITDAH2), "the programs are not built")
class TerminalExitsTest(ScratchFolderTest):
    prefix = "ditdah-exits-"

    def test_one_ctrl_c_stops_a_shell_loop(self):
        with ShellSession(self.workdir, env=self.env) as shell:
            shell.wait_for("$ ")
            shell.run(f"for round in 1 2 3; do {DITDAH2}; echo ROUND''-$round; done; echo LOOP''-END")
            shell.wait_for("Enter your choice:")
            shell.send_keys("C-c")
            shell.wait_until(lambda: shell.screen()[-1].rstrip() == "$", what="the prompt")
            time.sleep(0.5)  # a second round would have drawn its menu by now
            text = shell.text()
            self.assertNotIn("ROUND-", text)
            self.assertNotIn("LOOP-END", text)
            shell.run("echo EXIT=$?")
            shell.wait_for("EXIT=130")

    def test_crash_signals_and_ctrl_backslash_restore_the_terminal(self):
        cases = [("Ctrl-\\", lambda sh, pid: sh.send_keys("C-\\"), signal.SIGQUIT),
                 ("SIGSEGV", lambda sh, pid: os.kill(pid, signal.SIGSEGV), signal.SIGSEGV),
                 ("SIGABRT", lambda sh, pid: os.kill(pid, signal.SIGABRT), signal.SIGABRT),
                 ("SIGBUS", lambda sh, pid: os.kill(pid, signal.SIGBUS), signal.SIGBUS),
                 ("SIGFPE", lambda sh, pid: os.kill(pid, signal.SIGFPE), signal.SIGFPE)]
        with ShellSession(self.workdir) as shell:
            shell.wait_for("$ ")
            shell.run("ulimit -c 0; stty -a > before.txt")
            for n, (name, crash, sig) in enumerate(cases):
                with self.subTest(name):
                    shell.run(f"clear; {DEMO}")
                    pid = shell.demo_pid()
                    shell.wait_until(lambda: shell.display("#{keypad_flag}") == "1", what="keypad mode")
                    shell.send_keys("c")  # the demo hides its cursor
                    shell.wait_until(lambda: not shell.cursor_visible(), what="the cursor to hide")
                    crash(shell, pid)
                    shell.wait_until(lambda: gone_or_zombie(pid), what="the demo to end")
                    shell.run(f"echo EXIT-{n}=$?; stty -a > after.txt; cmp -s before.txt after.txt && echo SAME''-{n}")
                    shell.wait_for(f"SAME-{n}")
                    self.assertIn(f"EXIT-{n}={128 + sig}", shell.text())
                    self.assertTrue(shell.cursor_visible())
                    self.assertEqual(shell.display("#{keypad_flag}"), "0")
                    self.assertFalse(shell.alternate_screen())
                    shell.run(f"echo he''llo-{n}")  # typed with echo, read line by line
                    shell.wait_for(f"hello-{n}")

    @unittest.skipUnless(os.path.exists(DITDAH1), "ditdah1 is not built")
    def test_esc_after_thirty_typed_ahead_keys_ends_the_run_at_once(self):
        with TmuxSession([DITDAH1], cwd=self.workdir, env=self.env) as s:
            main_menu(s)
            s.send_keys("e")
            s.wait_for("Press Esc to exit.", row=24)
            s.send_text("abcdefghijklmnopqrstuvwxyzabcd")
            s.send_keys("Escape")
            started = time.monotonic()
            s.wait_for("Practice is over", timeout=10)
            self.assertLess(time.monotonic() - started, 3.0)
            s.send_keys("x")
            main_menu(s)
            s.send_keys("q")
            s.wait_for("Press any key to continue.")
            s.send_keys("x")
            self.assertEqual(s.wait_exit(), 0)

    def _vanish(self, command, name, prepare):
        """Starts `command` in a session of its own (no SIGHUP will reach it), prepares it,
        closes the terminal under it, and returns the process's CPU seconds meanwhile."""
        s = TmuxSession(f"setsid {command}", cwd=self.workdir, env=self.env).start()
        try:
            pid = s.program_pid(name)
            prepare(s)
        finally:
            s.close()  # the terminal is gone now
        used = cpu_seconds(pid)
        deadline = time.monotonic() + 1.0
        while not gone_or_zombie(pid) and time.monotonic() < deadline:
            time.sleep(0.01)
        if not gone_or_zombie(pid):
            spin = cpu_seconds(pid) - used
            os.kill(pid, signal.SIGKILL)
            self.fail(f"{name} still runs a second after its terminal went away ({spin:.2f} s CPU)")

    def test_a_vanished_terminal_ends_the_program(self):
        self._vanish(DEMO, "terminal_demo", lambda s: s.wait_for("bottom row", row=25))

    @unittest.skipUnless(os.path.exists(DITDAH1), "ditdah1 is not built")
    def test_a_vanished_terminal_ends_a_run_without_the_speaker(self):
        def speaker_off_run(s):
            main_menu(s)
            s.send_keys("i")
            s.wait_for("(S) Speaker:           YES")
            s.send_keys("s")
            s.wait_for("(S) Speaker:           NO")
            back_to_main_menu(s)
            s.send_keys("e")
            s.wait_for("Press Esc to exit.", row=24)
        self._vanish(DITDAH1, "ditdah1", speaker_off_run)


if __name__ == "__main__":
    unittest.main()
