"""ditdah1 end to end: the built program in tmux at 80 x 25."""

import os
import signal
import time
import unittest

from e2e_steps import ScratchFolderTest, end_run, main_menu, quit_program
from tmux_harness import TmuxSession, build_path

DITDAH1 = build_path("ditdah1")
TITLE = "DITDAH1:  Morse Code Practice Program, version 2.3"
MENU = {
    3: (14, TITLE),
    5: (20, "(L) Load previously-saved setup"),
    6: (20, "(D) Display current setup"),
    7: (20, "(R) Re-establish default setup"),
    8: (20, "(S) Save current setup"),
    10: (20, "(T) Set transmission rates"),
    11: (20, "(F) Set tone frequency"),
    12: (20, "(P) Set practice session length"),
    14: (20, "(K) Set keyboard response parameters"),
    15: (20, "(I) Set character source and outputs"),
    16: (20, "(C) Set screen colors"),
    18: (20, "(E) Exit this menu and start code practice"),
    19: (20, "(Q) Quit this program"),
    21: (24, "Enter your choice:"),
}


def expected_row(column, text, width=80):
    return (" " * (column - 1) + text).ljust(width)


class Ditdah1Session(TmuxSession):
    """ditdah1 started from a shell, so the screen after its end and its status can be read."""

    def __init__(self, workdir, width=80, height=25, env=None):
        script = os.path.join(workdir, ".run.sh")
        with open(script, "w") as f:
            f.write(f'"{DITDAH1}" 2>"{workdir}/.stderr"; echo "status=$?"; sleep 60\n')
        super().__init__(["sh", script], cwd=workdir, env=env, width=width, height=height)
        self.workdir = workdir

    def stderr(self):
        with open(os.path.join(self.workdir, ".stderr")) as f:
            return f.read()

    def status_line(self, timeout=5):
        screen = self.wait_for("status=", timeout)
        return next(i + 1 for i, r in enumerate(screen) if "status=" in r)


