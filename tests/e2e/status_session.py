"""A program in tmux whose exit status is written to a file by the shell that starts it.

tmux sometimes marks a pane dead without ever giving its status (pane_dead_status stays
empty), so tests that need the status take it from the shell instead.
"""

import os
import shlex
import tempfile
import time

from tmux_harness import TmuxSession


class StatusSession(TmuxSession):
    def __init__(self, program, cwd, env=None, width=80, height=25):
        self._status_dir = tempfile.mkdtemp(prefix="ditdah-status-")
        self._status_file = os.path.join(self._status_dir, "status")
        script = f"{shlex.quote(program)}; echo $? > {shlex.quote(self._status_file)}"
        super().__init__(["sh", "-c", script], cwd=cwd, env=env, width=width, height=height)

    def exit_status(self, timeout=10):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                with open(self._status_file) as f:
                    text = f.read().strip()
                if text:
                    return int(text)
            except FileNotFoundError:
                pass
            time.sleep(0.01)
        raise AssertionError(f"the program did not end; screen:\n{self.text()}")

    def close(self):
        super().close()
        for name in os.listdir(self._status_dir):
            os.remove(os.path.join(self._status_dir, name))
        os.rmdir(self._status_dir)
