"""ditdah1 with a user's own folders: texts and setups in lower-case folders reached by relative
and absolute names, a UTF-8 text, a mistyped name, and the output text file and printer spool
read while the run is still sounding."""

import os
import tempfile
import time
import unittest

from e2e_steps import back_to_main_menu, failure_notice, main_menu, quit_program, set_output_file
from tmux_harness import TmuxSession, build_path
from test_practice_audio import PulseNullSink

DITDAH1 = build_path("ditdah1")
TEXT = "Café don’t – “ok” 73\n"
SENT = "CAFE DONT - OK 73"  # the curly quotes and the apostrophe have no Morse code


@unittest.skipUnless(os.path.exists(DITDAH1), "ditdah1 is not built")
class FilesAtHomeTest(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.TemporaryDirectory(prefix="ditdah1-home-")
        self.morse = os.path.join(self.home.name, "morse")
        for folder in ("texts", "setups", "runs"):
            os.makedirs(os.path.join(self.morse, folder))
        with open(os.path.join(self.morse, "texts", "Cafe.txt"), "w", encoding="utf-8") as f:
            f.write(TEXT)
        try:
            self.sink = PulseNullSink()
            self.env = self.sink.env()
        except unittest.SkipTest:
            self.sink = None
            self.env = {"PULSE_SERVER": "unix:/nonexistent"}  # paced all the same, silently

    def tearDown(self):
        if self.sink:
            self.sink.close()
        self.home.cleanup()

    def read(self, *parts):
        with open(os.path.join(self.morse, *parts), "rb") as f:
            return f.read()

    def set_input(self, s, name):
        s.send_keys("i")
        s.wait_for("Character sources (choose 1):")
        s.send_keys("i")
        s.wait_for("Enter the name of the text input file:")
        s.send_text(name)
        s.send_keys("Enter")
        s.wait_for("(I) Input text file:   YES  from " + name.upper())

    def use_setup_file(self, s, key, name, shown, done):
        """Through the setup file menu of `key` (l or s): the name given and shown, and the
        file loaded or saved with the line `done`."""
        menu = {"l": "(L) Load the configuration", "s": "(S) Save the current setup to disk"}[key]
        s.send_keys(key)
        s.wait_for(menu)
        s.send_keys("c")
        s.wait_for("Enter the name of the setup file:")
        s.send_text(name)
        s.send_keys("Enter")
        s.wait_for("The current setup file name is " + shown)
        s.send_keys(key)
        s.wait_for(done, row=5)
        s.send_keys("x")
        s.wait_for(menu)
        back_to_main_menu(s)

    def test_a_new_users_folders_texts_and_setups(self):
        with TmuxSession([DITDAH1], cwd=self.home.name, env=self.env) as s:
            main_menu(s)
            # Relative names in lower-case folders, the file's own name in mixed case.
            self.set_input(s, "morse/texts/cafe.txt")
            set_output_file(s, "morse/runs/run.txt")
            s.send_keys("p")
            s.wait_for("(P) Printer:           YES  to   LPT1")
            back_to_main_menu(s)

            s.send_keys("e")
            s.wait_for("Press Esc to exit.", row=24)
            # While the run still sounds, the file and the spool hold what the screen shows.
            s.wait_until(lambda: len(s.row(9).strip()) >= 5, timeout=10, what="five characters sent")
            during = self.read("runs", "RUN.TXT")
            printed = self.read("..", "LPT1.PRN")
            self.assertNotIn("Practice is over", s.text())
            self.assertGreaterEqual(len(during), 5)
            self.assertTrue(SENT.startswith(during.decode()), during)
            self.assertTrue(SENT.startswith(printed.decode()), printed)
            s.wait_for("Practice is over", row=24, timeout=30)
            self.assertEqual(s.row(9).rstrip(), SENT.rstrip())
            self.assertEqual(self.read("runs", "RUN.TXT"), SENT.encode())
            s.send_keys("x")
            main_menu(s)

            # A save by an absolute name into the lower-case setups folder.
            self.use_setup_file(s, "s", os.path.join(self.morse, "setups", "mine.cfg"), "/", "Done saving")

            # A mistyped input name: refused, nothing created, back at the menu.
            self.set_input(s, "morse/texts/cfe.txt")
            back_to_main_menu(s)
            s.send_keys("e")
            failure_notice(s, "File not found", "while reading the input text file MORSE/TEXTS/CFE.TXT")

            # The saved setup loads back by a relative name and brings the right input back.
            self.use_setup_file(s, "l", "morse/setups/mine.cfg", "MORSE/SETUPS/MINE.CFG",
                                "Done loading MORSE/SETUPS/MINE.CFG")
            s.send_keys("i")
            s.wait_for("(I) Input text file:   YES  from MORSE/TEXTS/CAFE.TXT")
            back_to_main_menu(s)
            quit_program(s)
            self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(sorted(os.listdir(os.path.join(self.morse, "setups"))), ["MINE.CFG"])
        self.assertIn(b'"MORSE/TEXTS/CAFE.TXT"', self.read("setups", "MINE.CFG"))
        self.assertEqual(sorted(os.listdir(os.path.join(self.morse, "texts"))), ["Cafe.txt"])
        self.assertEqual(sorted(os.listdir(self.home.name)), ["LPT1.PRN", "morse"])


if __name__ == "__main__":
    unittest.main()
