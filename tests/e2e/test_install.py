"""`make install`, `make install-strip` and `make uninstall` into a staging directory (DESTDIR),
as a packager does."""

import os
import subprocess
import tempfile
import unittest

from tmux_harness import TmuxSession, build_dir

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
PREFIX = "/opt/ditdah-test"
EXPECTED = [
    "bin/ditdah1",
    "bin/ditdah2",
    "lib/ditdah/ditdah-chart.so",
    "share/applications/ditdah1.desktop",
    "share/applications/ditdah2.desktop",
    "share/doc/ditdah/CHANGELOG.md",
    "share/doc/ditdah/LICENSE",
    "share/doc/ditdah/README.md",
    "share/icons/hicolor/scalable/apps/ditdah.svg",
    "share/man/man1/ditdah1.1.gz",
    "share/man/man1/ditdah2.1.gz",
    "share/metainfo/org.ditdah.ditdah.metainfo.xml",
]


def tree(root):
    found = []
    for here, _, names in os.walk(root):
        found += [os.path.relpath(os.path.join(here, n), root) for n in names]
    return sorted(found)


@unittest.skipUnless(os.path.exists(os.path.join(build_dir(), "cmake_install.cmake")),
                     "no build tree")
class InstallTest(unittest.TestCase):
    def test_install_then_uninstall_leaves_only_what_was_there(self):
        with tempfile.TemporaryDirectory(prefix="ditdah-destdir-") as destdir:
            root = destdir + PREFIX
            env = dict(os.environ, DESTDIR=destdir)
            subprocess.run(["cmake", "--install", build_dir(), "--prefix", PREFIX], env=env,
                           check=True, capture_output=True)
            self.assertEqual(tree(root), EXPECTED)

            # The installed program runs from where it was installed.
            with TmuxSession([os.path.join(root, "bin", "ditdah2")], cwd=destdir) as s:
                s.wait_for("Enter your choice:", timeout=10, row=16)
                s.send_keys("q")
                s.wait_for("Press any key to continue.", timeout=10)
                s.send_keys("Enter")
                self.assertEqual(s.wait_exit(timeout=10), 0)

            # A file of someone else's in the same directories survives the uninstall.
            foreign = os.path.join(root, "bin", "other-program")
            with open(foreign, "w") as f:
                f.write("not ours\n")
            subprocess.run([os.path.join(ROOT, "scripts", "uninstall.sh"), build_dir(), PREFIX],
                           env=env, check=True, capture_output=True)
            self.assertEqual(tree(root), ["bin/other-program"])
            self.assertFalse(os.path.exists(os.path.join(root, "share", "doc", "ditdah")))

    def test_install_strip_installs_the_programs_without_their_symbols(self):
        with tempfile.TemporaryDirectory(prefix="ditdah-destdir-") as destdir:
            subprocess.run(["make", "--no-print-directory", "-C", ROOT, "install-strip", f"BUILD={build_dir()}",
                            f"DESTDIR={destdir}", f"PREFIX={PREFIX}"], check=True, capture_output=True)
            self.assertEqual(tree(destdir + PREFIX), EXPECTED)
            for program in ("ditdah1", "ditdah2"):
                installed = subprocess.run(["readelf", "-S", os.path.join(destdir + PREFIX, "bin", program)],
                                           check=True, capture_output=True, text=True).stdout
                built = subprocess.run(["readelf", "-S", os.path.join(build_dir(), program)], check=True,
                                       capture_output=True, text=True).stdout
                self.assertIn(".symtab", built)
                self.assertNotIn(".symtab", installed)


if __name__ == "__main__":
    unittest.main()
