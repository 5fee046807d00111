"""The built programs' command line: --help and --version answer without a terminal, anything
else is refused with one line on stderr. Run with stdin from /dev/null and stdout to a pipe, as
a script or a package tool would: the terminal is never needed, nor written to."""

import os
import re
import subprocess
import unittest

from tmux_harness import build_path

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
PROGRAMS = {"ditdah1": "2.3", "ditdah2": "1.1"}  # and the version their screens show


def project_version():
    with open(os.path.join(ROOT, "CMakeLists.txt")) as f:
        return re.search(r"project\(ditdah VERSION ([0-9.]+)", f.read()).group(1)


def run(program, *args, **kwargs):
    env = {k: v for k, v in os.environ.items() if k != "TERM"}
    kwargs.setdefault("stdout", subprocess.PIPE)
    kwargs.setdefault("stderr", subprocess.PIPE)
    return subprocess.run([build_path(program), *args], stdin=subprocess.DEVNULL, env=env, timeout=10,
                          **kwargs)


class CommandLineTest(unittest.TestCase):
    def test_help_and_version_answer_on_stdout_without_a_terminal(self):
        for program, screen_version in PROGRAMS.items():
            with self.subTest(program=program):
                help_ = run(program, "--help")
                self.assertEqual((help_.returncode, help_.stderr), (0, b""))
                text = help_.stdout.decode()
                self.assertTrue(text.startswith(f"Usage: {program}\n"), text)
                self.assertIn(f"man {program}", text)
                version = run(program, "--version")
                self.assertEqual((version.returncode, version.stderr), (0, b""))
                lines = version.stdout.decode().splitlines()
                self.assertEqual(lines[0], f"{program} (ditdah) {project_version()}")
                self.assertIn(f"The screens show version {screen_version} ", lines[1])
                for output in (help_.stdout, version.stdout):
                    self.assertNotIn(b"\x1b", output, "no terminal control sequences")
                    self.assertTrue(all(len(line) < 80 for line in output.decode().splitlines()))

    def test_other_arguments_are_refused_with_one_line_and_status_2(self):
        for program in PROGRAMS:
            for argument in ("--bogus", "-h", "QSO-1.TXT", ""):
                with self.subTest(program=program, argument=argument):
                    result = run(program, argument)
                    self.assertEqual(result.returncode, 2)
                    self.assertEqual(result.stdout, b"")
                    self.assertEqual(result.stderr.decode(),
                                     f"{program}: unexpected argument '{argument}'; try '{program} --help'\n"
                                     if not argument.startswith("--") else
                                     f"{program}: unknown option '{argument}'; try '{program} --help'\n")

    def test_without_arguments_the_program_still_wants_its_terminal(self):
        result = run("ditdah1")
        self.assertEqual(result.returncode, 2)
        self.assertIn(b"terminal", result.stderr)

    def test_a_full_disk_under_the_help_is_reported(self):
        with open("/dev/full", "wb") as full:
            result = run("ditdah2", "--help", stdout=full)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, b"ditdah2: cannot write to standard output\n")


if __name__ == "__main__":
    unittest.main()
