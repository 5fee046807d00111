"""Band conditions as a user gives them: every option in any order, values out of range
refused with one line and status 2, and a render in noise that a decoder no one here wrote
(multimon-ng's MORSE_CW) still reads letter for letter."""

import math
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from e2e_steps import main_menu
from test_practice_audio import PulseNullSink
from test_render import DITDAH1, setup_file
from test_render import wav_samples as render_wav_samples
from tmux_harness import TmuxSession

MULTIMON = shutil.which("multimon-ng")
TEXT = "CQ CQ DE W1AW W1AW K\nPSE QRS 73 TU\n"


def run(args, cwd):
    return subprocess.run([DITDAH1, *args], cwd=cwd, capture_output=True, timeout=60)


@unittest.skipUnless(os.path.exists(DITDAH1), "ditdah1 missing")
class BandConditions(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="ditdah1-band-")
        with open(os.path.join(self.dir, "QSO.TXT"), "w") as f:
            f.write(TEXT)
        with open(os.path.join(self.dir, "20WPM.CFG"), "wb") as f:
            f.write(setup_file(20, 20, 700))

    def tearDown(self):
        shutil.rmtree(self.dir)

    def read(self, name):
        with open(os.path.join(self.dir, name), "rb") as f:
            return f.read()

    def test_any_order_gives_the_same_render(self):
        orders = [
            ["--render", "a.wav", "--setup", "20WPM.CFG", "--noise", "6", "--qsb", "moderate", "--qrm", "-6",
             "--qrn", "10", "--seed", "3", "QSO.TXT"],
            ["--setup", "20WPM.CFG", "--render", "b.wav", "QSO.TXT", "--qrm=-6", "--seed=3", "--qsb", "0.5:1",
             "--qrn=10", "--noise", "6"],
            ["QSO.TXT", "--seed", "3", "--qrn", "10", "--qrm", "-6:300", "--noise", "6", "--qsb", "0.5", "--setup",
             "20WPM.CFG", "--filter", "500", "--render", "c.wav"],
        ]
        for args in orders:
            result = run(args, self.dir)
            self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.read("a.wav"), self.read("b.wav"))
        self.assertEqual(self.read("a.wav"), self.read("c.wav"))

    def test_values_out_of_range_are_refused_with_one_line_and_status_2(self):
        cases = [
            (["--noise", "41"], "--noise takes a signal-to-noise ratio of -20 to 40 dB"),
            (["--noise", "-21", "--render", "x.wav", "QSO.TXT"], "--noise takes"),
            (["--noise"], "--noise takes"),
            (["--filter", "99"], "--filter takes a bandwidth of 100 to 3000 Hz"),
            (["--filter=3001"], "--filter takes"),
            (["--qsb", "21"], "--qsb takes quiet, moderate, disturbed, flutter or DOPPLER[:DELAY], a spread of "
                              "0.01 to 20 Hz and a delay of 0 to 10 ms"),
            (["--qsb", "0.005"], "--qsb takes"),
            (["--qsb", "1:11"], "--qsb takes"),
            (["--qsb", "1:-1"], "--qsb takes"),
            (["--qsb", "Moderate"], "--qsb takes"),
            (["--qsb", "flutter:3"], "--qsb takes"),
            (["--qrn", "31", "--noise", "3"], "--qrn takes a level of 0 to 30 dB above the noise"),
            (["--qrn", "-1", "--noise", "3"], "--qrn takes"),
            (["--qrn", "10"], "--qrn needs --noise SNR"),
            (["--qrm", "11"], "--qrm takes LEVEL[:OFFSET], a level of -30 to 10 dB and an offset of 50 to 1000 whole Hz"),
            (["--qrm", "0:300.5"], "--qrm takes"),
            (["--qrm", "-6:49"], "--qrm takes"),
            (["--qrm", "-6:1001"], "--qrm takes"),
            (["--qrm", "loud"], "--qrm takes"),
            (["--seed", "-1", "--render", "x.wav"], "--seed takes a whole number"),
            (["--qrm-text", "QSO.TXT"], "--qrm-text needs --qrm LEVEL"),
            (["--noise", "3", "--seed", "5"], "--seed is for --render"),
            (["--noise", "3", "QSO.TXT"], "unexpected argument 'QSO.TXT'"),
            (["--setup", "20WPM.CFG"], "--setup is for --render"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                result = run(args, self.dir)
                err = result.stderr.decode()
                self.assertEqual(result.returncode, 2, err)
                self.assertTrue(err.startswith("ditdah1: " + message), err)
                self.assertTrue(err.endswith("; try 'ditdah1 --help'\n"), err)
                self.assertEqual(err.count("\n"), 1, err)
                self.assertFalse(os.path.exists(os.path.join(self.dir, "x.wav")))

    def test_a_text_for_the_second_station_that_cannot_be_sent_is_named(self):
        os.mkdir(os.path.join(self.dir, "QSOS"))
        for name, content in (("EMPTY.TXT", b""), ("BLANK.TXT", b"  \r\n\n")):
            with open(os.path.join(self.dir, name), "wb") as f:
                f.write(content)
        for name, message in (("NOSUCH.TXT", "File not found"), ("QSOS", "is a folder"),
                              ("EMPTY.TXT", "holds nothing to send in Morse code"),
                              ("BLANK.TXT", "holds nothing to send in Morse code")):
            for args in (["--qrm", "-6", "--qrm-text", name],
                         ["--render", "x.wav", "--qrm", "-6", "--qrm-text", name, "QSO.TXT"]):
                with self.subTest(args=args):
                    result = run(args, self.dir)
                    self.assertEqual(result.returncode, 1)
                    self.assertEqual(result.stderr.decode(), "ditdah1: %s: %s\n" % (name, message))
                    self.assertFalse(os.path.exists(os.path.join(self.dir, "x.wav")))

    def test_help_lists_every_condition(self):
        text = run(["--help"], self.dir).stdout.decode()
        for option in ("--noise SNR", "--filter HZ", "--qsb MODEL", "--qrn LEVEL", "--qrm LEVEL[:OFFSET]",
                       "--qrm-text FILE", "--seed N"):
            self.assertIn("  " + option, text)

    @unittest.skipUnless(MULTIMON, "multimon-ng is not installed (scripts/install-deps.sh installs it)")
    def test_a_decoder_reads_a_20_wpm_render_at_snr_8_letter_for_letter(self):
        # 8 dB in 2500 Hz is about 15 dB in the default 500 Hz filter. multimon-ng reads 22050
        # Hz; the decoder is told the dot of 20 wpm (60 ms) rather than left to guess it from
        # the first letters, and a fixed threshold (the receiver's gain is fixed for a run):
        # its own starts from a default and takes the noise before the first letter for a dot
        # in about one render of four.
        for seed in ("1", "2", "3"):
            with self.subTest(seed=seed):
                result = run(["--render", "noisy.wav", "--rate", "22050", "--setup", "20WPM.CFG", "--noise", "8",
                              "--seed", seed, "QSO.TXT"], self.dir)
                self.assertEqual(result.returncode, 0, result.stderr)
                decoded = subprocess.run([MULTIMON, "-q", "-t", "wav", "-a", "MORSE_CW", "-y", "-d", "60", "-g", "60",
                                          "-x", "-o", "2500", "noisy.wav"], cwd=self.dir, capture_output=True, timeout=60)
                letters = "".join(decoded.stdout.decode().split())
                self.assertEqual(letters, "".join(TEXT.split()), decoded.stdout.decode())

    def test_a_narrower_filter_digs_the_signal_out_of_the_same_band(self):
        # The same seed draws the same noise from the first sample whatever is sent, so a
        # render of dashes less a render of as many word spaces is the signal alone, and the
        # spaces' render is the noise alone, both through the same filter.
        with open(os.path.join(self.dir, "T.TXT"), "w") as f:
            f.write("T " * 100)
        with open(os.path.join(self.dir, "SPACES.TXT"), "w") as f:
            f.write(" " * 300)
        common = ["--rate", "8000", "--setup", "20WPM.CFG"]
        self.assertEqual(run(["--render", "clean.wav", *common, "T.TXT"], self.dir).returncode, 0)
        clean = wav_samples(os.path.join(self.dir, "clean.wav"))
        # The signal's mean power against a steady mark's (amplitude 0.5): the share of marks.
        duty = sum(x * x for x in clean) / len(clean) / (0.5 ** 2 / 2)
        in_band = {}
        for width in ("2400", "250"):
            heard = {}
            for text in ("T.TXT", "SPACES.TXT"):
                result = run(["--render", "x.wav", "--noise", "-10", "--filter", width, "--seed", "4", *common, text],
                             self.dir)
                self.assertEqual(result.returncode, 0, result.stderr)
                heard[text] = wav_samples(os.path.join(self.dir, "x.wav"))
            dashes, noise = heard["T.TXT"], heard["SPACES.TXT"]
            self.assertGreater(len(noise), len(dashes))
            steady = range(8000, len(dashes) - 8000)
            signal = sum((dashes[i] - noise[i]) ** 2 for i in steady)
            marks = sum(1 for i in steady if abs(dashes[i] - noise[i]) > 1e-3)
            in_band[width] = 10 * math.log10(signal / len(steady) / (sum(noise[i] ** 2 for i in steady) / len(steady)))
            self.assertGreater(marks, len(steady) / 10)
        # -10 dB in 2500 Hz for a steady mark, the marks' share of the time, and the 2400 Hz
        # filter's noise bandwidth (2255 Hz: the -6 dB width of an 8-pole Butterworth is 7 %
        # over its -3 dB width, its noise bandwidth 0.6 % over that); 10 log(2400 / 250) =
        # 9.8 dB better again in 250 Hz.
        expected = -10 + 10 * math.log10(duty * 2500 / 2255)
        self.assertAlmostEqual(in_band["2400"], expected, delta=0.3, msg=(in_band, expected))
        self.assertAlmostEqual(in_band["250"] - in_band["2400"], 9.8, delta=0.3, msg=in_band)


def wav_samples(path):
    """The samples of a 16-bit mono WAV file, as numbers of full scale (its format chunk is the
    extensible one, which Python's wave module reads only from 3.12 on)."""
    _, data = render_wav_samples(path)
    return [x / 32768 for x in data]


def power_at(samples, start, end):
    """Mean square of samples[start:end]."""
    return sum(x * x for x in samples[start:end]) / (end - start)


def window_powers(samples, start, end, rate=48000, window=0.1):
    """Mean square of each `window` seconds of samples[start:end] (in seconds)."""
    size = int(rate * window)
    powers = []
    for at in range(int(start * rate), int(end * rate) - size, size):
        chunk = samples[at:at + size]
        powers.append(sum(x * x for x in chunk) / size)
    return powers


@unittest.skipUnless(os.path.exists(DITDAH1) and shutil.which("pulseaudio") and shutil.which("parec"),
                     "ditdah1, pulseaudio or parec missing")
class BandConditionsLive(unittest.TestCase):
    def test_the_noise_sounds_through_the_run_and_only_there(self):
        sink = PulseNullSink()
        try:
            with tempfile.TemporaryDirectory(prefix="ditdah1-band-live-") as work:
                with TmuxSession([DITDAH1, "--noise", "10"], cwd=work, env=sink.env()) as s:
                    main_menu(s)
                    t0 = sink.record()
                    time.sleep(1.0)
                    started = time.monotonic()
                    s.send_keys("e")
                    s.wait_for("Press Esc to exit.")
                    time.sleep(4.0)
                    s.send_keys("Escape")
                    s.wait_for("Practice is over")
                    escaped = time.monotonic()
                    s.send_keys("x")
                    main_menu(s)
                    time.sleep(2.5)
                    samples = sink.samples()
        finally:
            sink.close()
        run_start, run_end = started - t0, escaped - t0
        before = window_powers(samples, 0, run_start - 0.1)
        during = window_powers(samples, run_start + 0.5, run_end - 0.2)
        after = window_powers(samples, run_end + 1.5, len(samples) / 48000)
        self.assertTrue(before and during and after)
        self.assertEqual(max(before), 0, "the menu before the run is silent")
        # Every tenth of a second of the run has the noise, between the characters too.
        self.assertGreater(min(during), 1e-4)
        self.assertEqual(max(after), 0, "the menu after the run is silent again")
        # The noise comes in and goes out over 20 ms: its first and last 2 ms are far quieter
        # than the noise 20 to 60 ms inside, never a click at either end.
        first = next(i for i, x in enumerate(samples) if x != 0)
        last = max(i for i, x in enumerate(samples) if x != 0)
        steady = min(power_at(samples, first + 960, first + 2880), power_at(samples, last - 2880, last - 960))
        self.assertGreater(steady, 1e-4)
        self.assertLess(power_at(samples, first, first + 96), steady / 10)
        self.assertLess(power_at(samples, last - 96, last + 1), steady / 10)
        # Nor a step at either end: band-limited noise moves a small part of its level a sample.
        for start in (first, last - 96):
            step = max(abs(samples[i] - samples[i - 1]) for i in range(start, start + 97))
            self.assertLess(step, 0.5 * steady ** 0.5, start)


if __name__ == "__main__":
    unittest.main()
