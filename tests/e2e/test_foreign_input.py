"""What a terminal sends that is not a key: mouse reports (a terminal left in mouse mode by
another program), the Linux console's function keys under another description, and keys
sent with Alt as ESC ESC <sequence>. None of it may act as keys; the menu goes on as if
nothing came. And the user's ESCDELAY sets how long a lone Esc waits."""

import os
import time
import unittest

from e2e_steps import ScratchFolderTest, back_to_main_menu, main_menu, quit_program
from tmux_harness import TmuxSession, build_path

DITDAH1 = build_path("ditdah1")
ELEMENT_RATE = "Current element rate:  {}  wpm"

NOT_KEYS = [
    b"\x1b[<0;10;10M", b"\x1b[<0;10;10m",  # SGR mouse press and release
    b"\x1b[<64;10;10M", b"\x1b[<65;10;10M",  # SGR wheel up and down
    b"\x1b[M !!", b"\x1b[M#!!",  # the old form: press and release
    b"\x1b[Ma!!", b"\x1b[M \xff\xfe",  # its wheel, and a click far right and down
    b"\x1b[[A", b"\x1b[[B", b"\x1b[[C", b"\x1b[[D", b"\x1b[[E",  # the Linux console's F1-F5
    b"\x1b\x1b[A", b"\x1b\x1bOA",  # Alt with Up, in both cursor modes
]


@unittest.skipUnless(os.path.exists(DITDAH1), "ditdah1 is not built")
class ForeignInputTest(ScratchFolderTest):
    prefix = "ditdah-foreign-"

    def test_mouse_reports_and_foreign_keys_leave_the_rates_menu_alone(self):
        # Each description has curses recognise a different part: the SGR form (xterm), the
        # old form (tmux, rxvt), Up after an Esc (rxvt), or nothing at all (vt220).
        for term in ["xterm-256color", "tmux-256color", "rxvt", "vt220"]:
            with self.subTest(term), TmuxSession(f"env TERM={term} {DITDAH1}", cwd=self.workdir,
                                                 env=self.env) as s:
                main_menu(s)
                s.send_keys("t")
                s.wait_for(ELEMENT_RATE.format(22))
                for report in NOT_KEYS:
                    s.send_bytes(report)
                    time.sleep(0.05)  # each report alone, as a terminal sends them
                time.sleep(0.3)
                self.assertIn(ELEMENT_RATE.format(22), s.text())
                self.assertIn("Transmission rates:", s.text())
                s.send_keys("1")  # a key after them all is a key again
                s.wait_for(ELEMENT_RATE.format(23))
                back_to_main_menu(s)
                quit_program(s)
                self.assertEqual(s.wait_exit(), 0)

    def test_a_lone_esc_waits_for_escdelay(self):
        with TmuxSession(f"env ESCDELAY=1500 {DITDAH1}", cwd=self.workdir, env=self.env) as s:
            main_menu(s)
            s.send_keys("t")
            s.wait_for("Transmission rates:")
            s.send_keys("Escape")
            sent = time.monotonic()
            time.sleep(0.6)
            self.assertIn("Transmission rates:", s.text())  # still waiting for the rest of a sequence
            main_menu(s)
            self.assertGreater(time.monotonic() - sent, 1.4)


if __name__ == "__main__":
    unittest.main()
