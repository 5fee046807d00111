"""docs/RELIABILITY.md stays true: every test and fuzz target it names exists, every fix
commit it names is in the history, and the budgets it states are the ones in the code."""

import os
import re
import subprocess
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def read(*parts):
    with open(os.path.join(ROOT, *parts)) as f:
        return f.read()


def sources(folder, suffix):
    text = ""
    for directory, _, files in os.walk(os.path.join(ROOT, folder)):
        for name in files:
            if name.endswith(suffix):
                with open(os.path.join(directory, name)) as f:
                    text += f.read()
    return text


class ReliabilityReportTest(unittest.TestCase):
    def setUp(self):
        self.report = read("docs", "RELIABILITY.md")

    def test_every_named_test_and_fuzz_target_exists(self):
        cpp = sources("tests", ".cpp")
        python = sources("tests", ".py")
        names = set(re.findall(r"`([A-Za-z]+)\.([A-Za-z]+)`", self.report))
        self.assertGreater(len(names), 5)
        for suite, name in names:
            self.assertRegex(cpp, rf"TEST(_F)?\({suite}, {name}\)", f"{suite}.{name}")
        for name in re.findall(r"`(test_[a-z_]+)`", self.report):
            self.assertIn(f"def {name}(", python, name)
        for target in re.findall(r"fuzz target `([a-z_]+)`", self.report):
            self.assertTrue(os.path.exists(os.path.join(ROOT, "fuzz", target + ".cpp")), target)

    def test_every_fix_commit_is_in_the_history(self):
        commits = re.findall(r"\| ([0-9a-f]{7}): ", self.report)
        self.assertGreater(len(commits), 0)
        if subprocess.run(["git", "-C", ROOT, "rev-parse"], capture_output=True).returncode != 0:
            self.skipTest("not a git checkout")
        for commit in commits:
            found = subprocess.run(["git", "-C", ROOT, "cat-file", "-e", commit + "^{commit}"], capture_output=True)
            self.assertEqual(found.returncode, 0, f"commit {commit} of the report is not in the history")

    def test_the_stated_budgets_are_the_ones_in_the_code(self):
        explorer = read("tests", "reliability", "explorer_test.cpp")
        sanitized, sequences = (int(n) for n in re.findall(r"kSequences = (\d+);", explorer))
        divisor = int(re.search(r'"DITDAH_EXPLORE_SEQUENCES", kSequences\) / (\d+)', explorer).group(1))
        self.assertIn(f"| {sequences} sequences ({sanitized} in the sanitized build", self.report)
        self.assertIn(f"| {sequences // divisor} sequences ({sanitized // divisor} in the sanitized build) |",
                      self.report)
        soak = read("tests", "reliability", "soak_test.cpp")
        answers = int(re.search(r"answersWanted = ([\d']+);", soak).group(1).replace("'", ""))
        self.assertIn(f"{answers:,} answers", self.report)
        fuzz_time = int(re.search(r"^FUZZ_TIME\s*\?=\s*(\d+)", read("Makefile"), re.M).group(1))
        self.assertEqual(self.report.count(f"| {fuzz_time} s (about"), 3)
        explore_default = int(re.search(r"^EXPLORE_SEQUENCES \?= (\d+)", read("Makefile"), re.M).group(1))
        self.assertIn(f"`EXPLORE_SEQUENCES`, default {explore_default:,}", self.report)


if __name__ == "__main__":
    unittest.main()
