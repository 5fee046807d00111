"""The Debian packages, built the Debian way (dpkg-buildpackage with debhelper, from debian/):
the native source package builds from a clean export of the tree, lintian finds nothing on the
source or the binaries, both programs are hardened, the package holds what a user looks for and
depends on what the README lists, it installs and purges leaving nothing behind, and its
autopkgtest (debian/tests) passes on the installed programs.

Nothing is installed on this machine: the install, the purge and autopkgtest happen as root in
a throw-away copy of the root file system (scripts/scratch-root.sh, an overlay in a private
mount namespace), so an installed ditdah stays as it was. Without root (or the right to mount),
the install is skipped and the autopkgtest's script runs on the unpacked package instead.
"""

import os
import platform
import re
import shlex
import shutil
import subprocess
import tempfile
import unittest
from xml.etree import ElementTree

from e2e_steps import no_sound_env
from tmux_harness import TmuxSession
from tmux_harness import build_dir

ROOT = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
PACKAGE = "ditdah"
PROGRAMS = ("ditdah1", "ditdah2")
# Debian 12's C start files carry no control-flow protection note, so the linker can mark no
# program with it, however it is compiled; every other check of hardening-check must pass.
HARDENING_CHECK = ("hardening-check", "--nocfprotection")


def _hardening_check_knows(option):
    try:
        return option in subprocess.run([HARDENING_CHECK[0], "--help"], capture_output=True, text=True).stdout
    except OSError:
        return False


# Debian 13's hardening-check also asks for branch protection, which only arm64 builds carry.
if platform.machine() not in ("aarch64", "arm64") and _hardening_check_knows("--nobranchprotection"):
    HARDENING_CHECK += ("--nobranchprotection",)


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
        self.assertEqual(top.group(1), project_version(), "a native package carries the release's version")
        self.assertEqual(read("debian", "source", "format").strip(), "3.0 (native)")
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

    def test_the_menu_entries_and_the_appstream_data_validate(self):
        if missing_tools("desktop-file-validate", "appstreamcli"):
            self.skipTest("desktop-file-validate (desktop-file-utils) or appstreamcli (appstream) is missing")
        entries = [os.path.join(ROOT, "desktop", p + ".desktop") for p in PROGRAMS]
        result = run("desktop-file-validate", *entries, check=False)
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))
        for program in PROGRAMS:
            text = read("desktop", program + ".desktop")
            for line in ("Terminal=true", "Icon=ditdah", f"TryExec={program}"):
                self.assertIn("\n" + line + "\n", text)
            self.assertIn("HamRadio", re.search(r"^Categories=(.*)$", text, re.M).group(1).split(";"))
        metainfo = os.path.join(ROOT, "desktop", "org.ditdah.ditdah.metainfo.xml")
        result = run("appstreamcli", "validate", "--no-net", "--pedantic", metainfo, check=False)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        launchables = re.findall(r"<launchable type=\"desktop-id\">([^<]+)</launchable>", read(metainfo))
        self.assertEqual(launchables, [p + ".desktop" for p in PROGRAMS])
        self.assertIn(f'<release version="{project_version()}"', read(metainfo))
        icon = ElementTree.parse(os.path.join(ROOT, "desktop", "ditdah.svg")).getroot()
        self.assertEqual(icon.tag, "{http://www.w3.org/2000/svg}svg")
        self.assertEqual(icon.get("viewBox"), "0 0 128 128", "a square icon")

    def test_a_menu_entry_starts_its_program_in_the_ditdah_folder_of_home(self):
        """The entry's Exec line as a desktop runs it (after its own unquoting), with the built
        program on PATH: ditdah2's files land in ~/ditdah, made when missing, not in ~."""
        exec_line = re.search(r"^Exec=(.*)$", read("desktop", "ditdah2.desktop"), re.M).group(1)
        with tempfile.TemporaryDirectory(prefix="ditdah-home-") as home:
            env = dict(no_sound_env(home), HOME=home)
            # tmux gives its panes the PATH of its own, whatever the session's environment says.
            path = "PATH=" + os.path.realpath(build_dir()) + os.pathsep + os.environ["PATH"]
            with TmuxSession(["env", path] + shlex.split(exec_line), cwd="/", env=env) as s:
                s.wait_for("Enter your choice:", timeout=10, row=16)
                s.send_keys("g")
                s.wait_for("Enter your choice:", timeout=10, row=16)
                s.send_keys("q")
                s.wait_for("Press any key to continue.", timeout=10)
                s.send_keys("Enter")
                self.assertEqual(s.wait_exit(timeout=10), 0)
            written = sorted(os.listdir(os.path.join(home, "ditdah")))
            self.assertEqual(written, sorted(f"QSO-{n}.TXT" for n in range(1, 22)))
            self.assertEqual(sorted(f for f in os.listdir(home) if not f.startswith(".")), ["ditdah"])


    def test_a_menu_entry_holds_the_window_while_the_program_has_words_after_its_end(self):
        """A terminal window that a menu entry opens closes with its program: what the program
        said after its end (here ditdah1's TERM error) stays readable until Enter."""
        exec_line = re.search(r"^Exec=(.*)$", read("desktop", "ditdah1.desktop"), re.M).group(1)
        with tempfile.TemporaryDirectory(prefix="ditdah-home-") as home:
            env = dict(no_sound_env(home), HOME=home)
            path = "PATH=" + os.path.realpath(build_dir()) + os.pathsep + os.environ["PATH"]
            command = ["env", path, "TERM=no-such-terminal"] + shlex.split(exec_line)
            with TmuxSession(command, cwd="/", env=env) as s:
                s.wait_for("Press Enter to close.", timeout=10)
                self.assertIn("ditdah1: unknown terminal type 'no-such-terminal'", s.text())
                s.send_keys("Enter")
                self.assertEqual(s.wait_exit(timeout=10), 0)
            self.assertEqual(os.listdir(os.path.join(home, "ditdah")), [], "nothing left in the folder")


