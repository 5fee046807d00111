"""Every signal that ends the programs, sent from another shell as a user or a script would:
the terminal is given back first (modes as the shell had them, keypad numeric, cursor shown)
and the program ends by the signal itself, which the shell reports as 128 + n. After a crash
in the middle of a run, the shell's prompt lands under the screen, not inside it."""

import os
import signal
import unittest

from e2e_steps import ScratchFolderTest, main_menu
from test_terminal import ShellSession
from test_terminal_exits import gone_or_zombie
from tmux_harness import build_path

DITDAH1 = build_path("ditdah1")
DITDAH2 = build_path("ditdah2")

# Those that end the process quietly, and those that would dump a core.
QUIET = ["SIGUSR1", "SIGUSR2", "SIGALRM", "SIGPIPE", "SIGVTALRM", "SIGPROF", "SIGPOLL", "SIGPWR",
         "SIGSTKFLT", "SIGRTMIN", "SIGRTMAX"]
CRASHES = ["SIGQUIT", "SIGTRAP", "SIGSYS", "SIGXCPU", "SIGILL", "SIGSEGV", "SIGBUS", "SIGFPE",
           "SIGABRT"]


def number(name):
    return int(getattr(signal, name))


@unittest.skipUnless(os.path.exists(DITDAH1) and os.path.exists(DITDAH2), "the programs are not built")
class EndingSignalsTest(ScratchFolderTest):
    prefix = "ditdah-signals-"

    def _shell(self):
        shell = ShellSession(self.workdir, env=self.env).start()
        self.addCleanup(shell.close)
        shell.wait_for("$ ")
        shell.run("ulimit -c 0; stty -a > before.txt")
        return shell

    def _check_restored(self, shell, n, status):
        shell.run(f"echo EXIT-{n}=$?; stty -a > after.txt; cmp -s before.txt after.txt && echo SAME''-{n}")
        shell.wait_for(f"SAME-{n}")
        self.assertIn(f"EXIT-{n}={status}", shell.text())
        self.assertTrue(shell.cursor_visible())
        self.assertEqual(shell.display("#{keypad_flag}"), "0")
        shell.run(f"echo he''llo-{n}")  # typed with echo, read line by line
        shell.wait_for(f"hello-{n}")

    def test_each_signal_restores_the_terminal_and_ends_the_program_by_it(self):
        shell = self._shell()
        for n, name in enumerate(QUIET + CRASHES):
            program = (DITDAH1, "ditdah1") if n % 2 == 0 else (DITDAH2, "ditdah2")
            with self.subTest(name, program=program[1]):
                shell.run(f"clear; {program[0]}")
                shell.wait_for("Enter your choice:")
                pid = shell.program_pid(program[1])
                shell.wait_until(lambda: shell.display("#{keypad_flag}") == "1", what="keypad mode")
                os.kill(pid, number(name))
                shell.wait_until(lambda: gone_or_zombie(pid), what=f"{program[1]} to end")
                self._check_restored(shell, n, 128 + number(name))

    def test_after_a_signal_in_a_run_the_prompt_lands_under_the_screen(self):
        shell = self._shell()
        for n, name in enumerate(["SIGSEGV", "SIGQUIT", "SIGUSR1"]):
            with self.subTest(name):
                shell.run(f"clear; {DITDAH1}")
                main_menu(shell)
                shell.send_keys("e")
                shell.wait_for("Press Esc to exit.", row=24)
                pid = shell.program_pid("ditdah1")
                os.kill(pid, number(name))
                shell.wait_until(lambda: gone_or_zombie(pid), what="ditdah1 to end")
                shell.wait_until(lambda: shell.screen()[-1].rstrip() == "$", what="the prompt on the last row")
                # The run's screen is still there above it, its bottom line unbroken.
                self.assertIn("Press Esc to exit.", shell.text())
                self._check_restored(shell, n, 128 + number(name))


if __name__ == "__main__":
    unittest.main()
