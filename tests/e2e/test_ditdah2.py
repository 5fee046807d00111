"""ditdah2 end to end: G writes the practice files, and ditdah1 sends QSO-1.TXT from them."""

import os
import tempfile
import unittest

from e2e_steps import no_sound_env
from tmux_harness import TmuxSession, build_path

DITDAH1 = build_path("ditdah1")
DITDAH2 = build_path("ditdah2")


@unittest.skipUnless(os.path.exists(DITDAH1) and os.path.exists(DITDAH2), "programs not built")
class Ditdah2Test(unittest.TestCase):
    def test_generated_files_feed_a_practice_run(self):
        with tempfile.TemporaryDirectory(prefix="ditdah2-e2e-") as work, \
                tempfile.TemporaryDirectory(prefix="ditdah2-state-") as state:
            env = no_sound_env(work)
            # Each program its own log: ditdah2 leaves ditdah1's as it was.
            env["XDG_STATE_HOME"] = state
            logs = os.path.join(state, "ditdah")
            os.makedirs(logs)
            with open(os.path.join(logs, "ditdah1.log"), "w") as f:
                f.write("an earlier run's chatter\n")
            with TmuxSession([DITDAH2], cwd=work, env=env) as s:
                s.wait_for("DITDAH2:  QSO Practice File Generator, version 1.1")
                s.wait_for("Enter your choice:")
                s.send_keys("g")
                s.wait_until(lambda: os.path.exists(os.path.join(work, "QSO-21.TXT")), what="QSO-21.TXT")
                s.wait_for("(G) Generate QSO text files")
                s.send_keys("q")
                s.wait_for("Press any key to continue.")
                s.send_keys("Enter")
                self.assertEqual(s.wait_exit(), 0)
                self.assertIn("DITDAH2: a QSO file generation utility, version 1.1", s.text())
            with open(os.path.join(logs, "ditdah1.log")) as f:
                self.assertEqual(f.read(), "an earlier run's chatter\n")
            with open(os.path.join(logs, "ditdah2.log")) as f:
                self.assertTrue(f.read().startswith("--- ditdah2 started "))

            texts = []
            for n in range(1, 21):
                with open(os.path.join(work, f"QSO-{n}.TXT"), "rb") as f:
                    texts.append(f.read())
            with open(os.path.join(work, "QSO-21.TXT"), "rb") as f:
                self.assertEqual(f.read(), b"".join(texts))
            for text in texts:
                self.assertTrue(text.endswith(b" K"))
                self.assertTrue(set(text) <= set(b"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,?-+"))

            with TmuxSession([DITDAH1], cwd=work, env=env) as s:
                s.wait_for("Enter your choice:", row=21)
                s.send_keys("i")
                s.wait_for("Character sources (choose 1):")
                s.send_keys("i")
                s.wait_for("The current text input file name is QSO-1.TXT")
                s.send_keys("Enter")
                s.wait_for("(I) Input text file:   YES  from QSO-1.TXT")
                s.send_keys("Escape")
                s.wait_for("(Q) Quit this program")
                s.send_keys("e")
                s.wait_for("Characters are being read from QSO-1.TXT", row=2)
                # The practice window shows the file's characters in the order they are sent.
                s.wait_until(lambda: len(s.row(9).strip()) >= 8, timeout=20, what="eight characters")
                shown = s.row(9).rstrip()
                self.assertTrue(texts[0].decode().startswith(shown), (shown, texts[0][:40]))
                s.send_keys("Escape")
                s.wait_for("Practice is over: press any key to continue.", row=24)
            with open(os.path.join(logs, "ditdah1.log")) as f:
                self.assertTrue(f.read().startswith("an earlier run's chatter\n--- ditdah1 started "))


if __name__ == "__main__":
    unittest.main()
