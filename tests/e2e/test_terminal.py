"""The real terminal front end, end to end, through the demo program in tmux."""

import os
import re
import signal
import subprocess
import tempfile
import unittest

from tmux_harness import TmuxSession, build_path

DEMO = build_path("terminal_demo")
TITLE = "ditdah terminal demo"


def demo_session(**kwargs):
    return TmuxSession([DEMO], record_status=True, **kwargs)


class ShellSession(TmuxSession):
    """An interactive shell in the pane, for what happens after the program has ended."""

    def __init__(self, cwd, **kwargs):
        rc = os.path.join(cwd, ".shellrc")
        with open(rc, "w") as f:
            f.write("PS1='$ '\nunset HISTFILE\n")
        super().__init__(["bash", "--rcfile", rc, "--noprofile", "-i"], cwd=cwd, **kwargs)

    def run(self, line):
        self.send_text(line)
        self.send_keys("Enter")

    def demo_pid(self):
        screen = self.wait_for(TITLE)
        return int(re.search(TITLE + r"  pid (\d+)", "\n".join(screen)).group(1))


@unittest.skipUnless(os.path.exists(DEMO), "terminal_demo is not built")
class TerminalTest(unittest.TestCase):
    def test_colours_glyphs_and_no_alternate_screen(self):
        with demo_session() as s:
            s.wait_for(TITLE, row=1)
            self.assertFalse(s.alternate_screen())
            title = s.cell(1, 1)
            self.assertEqual((title.fg, title.bg), (15, 1))
            # Row 3: foreground i at column 4 + i on black; 16-31 blink.
            for fg in range(32):
                cell = s.cell(3, 4 + fg)
                self.assertEqual((cell.fg, cell.bg, cell.blink), (fg % 16, 0, fg >= 16), fg)
            for bg in range(16):
                self.assertEqual(s.cell(4, 4 + bg).bg, bg, bg)
            # Colour 0 is real black, never the terminal's default background.
            self.assertEqual(s.cell(2, 40).bg, 0)
            # Out of range: 33 on 18 is 1 on 2; -1 on -2 is 31 (blinking 15) on 14.
            a, b = s.cell(5, 5), s.cell(5, 6)
            self.assertEqual((a.char, a.fg, a.bg, a.blink), ("a", 1, 2, False))
            self.assertEqual((b.char, b.fg, b.bg, b.blink), ("b", 15, 14, True))
            # Control bytes and high bytes arrive as their PC pictures, never as controls.
            self.assertTrue(s.row(7).startswith(" \u263a\u263b\u2665\u2666"))
            self.assertEqual(s.row(7)[27], "\u2190")  # Esc itself
            self.assertEqual(s.row(7)[32], "\u2302")
            self.assertTrue(s.row(8).startswith("\u00c7\u00fc\u00e9"))
            self.assertTrue(s.row(9).rstrip().endswith("\u00b2\u25a0"))
            for n in range(1, 26):
                self.assertFalse(re.search(r"[\x00-\x1f\x7f-\x9f]", s.row(n)), n)
            self.assertEqual(s.row(25).rstrip(), "bottom row")
            self.assertEqual(s.cursor(), (22, 5))
            self.assertTrue(s.cursor_visible())
            s.send_keys("c")
            s.wait_until(lambda: not s.cursor_visible(), what="the cursor to hide")

    def test_eight_colour_and_monochrome_terminals(self):
        for term in ["xterm", "vt100"]:
            with self.subTest(term), TmuxSession(f"env TERM={term} {DEMO}") as s:
                s.wait_for("bottom row", row=25)
                for fg in range(16):
                    cell = s.cell(3, 4 + fg)
                    self.assertEqual(cell.bold, fg >= 8, (term, fg))  # bright shown as bold
                    self.assertEqual(cell.fg, (fg % 8) if term == "xterm" else None, (term, fg))
                self.assertTrue(s.cell(3, 4 + 17).blink)
                bgs = [s.cell(4, 4 + bg).bg for bg in range(16)]
                self.assertEqual(bgs, [b % 8 for b in range(16)] if term == "xterm" else
                                 [None] * 16)
                self.assertTrue(s.row(1).startswith(TITLE))

    def test_keys_become_pc_key_strings(self):
        cases = [
            ("F1", "00 3B"), ("F10", "00 44"), ("F11", "00 85"), ("F12", "00 86"),
            ("Home", "00 47"), ("Up", "00 48"), ("PageUp", "00 49"), ("Left", "00 4B"),
            ("Right", "00 4D"), ("End", "00 4F"), ("Down", "00 50"), ("PageDown", "00 51"),
            ("IC", "00 52"), ("DC", "00 53"), ("BTab", "00 0F"), ("Enter", "0D"),
            ("C-j", "0D"), ("BSpace", "08"), ("C-h", "08"), ("Tab", "09"), ("Escape", "1B"),
            ("a", "61"), ("A", "41"), ("C-a", "01"),
        ]
        with demo_session() as s:
            s.wait_for(TITLE)
            for count, (key, expected) in enumerate(cases, start=1):
                s.send_keys(key)
                s.wait_for(f"Keys: {count} ", row=21)
                self.assertEqual(s.row(20)[10:].split("  ")[0].strip(), expected, key)

            # Escape sequences nobody knows are dropped whole: only the x that follows counts.
            count = len(cases)
            s.send_bytes(b"\x1b[99~\x1b[1;9Z\x1bOXx")
            s.wait_for(f"Keys: {count + 1} ", row=21)
            self.assertIn("Last key: 78 ", s.row(20))
            # A non-ASCII character is one key, byte 255.
            s.send_text("\u00e9")
            s.wait_for(f"Keys: {count + 2} ", row=21)
            self.assertIn("Last key: FF ", s.row(20))
            # Two Escs typed apart are two keys.
            s.send_keys("Escape")
            s.wait_for(f"Keys: {count + 3} ", row=21)
            s.send_keys("Escape")
            s.wait_for(f"Keys: {count + 4} ", row=21)
            self.assertIn("Last key: 1B ", s.row(20))

    def test_small_window_shows_a_notice_until_resized(self):
        with demo_session() as s:
            s.wait_for(TITLE)
            s.send_keys("F1")
            s.wait_for("00 3B", row=20)
            s.resize(60, 20)
            s.wait_for("at least 80 x 25")
            self.assertNotIn(TITLE, s.text())
            s.send_keys("F2")  # read while small, shown once the window is large again
            s.resize(80, 25)
            s.wait_for("bottom row", row=25)
            s.wait_for("00 3C", row=20)
            self.assertNotIn("at least", s.text())
            self.assertEqual(s.row(25).rstrip(), "bottom row")
            self.assertTrue(s.row(3).startswith("fg 0123456789ABCDEFGHIJKLMNOPQRSTUV "))

    def test_larger_window_shows_the_grid_top_left(self):
        with demo_session() as s:
            s.wait_for(TITLE)
            for width, height in [(60, 20), (100, 30), (120, 40)]:
                s.resize(width, height)
                if width < 80:
                    s.wait_for("at least 80 x 25")
                    continue
                s.wait_for("bottom row", row=25)
                screen = s.screen()
                self.assertTrue(screen[0].startswith(TITLE))
                self.assertTrue(screen[2].startswith("fg 0123456789ABCDEFGHIJKLMNOPQRSTUV "))
                self.assertEqual(screen[24].rstrip(), "bottom row")
                for n, line in enumerate(screen):
                    self.assertEqual(line[80:].strip(), "", f"row {n + 1} beyond column 80")
                for line in screen[25:]:
                    self.assertEqual(line.strip(), "")

    def test_quit_leaves_the_last_screen(self):
        with demo_session() as s:
            s.wait_for(TITLE)
            s.send_keys("q")
            self.assertEqual(s.wait_exit(), 0)
            # tmux's own "Pane is dead" line may scroll the screen: look from the end.
            lines = s.history_text().split("\n")
            goodbye = lines.index("Goodbye.")
            self.assertTrue(lines[goodbye - 22].startswith(TITLE), lines)
            self.assertTrue(lines[goodbye - 2].startswith("Keys: 0"))

    def _check_shell_after(self, shell, tmp, marker):
        """The demo's last screen is still there and the shell works as before."""
        screen = shell.wait_for(marker)
        self.assertFalse(shell.alternate_screen())
        # The shell's lines start on the grid's last row (cleared for them) and scroll the
        # rest of the last screen up: rows 21 to 24 are still there above them.
        self.assertEqual(screen[-1].rstrip(), "$")
        self.assertEqual(screen[-2].rstrip(), marker)
        self.assertEqual([r.strip() for r in screen[-5:-2]], ["", "", ""])
        self.assertTrue(screen[-6].startswith("Keys: 0"), "\n".join(screen))
        self.assertIn(TITLE, shell.history_text())
        shell.run("stty -a > after.txt; cmp -s before.txt after.txt && echo TTY-SAME")
        shell.wait_for("TTY-SAME")
        shell.run("echo he''llo")  # typed with echo, read by the shell line by line
        shell.wait_for("hello")

    def test_stop_signals_restore_the_terminal(self):
        cases = [("SIGTERM", lambda sh, pid: os.kill(pid, signal.SIGTERM), 143),
                 ("SIGHUP", lambda sh, pid: os.kill(pid, signal.SIGHUP), 129),
                 ("Ctrl-C", lambda sh, pid: sh.send_keys("C-c"), 130)]
        for name, stop, status in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as tmp, \
                    ShellSession(tmp) as shell:
                shell.wait_for("$ ")
                shell.run(f"stty -a > before.txt; {DEMO}; echo EXIT=$?")
                stop(shell, shell.demo_pid())
                self._check_shell_after(shell, tmp, f"EXIT={status}")

    def test_ctrl_z_suspends_and_fg_redraws(self):
        with tempfile.TemporaryDirectory() as tmp, ShellSession(tmp) as shell:
            shell.wait_for("$ ")
            shell.run(f"stty -a > before.txt; {DEMO}; echo EXIT=$?")
            shell.demo_pid()
            shell.send_keys("F3")
            shell.wait_for("00 3D", row=20)
            shell.send_keys("C-z")
            shell.wait_for("Stopped")
            shell.run("stty -a > after.txt; cmp -s before.txt after.txt && echo TTY-SAME")
            shell.wait_for("TTY-SAME")
            shell.run("fg")
            shell.wait_gone("TTY-SAME")
            shell.wait_for(TITLE, row=1)
            shell.wait_for("00 3D", row=20)
            self.assertEqual(shell.row(25).rstrip(), "bottom row")
            shell.send_keys("F4")
            shell.wait_for("00 3E", row=20)
            shell.send_keys("q")
            shell.wait_for("Goodbye.")
            shell.run("echo EXIT=$?")
            shell.wait_for("EXIT=0")

    def test_unknown_terminal_type_leaves_the_terminal_alone(self):
        with tempfile.TemporaryDirectory() as tmp, ShellSession(tmp) as shell:
            shell.wait_for("$ ")
            shell.run(f"echo before; TERM=no-such-terminal {DEMO}; echo EXIT=$?")
            screen = shell.wait_for("EXIT=2")
            lines = [line.rstrip() for line in screen if line.strip()]
            end = lines.index("EXIT=2")
            self.assertEqual(lines[end - 2:end], [
                "before", "terminal_demo: unknown terminal type 'no-such-terminal'"])

    def test_not_a_tty_gives_status_2_and_one_line(self):
        for how in [{"stdin": subprocess.DEVNULL}, {"input": b"q"}]:
            result = subprocess.run([DEMO], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                    timeout=10, **how)
            self.assertEqual(result.returncode, 2)
            self.assertEqual(result.stdout, b"")
            err = result.stderr.decode()
            self.assertEqual(err.count("\n"), 1, err)
            self.assertIn("terminal", err)


if __name__ == "__main__":
    unittest.main()
