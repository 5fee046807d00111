"""Faults on the real machine: a stop signal (SIGHUP, SIGINT, SIGTERM) in every kind of
screen of ditdah1 gives the terminal back as it was and ends the program by that signal (the
shell reports 128 + signal); and a
full disk (a tiny tmpfs, when we may mount one) is reported without losing the old setup
file."""

import os
import re
import shutil
import signal
import subprocess
import time
import unittest

from e2e_steps import (ScratchFolderTest, back_to_main_menu, failure_notice, main_menu, quit_program,
                       set_output_file)
from tmux_harness import TmuxSession, build_path

DITDAH1 = build_path("ditdah1")

# Each kind of screen, with the keys that reach it from the main menu and a text it shows.
SCREENS = [
    ("main menu", [], "Enter your choice:"),
    ("settings menu", ["t"], "Transmission rates:"),
    ("line entry", ["l", "c"], "Enter the name of the setup file:"),
    ("practice run", ["e"], "Press Esc to exit."),
    ("practice over", ["e", "Escape"], "Practice is over"),
    ("failure notice", ["l", "l"], "Press any key to continue."),
    ("directory view", ["l", "v"], "Bytes free"),
    ("end notice", ["q"], "Good listening"),
]


class Shell(TmuxSession):
    def __init__(self, cwd, env):
        rc = os.path.join(cwd, ".shellrc")
        with open(rc, "w") as f:
            f.write("PS1='$ '\nunset HISTFILE\n")
        super().__init__(["bash", "--rcfile", rc, "--noprofile", "-i"], cwd=cwd, env=env)

    def run(self, line):
        self.send_text(line)
        self.send_keys("Enter")


def program_pid(name):
    """The pid of the one ditdah1 running from the given working directory."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if os.readlink(f"/proc/{entry}/cwd") == name and \
                    os.path.basename(os.readlink(f"/proc/{entry}/exe")) == "ditdah1":
                return int(entry)
        except OSError:
            continue
    return None


@unittest.skipUnless(os.path.exists(DITDAH1), "ditdah1 is not built")
class RealFaultsTest(ScratchFolderTest):
    prefix = "ditdah-faults-"

    def test_stop_signals_in_every_kind_of_screen_restore_the_terminal(self):
        tried = 0
        with Shell(self.workdir, self.env) as sh:
            sh.wait_for("$")
            sh.run("stty -a > before.txt; clear")
            for screen, keys, text in SCREENS:
                for sig in (signal.SIGHUP, signal.SIGINT, signal.SIGTERM):
                    with self.subTest(screen=screen, signal=sig.name):
                        marker = f"END-{tried}"
                        # The status is asked for on a line of its own: a program ended by
                        # SIGINT ends the shell's command list too, as a loop must stop.
                        sh.run(f"clear; {DITDAH1} 2>/dev/null")
                        sh.wait_for("Enter your choice:")
                        for key in keys:
                            sh.send_keys(key)
                            time.sleep(0.05)
                        sh.wait_for(text)
                        pid = program_pid(self.workdir)
                        self.assertIsNotNone(pid)
                        os.kill(pid, sig)
                        sh.wait_until(lambda: sh.screen()[-1].rstrip() == "$", what="the prompt")
                        sh.run(f"echo END''-{tried} status=$?")  # the typed line never matches
                        screen_text = "\n".join(sh.wait_for(marker))
                        status = re.search(marker + r" status=(\d+)", screen_text)
                        self.assertIsNotNone(status, screen_text)
                        self.assertEqual(int(status.group(1)), 128 + sig)
                        self.assertFalse(sh.alternate_screen())
                        sh.run(f"stty -a > after.txt; cmp -s before.txt after.txt && echo SAME''-{tried}")
                        sh.wait_for(f"SAME-{tried}")
                        # No scraps of a save, no file but the program's own.
                        left = sorted(n for n in os.listdir(self.workdir) if not n.startswith("."))
                        self.assertEqual([n for n in left if n not in ("before.txt", "after.txt")], [])
                        tried += 1
        print(f"stop signals: {tried} cases")

    @unittest.skipUnless(os.geteuid() == 0 and shutil.which("mount"), "mounting a tmpfs needs root")
    def test_a_full_disk_is_reported_and_the_old_setup_file_stays(self):
        disk = os.path.join(self.workdir, "disk")
        os.mkdir(disk)
        if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", disk]).returncode != 0:
            self.skipTest("cannot mount a tmpfs here")
        try:
            with open(os.path.join(disk, "DITDAH1.CFG"), "wb") as f:
                f.write(b"the old setup\r\n")
            fd = os.open(os.path.join(disk, "filler"), os.O_WRONLY | os.O_CREAT)
            try:
                while os.write(fd, b"x" * 512) > 0:
                    pass
            except OSError:
                pass
            os.close(fd)
            # The sound configuration stays outside the full disk.
            with TmuxSession([DITDAH1], cwd=disk, env=self.env) as s:
                main_menu(s)
                s.send_keys("s")
                s.wait_for("Setup file specification and saving")
                s.send_keys("s")
                s.wait_for("Disk full", row=10)
                s.send_keys("x")
                s.wait_for("Setup file specification and saving")
                back_to_main_menu(s)
                # The output text file on the full disk: the run ends with the message.
                s.send_keys("i")
                s.wait_for("Character sources")
                set_output_file(s, "OUT.TXT")
                back_to_main_menu(s)
                s.send_keys("e")
                # Written through: the first character sent meets the full disk, Esc or not.
                failure_notice(s, "Disk full", "while writing the output text file OUT.TXT")
                quit_program(s)
                self.assertEqual(s.wait_exit(), 0)
            with open(os.path.join(disk, "DITDAH1.CFG"), "rb") as f:
                self.assertEqual(f.read(), b"the old setup\r\n")
            self.assertEqual(sorted(os.listdir(disk)), ["DITDAH1.CFG", "OUT.TXT", "filler"])
        finally:
            # Lazily: the program's process may still be on its way out.
            subprocess.run(["umount", "-l", disk])
