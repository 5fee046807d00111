"""The screen pictures in README.md are what the built programs show."""

import os
import subprocess
import sys
import unittest

from tmux_harness import build_path

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SCRIPT = os.path.join(ROOT, "scripts", "update-readme-screens.py")


@unittest.skipUnless(os.path.exists(build_path("ditdah1")) and os.path.exists(build_path("ditdah2")),
                     "the programs are not built")
class ReadmeScreensTest(unittest.TestCase):
    def test_pictures_match_the_programs(self):
        result = subprocess.run([sys.executable, SCRIPT, "--check"], capture_output=True,
                                text=True, timeout=120)
        self.assertEqual(result.returncode, 0,
                         "README.md's screen pictures are out of date; run "
                         "scripts/update-readme-screens.py\n" + result.stdout + result.stderr)


if __name__ == "__main__":
    unittest.main()
