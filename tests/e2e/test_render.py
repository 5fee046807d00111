"""ditdah1 --render as a user runs it: the command-line cases with their exit statuses,
messages and the files they leave; the rendered WAV measured mark by mark against the timing
model; a render stopped by a signal or a full disk leaves no file under its name; progress on
a terminal only."""

import array
import os
import pty
import re
import resource
import select
import signal
import struct
import subprocess
import tempfile
import time
import unittest

from tmux_harness import build_path
from test_practice_audio import MORSE, RATE, half_amplitude_edges, model_marks, model_seconds, ramp_seconds

DITDAH1 = build_path("ditdah1")
LEAD_IN = 0.1  # where the first tone starts in the file
TEXT = b"cq de caf\xc3\xa9! 73\r\n= ?\n"
SENT = "CQ DE CAFE 73= ?"  # line ends and "!" have no code; the UTF-8 letter is sent as "E"


def setup_file(element_rate=22, pause_rate=15, tone=700, program="DITDAH1", version="2.3"):
    """A setup file as ditdah1 saves it: the defaults with the rates and tone given."""
    lines = [
        f'"{program}","{version}"',
        f'0,{pause_rate},"DITDAH1.TXT"',
        f'{element_rate},10,"EISH5-"',
        '"YES","NO","NO"',
        '"NO","NO","NO"',
        '"NO","ABCDEFGHIJKLMNOPQRSTUVWXYZ"',
        '"NO","1234567890"',
        '"NO",""',
        '"QSO-1.TXT","NO",0,0',
        '"NO",4,"RANDOM","YES"',
        f'{tone},"NO","ALL"',
    ]
    return ("\r\n".join(lines) + "\r\n").encode()


def render(args, cwd, stdin=b"", **kwargs):
    return subprocess.run([DITDAH1, "--render", *args], cwd=cwd, input=stdin, capture_output=True,
                          timeout=60, **kwargs)


def is_mp3(data):
    return data[:3] == b"ID3" or (data[0] == 0xFF and data[1] & 0xE0 == 0xE0)


