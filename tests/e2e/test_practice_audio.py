"""A practice run through the real audio path: ditdah1 in tmux plays into a PulseAudio null
sink started by the test, whose monitor is recorded at the real pace. Every mark and space is
measured against the timing model, and the Morse heard is decoded and compared with the text."""

import array
import contextlib
import math
import os
import shlex
import shutil
import socket
import sqlite3
import tempfile
import threading
import time
import unittest

import pulse_null_sink
from e2e_steps import back_to_main_menu, main_menu
from pulse_null_sink import RATE
from tmux_harness import TmuxSession, build_path

DITDAH1 = build_path("ditdah1")
TEXT = "CQ CQ DE PARIS TEST = 73 ?"
MORSE = {
    "A": ".-", "B": "-...", "C": "-.-.", "D": "-..", "E": ".", "F": "..-.", "G": "--.",
    "H": "....", "I": "..", "J": ".---", "K": "-.-", "L": ".-..", "M": "--", "N": "-.",
    "O": "---", "P": ".--.", "Q": "--.-", "R": ".-.", "S": "...", "T": "-", "U": "..-",
    "V": "...-", "W": ".--", "X": "-..-", "Y": "-.--", "Z": "--..", "0": "-----",
    "1": ".----", "2": "..---", "3": "...--", "4": "....-", "5": ".....", "6": "-....",
    "7": "--...", "8": "---..", "9": "----.", "=": "-...-", "?": "..--..", "+": ".-.-.",
    ",": "--..--", "-": "-....-", ".": ".-.-.-", "/": "-..-.",
}


def ramp_seconds(length):
    """The rise and fall: 5 ms, or a third of a short mark."""
    return min(0.005, length / 3)


def model_seconds(element_rate, pause_rate):
    """Mark and space lengths as the program computes them: single-precision ticks of 1/18.2 s."""
    f32 = lambda x: array.array("f", [x])[0]
    dot = f32(f32(21.84) / element_rate)
    dash = f32(dot * 3)
    char_pause = f32(f32(109.2) / pause_rate)
    word_pause = f32(f32(152.88) / pause_rate)
    tick = 1 / 18.2
    return dot * tick, dash * tick, char_pause * tick, word_pause * tick


def model_marks(text, dot, dash, char_pause, word_pause, start=0.0):
    """(start, end) in seconds of every mark the code sender sounds for `text`, and where the
    last pause ends."""
    marks = []
    t = start
    for ch in text:
        if ch == " ":
            t += word_pause
            continue
        for e in MORSE[ch]:
            length = dot if e == "." else dash
            marks.append((t, t + length))
            t += length + dot
        t += char_pause
    return marks, t


class PulseNullSink(pulse_null_sink.PulseNullSink):
    """The private server, or the test skipped where pulseaudio does not start."""

    def start(self):
        try:
            super().start()
        except pulse_null_sink.ServerDidNotStart as e:
            raise unittest.SkipTest(str(e))


def sound_runs(samples):
    """(first, end) sample of every run of sound; rests are exact zeros, and inside a tone the
    sine never stays at zero for a millisecond."""
    runs = []
    start = last = None
    for n, x in enumerate(samples):
        if x != 0.0:
            if start is None:
                start = n
            elif n - last > RATE // 1000:
                runs.append((start, last + 1))
                start = n
            last = n
    if start is not None:
        runs.append((start, last + 1))
    return runs


