"""A private PulseAudio server with a null sink, and a recorder of everything played into it.

Used by the tests that hear the bells and by bench/bells-latency. Every process started here
dies with the Python process that started it (PR_SET_PDEATHSIG), even when that one is killed,
and lives in a temporary folder of its own, so any number can run side by side.
"""

import array
import ctypes
import os
import shutil
import signal
import subprocess
import tempfile
import threading
import time

RATE = 44100
THRESHOLD = 200         # |sample| above this is sound; the null sink's silence is exact zeros
BLOCK = RATE // 200     # 5 ms analysis blocks
MERGE_GAP = 0.15        # quieter stretches shorter than this stay inside one segment

_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def _die_with_parent():
    os.setsid()
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)


def missing_programs():
    return [p for p in ("pulseaudio", "pactl", "pacat", "parec") if shutil.which(p) is None]


def spawn(args, **kwargs):
    return subprocess.Popen(args, preexec_fn=_die_with_parent, **kwargs)


def stop(process, grace=3.0):
    if process is None or process.poll() is not None:
        return
    try:
        os.killpg(process.pid, signal.SIGTERM)
        process.wait(timeout=grace)
    except (ProcessLookupError, subprocess.TimeoutExpired):
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.wait()


class Folder:
    """A temporary folder, removed on exit."""

    def __init__(self, prefix):
        self.path = tempfile.mkdtemp(prefix=prefix)

    def close(self):
        shutil.rmtree(self.path, ignore_errors=True)


class SoundServer:
    """pulseaudio with one null sink "cap", reachable through a socket in its own folder."""

    def __init__(self):
        self.folder = Folder("globetrek-pulse-")
        self.dir = self.folder.path
        self.runtime = os.path.join(self.dir, "run")
        os.mkdir(self.runtime, 0o700)
        self.socket = os.path.join(self.dir, "native")
        self.daemon = None
        self.silence = None
        self.log = open(os.path.join(self.dir, "pulseaudio.log"), "wb")

    def client_env(self, **extra):
        env = dict(os.environ)
        env.update(HOME=self.dir, XDG_RUNTIME_DIR=self.runtime,
                   PULSE_SERVER="unix:" + self.socket, DBUS_SESSION_BUS_ADDRESS="disabled:")
        env.update(extra)
        return env

    def start(self, timeout=15.0):
        env = self.client_env()
        del env["PULSE_SERVER"]
        self.daemon = spawn(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             "--realtime=no", "--high-priority=no", "--log-target=stderr",
             "-L", "module-null-sink sink_name=cap",
             "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + self.socket],
            env=env, stdout=self.log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + timeout
        while True:
            if self.daemon.poll() is not None:
                raise RuntimeError("pulseaudio exited: " + self.log_text())
            if os.path.exists(self.socket) and self.pactl("info", check=False).returncode == 0:
                break
            if time.monotonic() > deadline:
                raise RuntimeError("pulseaudio did not come up: " + self.log_text())
            time.sleep(0.05)
        self.pactl("set-default-sink", "cap")
        # An idle null sink renders in blocks of about two seconds; a silent stream with a
        # short latency keeps it rendering in small steps.
        self.silence = spawn(["pacat", "--playback", "--device=cap", "--raw", "--format=s16le",
                              "--rate=%d" % RATE, "--channels=2", "--latency-msec=10",
                              "/dev/zero"], env=self.client_env(), stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)

    def pause(self):
        """Stops the server dead (SIGSTOP), as a hung one: its socket stays, nothing answers."""
        os.kill(self.daemon.pid, signal.SIGSTOP)

    def resume(self):
        os.kill(self.daemon.pid, signal.SIGCONT)

    def pactl(self, *args, check=True):
        result = subprocess.run(["pactl", *args], env=self.client_env(), capture_output=True,
                                timeout=10)
        if check and result.returncode != 0:
            raise RuntimeError("pactl %s: %s" % (" ".join(args), result.stderr.decode()))
        return result

    def log_text(self):
        self.log.flush()
        with open(self.log.name, "rb") as f:
            return f.read().decode(errors="replace")[-2000:]

    def close(self):
        if self.daemon and self.daemon.poll() is None:
            self.resume()
        stop(self.silence)
        stop(self.daemon)
        self.log.close()
        self.folder.close()


class Recorder:
    """Records the sink's monitor, mono 16-bit, and keeps when each piece arrived."""

    def __init__(self, server):
        self.server = server
        self.data = bytearray()
        self.arrivals = []  # (CLOCK_MONOTONIC seconds, bytes recorded so far)
        self.process = None
        self.thread = None
        self.first = threading.Event()

    def start(self, timeout=15.0):
        self.process = spawn(["parec", "--device=cap.monitor", "--raw", "--format=s16le",
                              "--rate=%d" % RATE, "--channels=1", "--latency-msec=10"],
                             env=self.server.client_env(), stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL)
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()
        if not self.first.wait(timeout):
            raise RuntimeError("parec recorded nothing")

    def _read(self):
        fd = self.process.stdout.fileno()
        while True:
            piece = os.read(fd, 65536)
            if not piece:
                return
            now = time.monotonic()
            self.data += piece
            self.arrivals.append((now, len(self.data)))
            self.first.set()

    def stop(self):
        stop(self.process)
        if self.thread:
            self.thread.join(timeout=5)

    def samples(self):
        usable = len(self.data) // 2 * 2
        return array.array("h", bytes(self.data[:usable]))

    def time_of(self, seconds):
        """The CLOCK_MONOTONIC time of the sample that many seconds into the recording.

        Each piece arrives a little after its last sample was rendered, so every arrival at or
        after the sample gives an upper bound on its time; the tightest of them is taken. Only
        later arrivals count: a sink that stalls (a stopped server) and then goes on skips the
        stalled time, and the recording's clock with it.
        """
        n = seconds * RATE * 2
        return min((t - (m - n) / 2 / RATE for t, m in self.arrivals if m >= n),
                   default=self.arrivals[-1][0])


def segments(samples, rate=RATE):
    """Stretches of sound as (start, end) in seconds from the first sample."""
    found = []
    start = last = None
    for i in range(0, len(samples), BLOCK):
        block = samples[i:i + BLOCK]
        if max(block) > THRESHOLD or -min(block) > THRESHOLD:
            if start is None:
                start = i
            elif (i - last) / rate > MERGE_GAP:
                found.append((start, last))
                start = i
            last = i + len(block)
    if start is not None:
        found.append((start, last))
    # Sample-exact onsets: the first loud sample of the segment's first block.
    exact = []
    for s, e in found:
        onset = next(j for j in range(s, e) if abs(samples[j]) > THRESHOLD)
        exact.append((onset / rate, e / rate))
    return exact


def wav_samples(path):
    """The samples of a 16-bit PCM WAV file, mono (first channel)."""
    import wave
    with wave.open(path, "rb") as w:
        assert w.getsampwidth() == 2, path
        frames = array.array("h", w.readframes(w.getnframes()))
        return frames[::w.getnchannels()], w.getframerate()


def audible_seconds(path):
    samples, rate = wav_samples(path)
    parts = segments(samples, rate)
    return parts[-1][1] - parts[0][0]
