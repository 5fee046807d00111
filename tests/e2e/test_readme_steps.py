"""Steps of the README's first practice session that are easy to get wrong, typed into the built
ditdah1 in tmux exactly as the README tells a new user: listing the directory from the name line
of step 6, and the single Esc that ends a load in step 8."""

import os
import tempfile
import unittest

from e2e_steps import no_sound_env
from tmux_harness import TmuxSession, build_path

DITDAH1 = build_path("ditdah1")
MAIN_MENU = ("Enter your choice:", 21)


@unittest.skipUnless(os.path.exists(DITDAH1), "ditdah1 is not built")
class ReadmeStepsTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="ditdah1-readme-")
        self.addCleanup(self.tmp.cleanup)
        with open(os.path.join(self.tmp.name, "QSO-1.TXT"), "w") as f:
            f.write("CQ CQ DE DL1ABC K")
        self.session = TmuxSession([DITDAH1], cwd=self.tmp.name, env=no_sound_env(self.tmp.name))

    def main_menu(self, s):
        s.wait_for(MAIN_MENU[0], row=MAIN_MENU[1])

    def test_step_6_v_and_enter_on_the_name_line_list_the_directory(self):
        with self.session as s:
            self.main_menu(s)
            s.send_keys("i")
            s.wait_for("(I) Input text file")
            s.send_keys("i")
            s.wait_for("Enter the name of the text input file:")
            s.send_keys("v")
            s.wait_for("Enter the name of the text input file: ? v")
            self.assertNotIn("Bytes free", s.text(), "V alone is typed on the line, not yet a command")
            s.send_keys("Enter")
            screen = s.wait_for("Bytes free")
            self.assertIn("QSO-1", "\n".join(screen))
            s.send_keys("x")
            s.wait_for("Enter the name of the text input file:")
            s.send_keys("Enter")  # keeps QSO-1.TXT
            s.wait_for("(I) Input text file")
            s.send_keys("Escape")
            self.main_menu(s)

    def test_step_8_one_esc_after_loading_returns_to_the_main_menu(self):
        with self.session as s:
            self.main_menu(s)
            s.send_keys("s")
            s.wait_for("(S) Save the current setup to disk")
            s.send_keys("s")
            s.wait_for("Done saving DITDAH1.CFG")
            s.send_keys("Escape")
            self.main_menu(s)
            s.send_keys("l")
            s.wait_for("(L) Load the configuration")
            s.send_keys("l")
            s.wait_for("Done loading DITDAH1.CFG")
            s.send_keys("Escape")
            self.main_menu(s)
            self.assertIn("(Q) Quit this program", s.text())


if __name__ == "__main__":
    unittest.main()
