"""A private PulseAudio server with one null sink, never the user's own: started on a socket in
a temporary folder, its sink's monitor recorded with parec at the real pace, the samples read
back, and all of it closed. The audio tests and the sound bench both listen through it.

    sink = PulseNullSink()            # ServerDidNotStart where pulseaudio does not come up
    try:
        env = sink.env()              # PULSE_SERVER for the program under test
        t0 = sink.record()
        ...
        samples = sink.samples()      # float32 mono at RATE
    finally:
        sink.close()
"""

import array
import os
import shutil
import socket
import subprocess
import tempfile
import time

RATE = 48000


class ServerDidNotStart(RuntimeError):
    pass


def wait_for_socket(path, seconds=5):
    """True once a server answers on the unix socket at `path`."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            with socket.socket(socket.AF_UNIX) as s:
                s.connect(path)
            return True
        except OSError:
            time.sleep(0.02)
    return False


class PulseNullSink:
    def __init__(self, rewinds=False):
        # A sink that rewinds, as a card's does when a client with a short buffer joins; the
        # monitor's onsets are then less exact.
        self.rewinds = rewinds
        self.dir = tempfile.mkdtemp(prefix="ditdah-pulse-")
        self.socket = os.path.join(self.dir, "native")
        self.server = "unix:" + self.socket
        self.process = None
        self.recorder = None
        self.start()

    def start(self):
        """(Again) a server on the same socket, as a desktop's restarted sound server."""
        if os.path.exists(self.socket):
            os.unlink(self.socket)
        # Every file of the server's own in its folder (it takes XDG_CONFIG_HOME before HOME).
        env = dict(os.environ, HOME=self.dir, XDG_RUNTIME_DIR=self.dir, XDG_CONFIG_HOME=self.dir,
                   XDG_STATE_HOME=self.dir,
                   PULSE_RUNTIME_PATH=os.path.join(self.dir, "pulse"))
        self.process = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             "-L", f"module-null-sink sink_name=capture format=float32le rate={RATE} channels=1"
             + ("" if self.rewinds else " norewinds=1"),
             "-L", f"module-native-protocol-unix socket={self.socket} auth-anonymous=1"],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.recorder = None
        if not wait_for_socket(self.socket):
            self.close()
            raise ServerDidNotStart("pulseaudio did not start")

    def env(self):
        # The server asks for no cookie, but a client makes one where it finds none: here.
        return {"PULSE_SERVER": self.server, "PULSE_COOKIE": os.path.join(self.dir, "cookie")}

    def record(self):
        """Starts recording the monitor; returns the machine time of sample 0, up to the
        capture's constant delay (which a reference heard in the same capture cancels)."""
        self.capture = os.path.join(self.dir, "capture.f32")
        self.capture_file = open(self.capture, "wb")
        self.recorder = subprocess.Popen(
            ["parec", "--device=capture.monitor", "--latency-msec=10", "--format=float32le",
             f"--rate={RATE}", "--channels=1", "--raw"],
            env=dict(os.environ, PULSE_SERVER=self.server),
            stdout=self.capture_file, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            size = os.path.getsize(self.capture) if os.path.exists(self.capture) else 0
            if size > RATE * 4 // 10:
                return time.monotonic() - size / 4 / RATE
            time.sleep(0.01)
        raise AssertionError("parec recorded nothing")

    def kill(self):
        self.process.kill()
        self.process.wait(5)

    def samples(self):
        self.recorder.send_signal(2)
        self.recorder.wait(5)
        self.capture_file.close()
        data = array.array("f")
        with open(self.capture, "rb") as f:
            data.frombytes(f.read())
        return data

    def close(self):
        for proc in (self.recorder, self.process):
            if proc and proc.poll() is None:
                proc.terminate()
                proc.wait(5)
        shutil.rmtree(self.dir, ignore_errors=True)
