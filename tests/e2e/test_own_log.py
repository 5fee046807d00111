"""Each program's own log is a file it makes on its own, in a folder others may have had a hand
in: a symlink or a FIFO planted in its place is never followed, never waited on, and the
program starts without a log and says so after its end. A relative HOME or XDG_STATE_HOME
puts no log in the working folder."""

import os
import tempfile
import time
import unittest

from e2e_steps import no_sound_env
from tmux_harness import TmuxSession, build_path

PROGRAMS = {
    "ditdah1": "DITDAH1:  Morse Code Practice Program, version 2.3",
    "ditdah2": "DITDAH2:  QSO Practice File Generator, version 1.1",
}


def quit_program(s):
    s.wait_for("Enter your choice:")
    s.send_keys("q")
    s.wait_for("Press any key to continue.")
    s.send_keys("Enter")


@unittest.skipUnless(all(os.path.exists(build_path(p)) for p in PROGRAMS), "the programs are not built")
class OwnLogTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="ditdah-log-")
        self.work = os.path.join(self.tmp.name, "work")
        self.state = os.path.join(self.tmp.name, "state")
        self.logs = os.path.join(self.state, "ditdah")
        os.makedirs(self.work)
        os.makedirs(self.logs)
        self.env = no_sound_env(self.work)
        self.env.update({"XDG_STATE_HOME": self.state, "HOME": os.path.join(self.tmp.name, "home")})

    def tearDown(self):
        self.tmp.cleanup()

    def run_program(self, program, env):
        """Starts `program`, quits it from its menu; the seconds its menu took to come, and the
        lines it left after its end."""
        with TmuxSession([build_path(program)], cwd=self.work, env=env) as s:
            s.wait_for(PROGRAMS[program])
            shown = time.monotonic() - s.started_at
            quit_program(s)
            self.assertEqual(s.wait_exit(), 0)
            text = s.tmux("capture-pane", "-p", "-J")  # lines the terminal wrapped, whole
        after = text[text.index("Press any key to continue."):].splitlines()[1:]
        return shown, "\n".join(line.strip() for line in after if line.strip() and "Pane is dead" not in line)

    def test_a_planted_link_or_fifo_is_left_alone(self):
        victim = os.path.join(self.tmp.name, "victim.txt")
        content = b"".join(b"line %05d of a file the log must never touch\n" % n for n in range(2000))
        self.assertGreater(len(content), 64 * 1024)
        with open(victim, "wb") as f:
            f.write(content)
        for program in PROGRAMS:
            log = os.path.join(self.logs, program + ".log")
            for planted, why in (("symlink", "is a symbolic link"), ("FIFO", "is not a regular file")):
                with self.subTest(program=program, planted=planted):
                    if planted == "symlink":
                        os.symlink(victim, log)
                    else:
                        os.mkfifo(log)
                    try:
                        shown, after = self.run_program(program, self.env)
                    finally:
                        os.unlink(log)
                    self.assertLess(shown, 1.0, "the menu comes at once")
                    self.assertEqual(after, f"{program}: no log kept: {log} {why}")
                    with open(victim, "rb") as f:
                        self.assertEqual(f.read(), content)

    def test_a_log_of_its_own_is_kept_and_nothing_is_said(self):
        for program in PROGRAMS:
            with self.subTest(program=program):
                _, after = self.run_program(program, self.env)
                self.assertNotIn("log", after)
                with open(os.path.join(self.logs, program + ".log")) as f:
                    self.assertTrue(f.read().startswith(f"--- {program} started "))

    def test_relative_folders_are_ignored(self):
        home = os.path.join(self.tmp.name, "home")
        cases = [
            # (environment, where the log is then, or None)
            ({"XDG_STATE_HOME": "relstate", "HOME": home}, os.path.join(home, ".local", "state", "ditdah")),
            ({"XDG_STATE_HOME": "", "HOME": "relhome"}, None),
        ]
        for program in PROGRAMS:
            for change, folder in cases:
                with self.subTest(program=program, env=change):
                    env = dict(self.env, **change)
                    _, after = self.run_program(program, env)
                    self.assertNotIn("log", after)
                    self.assertEqual(sorted(os.listdir(self.work)), [".no-sound.conf"],
                                     "nothing made in the working folder")
                    if folder:
                        self.assertTrue(os.path.isfile(os.path.join(folder, program + ".log")))


if __name__ == "__main__":
    unittest.main()