def half_amplitude_edges(samples, frequency, ramp):
    """(rise, fall) of every mark, in samples to a fraction: where its envelope crosses half
    the steady amplitude. The sine's amplitude and phase are fitted on the mark's steady part;
    the envelope is then the sample divided by the fitted sine, taken where that is large."""
    w = 2 * math.pi * frequency / RATE
    marks = []
    for start, end in sound_runs(samples):
        lo, hi = start + ramp + 8, end - ramp - 8
        if hi - lo < RATE // frequency:
            raise AssertionError(f"a mark of {end - start} samples has no steady part")
        ss = sc = cc = xs = xc = 0.0
        for n in range(lo, hi):
            sn, cn = math.sin(w * n), math.cos(w * n)
            ss += sn * sn
            sc += sn * cn
            cc += cn * cn
            xs += samples[n] * sn
            xc += samples[n] * cn
        det = ss * cc - sc * sc
        a = (xs * cc - xc * sc) / det
        b = (xc * ss - xs * sc) / det
        half = math.hypot(a, b) / 2

        def crossing(first, last, step):
            previous = None
            for n in range(first, last, step):
                carrier = a * math.sin(w * n) + b * math.cos(w * n)
                if abs(carrier) < half:  # near a zero of the sine the ratio is unreliable
                    continue
                envelope = samples[n] / carrier * 2 * half
                if previous and (previous[1] < half) != (envelope < half):
                    (n0, e0), (n1, e1) = previous, (n, envelope)
                    return n0 + (half - e0) / (e1 - e0) * (n1 - n0)
                previous = (n, envelope)
            raise AssertionError("no half-amplitude crossing found")

        marks.append((crossing(start - 1, lo, 1), crossing(end, hi, -1)))
    return marks


@unittest.skipUnless(os.path.exists(DITDAH1) and shutil.which("pulseaudio") and shutil.which("parec"),
                     "ditdah1, pulseaudio or parec missing")
