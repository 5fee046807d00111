"""Runs a full-screen program in a private tmux server and reads its screen.

Every session gets its own server (tmux -L <unique socket>), a window of exactly the given
size (80 x 25 unless told) with TERM=tmux-256color, and is killed at the end. Waits poll the
screen with a timeout instead of sleeping.

    with TmuxSession([build_path("ditdah1")], cwd=tmp) as s:
        s.wait_for("Enter your choice:")
        s.send_keys("q")
        status = s.wait_exit()

The command runs under a small shell that writes its exit status to a file: that file is the
only way the harness reads a status. (tmux can mark a pane dead without ever giving its
status when the program's end and the terminal's hang-up come together.) The shell catches
the stop signals with an empty trap, so a Ctrl-C that ends the program leaves it to record
the status; the program itself starts with the default actions.
"""

import atexit
import os
import re
import shlex
import shutil
import subprocess
import tempfile
import time
import uuid
from dataclasses import dataclass

DEFAULT_TIMEOUT = 5.0

# The home folders of everything this process starts: the programs' logs and progress, the
# sound server's and the sound library's files land in a scratch folder of the test's own,
# removed at its end, never in the user's home nor in the folder ctest gives as HOME (which
# a test checks is still empty). Set before any tmux server starts, so its panes have it too.
SCRATCH_HOME = tempfile.mkdtemp(prefix="ditdah-e2e-home-")
atexit.register(shutil.rmtree, SCRATCH_HOME, True)


