"""The directory view on a real terminal: UTF-8 names drawn as their characters, one cell a
character so the columns stay in line, and what a cell cannot hold drawn as U+FFFD."""

import os
import tempfile
import unittest

from e2e_steps import main_menu, no_sound_env
from tmux_harness import TmuxSession, build_path

DITDAH1 = build_path("ditdah1")


@unittest.skipUnless(os.path.exists(DITDAH1), "ditdah1 is not built")
class DirectoryViewTest(unittest.TestCase):
    def test_utf8_names_are_shown_as_their_characters(self):
        names = ["utf8-\u00e9.txt", "\u0142\u00f3d\u017a.txt", "\u65e5\u672c.txt", b"a\xffb.txt", "CAFE.CFG"]
        # Sorted by their bytes; a long name takes two cells of 18.
        cases = [
            # (locale, rows 2 and 3 as the terminal shows them)
            ("C.UTF-8", [".no-sound.conf" + " " * 22 + "CAFE    .CFG      a\ufffdb     .txt",
                         "utf8-\u00e9  .txt      \u0142\u00f3d\u017a    .txt      \ufffd\ufffd      .txt"]),
            ("C", [".no-sound.conf" + " " * 22 + "CAFE    .CFG      a?b     .txt",
                   "utf8-.  .txt      ..d.    .txt      ??      .txt"]),
        ]
        with tempfile.TemporaryDirectory(prefix="ditdah1-names-") as work, \
                tempfile.TemporaryDirectory(prefix="ditdah1-state-") as state:
            for name in names:
                path = os.path.join(work.encode(), name if isinstance(name, bytes) else name.encode())
                open(path, "wb").close()
            for locale, rows in cases:
                with self.subTest(locale=locale):
                    env = no_sound_env(work)
                    env.update({"XDG_STATE_HOME": state, "LANG": locale, "LC_ALL": locale})
                    with TmuxSession([DITDAH1], cwd=work, env=env) as s:
                        main_menu(s)
                        s.send_keys("l")
                        s.wait_for("(V) View the current working directory")
                        s.send_keys("v")
                        s.wait_for("Bytes free")
                        self.assertEqual(s.row(1).rstrip(), work)
                        self.assertEqual([s.row(2).rstrip(), s.row(3).rstrip()], rows)


if __name__ == "__main__":
    unittest.main()