def wav_samples(path):
    """The rate and samples of a mono 16-bit WAV, read chunk by chunk: its format chunk is the
    extensible one (which Python's wave module reads only from 3.12 on)."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:4] == b"RIFF" and data[8:12] == b"WAVE"
    chunks, at = {}, 12
    while at + 8 <= len(data):
        size = struct.unpack_from("<I", data, at + 4)[0]
        chunks.setdefault(data[at:at + 4], data[at + 8:at + 8 + size])
        at += 8 + size + (size & 1)
    channels, rate = struct.unpack_from("<HI", chunks[b"fmt "], 2)
    bits = struct.unpack_from("<H", chunks[b"fmt "], 14)[0]
    assert (channels, bits) == (1, 16)
    samples = array.array("h")
    samples.frombytes(chunks[b"data"])
    return rate, samples


@unittest.skipUnless(os.path.exists(DITDAH1), "ditdah1 missing")
class RenderCommandLine(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="ditdah1-render-")
        files = {
            "QSO.TXT": TEXT,
            "GOOD.CFG": setup_file(30, 12, 600),
            "OLD.CFG": setup_file(version="2.2"),
            "FOREIGN.CFG": b"[section]\nkey=value\n",
            "DAMAGED.CFG": setup_file().replace(b"10,", b"1O,"),
            "SHORT.CFG": b"\r\n".join(setup_file().split(b"\r\n")[:5]) + b"\r\n",
            "KEPT.WAV": b"the old sound",
            "TEXT.WAV": b"a text file with a sound file's name",
        }
        for name, data in files.items():
            with open(os.path.join(self.dir, name), "wb") as f:
                f.write(data)
        self.before = set(files)

    def tearDown(self):
        subprocess.run(["rm", "-rf", self.dir])

    def read(self, name):
        with open(os.path.join(self.dir, name), "rb") as f:
            return f.read()

    def test_command_line_cases(self):
        riff = lambda d: d[:4] == b"RIFF" and d[8:12] == b"WAVE"
        cases = [
            # (what, arguments, standard input, exit status, stderr pattern, {new file: check})
            ("WAV", ["new.wav", "QSO.TXT"], b"", 0, r"^$", {"new.wav": riff}),
            ("FLAC, extension in capitals", ["NEW.FLAC", "QSO.TXT"], b"", 0, r"^$",
             {"NEW.FLAC": lambda d: d[:4] == b"fLaC"}),
            ("Ogg Vorbis", ["new.ogg", "QSO.TXT"], b"", 0, r"^$",
             {"new.ogg": lambda d: d[:4] == b"OggS" and b"vorbis" in d[:64]}),
            ("MP3", ["new.mp3", "QSO.TXT"], b"", 0, r"^$", {"new.mp3": is_mp3}),
            ("standard input", ["new.wav"], TEXT, 0, r"^$", {"new.wav": riff}),
            ("standard input as -", ["new.wav", "-"], TEXT, 0, r"^$", {"new.wav": riff}),
            ("a name after --", ["new.wav", "--", "QSO.TXT"], b"", 0, r"^$", {"new.wav": riff}),
            ("replaces a file", ["KEPT.WAV", "QSO.TXT"], b"", 0, r"^$", {"KEPT.WAV": riff}),
            ("setup file", ["new.wav", "--setup", "GOOD.CFG", "QSO.TXT"], b"", 0, r"^$", {"new.wav": riff}),
            ("setup of another version", ["new.wav", "--setup=OLD.CFG", "QSO.TXT"], b"", 0,
             r"^ditdah1: OLD.CFG: This setup file was created by a different software version; reading it anyway.\n$",
             {"new.wav": riff}),
            ("sample rate", ["new.wav", "--rate", "8000", "QSO.TXT"], b"", 0, r"^$", {"new.wav": riff}),
            ("no sound file named", [], b"", 2, r"needs the name of the sound file", {}),
            ("another extension", ["new.aiff", "QSO.TXT"], b"", 2,
             r"^ditdah1: new.aiff: unknown sound format; name the file .wav, .flac, .ogg or .mp3", {}),
            ("no extension", ["KEPT", "QSO.TXT"], b"", 2, r"unknown sound format", {}),
            ("unknown option", ["new.wav", "--loud", "QSO.TXT"], b"", 2, r"unknown option '--loud'", {}),
            ("two texts", ["new.wav", "QSO.TXT", "QSO.TXT"], b"", 2, r"one sound file and one text", {}),
            ("rate too low", ["new.wav", "--rate", "7999", "QSO.TXT"], b"", 2, r"--rate takes .* 8000 to 192000", {}),
            ("rate too high", ["new.wav", "--rate=192001", "QSO.TXT"], b"", 2, r"--rate takes", {}),
            ("rate not a number", ["new.wav", "--rate", "48k", "QSO.TXT"], b"", 2, r"--rate takes", {}),
            ("rate missing", ["new.wav", "--rate"], b"", 2, r"--rate takes", {}),
            ("setup name missing", ["new.wav", "--setup"], b"", 2, r"--setup needs", {}),
            ("MP3 at a rate it cannot carry", ["new.mp3", "--rate", "96000", "QSO.TXT"], b"", 2,
             r"MP3 cannot carry 96000 Hz", {}),
            ("missing text", ["new.wav", "NOSUCH.TXT"], b"", 1, r"^ditdah1: NOSUCH.TXT: File not found\n$", {}),
            ("missing text, old file kept", ["KEPT.WAV", "NOSUCH.TXT"], b"", 1, r"File not found", {}),
            ("missing setup file", ["new.wav", "--setup", "NOSUCH.CFG", "QSO.TXT"], b"", 1,
             r"^ditdah1: NOSUCH.CFG: File not found\n$", {}),
            ("damaged setup file", ["KEPT.WAV", "--setup", "DAMAGED.CFG", "QSO.TXT"], b"", 1,
             r"^ditdah1: DAMAGED.CFG: Item 7 of the setup file is not a whole number\n$", {}),
            ("short setup file", ["new.wav", "--setup", "SHORT.CFG", "QSO.TXT"], b"", 1,
             r"^ditdah1: SHORT.CFG: Input past end of file\n$", {}),
            ("setup file of another program", ["new.wav", "--setup", "FOREIGN.CFG", "QSO.TXT"], b"", 1,
             r"^ditdah1: FOREIGN.CFG: This file was created by a different software package.\n$", {}),
            ("sound file in a missing folder", ["nowhere/new.wav", "QSO.TXT"], b"", 1,
             r"^ditdah1: nowhere/new.wav: Path not found\n$", {}),
            ("sound file where a folder is", [".", "QSO.TXT"], b"", 2, r"unknown sound format", {}),
            ("sound file named as its text", ["TEXT.WAV", "TEXT.WAV"], b"", 1,
             r"^ditdah1: TEXT.WAV: is the text being read", {}),
        ]
        for what, args, stdin, status, message, made in cases:
            with self.subTest(what):
                before = {name: self.read(name) for name in self.before}
                result = render(args, self.dir, stdin)
                err = result.stderr.decode()
                self.assertEqual(result.returncode, status, err)
                self.assertRegex(err, message)
                self.assertEqual(result.stdout, b"")
                if status == 2:
                    self.assertEqual(err.count("\n"), 1, err)
                    self.assertIn("; try 'ditdah1 --help'", err)
                # Exactly the files made, and nothing else: no temporary, no half file.
                self.assertEqual(set(os.listdir(self.dir)), self.before | set(made))
                for name in self.before - set(made):
                    self.assertEqual(self.read(name), before[name], name)
                for name, check in made.items():
                    self.assertTrue(check(self.read(name)), name)
                for name in set(made) - self.before:
                    os.unlink(os.path.join(self.dir, name))
                with open(os.path.join(self.dir, "KEPT.WAV"), "wb") as f:
                    f.write(b"the old sound")

    def test_every_way_of_giving_the_text_gives_the_same_sound(self):
        self.assertEqual(render(["file.wav", "QSO.TXT"], self.dir).returncode, 0)
        self.assertEqual(render(["piped.wav"], self.dir, TEXT).returncode, 0)
        with open(os.path.join(self.dir, "QSO.TXT"), "rb") as f:
            redirected = subprocess.run([DITDAH1, "--render", "redirected.wav", "-"], cwd=self.dir, stdin=f,
                                        timeout=60)
        self.assertEqual(redirected.returncode, 0)
        self.assertEqual(self.read("piped.wav"), self.read("file.wav"))
        self.assertEqual(self.read("redirected.wav"), self.read("file.wav"))

    def test_a_full_disk_leaves_no_file(self):
        def small_files():
            resource.setrlimit(resource.RLIMIT_FSIZE, (64 * 1024, 64 * 1024))
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)

        for name in ("new.wav", "KEPT.WAV"):
            with self.subTest(name):
                result = render([name, "QSO.TXT"], self.dir, preexec_fn=small_files)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr.decode(), f"ditdah1: {name}: Disk full\n")
                self.assertEqual(set(os.listdir(self.dir)), self.before)
                self.assertEqual(self.read("KEPT.WAV"), b"the old sound")

    def test_a_stop_signal_leaves_no_file(self):
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            for name in ("new.flac", "KEPT.WAV"):
                with self.subTest(signal=sig.name, name=name):
                    # Waiting for the rest of its text, with the temporary begun.
                    proc = subprocess.Popen([DITDAH1, "--render", name], cwd=self.dir, stdin=subprocess.PIPE,
                                            stderr=subprocess.PIPE)
                    proc.stdin.write(b"paris " * 20)
                    proc.stdin.flush()
                    self.wait_for_work_file(proc)
                    proc.send_signal(sig)
                    proc.wait(10)
                    proc.stdin.close()
                    proc.stderr.close()
                    self.assertEqual(proc.returncode, -sig)
                    self.assertEqual(set(os.listdir(self.dir)), self.before)
                    self.assertEqual(self.read("KEPT.WAV"), b"the old sound")

    def test_a_stop_signal_while_encoding_leaves_no_file(self):
        with open(os.path.join(self.dir, "LONG.TXT"), "wb") as f:
            f.write(b"cq cq de paris test = 73 ? " * 200)  # over an hour: seconds of Vorbis encoding
        self.before.add("LONG.TXT")
        proc = subprocess.Popen([DITDAH1, "--render", "long.ogg", "LONG.TXT"], cwd=self.dir,
                                stderr=subprocess.PIPE)
        self.wait_for_work_file(proc, grown=True)
        proc.send_signal(signal.SIGTERM)
        proc.wait(10)
        proc.stderr.close()
        self.assertEqual(proc.returncode, -signal.SIGTERM)
        self.assertEqual(set(os.listdir(self.dir)), self.before)

    def test_a_killed_render_leaves_nothing(self):
        """SIGKILL runs no handler: the work file has no name to leave behind."""
        with open(os.path.join(self.dir, "LONG.TXT"), "wb") as f:
            f.write(b"cq cq de paris test = 73 ? " * 200)
        self.before.add("LONG.TXT")
        for name in ("long.wav", "KEPT.WAV", "long.mp3"):
            with self.subTest(name):
                proc = subprocess.Popen([DITDAH1, "--render", name, "LONG.TXT"], cwd=self.dir,
                                        stderr=subprocess.DEVNULL)
                size = self.wait_for_work_file(proc, grown=True)
                proc.kill()
                proc.wait(10)
                self.assertGreater(size, 0)
                self.assertEqual(set(os.listdir(self.dir)), self.before)  # hidden files included
                self.assertEqual(self.read("KEPT.WAV"), b"the old sound")

    def wait_for_work_file(self, proc, grown=False):
        """The size of the file `proc` writes in the folder, once it has one (with data, with
        `grown`). An unnamed work file shows in /proc as "FOLDER/#INODE (deleted)"."""
        deadline = time.monotonic() + 10
        fds = f"/proc/{proc.pid}/fd"
        while time.monotonic() < deadline:
            for fd in os.listdir(fds):
                try:
                    target = os.readlink(os.path.join(fds, fd))
                    size = os.stat(os.path.join(fds, fd)).st_size
                except OSError:
                    continue
                if target.startswith(self.dir + "/") and not target.endswith(".TXT") and (size > 0 or not grown):
                    return size
            time.sleep(0.005)
        self.fail("no work file")

    def test_progress_on_a_terminal_for_long_texts_only(self):
        with open(os.path.join(self.dir, "LONG.TXT"), "wb") as f:
            f.write(b"paris " * 40)  # three minutes of Morse
        cases = [("LONG.TXT", True, True), ("LONG.TXT", False, False), ("QSO.TXT", True, False)]
        for text, on_terminal, shown in cases:
            with self.subTest(text=text, on_terminal=on_terminal):
                if on_terminal:
                    master, slave = pty.openpty()
                    proc = subprocess.Popen([DITDAH1, "--render", "out.flac", text], cwd=self.dir, stderr=slave,
                                            stdin=subprocess.DEVNULL)
                    os.close(slave)
                    err = b""
                    while True:
                        ready, _, _ = select.select([master], [], [], 10)
                        try:
                            chunk = os.read(master, 4096) if ready else b""
                        except OSError:
                            chunk = b""
                        if not chunk:
                            break
                        err += chunk
                    os.close(master)
                    self.assertEqual(proc.wait(10), 0)
                else:
                    result = render(["out.flac", text], self.dir)
                    self.assertEqual(result.returncode, 0)
                    err = result.stderr
                text_seen = err.decode()
                if shown:
                    self.assertIn("\rRendering out.flac: ", text_seen)
                    self.assertRegex(text_seen, r"\rRendered out.flac: 3:0\d of Morse\x1b\[K\r?\n$")
                else:
                    self.assertEqual(text_seen, "")


@unittest.skipUnless(os.path.exists(DITDAH1), "ditdah1 missing")
class RenderedTiming(unittest.TestCase):
    """The WAV of a text with a 600 Hz setup: every mark and space within one sample of the
    timing model, counted from the lead-in, and the Morse heard is the text as sent."""

    def check(self, element_rate, pause_rate):
        with tempfile.TemporaryDirectory(prefix="ditdah1-render-timing-") as work:
            with open(os.path.join(work, "QSO.TXT"), "wb") as f:
                f.write(TEXT)
            with open(os.path.join(work, "RATES.CFG"), "wb") as f:
                f.write(setup_file(element_rate, pause_rate, 600))
            result = render(["out.wav", "--setup", "RATES.CFG", "QSO.TXT"], work)
            self.assertEqual(result.returncode, 0, result.stderr)
            rate, samples = wav_samples(os.path.join(work, "out.wav"))
        self.assertEqual(rate, RATE)
        dot, dash, char_pause, word_pause = model_seconds(element_rate, pause_rate)
        marks = half_amplitude_edges(samples, 600, round(ramp_seconds(dot) * RATE))
        heard = "".join("." if (b - a) / RATE < (dot + dash) / 2 else "-" for a, b in marks)
        self.assertEqual(heard, "".join(MORSE[ch] for ch in SENT if ch != " "), "the Morse heard")

        model, t = model_marks(SENT, dot, dash, char_pause, word_pause, start=LEAD_IN)
        errors = []
        for (rise, fall), (model_rise, model_fall) in zip(marks, model):
            errors += [rise - model_rise * RATE, fall - model_fall * RATE]
        worst = max(abs(e) for e in errors)
        self.assertLess(worst, 1.0, f"worst edge error {worst:.3f} samples")
        # The file ends with the last rest of the timeline.
        self.assertEqual(len(samples), round(t * RATE))
        print(f"\n{element_rate}/{pause_rate} wpm at 600 Hz: {len(marks)} marks, worst edge error "
              f"{worst:.3f} samples", flush=True)

    def test_22_and_15_wpm(self):
        self.check(22, 15)

    def test_30_and_12_wpm(self):
        self.check(30, 12)


if __name__ == "__main__":
    unittest.main()