def scratch_home_env(home):
    """HOME and the XDG folders inside `home` (the runtime folder made, private)."""
    runtime = os.path.join(home, ".run")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    return {"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_STATE_HOME": os.path.join(home, ".local", "state"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"), "XDG_RUNTIME_DIR": runtime}


os.environ.update(scratch_home_env(SCRATCH_HOME))

_CONFIG = """\
set -g default-terminal tmux-256color
set -g escape-time 0
set -g status off
set -g remain-on-exit on
set -g history-limit 1000
"""

# ANSI colour numbers back to the PC's (black, blue, green, cyan, red, magenta, brown, white).
_ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]


def build_dir():
    """The build tree: DITDAH_BUILD_DIR, else build/ at the top of the source tree."""
    here = os.path.dirname(os.path.abspath(__file__))
    return os.environ.get("DITDAH_BUILD_DIR", os.path.join(here, "..", "..", "build"))


def build_path(name):
    return os.path.join(build_dir(), name)


@dataclass
class Cell:
    char: str
    fg: object  # PC colour 0-15, or None for the terminal's default
    bg: object
    bold: bool = False
    blink: bool = False


def _pc_colour(ansi):
    return _ANSI_TO_PC[ansi % 8] + (8 if ansi >= 8 else 0)


def parse_styled_line(line):
    """Cells of one line of `capture-pane -e` output."""
    cells = []
    fg = bg = None
    bold = blink = False
    i = 0
    while i < len(line):
        if line[i] == "\x1b":
            m = re.match(r"\x1b\[([0-9;:]*)m", line[i:])
            if not m:
                i += 1
                continue
            params = [p for p in re.split(r"[;:]", m.group(1))] or ["0"]
            j = 0
            while j < len(params):
                p = int(params[j]) if params[j] else 0
                if p == 0:
                    fg = bg = None
                    bold = blink = False
                elif p == 1:
                    bold = True
                elif p == 22:
                    bold = False
                elif p == 5:
                    blink = True
                elif p == 25:
                    blink = False
                elif 30 <= p <= 37:
                    fg = _pc_colour(p - 30)
                elif 90 <= p <= 97:
                    fg = _pc_colour(p - 90 + 8)
                elif 40 <= p <= 47:
                    bg = _pc_colour(p - 40)
                elif 100 <= p <= 107:
                    bg = _pc_colour(p - 100 + 8)
                elif p == 39:
                    fg = None
                elif p == 49:
                    bg = None
                elif p in (38, 48) and j + 2 < len(params) and params[j + 1] == "5":
                    n = int(params[j + 2])
                    colour = _pc_colour(n) if n < 16 else ("256", n)
                    if p == 38:
                        fg = colour
                    else:
                        bg = colour
                    j += 2
                j += 1
            i += m.end()
            continue
        cells.append(Cell(line[i], fg, bg, bold, blink))
        i += 1
    return cells


class TmuxSession:
    """One program in its own tmux server. Rows and columns count from 1."""

    def __init__(self, command, cwd=None, env=None, width=80, height=25):
        command = command if isinstance(command, str) else shlex.join(command)
        self.cwd = cwd or os.getcwd()
        # Answers are kept only where a test asks for them, never in the user's own file.
        self.env = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "DITDAH_PROGRESS": "off"}
        self.env.update(env or {})
        self.width = width
        self.height = height
        self.socket = "ditdah-e2e-" + uuid.uuid4().hex[:12]
        self._tmp = tempfile.mkdtemp(prefix="ditdah-tmux-")
        self._config = os.path.join(self._tmp, "tmux.conf")
        with open(self._config, "w") as f:
            f.write(_CONFIG)
        self.status_path = os.path.join(self._tmp, "status")
        self.command = "sh -c " + shlex.quote(
            f"trap : INT QUIT TERM HUP; {command}; echo $? > {shlex.quote(self.status_path)}")
        self.started_at = None

    # --- life cycle -------------------------------------------------------------------

    def start(self):
        args = ["new-session", "-d", "-x", str(self.width), "-y", str(self.height),
                "-c", self.cwd]
        for key, value in self.env.items():
            args += ["-e", f"{key}={value}"]
        self.started_at = time.monotonic()
        self.tmux(*args, self.command)
        # Set only once the session exists: tmux 3.3 fails on it while creating one.
        self.tmux("set", "-g", "window-size", "manual")
        return self

    def close(self):
        subprocess.run(self._base() + ["kill-server"], capture_output=True)
        shutil.rmtree(self._tmp, ignore_errors=True)

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.close()

    def _base(self):
        return ["tmux", "-L", self.socket, "-f", self._config]

    def tmux(self, *args):
        result = subprocess.run(self._base() + list(args), capture_output=True, text=True)
        if result.returncode != 0:
            raise RuntimeError(f"tmux {' '.join(args)}: {result.stderr.strip()}")
        return result.stdout

    def display(self, fmt):
        return self.tmux("display-message", "-p", fmt).strip()

    # --- reading the screen -----------------------------------------------------------

    def screen(self):
        """The rows of the pane as text, each padded to the pane's width."""
        out = self.tmux("capture-pane", "-p", "-N")
        rows = out.split("\n")[: self._pane_height()]
        width = self._pane_width()
        return [r.ljust(width) for r in rows] + [" " * width] * (self._pane_height() - len(rows))

    def text(self):
        return "\n".join(self.screen())

    def history_text(self):
        """The screen and the lines scrolled off above it."""
        return self.tmux("capture-pane", "-p", "-S", "-")

    def row(self, n):
        return self.screen()[n - 1]

    def cells(self, n):
        """The cells of row n with their colours."""
        out = self.tmux("capture-pane", "-p", "-e", "-N", "-S", str(n - 1), "-E", str(n - 1))
        cells = parse_styled_line(out.rstrip("\n"))
        while len(cells) < self._pane_width():
            cells.append(Cell(" ", None, None))
        return cells

    def cell(self, row, column):
        return self.cells(row)[column - 1]

    def cursor(self):
        x, y = self.display("#{cursor_x} #{cursor_y}").split()
        return int(y) + 1, int(x) + 1

    def cursor_visible(self):
        return self.display("#{cursor_flag}") == "1"

    def alternate_screen(self):
        return self.display("#{alternate_on}") == "1"

    def _pane_width(self):
        return int(self.display("#{pane_width}"))

    def _pane_height(self):
        return int(self.display("#{pane_height}"))

    # --- waiting ----------------------------------------------------------------------

    def wait_until(self, predicate, timeout=DEFAULT_TIMEOUT, what="condition"):
        deadline = time.monotonic() + timeout
        while True:
            result = predicate()
            if result:
                return result
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out waiting for {what}; screen:\n{self.text()}")
            time.sleep(0.01)

    def wait_for(self, text, timeout=DEFAULT_TIMEOUT, row=None):
        """Waits until `text` is on the screen (or on the given row); returns the screen."""
        def found():
            rows = self.screen()
            haystack = rows[row - 1] if row else "\n".join(rows)
            return rows if text in haystack else None
        return self.wait_until(found, timeout, repr(text) + (f" on row {row}" if row else ""))

    def wait_gone(self, text, timeout=DEFAULT_TIMEOUT):
        return self.wait_until(lambda: text not in self.text(), timeout, f"{text!r} to go")

    # --- keys and the window ----------------------------------------------------------

    def send_keys(self, *keys):
        """tmux key names: "Enter", "Escape", "F1", "Up", "C-c", or plain letters."""
        self.tmux("send-keys", *keys)

    def send_text(self, text):
        """Literal text, byte for byte as UTF-8."""
        self.tmux("send-keys", "-l", text)

    def send_bytes(self, data):
        self.tmux("send-keys", "-H", *[f"{b:02x}" for b in data])

    def resize(self, width, height):
        self.tmux("resize-window", "-x", str(width), "-y", str(height))

    # --- the process ------------------------------------------------------------------

    def pane_pid(self):
        """The recording shell's pid; the program is its child (see program_pid)."""
        return int(self.display("#{pane_pid}"))

    def program_pid(self, name=None, timeout=DEFAULT_TIMEOUT):
        """The pid of the program under the recording shell: its first child, or with a name
        the first process of that name among the shell's descendants."""
        def find():
            todo = [self.pane_pid()]
            while todo:
                pid = todo.pop(0)
                try:
                    with open(f"/proc/{pid}/task/{pid}/children") as f:
                        children = [int(c) for c in f.read().split()]
                except OSError:
                    continue
                for child in children:
                    if name is None:
                        return child
                    try:
                        with open(f"/proc/{child}/comm") as f:
                            if f.read().strip() == name[:15]:
                                return child
                    except OSError:
                        pass
                todo += children
            return None
        return self.wait_until(find, timeout, f"the program {name or ''} to start")

    def is_dead(self):
        return self.display("#{pane_dead}") == "1"

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        """Waits for the program to end and returns its exit status as a shell reports it
        (128 + n after signal n)."""
        def recorded():
            try:
                with open(self.status_path) as f:
                    text = f.read().strip()
                return text or None
            except FileNotFoundError:
                return None
        return int(self.wait_until(recorded, timeout, "the exit status"))