@unittest.skipUnless(os.path.exists(DITDAH1), "ditdah1 is not built")
class Ditdah1Test(ScratchFolderTest):
    prefix = "ditdah1-e2e-"

    def assert_main_menu(self, s):
        screen = main_menu(s)
        for r in range(1, 26):
            if r in MENU:
                self.assertEqual(screen[r - 1], expected_row(*MENU[r]), f"row {r}")
            else:
                self.assertEqual(screen[r - 1].strip(), "", f"row {r}")
        self.assertEqual(s.cursor(), (21, 44))
        self.assertTrue(s.cursor_visible())
        title = s.cell(3, 14)
        self.assertEqual((title.char, title.fg, title.bg), ("D", 10, 0))
        self.assertEqual(s.cell(25, 80).bg, 0)

    def test_menu_defaults_and_quit_through_the_notice_leaving_white_on_black(self):
        with Ditdah1Session(self.workdir, env=self.env) as s:
            self.assert_main_menu(s)
            self.assertFalse(s.alternate_screen())
            # Keys without a screen of their own only redraw the menu.
            for key in ("Enter", "Escape", "7", "g", "F1", "Up", "PageDown"):
                s.send_keys(key)
            s.send_keys("r")
            s.wait_for("Re-establish default settings?  (Y/N)", row=5)
            self.assertEqual(s.cursor(), (16, 27))
            s.send_keys("n")
            self.assert_main_menu(s)
            s.send_keys("R")
            s.wait_for("Re-establish default settings?  (Y/N)", row=5)
            s.send_keys("y")
            s.wait_for("Default settings have been re-established.", row=5)
            self.assertEqual(s.row(16), expected_row(27, "Press any key to continue."))
            s.send_keys("x")
            self.assert_main_menu(s)
            s.send_keys("q")
            s.wait_for("DITDAH1: a Morse code practice utility, version 2.3", row=2)
            self.assertEqual(s.row(4)[37:], "Release date: June 4, 1989".ljust(43))
            self.assertEqual(s.row(24), expected_row(26, "Press any key to continue."))
            self.assertEqual(s.cursor(), (24, 53))
            s.send_keys("Space")
            # The shell's line starts on the last row; its own line end scrolls the screen by
            # one, and the notice stays above it.
            line = s.status_line()
            self.assertEqual(line, 24)
            self.assertTrue(s.row(24).startswith("status=0"))
            self.assertIn("DITDAH1: a Morse code practice utility", s.row(1))
            self.assertEqual(s.row(23), expected_row(26, "Press any key to continue."))
            after = s.cell(24, 1)
            self.assertIn(after.fg, (None, 7))
            self.assertIn(after.bg, (None, 0))
            # Nothing was to be heard, so there is nothing to say about the sound.
            self.assertEqual(s.stderr(), "")

    def test_sigterm_restores_the_terminal(self):
        with Ditdah1Session(self.workdir, env=self.env) as s:
            main_menu(s)
            os.kill(s.program_pid("ditdah1"), signal.SIGTERM)
            s.status_line()
            screen = s.screen()
            status = next(r for r in screen if "status=" in r).strip()
            self.assertEqual(status, f"status={128 + signal.SIGTERM}")
            self.assertTrue(s.cursor_visible())
            self.assertFalse(s.alternate_screen())
            self.assertNotIn("core", os.listdir(self.workdir))

    def test_small_terminal_asks_for_80_by_25_and_goes_on_when_resized(self):
        with Ditdah1Session(self.workdir, width=60, height=20, env=self.env) as s:
            s.wait_for("80 x 25")
            s.resize(100, 30)
            screen = s.wait_for("Enter your choice:")
            self.assertEqual(screen[2].rstrip(), expected_row(*MENU[3]).rstrip())
            s.send_keys("r")
            s.wait_for("Re-establish default settings?")
            s.resize(70, 24)
            s.wait_for("80 x 25")
            s.resize(80, 25)
            s.wait_for("Re-establish default settings?  (Y/N)", row=5)
            s.send_keys("n")
            self.assert_main_menu(s)

    def test_starts_at_once_without_a_sound_device_and_without_chatter(self):
        started = time.monotonic()
        with Ditdah1Session(self.workdir, env=self.env) as s:
            main_menu(s)
            elapsed = time.monotonic() - started
            self.assertLess(elapsed, 3.0)  # generous: the benchmark measures the real figure
            text = s.text()
            for noise in ("ALSA", "alsa", "jack", "JACK", "PortAudio", "Cannot"):
                self.assertNotIn(noise, text)
            # A practice run keeps its pace on the silent sink.
            s.send_keys("e")
            s.wait_for("Press Esc to exit.", row=24)
            t0 = time.monotonic()
            s.wait_until(lambda: len(s.row(9).strip()) >= 6, timeout=10, what="six characters")
            # Six characters at 22 and 15 wpm take well over two seconds.
            self.assertGreater(time.monotonic() - t0, 1.5)
            end_run(s)
            quit_program(s, "Enter")
            s.status_line()
            err = s.stderr()
            self.assertEqual(len(err.splitlines()), 1, err)
            self.assertIn("without sound", err)

    def test_esc_typed_while_a_character_sounds_ends_the_run(self):
        # At 5 wpm a character sounds for seconds; keys typed meanwhile are each their own key,
        # however long the program takes to look at them.
        with Ditdah1Session(self.workdir, env=self.env) as s:
            main_menu(s)
            s.send_keys("t")
            s.wait_for("Transmission rates:")
            for _ in range(17):
                s.send_keys("2")
            s.wait_for("Current element rate:  5 ")
            s.send_keys("Escape")
            s.wait_for("(Q) Quit this program")
            s.send_keys("e")
            s.wait_for("Press Esc to exit.", row=24)
            s.wait_until(lambda: s.row(9).strip() != "", what="the first character")
            s.send_keys("Escape")
            time.sleep(0.3)
            s.send_keys("x")
            # Esc ends the run after the sounding character, and x is the key that the end
            # lines wait for: back at the main menu.
            s.wait_for("(Q) Quit this program", row=19, timeout=8)

    def test_not_a_terminal_is_refused(self):
        import subprocess
        result = subprocess.run([DITDAH1], stdin=subprocess.DEVNULL, capture_output=True,
                                cwd=self.workdir, timeout=10)
        self.assertEqual(result.returncode, 2)
        self.assertEqual(len(result.stderr.decode().splitlines()), 1)
        self.assertEqual(result.stdout, b"")


if __name__ == "__main__":
    unittest.main()
