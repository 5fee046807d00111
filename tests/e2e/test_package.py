"""The Debian package, built the Debian way (dpkg-buildpackage with debhelper, from debian/):
lintian finds nothing to warn about, both programs are hardened, the package holds what a user
looks for, and as root it installs, runs in tmux at 80 x 25 and purges leaving nothing behind.

The install runs only as root on a machine with dpkg, and never when a ditdah package, or any
file the package would install, is already there: an installed copy is the user's.
"""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

from e2e_steps import no_sound_env
from tmux_harness import TmuxSession
from tmux_harness import build_dir

ROOT = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
PACKAGE = "ditdah"
PROGRAMS = ("ditdah1", "ditdah2")
# Debian 12's C start files carry no control-flow protection note, so the linker can mark no
# program with it, however it is compiled; every other check of hardening-check must pass.
HARDENING_CHECK = ("hardening-check", "--nocfprotection")


def run(*args, check=True, timeout=120, **kwargs):
    return subprocess.run(list(args), capture_output=True, text=True, check=check, timeout=timeout, **kwargs)


def read(*path):
    with open(os.path.join(ROOT, *path)) as f:
        return f.read()


def project_version():
    return re.search(r"project\(ditdah VERSION ([0-9.]+)", read("CMakeLists.txt")).group(1)


def control_field(text, name):
    """A field of a control paragraph, continuation lines joined."""
    match = re.search(rf"^{name}:(.*(?:\n[ \t].*)*)", text, re.MULTILINE)
    return match.group(1).strip() if match else None


def missing_tools(*tools):
    return [tool for tool in tools if not shutil.which(tool)]


class PackageSourceTest(unittest.TestCase):
    """debian/ and the tree agree; runs on any Debian-like machine."""

    def test_build_depends_hold_every_library_the_build_looks_for(self):
        if missing_tools("dpkg", "pkg-config"):
            self.skipTest("dpkg or pkg-config is not available")
        build_depends = control_field(read("debian", "control"), "Build-Depends")
        modules = set()
        for here, dirs, names in os.walk(ROOT):
            dirs[:] = [d for d in dirs if not d.startswith(("build", ".", "work"))]
            if "CMakeLists.txt" not in names:
                continue
            with open(os.path.join(here, "CMakeLists.txt")) as f:
                for call in re.findall(r"pkg_check_modules\(([^)]*)\)", f.read()):
                    words = call.split()[1:]
                    modules |= {re.split(r"[<>=]", w)[0] for w in words if w not in ("REQUIRED", "IMPORTED_TARGET")}
        self.assertIn("ncursesw", modules)
        for module in sorted(modules):
            pc_dir = run("pkg-config", "--variable=pcfiledir", module).stdout.strip()
            owner = run("dpkg", "-S", os.path.join(pc_dir, module + ".pc"), check=False)
            if owner.returncode != 0:  # a .pc of our own making, not from a package
                continue
            package = owner.stdout.split(":")[0]
            self.assertRegex(build_depends, rf"(^|[\s,|]){re.escape(package)}([\s,(]|$)",
                             f"{module} comes from {package}, missing in Build-Depends")

    def test_versions_and_the_maintainer_address_agree(self):
        changelog = read("debian", "changelog")
        top = re.match(r"ditdah \(([^)]+)\) \w+; urgency=\w+\n", changelog)
        self.assertIsNotNone(top, "debian/changelog starts with the package's entry")
        self.assertEqual(top.group(1), project_version() + "-1")
        self.assertIn(f"## {project_version()} ", read("CHANGELOG.md"))
        for document in ("README.md", "man/ditdah1.1", "man/ditdah2.1"):
            releases = set(re.findall(r"\b(\d+\.\d+\.\d+)\b", read(document)))
            self.assertEqual(releases, {project_version()}, document)
        for page in PROGRAMS:
            self.assertIn(f'"ditdah {project_version()}"', read("man", page + ".1"))

        maintainer = control_field(read("debian", "control"), "Maintainer")
        self.assertRegex(maintainer, r"^[^<>]+ <[^@<>\s]+@[^@<>\s]+\.[a-z]+>$")
        self.assertNotRegex(maintainer, r"@(localhost|[^>]*\.(invalid|local|localdomain|example)>)")
        self.assertIn(f"\n -- {maintainer}  ", changelog)
        self.assertEqual(control_field(read("debian", "copyright"), "Upstream-Contact"), maintainer)
        address = maintainer[maintainer.index("<") + 1:-1]
        self.assertTrue(address in read("README.md"), f"the README gives {address} to write to")

    def test_the_programs_of_make_are_hardened_like_the_packaged_ones(self):
        if missing_tools("hardening-check"):
            self.skipTest("hardening-check (devscripts) is not installed")
        cache = os.path.join(build_dir(), "CMakeCache.txt")
        settings = ""
        if os.path.exists(cache):
            with open(cache) as f:
                settings = f.read()
        if re.search(r"^DITDAH_(SANITIZE|FUZZ):BOOL=ON", settings, re.M):
            self.skipTest("a sanitizer build goes without hardening")
        programs = [os.path.join(build_dir(), p) for p in PROGRAMS]
        result = run(*HARDENING_CHECK, *programs, check=False)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_the_desktop_entry_is_valid_and_starts_ditdah1_in_a_terminal(self):
        if missing_tools("desktop-file-validate"):
            self.skipTest("desktop-file-validate (desktop-file-utils) is not installed")
        entry = os.path.join(ROOT, "desktop", "ditdah1.desktop")
        result = run("desktop-file-validate", entry, check=False)
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))
        text = read("desktop", "ditdah1.desktop")
        for line in ("Exec=ditdah1", "Terminal=true"):
            self.assertIn("\n" + line + "\n", text)
        self.assertIn("HamRadio", re.search(r"^Categories=(.*)$", text, re.M).group(1).split(";"))


