"""The real terminal front end, end to end, through the demo program in tmux."""

import os
import re
import signal
import subprocess
import tempfile
import time
import unittest

from tmux_harness import TmuxSession, build_path

DEMO = build_path("terminal_demo")
TITLE = "ditdah terminal demo"


def demo_session(**kwargs):
    return TmuxSession([DEMO], **kwargs)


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
            s.send_bytes(b"\x1b[99~\x1b[1;9Z\x1bOzx")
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

    def test_keypad_keys_are_their_twins_on_every_common_terminal(self):
        # tmux sends what the keypad mode the program set asks for: application sequences
        # under the descriptions that switch it (smkx), plain characters under the others;
        # the other mode's bytes are sent raw as well, as a terminal forced into it would.
        twins = [("KP0", "0"), ("KP1", "1"), ("KP2", "2"), ("KP3", "3"), ("KP4", "4"),
                 ("KP5", "5"), ("KP6", "6"), ("KP7", "7"), ("KP8", "8"), ("KP9", "9"),
                 ("KP.", "."), ("KP+", "+"), ("KP-", "-"), ("KP*", "*"), ("KP/", "/"),
                 ("KPEnter", "\r")]
        application = b"pqrstuvwxynkmjoM"
        for term in ["tmux-256color", "tmux", "screen", "linux", "vt220", "xterm-256color"]:
            with self.subTest(term), TmuxSession(f"env TERM={term} {DEMO}") as s:
                s.wait_for("bottom row", row=25)
                count = 0
                for (key, twin), final in zip(twins, application):
                    for send in (lambda: s.send_keys(key), lambda: s.send_bytes(b"\x1bO" + bytes([final])),
                                 lambda: s.send_text(twin)):
                        send()
                        count += 1
                        s.wait_for(f"Keys: {count} ", row=21)
                        self.assertEqual(s.row(20)[10:].split("  ")[0].strip(), f"{ord(twin):02X}",
                                         (term, key, count % 3))
                # The cursor and function keys still decode in the keypad mode set.
                for key, expected in [("Up", "00 48"), ("Home", "00 47"), ("F1", "00 3B"),
                                      ("F12", "00 86"), ("PageDown", "00 51")]:
                    s.send_keys(key)
                    count += 1
                    s.wait_for(f"Keys: {count} ", row=21)
                    self.assertEqual(s.row(20)[10:].split("  ")[0].strip(), expected, (term, key))

    def test_ctrl_s_and_ctrl_q_are_keys(self):
        with demo_session() as s:
            s.wait_for(TITLE)
            s.send_keys("C-s")
            s.wait_for("Keys: 1 ", row=21)
            self.assertIn("Last key: 13 ", s.row(20))
            s.send_keys("x")  # the screen is not frozen
            s.wait_for("Keys: 2 ", row=21)
            s.send_keys("C-q")
            s.wait_for("Keys: 3 ", row=21)
            self.assertIn("Last key: 11 ", s.row(20))

    def test_escape_sequences_with_intermediate_bytes_are_dropped_whole(self):
        with demo_session() as s:
            s.wait_for(TITLE)
            s.send_bytes(b"\x1b(q\x1b#q\x1b qx")
            s.wait_for("Keys: 1 ", row=21)
            self.assertIn("Last key: 78 ", s.row(20))

    def test_small_window_shows_a_notice_until_resized(self):
        with demo_session() as s:
            s.wait_for(TITLE)
            s.send_keys("F1")
            s.wait_for("00 3B", row=20)
            s.resize(60, 20)
            s.wait_for("at least 80 x 25")
            self.assertNotIn(TITLE, s.text())
            s.send_keys("F2")  # typed while the screen is hidden: dropped, not acted on unseen
            time.sleep(0.3)
            s.resize(80, 25)
            s.wait_for("bottom row", row=25)
            self.assertIn("00 3B", s.row(20))
            s.send_keys("F3")
            s.wait_for("00 3D", row=20)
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

    def _check_shell_after(self, shell, marker, report):
        """The demo's last screen is still there and the shell works as before."""
        screen = shell.wait_for(marker)
        self.assertFalse(shell.alternate_screen())
        # The shell's lines start on the grid's last row (cleared for them) and scroll the
        # rest of the last screen up: its rows are still there above the shell's report of
        # the signal (bash names it: "Terminated", "Hangup"; a new line after ^C).
        end = next(n for n, row in enumerate(screen) if row.rstrip() == marker)
        self.assertEqual(screen[end + 1].rstrip(), "$")
        report_row = next(n for n in range(end, 0, -1) if screen[n].strip() == report)
        self.assertEqual([r.strip() for r in screen[report_row - 3:report_row]], ["", "", ""])
        self.assertTrue(screen[report_row - 4].startswith("Keys: 0"), "\n".join(screen))
        self.assertIn(TITLE, shell.history_text())
        shell.run("stty -a > after.txt; cmp -s before.txt after.txt && echo TTY''-SAME")
        shell.wait_for("TTY-SAME")
        shell.run("echo he''llo")  # typed with echo, read by the shell line by line
        shell.wait_for("hello")

    def test_stop_signals_restore_the_terminal_and_end_by_the_signal(self):
        # The shell sees the signal itself: bash reports it, and after SIGINT it stops the
        # command list there (the echo on the same line never runs).
        cases = [("SIGTERM", lambda sh, pid: os.kill(pid, signal.SIGTERM), 143, "Terminated"),
                 ("SIGHUP", lambda sh, pid: os.kill(pid, signal.SIGHUP), 129, "Hangup"),
                 ("Ctrl-C", lambda sh, pid: sh.send_keys("C-c"), 130, "")]
        for name, stop, status, report in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as tmp, \
                    ShellSession(tmp) as shell:
                shell.wait_for("$ ")
                shell.run(f"stty -a > before.txt; {DEMO}; echo EXIT=$? on the same line")
                stop(shell, shell.demo_pid())
                if name == "Ctrl-C":
                    shell.wait_until(lambda: shell.screen()[-1].rstrip() == "$", what="the prompt")
                    self.assertNotIn("on the same line", shell.text())
                    shell.run("echo EXIT=$?")
                    self._check_shell_after(shell, f"EXIT={status}", report)
                else:
                    self._check_shell_after(shell, f"EXIT={status} on the same line", report)

    def test_ctrl_z_suspends_and_fg_redraws(self):
        with tempfile.TemporaryDirectory() as tmp, ShellSession(tmp) as shell:
            shell.wait_for("$ ")
            shell.run(f"stty -a > before.txt; {DEMO}; echo EXIT=$?")
            shell.demo_pid()
            shell.send_keys("F3")
            shell.wait_for("00 3D", row=20)
            shell.send_keys("C-z")
            shell.wait_for("Stopped")
            shell.run("stty -a > after.txt; cmp -s before.txt after.txt && echo TTY''-SAME")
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

    def test_terminals_that_cannot_do_the_job_are_refused(self):
        # dumb, and made-up descriptions without cursor addressing or without clear.
        cases = [("dumb", "cannot move the cursor or clear the screen"),
                 ("nocup", "cannot move the cursor or clear the screen"),
                 ("noclear", "cannot move the cursor or clear the screen"),
                 ("$'evil\\e[31m\\a'", "unknown terminal type 'evil?[31m?'")]
        programs = [DEMO, build_path("ditdah1"), build_path("ditdah2")]
        with tempfile.TemporaryDirectory() as tmp, ShellSession(tmp) as shell:
            source = os.path.join(tmp, "made-up.ti")
            with open(source, "w") as f:
                f.write("nocup|no cursor addressing,\n\tclear=\\E[H\\E[J, cols#80, lines#25,\n"
                        "noclear|no clear,\n\tcup=\\E[%i%p1%d;%p2%dH, cols#80, lines#25,\n")
            subprocess.run(["tic", "-o", os.path.join(tmp, "terminfo"), source], check=True)
            shell.wait_for("$ ")
            shell.run(f"export TERMINFO={tmp}/terminfo; stty -a > before.txt; clear")
            for n, ((term, why), program) in enumerate((c, p) for c in cases for p in programs):
                with self.subTest(term=term, program=os.path.basename(program)):
                    shell.run(f"clear; TERM={term} {program} 2>err.txt; echo EXIT-{n}=$?; "
                              f"stty -a > after.txt; cmp -s before.txt after.txt && echo SAME''-{n}")
                    screen = shell.wait_for(f"SAME-{n}")
                    self.assertIn(f"EXIT-{n}=2", "\n".join(screen))
                    with open(os.path.join(tmp, "err.txt")) as f:
                        err = f.read()
                    self.assertEqual(err.count("\n"), 1, err)
                    self.assertTrue(err.startswith(os.path.basename(program) + ": "), err)
                    self.assertIn(why, err)
                    self.assertFalse(re.search(r"[\x00-\x09\x0b-\x1f\x7f]", err), repr(err))
                    # Nothing was drawn: after the clear, only the shell's own lines are there.
                    self.assertFalse(shell.alternate_screen())
                    expected = [f"EXIT-{n}=2", f"SAME-{n}", "$"]
                    shell.wait_until(lambda: [r.rstrip() for r in shell.screen() if r.strip()] == expected,
                                     what=f"only {expected} on the screen")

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
