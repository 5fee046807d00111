"""The Debian package: built with CPack, installed with dpkg, both installed programs started in
tmux at 80 x 25, then removed, leaving nothing behind.

Runs only as root on a machine with dpkg, and never when a ditdah package, or any file the
package would install, is already there: an installed copy is the user's and is not touched.
"""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

from tmux_harness import TmuxSession
from tmux_harness import build_dir

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
PACKAGE = "ditdah"
NO_SOUND_CONF = "pcm.!default { type hw card 99 }\n"


def run(*args, check=True):
    return subprocess.run(list(args), capture_output=True, text=True, check=check, timeout=120)


def project_version():
    with open(os.path.join(ROOT, "CMakeLists.txt")) as f:
        return re.search(r"project\(ditdah VERSION ([0-9.]+)", f.read()).group(1)


def why_not():
    """Why this machine cannot run the test, or None."""
    if os.geteuid() != 0:
        return "not root: the package is not installed to test it"
    for tool in ("dpkg", "dpkg-deb", "dpkg-query", "cpack", "readelf"):
        if not shutil.which(tool):
            return f"{tool} is not available"
    if not os.path.exists(os.path.join(build_dir(), "CPackConfig.cmake")):
        return "the build tree has no CPack configuration"
    status = run("dpkg-query", "-W", "-f=${db:Status-Abbrev}", PACKAGE, check=False)
    if status.returncode == 0 and status.stdout.strip() not in ("", "un"):
        return f"a {PACKAGE} package is already installed ({status.stdout.strip()}); not touching it"
    return None


class PackageTest(unittest.TestCase):
    def setUp(self):
        reason = why_not()
        if reason:
            self.skipTest(reason)
        self.tmp = tempfile.TemporaryDirectory(prefix="ditdah-package-")
        self.addCleanup(self.tmp.cleanup)

    def build_package(self):
        out = os.path.join(self.tmp.name, "out")
        run("cpack", "-G", "DEB", "-B", out, "--config",
            os.path.join(build_dir(), "CPackConfig.cmake"))
        debs = [f for f in os.listdir(out) if f.endswith(".deb")]
        self.assertEqual(len(debs), 1, debs)
        return os.path.join(out, debs[0])

    def start(self, program, workdir):
        conf = os.path.join(workdir, ".no-sound.conf")
        with open(conf, "w") as f:
            f.write(NO_SOUND_CONF)
        env = {"ALSA_CONFIG_PATH": conf, "PULSE_SERVER": "unix:/nonexistent"}
        return TmuxSession([program], cwd=workdir, env=env)

    def check_installed_programs(self, files):
        for path in ("/usr/bin/ditdah1", "/usr/bin/ditdah2"):
            self.assertIn(path, files)
            self.assertTrue(os.access(path, os.X_OK), path)
        workdir = os.path.join(self.tmp.name, "work")
        os.mkdir(workdir)
        with self.start("/usr/bin/ditdah1", workdir) as s:
            screen = s.wait_for("Enter your choice:", timeout=10, row=21)
            self.assertEqual(screen[2].strip(), "DITDAH1:  Morse Code Practice Program, version 2.3")
            self.assertEqual(screen[18].strip(), "(Q) Quit this program")
            s.send_keys("q")
            s.wait_for("Press any key to continue.", timeout=10)
            s.send_keys("Enter")
            self.assertEqual(s.wait_exit(timeout=10), 0)
        with self.start("/usr/bin/ditdah2", workdir) as s:
            screen = s.wait_for("Enter your choice:", timeout=10, row=16)
            self.assertEqual(screen[5].strip(), "DITDAH2:  QSO Practice File Generator, version 1.1")
            s.send_keys("g")
            s.wait_for("Enter your choice:", timeout=10, row=16)
            s.send_keys("q")
            s.wait_for("Press any key to continue.", timeout=10)
            s.send_keys("Enter")
            self.assertEqual(s.wait_exit(timeout=10), 0)
        written = sorted(f for f in os.listdir(workdir) if f.startswith("QSO-"))
        self.assertEqual(written, sorted(f"QSO-{n}.TXT" for n in range(1, 22)))

    def test_install_run_and_remove(self):
        deb = self.build_package()
        fields = {name: run("dpkg-deb", "-f", deb, name).stdout.strip()
                  for name in ("Package", "Version", "Depends")}
        self.assertEqual(fields["Package"], PACKAGE)
        self.assertEqual(fields["Version"], project_version() + "-1")
        # Every library the programs link must come with the package's dependencies.
        needed = {"libncursesw": "libncursesw6", "libportaudio": "libportaudio2"}
        for program in ("ditdah1", "ditdah2"):
            dynamic = run("readelf", "-d", os.path.join(build_dir(), program)).stdout
            for soname, package in needed.items():
                if f"[{soname}." in dynamic:
                    self.assertIn(package, fields["Depends"], program)
        self.assertIn("libncursesw6", fields["Depends"])

        listed = run("dpkg-deb", "-c", deb).stdout.splitlines()
        shipped = ["/" + line.split()[-1].lstrip("./") for line in listed
                   if not line.startswith("d")]
        clash = [p for p in shipped if os.path.lexists(p)]
        if clash:
            self.skipTest(f"files the package holds exist already (not ours to replace): {clash}")

        try:
            run("dpkg", "-i", deb)
            files = [p for p in run("dpkg", "-L", PACKAGE).stdout.splitlines() if p.strip()]
            self.assertTrue(set(shipped) <= set(files), (shipped, files))
            for page in ("ditdah1.1.gz", "ditdah2.1.gz"):
                self.assertIn("/usr/share/man/man1/" + page, files)
            self.assertIn("/usr/share/doc/ditdah/README.md", files)
            directories = {p for p in files if os.path.isdir(p) and not os.path.islink(p)}
            self.check_installed_programs(files)
        finally:
            removal = run("dpkg", "--purge", PACKAGE, check=False)
        self.assertEqual(removal.returncode, 0, removal.stderr)

        left = [p for p in files if p not in directories and os.path.lexists(p)]
        self.assertEqual(left, [], "files left behind after removal")
        # Shared directories (/usr/bin, /usr/share/man/man1) stay; ours must go.
        ours = [p for p in directories if "ditdah" in os.path.basename(p) and os.path.exists(p)]
        self.assertEqual(ours, [], "directories left behind after removal")
        status = run("dpkg-query", "-W", "-f=${db:Status-Abbrev}", PACKAGE, check=False)
        self.assertIn(status.stdout.strip(), ("", "un"))


if __name__ == "__main__":
    unittest.main()
