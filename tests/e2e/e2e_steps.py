"""Steps the end-to-end tests take again and again: a machine without sound (and a test case
with a scratch folder on it), and ditdah1's ways through its main menu. Each step waits for
the screen it leads to, so a test reads as the walk a user takes."""

import os
import tempfile
import unittest

# No sound device at all: an ALSA configuration without devices, and no sound server.
NO_SOUND_CONF = "pcm.!default { type hw card 99 }\n"


def no_sound_env(folder):
    """The environment of a program that finds no sound device; the configuration is written
    into `folder`."""
    conf = os.path.join(folder, ".no-sound.conf")
    with open(conf, "w") as f:
        f.write(NO_SOUND_CONF)
    return {"ALSA_CONFIG_PATH": conf, "PULSE_SERVER": "unix:/nonexistent"}


class ScratchFolderTest(unittest.TestCase):
    """Each test in a scratch folder of its own (self.workdir, by its real path), with self.env
    for a program that finds no sound device."""

    prefix = "ditdah-e2e-"

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix=self.prefix)
        self.addCleanup(self.tmp.cleanup)
        self.workdir = os.path.realpath(self.tmp.name)
        self.env = no_sound_env(self.workdir)


def main_menu(s):
    """Waits for the main menu; returns the screen."""
    return s.wait_for("Enter your choice:", row=21)


def back_to_main_menu(s):
    """Esc from a settings menu."""
    s.send_keys("Escape")
    main_menu(s)


def end_run(s):
    """Esc during a run, and any key at its end lines."""
    s.send_keys("Escape")
    s.wait_for("Practice is over: press any key to continue.", row=24)
    s.send_keys("x")
    main_menu(s)


def failure_notice(s, message, during):
    """The notice of a failed file operation (the message and what was being done), and any
    key back to the main menu."""
    s.wait_for(message, row=10)
    s.wait_for(during, row=11)
    s.send_keys("x")
    main_menu(s)


def quit_program(s, key="x"):
    """Q from the main menu, and `key` at the closing notice."""
    s.send_keys("q")
    s.wait_for("Press any key to continue.", row=24)
    s.send_keys(key)


def set_output_file(s, name):
    """In the character source menu: the text output file named."""
    s.send_keys("o")
    s.wait_for("Enter the name of the text output file:")
    s.send_text(name)
    s.send_keys("Enter")
    s.wait_for("(O) Output text file:  YES  to   " + name.upper())
