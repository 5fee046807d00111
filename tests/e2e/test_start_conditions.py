"""The programs started the ways scripts and shells start them, not only the usual one: stderr
closed, from a folder deleted under the shell, with stale LINES and COLUMNS in the
environment, and under a file size limit."""

import os
import time
import unittest

from e2e_steps import ScratchFolderTest, main_menu, quit_program
from pulse_null_sink import PulseNullSink, ServerDidNotStart
from test_terminal_exits import cpu_seconds
from tmux_harness import TmuxSession, build_path

DITDAH1 = build_path("ditdah1")
DITDAH2 = build_path("ditdah2")
PROGRAMS = [(DITDAH1, "ditdah1"), (DITDAH2, "ditdah2")]


def quit_either(s):
    """Q from the main menu of either program, through its closing notice."""
    s.wait_for("(Q) Quit this program")
    s.send_keys("q")
    s.wait_for("Press any key to continue.")
    s.send_keys("x")


@unittest.skipUnless(os.path.exists(DITDAH1) and os.path.exists(DITDAH2), "the programs are not built")
class StartConditionsTest(ScratchFolderTest):
    prefix = "ditdah-start-"

    def test_with_stderr_closed_the_menu_waits_without_spinning(self):
        state = os.path.join(self.workdir, "state")
        env = dict(self.env, XDG_STATE_HOME=state)
        for path, name in PROGRAMS:
            with self.subTest(name), TmuxSession(f"{path} 2>&-", cwd=self.workdir, env=env) as s:
                s.wait_for("Enter your choice:")
                pid = s.program_pid(name)
                time.sleep(0.3)  # past the start's own work
                used = cpu_seconds(pid)
                time.sleep(1.0)
                self.assertLess(cpu_seconds(pid) - used, 0.1, "CPU seconds in one second at the menu")
                # The terminal on 0 and 1; on 2 the log that stands in for stderr while the
                # screen is up, not the signal pipe under it.
                links = [os.readlink(f"/proc/{pid}/fd/{n}") for n in range(3)]
                self.assertTrue(links[0].startswith("/dev/pts/") and links[1] == links[0], links)
                self.assertEqual(links[2], os.path.join(state, "ditdah", f"{name}.log"))
                quit_either(s)
                self.assertEqual(s.wait_exit(), 0)

    def test_a_folder_deleted_under_the_shell_starts_and_its_files_say_path_not_found(self):
        gone = os.path.join(self.workdir, "gone")
        for path, name in PROGRAMS:
            os.mkdir(gone)
            command = f"cd {gone} && rmdir {gone} && {path}"
            with self.subTest(name), TmuxSession(command, cwd=self.workdir, env=self.env) as s:
                s.wait_for("Enter your choice:")
                if name == "ditdah1":
                    s.send_keys("l")
                    s.wait_for("Setup file specification and loading")
                    s.send_keys("l")
                    s.wait_for("Path not found", row=10)
                    s.send_keys("x")
                    s.wait_for("Setup file specification and loading")
                    s.send_keys("Escape")
                else:
                    s.send_keys("g")
                    s.wait_for("Path not found", row=10)
                    s.send_keys("x")
                    s.wait_for("(G) Generate QSO text files")
                quit_either(s)
                self.assertEqual(s.wait_exit(), 0)

    def test_the_size_is_the_terminals_whatever_lines_and_columns_say(self):
        command = f"env LINES=24 COLUMNS=79 {DITDAH1}"
        with TmuxSession(command, cwd=self.workdir, env=self.env) as s:
            main_menu(s)
            s.resize(80, 24)
            s.wait_for("80 x 25")
            # Keys typed while the notice hides the screen do nothing.
            s.send_keys("q")
            s.send_keys("Enter")
            time.sleep(0.3)
            s.resize(80, 25)
            main_menu(s)
            time.sleep(0.3)
            self.assertNotIn("Press any key to continue.", s.text())
            quit_program(s)
            self.assertEqual(s.wait_exit(), 0)
        with TmuxSession(f"env LINES=40 COLUMNS=120 {DITDAH1}", cwd=self.workdir, env=self.env,
                         width=70, height=20) as s:
            s.wait_for("80 x 25")
            s.resize(80, 25)
            main_menu(s)

    def test_a_file_size_limit_is_a_full_disk_not_the_end(self):
        # QSO-21.TXT, all twenty QSOs in one, is larger than 4 KiB.
        with TmuxSession(f"ulimit -f 4; {DITDAH2}", cwd=self.workdir, env=self.env) as s:
            s.wait_for("Enter your choice:")
            s.send_keys("g")
            s.wait_for("Disk full", row=10)
            s.wait_for("while writing QSO-21.TXT", row=11)
            s.send_keys("x")
            s.wait_for("(G) Generate QSO text files")
            quit_either(s)
            self.assertEqual(s.wait_exit(), 0)

    def test_ditdah1_starts_and_sounds_under_a_file_size_limit(self):
        try:
            sink = PulseNullSink()
        except ServerDidNotStart:
            self.skipTest("no private PulseAudio here")
        self.addCleanup(sink.close)
        env = dict(sink.env())
        with TmuxSession(f"ulimit -f 64; {DITDAH1}", cwd=self.workdir, env=env) as s:
            main_menu(s)
            s.send_keys("e")
            s.wait_for("Press Esc to exit.", row=24)
            s.wait_until(lambda: len(s.row(9).strip()) >= 2, timeout=10, what="two characters")
            s.send_keys("Escape")
            s.wait_for("Practice is over: press any key to continue.", row=24)
            s.send_keys("x")
            main_menu(s)
            quit_program(s)
            self.assertEqual(s.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