class PackageTest(unittest.TestCase):
    """Built once from the tree as it stands, into a scratch directory."""

    @classmethod
    def setUpClass(cls):
        missing = missing_tools("dpkg-buildpackage", "dh", "lintian", "dpkg-deb", *HARDENING_CHECK[:1])
        if missing:
            raise unittest.SkipTest(f"the package tools are not installed: {missing}")
        cls.tmp = tempfile.TemporaryDirectory(prefix="ditdah-package-")
        out = os.path.join(cls.tmp.name, "out")
        # At low priority and on a few cores: the real-time tests running beside it keep their pace.
        jobs = str(max(1, min(4, (os.cpu_count() or 2) // 4)))
        result = run("nice", "-n", "10", os.path.join(ROOT, "scripts", "build-package.sh"), out, jobs,
                     check=False, timeout=900)
        if result.returncode != 0:
            cls.tmp.cleanup()
            raise AssertionError("the package build failed:\n" + result.stdout + result.stderr)
        cls.out = out
        cls.deb = os.path.join(out, f"{PACKAGE}_{project_version()}-1_{cls.arch()}.deb")
        cls.dbgsym = os.path.join(out, f"{PACKAGE}-dbgsym_{project_version()}-1_{cls.arch()}.deb")

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    @staticmethod
    def arch():
        return run("dpkg", "--print-architecture").stdout.strip()

    def test_lintian_reports_no_error_and_no_warning(self):
        changes = [f for f in os.listdir(self.out) if f.endswith(".changes")]
        self.assertEqual(len(changes), 1, os.listdir(self.out))
        result = run("lintian", "--pedantic", "--info", os.path.join(self.out, changes[0]), check=False,
                     timeout=300)
        tags = [line for line in result.stdout.splitlines() if re.match(r"[EW]: ", line)]
        self.assertEqual(tags, [], result.stdout)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_the_packaged_programs_are_hardened(self):
        unpacked = os.path.join(self.tmp.name, "unpacked")
        run("dpkg-deb", "-x", self.deb, unpacked)
        programs = [os.path.join(unpacked, "usr", "bin", p) for p in PROGRAMS]
        result = run(*HARDENING_CHECK, *programs, check=False)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        for program in programs:
            sections = run("readelf", "-S", program).stdout
            self.assertNotIn(".debug_info", sections, "dh_strip moves the symbols to the dbgsym package")

    def test_the_package_holds_what_a_user_looks_for(self):
        fields = {name: run("dpkg-deb", "-f", self.deb, name).stdout.strip()
                  for name in ("Package", "Version", "Section", "Maintainer", "Depends", "Description")}
        self.assertEqual(fields["Package"], PACKAGE)
        self.assertEqual(fields["Version"], project_version() + "-1")
        self.assertEqual(fields["Section"], "hamradio")
        self.assertEqual(fields["Maintainer"], control_field(read("debian", "control"), "Maintainer"))
        self.assertTrue(all(len(line) < 80 for line in fields["Description"].splitlines()), fields)
        # Every library the programs link must come with the package's dependencies.
        for soname, package in {"libncursesw": "libncursesw6", "libpulse": "libpulse0", "libasound": "libasound2"}.items():
            dynamic = run("readelf", "-d", os.path.join(build_dir(), "ditdah1")).stdout
            if f"[{soname}." in dynamic:
                self.assertIn(package, fields["Depends"])
        self.assertEqual(run("dpkg-deb", "-f", self.dbgsym, "Depends").stdout.strip(),
                         f"{PACKAGE} (= {project_version()}-1)")

        shipped = set(self.shipped())
        for path in ("/usr/bin/ditdah1", "/usr/bin/ditdah2", "/usr/share/applications/ditdah1.desktop",
                     "/usr/share/man/man1/ditdah1.1.gz", "/usr/share/man/man1/ditdah2.1.gz",
                     "/usr/share/doc/ditdah/copyright", "/usr/share/doc/ditdah/changelog.gz",
                     "/usr/share/doc/ditdah/changelog.Debian.gz", "/usr/share/doc/ditdah/README.md.gz"):
            self.assertIn(path, shipped)

    def shipped(self):
        listed = run("dpkg-deb", "-c", self.deb).stdout.splitlines()
        return ["/" + line.split()[-1].lstrip("./") for line in listed if not line.startswith("d")]

    def why_not_install(self):
        if os.geteuid() != 0:
            return "not root: the package is not installed to test it"
        status = run("dpkg-query", "-W", "-f=${db:Status-Abbrev}", PACKAGE, check=False)
        if status.returncode == 0 and status.stdout.strip() not in ("", "un"):
            return f"a {PACKAGE} package is already installed ({status.stdout.strip()}); not touching it"
        clash = [p for p in self.shipped() if os.path.lexists(p)]
        if clash:
            return f"files the package holds exist already (not ours to replace): {clash}"
        return None

    def start(self, program, workdir):
        return TmuxSession([program], cwd=workdir, env=no_sound_env(workdir))

    def check_installed_programs(self):
        for program in PROGRAMS:
            result = run("/usr/bin/" + program, "--version", stdin=subprocess.DEVNULL)
            self.assertTrue(result.stdout.startswith(f"{program} (ditdah) {project_version()}\n"))
        workdir = os.path.join(self.tmp.name, "work")
        os.mkdir(workdir)
        with self.start("/usr/bin/ditdah1", workdir) as s:
            screen = s.wait_for("Enter your choice:", timeout=10, row=21)
            self.assertEqual(screen[2].strip(), "DITDAH1:  Morse Code Practice Program, version 2.3")
            s.send_keys("q")
            s.wait_for("Press any key to continue.", timeout=10)
            s.send_keys("Enter")
            self.assertEqual(s.wait_exit(timeout=10), 0)
        with self.start("/usr/bin/ditdah2", workdir) as s:
            s.wait_for("Enter your choice:", timeout=10, row=16)
            s.send_keys("g")
            s.wait_for("Enter your choice:", timeout=10, row=16)
            s.send_keys("q")
            s.wait_for("Press any key to continue.", timeout=10)
            s.send_keys("Enter")
            self.assertEqual(s.wait_exit(timeout=10), 0)
        written = sorted(f for f in os.listdir(workdir) if f.startswith("QSO-"))
        self.assertEqual(written, sorted(f"QSO-{n}.TXT" for n in range(1, 22)))

    def test_install_run_and_purge(self):
        reason = self.why_not_install()
        if reason:
            self.skipTest(reason)
        try:
            run("dpkg", "-i", self.deb)
            files = [p for p in run("dpkg", "-L", PACKAGE).stdout.splitlines() if p.strip()]
            self.assertTrue(set(self.shipped()) <= set(files))
            directories = {p for p in files if os.path.isdir(p) and not os.path.islink(p)}
            entry = run("desktop-file-validate", "/usr/share/applications/ditdah1.desktop", check=False)
            self.assertEqual(entry.returncode, 0, entry.stdout + entry.stderr)
            self.check_installed_programs()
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
