"""What ditdah1 remembers, as a user meets it: a keyboard-response run answered with a miss,
then `ditdah1 --progress` on a terminal (coloured) and in a pipe (plain), --weak, and a Koch
course started from nothing."""

import contextlib
import os
import re
import sqlite3
import subprocess
import time
import xml.etree.ElementTree
import unittest

from e2e_steps import ScratchFolderTest, back_to_main_menu, main_menu, quit_program
from tmux_harness import TmuxSession, build_path

DITDAH1 = build_path("ditdah1")


@unittest.skipUnless(os.path.exists(DITDAH1), "ditdah1 is not built")
class ProgressTest(ScratchFolderTest):
    def setUp(self):
        super().setUp()
        self.file = os.path.join(self.workdir, "kept", "progress.sqlite")
        self.env["DITDAH_PROGRESS"] = self.file
        with open(os.path.join(self.workdir, "QSO-1.TXT"), "w") as f:
            f.write("EETT")

    def answered(self, s, count):
        s.wait_until(lambda: re.search(rf"so far: +{count} ", s.row(7)), what=f"{count} answers scored")

    def practise_from_the_file(self, s, keys):
        main_menu(s)
        s.send_keys("i")
        s.wait_for("Character sources (choose 1):")
        s.send_keys("i")
        s.wait_for("Enter the name of the text input file:")
        s.send_keys("Enter")
        s.wait_for("(I) Input text file:   YES  from QSO-1.TXT")
        back_to_main_menu(s)
        s.send_keys("k")
        s.wait_for("Keyboard response parameters:")
        s.send_keys("k")
        s.wait_for("(K) Keyboard response mode:    YES")
        s.send_keys("2", "2", "2", "2")  # no repetitions of a miss
        s.wait_for("Repeat missed characters:  0")
        back_to_main_menu(s)
        s.send_keys("e")
        for n, key in enumerate(keys, 1):
            time.sleep(0.2)  # while the character sounds
            s.send_keys(key)
            self.answered(s, n)
        s.wait_for("Practice is over: press any key to continue.", row=24)
        s.send_keys("x")
        quit_program(s)
        s.wait_exit()

    def test_answers_are_kept_and_reported_and_the_weakest_practised(self):
        with TmuxSession([DITDAH1], cwd=self.workdir, env=self.env) as s:
            self.practise_from_the_file(s, ["e", "x", "t", "t"])

        plain = subprocess.run([DITDAH1, "--progress"], env={**os.environ, **self.env}, capture_output=True,
                               text=True, timeout=10)
        self.assertEqual(plain.returncode, 0, plain.stderr)
        self.assertEqual(plain.stderr, "")
        self.assertNotIn("\x1b", plain.stdout)
        lines = plain.stdout.splitlines()
        self.assertEqual(lines[0], "4 first answers in 1 run in all, 75% right.")
        self.assertEqual(lines[1], "Accuracy counts first answers: 0 repetitions and answers after Tab not counted.")
        self.assertRegex(lines[5], r"^  E +2 +50% +50% +50% +\d\.\d\d s +-$")
        self.assertRegex(lines[6], r"^  T +2 +100% +100% +100% +\d\.\d\d s +-$")
        self.assertIn("  E heard as X: 1", lines)
        self.assertTrue(all(len(line) < 80 for line in lines))

        # The chart, through the module ditdah1 loads for it: a PNG and an SVG that parses.
        for name in ("chart.png", "chart.svg"):
            drawn = subprocess.run([DITDAH1, "--progress", "--chart", name], cwd=self.workdir,
                                   env={**os.environ, **self.env}, capture_output=True, timeout=10)
            self.assertEqual((drawn.returncode, drawn.stderr), (0, b""))
        with open(os.path.join(self.workdir, "chart.png"), "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
        root = xml.etree.ElementTree.parse(os.path.join(self.workdir, "chart.svg")).getroot()
        self.assertEqual(root.tag, "{http://www.w3.org/2000/svg}svg")

        # On a terminal the figures are coloured: E's 50% in red.
        with TmuxSession(f"{DITDAH1} --progress; sleep 30", cwd=self.workdir, env=self.env) as s:
            s.wait_for("Characters, weakest first")
            row = next(n for n in range(1, 26) if s.row(n).startswith("  E "))
            cells = s.cells(row)
            at = s.row(row).index("50%")
            self.assertEqual(cells[at].fg, 4)  # red, the poor colour

        # --weak starts with E and T as custom group 3, alone selected, and drills them.
        with TmuxSession([DITDAH1, "--weak", "2"], cwd=self.workdir, env=self.env) as s:
            main_menu(s)
            s.send_keys("d")
            s.wait_for("Current settings:")
            screen = re.sub(r" +", " ", s.text())
            for shown in ("Keyboard response mode: YES", "Group input: YES", "Custom3: YES", "Group1: NO",
                          "Screen displays MISSED characters"):
                self.assertIn(shown, screen)
            s.send_keys("x")
            main_menu(s)
            s.send_keys("e")
            for n in range(1, 4):
                time.sleep(0.2)
                s.send_keys("e")
                self.answered(s, n)
            s.send_keys("Escape")
            s.wait_for("Practice is over: press any key to continue.", row=24)
            s.send_keys("x")
            quit_program(s)
            s.wait_exit()
        report = subprocess.run([DITDAH1, "--progress"], env={**os.environ, **self.env}, capture_output=True,
                                text=True, timeout=10).stdout
        # The misses of the --weak run were repeated: those repetitions are kept, not counted.
        self.assertRegex(report, r"^\d first answers in 2 runs")
        with contextlib.closing(sqlite3.connect(self.file)) as db:
            run, source, characters = db.execute(
                "SELECT id, source, characters FROM runs ORDER BY id DESC LIMIT 1").fetchone()
            self.assertEqual((source, characters), ("WEAK", "ET"))
            sent = {row[0] for row in db.execute("SELECT sent FROM answers WHERE run_id = ?", (run,))}
            self.assertLessEqual(sent, {"E", "T"})

    def test_a_course_from_nothing_introduces_its_characters_and_says_where_it_stands(self):
        with TmuxSession([DITDAH1, "--course"], cwd=self.workdir, env=self.env) as s:
            main_menu(s)
            s.send_keys("e")
            for character, name, marks, last in (("K", "Kilo", "- . -", False), ("M", "Mike", "- -", True)):
                s.wait_for(f"Character:  {character}", row=5)
                self.assertIn("a new character in your course", s.row(2))
                self.assertIn(f"Name:       {name}", s.row(7))
                self.assertIn(f"Sent as:    {marks}", s.row(9))
                s.wait_for("Press any key to start practice." if last else "Press any key to continue.", row=24)
                s.send_keys("x")
            s.wait_for("Press Tab to hear the character again.", row=23)
            for n in range(1, 4):
                time.sleep(0.2)
                s.send_keys("k")
                self.answered(s, n)
            s.send_keys("Escape")
            s.wait_for("Practice is over: press any key to continue.", row=24)
            s.send_keys("x")
            quit_program(s)
            s.wait_exit()
            after = s.history_text()
        # The line after the end, as the terminal wrapped it at 80 columns.
        unwrapped = re.sub(r"\s+", "", after)
        self.assertRegex(unwrapped, r"ditdah1:Lesson1\(KM\):K.*;Ujoinswhenbothareat90%of50")
        with contextlib.closing(sqlite3.connect(self.file)) as db:
            self.assertEqual(db.execute("SELECT source, characters FROM runs").fetchall(), [("COURSE", "KMM")])
            self.assertEqual(db.execute("SELECT count(*) FROM answers").fetchone()[0], 3)
        report = subprocess.run([DITDAH1, "--progress"], env={**os.environ, **self.env}, capture_output=True,
                                text=True, timeout=10)
        self.assertEqual(report.returncode, 0, report.stderr)
        self.assertTrue(report.stdout.startswith("Koch course: lesson 1 (K M); next: U\n"), report.stdout)

        # An own order is checked before anything starts, and kept for the next --course.
        refused = subprocess.run([DITDAH1, "--course", "--course-order", "KMK"], env={**os.environ, **self.env},
                                 capture_output=True, text=True, timeout=10)
        self.assertEqual((refused.returncode, refused.stdout), (2, ""))
        self.assertEqual(len(refused.stderr.splitlines()), 1)
        with TmuxSession([DITDAH1, "--course", "--course-order", "EISH"], cwd=self.workdir, env=self.env) as s:
            main_menu(s)
            s.send_keys("e")
            s.wait_for("Character:  E", row=5)
            s.send_keys("x")
            s.wait_for("Character:  I", row=5)
            s.send_keys("Escape")
            s.wait_for("Press Tab to hear the character again.", row=23)
            s.send_keys("Escape")
            s.wait_for("Practice is over: press any key to continue.", row=24)
            s.send_keys("x")
            quit_program(s)
            s.wait_exit()
        with contextlib.closing(sqlite3.connect(self.file)) as db:
            self.assertEqual(db.execute("SELECT value FROM settings WHERE name = 'course order'").fetchone(),
                             ("EISH",))

    def test_weak_without_answers_says_so(self):
        result = subprocess.run([DITDAH1, "--weak"], env={**os.environ, **self.env}, capture_output=True,
                                text=True, timeout=10)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, "")
        self.assertEqual(len(result.stderr.splitlines()), 1)
        self.assertIn("no answers kept yet", result.stderr)


if __name__ == "__main__":
    unittest.main()
