"""Refused before the work, with the true cause, and shown as text: each refusal of a file an
option names comes at once, whatever work would follow; a repeated option is one line and
status 2; "--" ends the options; and what a message quotes of the user's arguments and
environment never reaches the terminal as a control sequence."""

import os
import re
import subprocess
import tempfile
import time
import unittest

from e2e_steps import no_sound_env
from tmux_harness import TmuxSession, build_path

DITDAH1 = build_path("ditdah1")
DITDAH2 = build_path("ditdah2")
QUICK = 2.0  # seconds: a refusal comes before any work
USAGE = "; try 'ditdah1 --help'\n"


def is_wav(data):
    return data[:4] == b"RIFF" and data[8:12] == b"WAVE"


@unittest.skipUnless(os.path.exists(DITDAH1) and os.path.exists(DITDAH2), "the programs are not built")
class RefusalsTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="ditdah-refusals-")
        self.dir = self.tmp.name
        self.write("QSO.TXT", b"CQ CQ DE DL1ABC K\n")
        # Hours of Morse: a render of it would take long enough to see.
        self.write("LONG.TXT", b"PARIS " * 200000)
        os.makedirs(os.path.join(self.dir, "made"))
        os.mkfifo(os.path.join(self.dir, "PIPE"))
        os.mkfifo(os.path.join(self.dir, "PIPE.png"))
        os.symlink("nowhere/out.wav", os.path.join(self.dir, "LOST.WAV"))
        os.symlink("LOOP.WAV", os.path.join(self.dir, "LOOP.WAV"))
        os.symlink("made/new.wav", os.path.join(self.dir, "DANGLING.WAV"))

    def tearDown(self):
        self.tmp.cleanup()

    def write(self, name, data):
        with open(os.path.join(self.dir, name), "wb") as f:
            f.write(data)

    def run_program(self, program, args):
        env = {k: v for k, v in os.environ.items() if k != "TERM"}
        env.update({"HOME": self.dir, "XDG_DATA_HOME": os.path.join(self.dir, "data"),
                    "XDG_STATE_HOME": os.path.join(self.dir, "state")})
        started = time.monotonic()
        result = subprocess.run([program, *args], cwd=self.dir, stdin=subprocess.DEVNULL, capture_output=True,
                                env=env, timeout=60)
        return result, time.monotonic() - started

    def test_each_refusal_comes_first_and_names_its_cause(self):
        cases = [
            # (arguments, status, all of stderr)
            (["--render", "LOST.WAV", "LONG.TXT"], 1, "ditdah1: LOST.WAV: Path not found\n"),
            (["--render", "LOOP.WAV", "LONG.TXT"], 1, "ditdah1: LOOP.WAV: Bad file name\n"),
            (["--qrm", "-6", "--qrm-text", "PIPE"], 1, "ditdah1: PIPE: Bad file name\n"),
            (["--render", "x.wav", "--qrm", "-6", "--qrm-text", "PIPE", "LONG.TXT"], 1,
             "ditdah1: PIPE: Bad file name\n"),
            (["--qrm", "-6", "--qrm-text", "/dev/zero"], 1,
             "ditdah1: /dev/zero: too large for a text (more than 16 MiB)\n"),
            (["--qrm", "-6", "--qrm-text", "made"], 1, "ditdah1: made: is a folder\n"),
            (["--qrm", "-6", "--qrm-text", "nodir/x.txt"], 1, "ditdah1: nodir/x.txt: Path not found\n"),
            (["--progress", "--chart", "nodir/x.png"], 1, "ditdah1: nodir/x.png: Path not found\n"),
            (["--progress", "--chart", "PIPE.png"], 1, "ditdah1: PIPE.png: Bad file name\n"),
            (["--render", "a.wav", "--render", "b.wav", "QSO.TXT"], 2,
             "ditdah1: option '--render' is given more than once" + USAGE),
            (["--rate", "8000", "--rate", "16000", "--render", "a.wav"], 2,
             "ditdah1: option '--rate' is given more than once" + USAGE),
            (["--noise", "3", "--no=4"], 2, "ditdah1: option '--noise' is given more than once" + USAGE),
            (["--render", "--"], 2, "ditdah1: --render needs the name of the sound file to write" + USAGE),
        ]
        for args, status, err in cases:
            with self.subTest(args=args):
                result, seconds = self.run_program(DITDAH1, args)
                self.assertEqual((result.returncode, result.stderr.decode()), (status, err))
                self.assertLess(seconds, QUICK)
                self.assertFalse(os.path.exists(os.path.join(self.dir, "nowhere")))
                self.assertFalse(any(n.endswith(".wav") for n in os.listdir(self.dir)), os.listdir(self.dir))

    def test_renders_through_links_and_after_the_end_of_the_options(self):
        cases = [
            # (arguments, the file that holds the sound)
            (["--render", "--", "x.wav", "QSO.TXT"], "x.wav"),
            (["--rate", "8000", "--render", "--", "--x.wav", "QSO.TXT"], "--x.wav"),
            (["--render", "DANGLING.WAV", "QSO.TXT"], "made/new.wav"),
        ]
        for args, made in cases:
            with self.subTest(args=args):
                result, _ = self.run_program(DITDAH1, args)
                self.assertEqual((result.returncode, result.stderr), (0, b""))
                with open(os.path.join(self.dir, made), "rb") as f:
                    self.assertTrue(is_wav(f.read()))
                os.unlink(os.path.join(self.dir, made))
        self.assertEqual(os.readlink(os.path.join(self.dir, "DANGLING.WAV")), "made/new.wav")

    def test_messages_show_what_the_user_typed_as_text(self):
        cases = [
            # (program, arguments, the line's start, as shown)
            (DITDAH1, ["--x\x1b]0;owned\x07"], "ditdah1: unknown option '--x?]0;owned?'"),
            (DITDAH2, ["--x\x1b]0;owned\x07"], "ditdah2: unknown option '--x?]0;owned?'"),
            (DITDAH2, ["\x1b[2J"], "ditdah2: unexpected argument '?[2J'"),
            (DITDAH1, ["--noise", "3", "\x1b[2J"], "ditdah1: unexpected argument '?[2J'"),
            (DITDAH1, ["--render", "x.wav", "QSO.TXT", "\x9b2J"], "ditdah1: --render takes one sound file and one "
                                                                  "text, not ?2J"),
            (DITDAH1, ["--render", "x\x1b[2J.aiff"], "ditdah1: x?[2J.aiff: unknown sound format"),
            (DITDAH1, ["--render", "nowhere/\x1b[2J.wav", "QSO.TXT"], "ditdah1: nowhere/?[2J.wav: Path not found"),
            (DITDAH1, ["--qrm", "-6", "--qrm-text", "\x1b[2J"], "ditdah1: ?[2J: File not found"),
            (DITDAH1, ["--render", "x.wav", "--setup", "\x1b[2J"], "ditdah1: ?[2J: File not found"),
        ]
        for program, args, shown in cases:
            with self.subTest(args=args):
                result, _ = self.run_program(program, args)
                err = result.stderr.decode("utf-8", "replace")
                self.assertTrue(err.startswith(shown), err)
                self.assertIsNone(re.search(r"[\x00-\x09\x0b-\x1f\x7f-\x9f]", err), err)


