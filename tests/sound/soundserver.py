"""A private PulseAudio server with a null sink, and a recorder of everything played into it.

Used by the tests that hear the bells and by bench/bells-latency. The server runs in a session
of tests/harness: it dies with the Python process that started it and lives in a temporary
folder of its own, so any number can run side by side.
"""

import array
import os
import shutil
import subprocess
import tempfile
import threading
import time

from harness.session import ServerFailed, Session, spawn, stop, wait_for

RATE = 44100
THRESHOLD = 200         # |sample| above this is sound; the null sink's silence is exact zeros
BLOCK = RATE // 200     # 5 ms analysis blocks
MERGE_GAP = 0.15        # quieter stretches shorter than this stay inside one segment

def missing_programs():
    return [p for p in ("pulseaudio", "pactl", "pacat", "parec") if shutil.which(p) is None]


class Folder:
    """A temporary folder, removed on exit."""

    def __init__(self, prefix):
        self.path = tempfile.mkdtemp(prefix=prefix)

    def close(self):
        shutil.rmtree(self.path, ignore_errors=True)


class SoundServer:
    """pulseaudio with one null sink "cap", in a session of its own (tests/harness)."""

    def __init__(self):
        self.session = Session("globetrek-pulse-")
        self.silence = None

    def client_env(self, **extra):
        env = dict(os.environ)
        env.update(self.session.env)
        # Also before the server starts: a client may be waiting for it to come.
        env["PULSE_SERVER"] = "unix:" + self.session.pulse_socket
        env.update(extra)
        return env

    def start(self, timeout=15.0):
        try:
            self.session.start_pulse("cap", timeout=timeout)
            wait_for(lambda: self.pactl("info", check=False).returncode == 0, timeout,
                     "pulseaudio", self.session.pulse)
        except ServerFailed as failure:
            raise RuntimeError("%s: %s" % (failure, self.log_text()))
        # An idle null sink renders in blocks of about two seconds; a silent stream with a
        # short latency keeps it rendering in small steps.
        self.silence = self.session.spawn(
            ["pacat", "--playback", "--device=cap", "--raw", "--format=s16le",
             "--rate=%d" % RATE, "--channels=2", "--latency-msec=10", "/dev/zero"],
            env=self.client_env())

    def pause(self):
        """Stops the server dead (SIGSTOP), as a hung one: its socket stays, nothing answers."""
        self.session.hang_pulse(True)

    def resume(self):
        self.session.hang_pulse(False)

    def pactl(self, *args, check=True):
        result = subprocess.run(["pactl", *args], env=self.client_env(), capture_output=True,
                                timeout=10)
        if check and result.returncode != 0:
            raise RuntimeError("pactl %s: %s" % (" ".join(args), result.stderr.decode()))
        return result

    def log_text(self):
        with open(self.session.pulse_log, "rb") as f:
            return f.read().decode(errors="replace")[-2000:]

    def close(self):
        self.session.close()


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

    def arrival_of(self, seconds):
        """The CLOCK_MONOTONIC time at which the sample that many seconds into the recording
        arrived here: an upper bound on when the sink rendered it, never before. (The null sink
        renders ahead of its own clock, so times worked back from the sample count can come out
        before the click that caused the sound.)"""
        n = seconds * RATE * 2
        return next((t for t, m in self.arrivals if m > n), self.arrivals[-1][0])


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


def pitch(samples, start, end, rate=RATE):
    """The frequency of a stretch of sound (start, end in seconds), from its zero crossings:
    a tone's own, a mean over the partials of anything else."""
    part = samples[int(start * rate):int(end * rate)]
    crossings = sum((a < 0) != (b < 0) for a, b in zip(part, part[1:]))
    return crossings / 2 / max(end - start, 1 / rate)


class Sound:
    """What a cue sounds like: its audible length in seconds and its pitch (see pitch)."""

    def __init__(self, samples, rate=RATE):
        parts = segments(samples, rate)
        self.seconds = parts[-1][1] - parts[0][0]
        self.hz = pitch(samples, parts[0][0], parts[-1][1], rate)

    def __repr__(self):
        return "%.2f s at %.0f Hz" % (self.seconds, self.hz)


def sound_of(path):
    """The Sound of a 16-bit PCM WAV file (its first channel)."""
    import wave
    with wave.open(path, "rb") as w:
        assert w.getsampwidth() == 2, path
        frames = array.array("h", w.readframes(w.getnframes()))
        return Sound(frames[::w.getnchannels()], w.getframerate())