def readme_runtime_packages():
    """The packages the README's Installing section says the .deb depends on."""
    match = re.search(r"^The package depends on (.*?)\.$", read("README.md"), re.M | re.S)
    return sorted(re.findall(r"`([a-z0-9][a-z0-9.+-]+)`", match.group(1))) if match else None


class PackageTest(unittest.TestCase):
    """Built once from the tree as it stands, into a scratch directory."""

    @classmethod
    def setUpClass(cls):
        missing = missing_tools("dpkg-buildpackage", "dh", "lintian", "dpkg-deb", *HARDENING_CHECK[:1])
        if missing:
            raise unittest.SkipTest(f"the package tools are not installed: {missing}")
        cls.tmp = tempfile.TemporaryDirectory(prefix="ditdah-package-")
        out = os.path.join(cls.tmp.name, "out")
        # At low priority and on a few cores: the tests running beside it keep their pace.
        jobs = str(max(1, min(4, (os.cpu_count() or 2) // 4)))
        result = run("nice", "-n", "10", os.path.join(ROOT, "scripts", "build-package.sh"), out, jobs,
                     check=False, timeout=900)
        if result.returncode != 0:
            cls.tmp.cleanup()
            raise AssertionError("the package build failed:\n" + result.stdout + result.stderr)
        cls.out = out
        version = project_version()
        cls.deb = os.path.join(out, f"{PACKAGE}_{version}_{cls.arch()}.deb")
        cls.dbgsym = os.path.join(out, f"{PACKAGE}-dbgsym_{version}_{cls.arch()}.deb")
        cls.dsc = os.path.join(out, f"{PACKAGE}_{version}.dsc")

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    @staticmethod
    def arch():
        return run("dpkg", "--print-architecture").stdout.strip()

    def test_lintian_finds_nothing_in_the_source_and_the_binaries(self):
        changes = [f for f in os.listdir(self.out) if f.endswith(".changes")]
        self.assertEqual(len(changes), 1, os.listdir(self.out))
        self.assertTrue(os.path.exists(self.dsc), "the source package is built too")
        # lintian leaves cache files in TMPDIR: in the scratch directory they go with it.
        result = run("lintian", "--pedantic", "--info", "--display-info", os.path.join(self.out, changes[0]),
                     check=False, timeout=300, env=dict(os.environ, TMPDIR=self.tmp.name))
        # The Standards-Version names the Policy checked against, Debian 12's; a newer lintian
        # calls it out of date, as information only.
        tags = [line for line in result.stdout.splitlines()
                if re.match(r"[EWIP]: ", line) and " out-of-date-standards-version " not in line]
        self.assertEqual(tags, [], result.stdout)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_the_build_runs_the_unit_tests_unless_told_nocheck(self):
        with open(os.path.join(self.out, "package-build.log")) as f:
            log = f.read()
        ran = re.search(r"100% tests passed, 0 tests failed out of (\d+)", log)
        self.assertTrue(ran and int(ran.group(1)) > 100, "dh_auto_test ran the unit tests")
        self.assertNotIn("-Werror ", log.replace("-Werror=", ""), "warnings are no errors here")
        # What debian/rules would run (make -n), with nocheck and without.
        for options, configure, test in (("", "-DDITDAH_TESTS=ON", "ctest "),
                                         ("nocheck", "-DDITDAH_TESTS=OFF", "were not built")):
            env = dict(os.environ, DEB_BUILD_OPTIONS=options)
            planned = run("make", "-s", "-n", "-f", "debian/rules", "override_dh_auto_configure",
                          "override_dh_auto_test", cwd=ROOT, env=env).stdout
            self.assertIn(configure, planned, options)
            self.assertIn(test, planned, options)

    def test_ditdah2_links_no_sound_library(self):
        for program, sound in (("ditdah1", True), ("ditdah2", False)):
            dynamic = run("readelf", "-d", os.path.join(self.unpacked(), "usr", "bin", program)).stdout
            needed = re.findall(r"\(NEEDED\).*\[(.*)\]", dynamic)
            linked = [lib for lib in needed if lib.startswith(("libpulse", "libasound"))]
            self.assertEqual(bool(linked), sound, f"{program}: {needed}")

    def test_a_clean_git_export_builds_as_a_source_package(self):
        if missing_tools("git", "dpkg-source"):
            self.skipTest("git or dpkg-source is missing")
        if run("git", "-C", ROOT, "rev-parse", "--verify", "HEAD", check=False).returncode != 0:
            self.skipTest("not a git checkout")
        export = os.path.join(self.tmp.name, "export")
        os.makedirs(os.path.join(export, PACKAGE))
        archive = subprocess.run(["git", "-C", ROOT, "archive", "HEAD"], capture_output=True, check=True).stdout
        subprocess.run(["tar", "-x", "-C", os.path.join(export, PACKAGE)], input=archive, check=True)
        result = run("dpkg-source", "-b", PACKAGE, cwd=export, check=False)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertTrue(os.path.exists(os.path.join(export, f"{PACKAGE}_{project_version()}.tar.xz")))

    def test_the_packaged_programs_are_hardened(self):
        unpacked = self.unpacked()
        programs = [os.path.join(unpacked, "usr", "bin", p) for p in PROGRAMS]
        result = run(*HARDENING_CHECK, *programs, check=False)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        for program in programs:
            sections = run("readelf", "-S", program).stdout
            self.assertNotIn(".debug_info", sections, "dh_strip moves the symbols to the dbgsym package")

    def test_the_package_holds_what_a_user_looks_for(self):
        fields = {name: run("dpkg-deb", "-f", self.deb, name).stdout.strip()
                  for name in ("Package", "Version", "Section", "Maintainer", "Description", "Depends")}
        self.assertEqual(fields["Package"], PACKAGE)
        self.assertEqual(fields["Version"], project_version())
        self.assertEqual(fields["Section"], "hamradio")
        self.assertEqual(fields["Maintainer"], control_field(read("debian", "control"), "Maintainer"))
        self.assertTrue(all(len(line) < 80 for line in fields["Description"].splitlines()), fields)
        self.assertEqual(run("dpkg-deb", "-f", self.dbgsym, "Depends").stdout.strip(),
                         f"{PACKAGE} (= {project_version()})")

        shipped = set(self.shipped())
        for path in ("/usr/bin/ditdah1", "/usr/bin/ditdah2", "/usr/share/applications/ditdah1.desktop",
                     "/usr/share/applications/ditdah2.desktop", "/usr/share/icons/hicolor/scalable/apps/ditdah.svg",
                     "/usr/share/metainfo/org.ditdah.ditdah.metainfo.xml",
                     "/usr/share/man/man1/ditdah1.1.gz", "/usr/share/man/man1/ditdah2.1.gz",
                     "/usr/share/doc/ditdah/copyright", "/usr/share/doc/ditdah/changelog.gz",
                     "/usr/share/doc/ditdah/LICENSE", "/usr/share/doc/ditdah/README.md.gz"):
            self.assertIn(path, shipped)
        # The chart's module, which ditdah1 loads from the library folder for --chart only, and
        # the drawing library it needs.
        chart = [path for path in shipped if path.endswith("/ditdah/ditdah-chart.so")]
        self.assertEqual(len(chart), 1, shipped)
        self.assertRegex(chart[0], r"^/usr/lib/([^/]+/)?ditdah/ditdah-chart\.so$")
        self.assertIn("libcairo2", fields["Depends"])

    def test_the_readme_lists_exactly_the_packages_the_package_depends_on(self):
        depends = run("dpkg-deb", "-f", self.deb, "Depends").stdout.strip()
        packages = sorted({re.split(r"[\s(]", alternative.strip())[0]
                           for alternative in re.split(r"[,|]", depends) if alternative.strip()})
        self.assertIn("libncursesw6", packages)
        # A library renamed by Debian 13's 64-bit time move (libasound2t64) is the same one.
        self.assertEqual(sorted({p.removesuffix("t64") for p in readme_runtime_packages() or []}),
                         sorted({p.removesuffix("t64") for p in packages}),
                         f"README's Installing section, 'The package depends on ...': the .deb says {depends}")

    def unpacked(self):
        unpacked = os.path.join(self.tmp.name, "unpacked")
        if not os.path.isdir(unpacked):
            run("dpkg-deb", "-x", self.deb, unpacked)
        return unpacked

    def shipped(self):
        listed = run("dpkg-deb", "-c", self.deb).stdout.splitlines()
        return ["/" + line.split()[-1].lstrip("./") for line in listed if not line.startswith("d")]

    def test_install_and_purge_in_a_throw_away_root(self):
        if os.geteuid() != 0 or missing_tools("unshare"):
            self.skipTest("not root: nothing is installed, not even in a throw-away root")
        # Each step sees the one before it: the copy's changes are kept between calls.
        root = os.path.join(self.tmp.name, "purge-root")
        scratch = [os.path.join(ROOT, "scripts", "scratch-root.sh"), "--chroot", root]
        probe = run(*scratch, "true", check=False)
        if probe.returncode == 77:
            self.skipTest("no throw-away root here: " + probe.stderr.strip())
        self.assertEqual(probe.returncode, 0, probe.stderr)
        self.assertEqual(run(*scratch, "dpkg", "--purge", PACKAGE, check=False).returncode, 0,
                         "a ditdah of this machine's is purged in the copy only")
        installed = run(*scratch, "dpkg", "-i", self.deb, check=False)
        self.assertEqual(installed.returncode, 0, installed.stdout + installed.stderr)
        files = [p for p in run(*scratch, "dpkg", "-L", PACKAGE).stdout.splitlines() if p.strip()]
        shipped = set(self.shipped())
        self.assertTrue(shipped <= set(files))
        entry = run(*scratch, "desktop-file-validate", "/usr/share/applications/ditdah1.desktop",
                    "/usr/share/applications/ditdah2.desktop", check=False)
        self.assertEqual(entry.returncode, 0, entry.stdout + entry.stderr)
        removal = run(*scratch, "dpkg", "--purge", PACKAGE, check=False)
        self.assertEqual(removal.returncode, 0, removal.stderr)
        # The copy keeps none of the package's files, none of its own folders, and no status.
        directories = [p for p in files if "ditdah" in os.path.basename(p)]
        left = run(*scratch, "sh", "-c", 'for p; do [ -e "$p" ] || [ -L "$p" ] && echo "$p"; done; true', "left",
                   *[p for p in files if p in shipped], *directories).stdout.split()
        self.assertEqual(left, [], "left behind after the purge")
        status = run(*scratch, "dpkg-query", "-W", "-f=${db:Status-Abbrev}", PACKAGE, check=False)
        self.assertIn(status.stdout.strip(), ("", "un"))

    def test_the_autopkgtest_passes_on_the_installed_package(self):
        if os.geteuid() == 0 and not missing_tools("autopkgtest", "unshare"):
            root = os.path.join(self.tmp.name, "autopkgtest-root")
            output = os.path.join(self.tmp.name, "autopkgtest-out")
            # The copy's apt knows only the package under test: what the test depends on is
            # installed already (scripts/install-deps.sh), and nothing is fetched from the net.
            script = os.path.join(ROOT, "scripts", "scratch-root.sh")
            run(script, "--chroot", root, "sh", "-c", "rm -f /etc/apt/sources.list /etc/apt/sources.list.d/*",
                check=False)
            result = run(script, root, "autopkgtest",
                         "--output-dir", output, self.deb, self.dsc, "--", "chroot", os.path.join(root, "root"),
                         check=False, timeout=600)
            if result.returncode != 77:
                self.assertEqual(result.returncode, 0, result.stdout[-4000:] + result.stderr[-4000:])
                self.assertRegex(result.stdout + result.stderr, r"installed-programs\s+PASS")
                return
        # No throw-away root here: the same test on the unpacked package, its programs first on PATH.
        unpacked = self.unpacked()
        work = os.path.join(self.tmp.name, "autopkgtest-work")
        os.makedirs(work, exist_ok=True)
        env = dict(os.environ, AUTOPKGTEST_TMP=work,
                   PATH=os.path.join(unpacked, "usr", "bin") + os.pathsep + os.environ["PATH"])
        result = run("sh", os.path.join(ROOT, "debian", "tests", "installed-programs"), env=env, check=False)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


if __name__ == "__main__":
    unittest.main()