@unittest.skipUnless(os.path.exists(DITDAH1) and os.path.exists(DITDAH2), "the programs are not built")
class RefusalsOnTheTerminalTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="ditdah-refusals-")
        self.dir = self.tmp.name
        self.env = no_sound_env(self.dir)
        self.env["XDG_STATE_HOME"] = os.path.join(self.dir, "state")

    def tearDown(self):
        self.tmp.cleanup()

    def after_end(self, s):
        """The lines after the program's last screen, each whole however the terminal wrapped it."""
        text = s.tmux("capture-pane", "-p", "-J")
        return [line.strip() for line in text[text.index("Press any key to continue."):].splitlines()[1:]
                if line.strip() and "Pane is dead" not in line]

    def test_a_terminal_type_with_escapes_is_shown_as_text(self):
        for program in (DITDAH1, DITDAH2):
            with self.subTest(program=os.path.basename(program)):
                err = os.path.join(self.dir, "err")
                env = dict(self.env, BADTERM="tmux-256color\x1b[2J")
                with TmuxSession(["sh", "-c", 'TERM="$BADTERM" exec "$0" 2>"$1"', program, err], cwd=self.dir,
                                 env=env) as s:
                    self.assertEqual(s.wait_exit(), 2)
                with open(err, "rb") as f:
                    self.assertEqual(f.read(), f"{os.path.basename(program)}: unknown terminal type "
                                               "'tmux-256color?[2J'\n".encode())

    def test_too_few_descriptors_are_named(self):
        for program in (DITDAH1, DITDAH2):
            with self.subTest(program=os.path.basename(program)):
                with TmuxSession(["sh", "-c", 'ulimit -n 4; "$0"', program], cwd=self.dir, env=self.env) as s:
                    self.assertEqual(s.wait_exit(), 2)
                    self.assertIn(f"{os.path.basename(program)}: too few file descriptors: the limit is 4 "
                                  "(ulimit -n), and 32 are needed", s.tmux("capture-pane", "-p", "-J", "-S", "-"))

    def test_an_unknown_sound_device_is_never_said_to_have_played_when_none_did(self):
        env = dict(self.env, DITDAH_AUDIO_DEVICE="x\x1b[2J")
        with TmuxSession([DITDAH1], cwd=self.dir, env=env) as s:
            s.wait_for("Enter your choice:", row=21)
            s.send_keys("e")
            s.wait_for("Characters are being generated at random")
            time.sleep(0.5)
            s.send_keys("Escape")
            s.wait_for("Practice is over: press any key to continue.", row=24)
            s.send_keys("x")
            s.wait_for("Enter your choice:", row=21)
            s.send_keys("q")
            s.wait_for("Press any key to continue.", row=24)
            s.send_keys("x")
            self.assertEqual(s.wait_exit(), 0)
            after = self.after_end(s)
        self.assertEqual(after[0], 'ditdah1: no sound device "x?[2J"; the default one did not play either')
        self.assertTrue(after[1].startswith("ditdah1: ran without sound ("), after)

    def test_a_fifo_in_a_qso_files_place_is_a_bad_file_name(self):
        os.mkfifo(os.path.join(self.dir, "QSO-3.TXT"))
        with TmuxSession([DITDAH2], cwd=self.dir, env=self.env) as s:
            s.wait_for("Enter your choice:")
            s.send_keys("g")
            s.wait_for("Bad file name", row=10)
            s.send_keys("Enter")
            s.wait_for("Enter your choice:")
            s.send_keys("q")
            s.wait_for("Press any key to continue.")
            s.send_keys("Enter")
            self.assertEqual(s.wait_exit(), 0)
        self.assertTrue(os.path.isfile(os.path.join(self.dir, "QSO-2.TXT")))
        self.assertFalse(os.path.exists(os.path.join(self.dir, "QSO-4.TXT")))


if __name__ == "__main__":
    unittest.main()