class PracticeAudioTest(unittest.TestCase):
    def run_file_practice(self, rate_keys, element_rate, pause_rate, text=TEXT):
        sink = PulseNullSink()
        try:
            with tempfile.TemporaryDirectory(prefix="ditdah1-audio-") as work:
                with open(os.path.join(work, "QSO-1.TXT"), "w") as f:
                    f.write(text.lower() + "\r\n")
                with TmuxSession([DITDAH1], cwd=work, env=sink.env()) as s:
                    main_menu(s)
                    if rate_keys:
                        s.send_keys("t")
                        s.wait_for("Transmission rates:")
                        for key in rate_keys:
                            s.send_keys(key)
                        s.wait_for(f"Current element rate:  {element_rate} ")
                        s.wait_for(f"Current intercharacter pause rate:  {pause_rate} ")
                        s.send_keys("Escape")
                        s.wait_for("(Q) Quit this program")
                    self.choose_source(s, "i")
                    sink.record()
                    s.send_keys("e")
                    s.wait_for("Practice is over", timeout=60)
                    shown = s.row(9).strip()
                    time.sleep(0.4)  # the last rest and the stream's lag
                    samples = sink.samples()
                    s.send_keys("x")
                    main_menu(s)
            return shown, samples
        finally:
            sink.close()

    def check(self, shown, samples, element_rate, pause_rate, text=TEXT):
        dot, dash, char_pause, word_pause = model_seconds(element_rate, pause_rate)
        self.assertEqual(shown, text)
        marks = half_amplitude_edges(samples, 700, round(ramp_seconds(dot) * RATE))
        heard = "".join("." if (b - a) / RATE < (dot + dash) / 2 else "-" for a, b in marks)
        self.assertEqual(heard, "".join(MORSE[ch] for ch in text if ch != " "), "the Morse heard")

        # The model's timeline of the whole run, from the first rising edge.
        model, _ = model_marks(text, dot, dash, char_pause, word_pause)

        # Every edge within a sample of the model, with no drift from the first mark to the last.
        first = marks[0][0]
        errors = []
        for (rise, fall), (model_rise, model_fall) in zip(marks, model):
            errors.append(rise - first - model_rise * RATE)
            errors.append(fall - first - model_fall * RATE)
        worst = max(abs(e) for e in errors)
        if os.environ.get("DITDAH_AUDIO_DEBUG"):
            print(["%.2f" % e for e in errors])
        drift = sum(errors[-10:]) / 10 - sum(errors[:10]) / 10
        self.assertLess(worst, 1.0, f"worst edge error {worst:.3f} samples")
        self.assertLess(abs(drift), 0.5, f"drift {drift:.3f} samples")
        return worst, drift, len(marks), (model[-1][1] - model[0][0])

    def test_defaults_22_and_15_wpm(self):
        shown, samples = self.run_file_practice([], 22, 15)
        self.report("22/15 wpm", *self.check(shown, samples, 22, 15))

    def test_100_wpm(self):
        shown, samples = self.run_file_practice(["1"] * 78 + ["3"] * 85, 100, 100)
        self.report("100 wpm", *self.check(shown, samples, 100, 100))

    def test_5_wpm(self):
        shown, samples = self.run_file_practice(["2"] * 17 + ["4"] * 10, 5, 5, "PARIS 73")
        self.report("5 wpm", *self.check(shown, samples, 5, 5, "PARIS 73"))

    @staticmethod
    def choose_source(s, source_key):
        """From the main menu: the input text file (i, its name as offered) or the keyboard (k)."""
        s.send_keys("i")
        s.wait_for("Character sources (choose 1):")
        s.send_keys(source_key)
        if source_key == "i":
            s.wait_for("Enter the name of the text input file:")
            s.send_keys("Enter")
            s.wait_for("(I) Input text file:   YES")
        else:
            s.wait_for("(K) Keyboard:          YES")
        back_to_main_menu(s)

    def start_run(self, s, source_key):
        main_menu(s)
        self.choose_source(s, source_key)
        s.send_keys("e")
        s.wait_for("Press Esc to exit.")

    def heard_letters(self, samples):
        """The Morse in a capture, letter by letter (a gap of over two dots ends a letter)."""
        dot = model_seconds(22, 15)[0]
        samples = array.array("f", samples)
        runs = sound_runs(samples)
        # A mark cut by the start or the end of the recording is no mark.
        for start, end in runs[:1] + runs[-1:]:
            if start < RATE // 100 or end > len(samples) - RATE // 100:
                samples[start:end] = array.array("f", [0.0] * (end - start))
        marks = half_amplitude_edges(samples, 700, round(ramp_seconds(dot) * RATE))
        letters, previous_fall = [""], None
        for rise, fall in marks:
            if previous_fall is not None and (rise - previous_fall) / RATE > 2 * dot:
                letters.append("")
            letters[-1] += "." if (fall - rise) / RATE < 2 * dot else "-"
            previous_fall = fall
        return [l for l in letters if l]

    def test_typed_keys_are_heard_in_order(self):
        sink = PulseNullSink()
        try:
            with tempfile.TemporaryDirectory(prefix="ditdah1-audio-") as work:
                with TmuxSession([DITDAH1], cwd=work, env=sink.env()) as s:
                    self.start_run(s, "k")
                    sink.record()
                    typed = "PARIS73"
                    for ch in typed:
                        s.send_keys(ch.lower())
                        time.sleep(1.3)  # the letter and its pause sound out before the next
                    time.sleep(0.3)
                    samples = sink.samples()
                    s.send_keys("Escape")
                    s.wait_for("Practice is over")
            self.assertEqual(self.heard_letters(samples), [MORSE[ch] for ch in typed])
        finally:
            sink.close()

    def file_run_with_accident(self, accident, from_shell=False):
        """A file run broken by `accident` mid-run; the capture after it, the screen at the
        run's end, and the text the terminal shows after the program has ended. From a shell:
        ditdah1 typed at the prompt of an interactive bash, which gives it job control."""
        sink = PulseNullSink()
        try:
            with tempfile.TemporaryDirectory(prefix="ditdah1-audio-") as work:
                with open(os.path.join(work, "QSO-1.TXT"), "w") as f:
                    f.write("eeeee " * 40 + "\r\n")
                shell = ["env", "PS1=prompt$ ", "HISTFILE=/dev/null", "bash", "--norc", "--noprofile", "-i"]
                with TmuxSession(shell if from_shell else [DITDAH1], cwd=work, env=sink.env()) as s:
                    if from_shell:
                        s.wait_for("prompt$")
                        s.send_text(shlex.quote(DITDAH1))
                        s.send_keys("Enter")
                    self.start_run(s, "i")
                    time.sleep(1.0)
                    accident(s, sink)
                    time.sleep(0.5)
                    screen = s.text()
                    sink.record()
                    time.sleep(3.0)
                    samples = sink.samples()
                    s.send_keys("Escape")
                    s.wait_for("Practice is over")
                    ended = s.text()
                    s.send_keys("x")
                    main_menu(s)
                    s.send_keys("q")
                    s.wait_for("Good listening, and 73.")
                    s.send_keys("x")
                    if from_shell:
                        s.wait_until(lambda: s.history_text().rstrip().endswith("prompt$"), 10,
                                     "the shell's prompt")
                    else:
                        s.wait_until(s.is_dead, 10, "the program to end")
                    after = s.history_text()
            return screen, samples, ended, after
        finally:
            sink.close()

    def test_ctrl_z_and_fg_in_a_sounding_run_keep_the_sound(self):
        def suspend(s, sink):
            s.send_keys("C-z")
            time.sleep(1.0)
            os.kill(s.pane_pid(), 18)  # SIGCONT, as the shell's fg sends it
        screen, samples, ended, after = self.file_run_with_accident(suspend)
        self.assertIn("Press Esc to exit.", screen)
        self.assertGreaterEqual(len(self.heard_letters(samples)), 4, "sound after fg")
        self.assertNotIn("silent", ended)
        self.assertNotIn("silent", after)

    def test_ctrl_z_and_fg_typed_in_a_job_control_shell_keep_the_sound(self):
        # The shell takes the terminal back while the program is stopped, and the server
        # plays on through silence past all it had been given; fg gives the terminal back.
        def suspend_and_fg(s, sink):
            s.send_keys("C-z")
            s.wait_for("Stopped")
            time.sleep(1.0)
            s.send_text("fg")
            s.send_keys("Enter")
            s.wait_for("Press Esc to exit.")
        screen, samples, ended, after = self.file_run_with_accident(suspend_and_fg, from_shell=True)
        self.assertIn("Press Esc to exit.", screen)
        self.assertGreaterEqual(len(self.heard_letters(samples)), 4, "sound after fg")
        self.assertNotIn("silent", ended)
        self.assertNotIn("silent", after)

    def test_ctrl_z_in_a_tone_fades_it_and_fg_sends_the_character_again_whole(self):
        # Zeros at 5 wpm: five dashes of 0.72 s, so most stops fall inside a tone. Three
        # Ctrl-Z and fg typed in a job-control shell; each gap the stop leaves in the capture
        # must begin with a fade (never a full-scale step), and the first character heard
        # after fg must be a whole zero.
        dot, dash, char_pause, _ = model_seconds(5, 15)
        sink = PulseNullSink()
        try:
            with tempfile.TemporaryDirectory(prefix="ditdah1-audio-") as work:
                with open(os.path.join(work, "QSO-1.TXT"), "w") as f:
                    f.write("0" * 40 + "\r\n")
                shell = ["env", "PS1=prompt$ ", "HISTFILE=/dev/null", "bash", "--norc", "--noprofile", "-i"]
                with TmuxSession(shell, cwd=work, env=sink.env()) as s:
                    s.wait_for("prompt$")
                    s.send_text(shlex.quote(DITDAH1))
                    s.send_keys("Enter")
                    main_menu(s)
                    s.send_keys("t")
                    s.wait_for("Transmission rates:")
                    for key in ["2"] * 17:
                        s.send_keys(key)
                    s.wait_for("Current element rate:  5 ")
                    s.send_keys("Escape")
                    s.wait_for("(Q) Quit this program")
                    self.choose_source(s, "i")
                    s.send_keys("e")
                    s.wait_for("Press Esc to exit.")
                    time.sleep(1.0)
                    sink.record()
                    for delay in (0.3, 1.1, 0.7):
                        time.sleep(delay)
                        s.send_keys("C-z")
                        s.wait_for("Stopped")
                        time.sleep(1.0)
                        s.send_text("fg")
                        s.send_keys("Enter")
                        s.wait_for("Press Esc to exit.")
                        time.sleep(5.0)  # the character again, whole
                    samples = sink.samples()
                    s.send_keys("Escape")
                    s.wait_for("Practice is over")
                    s.send_keys("x")
                    main_menu(s)
                    s.send_keys("q")
                    s.wait_for("Good listening, and 73.")
                    s.send_keys("x")
        finally:
            sink.close()
        runs = sound_runs(samples)
        stops = [k for k in range(1, len(runs)) if (runs[k][0] - runs[k - 1][1]) / RATE > 0.9]
        # (silence before, sound) of every run of sound, in seconds, for the message
        spans = [(round((runs[k][0] - runs[k - 1][1]) / RATE, 3), round((runs[k][1] - runs[k][0]) / RATE, 3))
                 for k in range(1, len(runs))]
        self.assertEqual(len(stops), 3, f"a gap for each stop: {spans}")
        cut = 0
        for k in stops:
            start, end = runs[k - 1]
            if (end - start) / RATE < dash - 0.01:
                cut += 1
            # The last millisecond before the gap: a 5 ms fade leaves less than a tenth of the
            # amplitude there; a step leaves it whole.
            tail = max(abs(x) for x in samples[end - RATE // 1000:end])
            self.assertLess(tail, 0.15, f"a step where the sound stopped at sample {end}")
            # After fg: five marks as long as dashes, then the pause after the character.
            marks = []
            for first, last in runs[k:]:
                if marks and (first - marks[-1][1]) / RATE > 2 * dot:
                    break
                marks.append((first, last))
            lengths = [round((b - a) / RATE * 1e3) for a, b in marks]
            self.assertEqual(len(marks), 5, f"a whole zero after fg: marks of {lengths} ms")
            for a, b in marks:
                self.assertAlmostEqual((b - a) / RATE, dash + 0.005, delta=0.003, msg=f"{lengths} ms")
        self.assertGreaterEqual(cut, 1, "at least one stop inside a tone")

    def test_a_killed_server_leaves_the_screen_clean_and_sound_returns_with_a_new_one(self):
        def kill_and_restart(s, sink):
            sink.kill()
            time.sleep(1.5)  # the run goes on silently
            sink.start()
        screen, samples, ended, after = self.file_run_with_accident(kill_and_restart)
        self.assertIn("Press Esc to exit.", screen)
        for chatter in ("ALSA", "PortAudio", "pulse", "rror", "onnection"):
            self.assertNotIn(chatter, screen)
        self.assertGreaterEqual(len(self.heard_letters(samples)), 4, "sound from the new server")
        self.assertIn("The sound went silent during this run (the sound server went away).", ended)
        self.assertIn("ditdah1: the sound went silent for a while (the sound server went away)", after)

    def test_answers_kept_as_they_are_scored_move_no_edge(self):
        """Keyboard response on, every answer written to the progress file between the key and
        the next character: each character's edges still land within a sample of the model."""
        text = "PARIS"
        sink = PulseNullSink()
        try:
            with tempfile.TemporaryDirectory(prefix="ditdah1-audio-") as work:
                with open(os.path.join(work, "QSO-1.TXT"), "w") as f:
                    f.write(text)
                kept = os.path.join(work, "progress.sqlite")
                with TmuxSession([DITDAH1], cwd=work, env={**sink.env(), "DITDAH_PROGRESS": kept}) as s:
                    main_menu(s)
                    self.choose_source(s, "i")
                    s.send_keys("k")
                    s.wait_for("Keyboard response parameters:")
                    s.send_keys("k", "2", "2", "2", "2")
                    s.wait_for("Repeat missed characters:  0")
                    back_to_main_menu(s)
                    sink.record()
                    s.send_keys("e")
                    for n, ch in enumerate(text, 1):
                        time.sleep(0.6)  # the character sounds
                        s.send_keys(ch.lower())
                        s.wait_until(lambda: f"so far:     {n} " in s.row(7), what=f"answer {n}")
                    s.wait_for("Practice is over", timeout=30)
                    time.sleep(0.4)
                    samples = sink.samples()
                    s.send_keys("x")
                    main_menu(s)
                with contextlib.closing(sqlite3.connect(kept)) as db:
                    self.assertEqual(db.execute("SELECT group_concat(sent, '') FROM answers").fetchone()[0], text)
        finally:
            sink.close()
        dot, dash, char_pause, word_pause = model_seconds(22, 15)
        marks = half_amplitude_edges(samples, 700, round(ramp_seconds(dot) * RATE))
        letters = [[marks[0]]]
        for mark in marks[1:]:
            if (mark[0] - letters[-1][-1][1]) / RATE > 2 * dot:
                letters.append([])
            letters[-1].append(mark)
        self.assertEqual(len(letters), len(text))
        worst = 0.0
        for ch, heard in zip(text, letters):
            model, _ = model_marks(ch, dot, dash, char_pause, word_pause)
            self.assertEqual(len(heard), len(model), ch)
            first = heard[0][0]
            for (rise, fall), (model_rise, model_fall) in zip(heard, model):
                worst = max(worst, abs(rise - first - model_rise * RATE), abs(fall - first - model_fall * RATE))
        self.assertLess(worst, 1.0, f"worst edge error {worst:.3f} samples")
        print(f"\nkeyboard response, answers kept: worst edge error within a character {worst:.3f} samples",
              flush=True)

    @staticmethod
    def report(label, worst, drift, marks, span):
        print(f"\n{label}: {marks} marks over {span:.1f} s; worst edge error {worst:.3f} samples "
              f"({worst / RATE * 1000:.4f} ms); drift {drift:.3f} samples", flush=True)


class MuteServer:
    """A unix socket that accepts every connection and never says a word, as a sound server
    that hangs does."""

    def __init__(self, folder):
        self.path = os.path.join(folder, "mute")
        self.listener = socket.socket(socket.AF_UNIX)
        self.listener.bind(self.path)
        self.listener.listen(16)
        self.held = []
        threading.Thread(target=self.accept, daemon=True).start()

    def accept(self):
        try:
            while True:
                self.held.append(self.listener.accept()[0])
        except OSError:
            pass

    def close(self):
        for s in self.held + [self.listener]:
            s.close()


@unittest.skipUnless(os.path.exists(DITDAH1), "ditdah1 missing")
class MuteSoundServerTest(unittest.TestCase):
    def first_menu_seconds(self, server):
        with tempfile.TemporaryDirectory(prefix="ditdah1-mute-") as work:
            with TmuxSession([DITDAH1], cwd=work, env={"PULSE_SERVER": server}) as s:
                main_menu(s)
                seconds = time.monotonic() - s.started_at
                s.send_keys("q")
                s.wait_for("Good listening, and 73.")
                s.send_keys("x")
                s.wait_exit()
        return seconds

    def test_a_server_that_never_answers_does_not_hold_up_the_first_menu(self):
        with tempfile.TemporaryDirectory(prefix="ditdah-mute-") as folder:
            mute = MuteServer(folder)
            try:
                nobody = self.first_menu_seconds("unix:" + os.path.join(folder, "nobody"))
                silent = self.first_menu_seconds("unix:" + mute.path)
            finally:
                mute.close()
        print(f"\nfirst menu: {silent * 1000:.0f} ms with a server that never answers, "
              f"{nobody * 1000:.0f} ms with none (tmux's start included)", flush=True)
        self.assertLess(silent, 0.3)


if __name__ == "__main__":
    unittest.main()
