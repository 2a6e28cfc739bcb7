#!/usr/bin/env python3
"""Hears the bells for real: plays games on the quiz screen with the real sound layer into a
private PulseAudio null sink and checks, in the recording, that every cue arrived.

    hear_bells.py SCENARIO --helper PATH/bells_game --bells PATH/sound/sbells.wav

Scripts are in the play notation of tests/harness/__init__.py.

Scenarios:
  game       sound/sbells.wav in the working directory is a test tone; a game of 24 right
             answers (two of them with sounds off) and a wrong one: one tone per right answer
             with sounds on, the winning one too, none missing, none for the others.
  second-game  as game, but the first game is won with sounds off: the next game rings.
  built-in   no sound folder and a home where nothing can be written: the built-in bells ring,
             and one line says why.
  fresh-home  a home with nothing in it: the cookie and its folders made there for the sound
             server are the user's alone (0700, 0600).
  cut-file   sound/sbells.wav cut inside its data: the built-in bells ring instead.
  no-server  a garbage sound file and no sound server at all: the game plays through without
             hanging and says so in at most one line.
  many-cues  2000 cues, 10 ms apart, through one player: every cue is let go once it ends.
  first-cue  every processor busy with other work; fresh games, each answering right at once
             or soon after the quiz screen is painted, and again: every cue, the first of its
             process too, rings within 50 ms of its click or not at all, and the later ones ring.
  trouble:NAME  a row of TROUBLES: a server or a sound file that misbehaves; the game starts
             on the title screen, every click marks the right panel purple at once, the key
             opens the quiz screen at once, and the sounds named in the row are heard.
Click to sound is measured from the moment the click's release is sent to the first sample
of the sound arriving at a recorder of the null sink's monitor.
Exits 77 (skipped) when the PulseAudio programs, or for trouble:hung-read FUSE, are missing.
"""

import argparse
import array
import os
import signal
import random
import shutil
import struct
import subprocess
import sys
import threading
import time

import soundserver
from harness import session

GAP_MS = 1200
# Onset of a cue after its click: the bells must start at once, but a loaded test machine may
# hold them up; the latency benchmark reports the real figure. An onset is when the sound
# arrived at the recorder, which can be as little as 0.2 ms after the click; now and then one
# comes out a hair before it (seen: well under a millisecond), so a little slack.
EARLIEST, LATEST = -0.002, 0.40
LENGTH_TOLERANCE = 0.10
PITCH_TOLERANCE = 0.05
HUNG_FS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "hung_fs.py")


class Skipped(Exception):
    pass


def tone_wav(path, seconds=0.5, hz=660.0, tail=0.2, chunk_before_data=0, extensible=False):
    """A plain tone, so the recording tells the file's sound from the built-in bells; returns
    its Sound. Extensible: in stereo, with a WAVE_FORMAT_EXTENSIBLE format of PCM samples."""
    import math
    rate = 44100
    n = int(seconds * rate)
    frames = [int(12000 * math.sin(2 * math.pi * hz * i / rate)
                  * min(1.0, i / 200, (n - i) / 200)) for i in range(n)]
    frames += [0] * int(tail * rate)
    channels = 2 if extensible else 1
    pcm = struct.pack("<%dh" % (len(frames) * channels),
                      *(x for x in frames for _ in range(channels)))
    fmt = struct.pack("<HHIIHH", 0xFFFE if extensible else 1, channels, rate,
                      rate * 2 * channels, 2 * channels, 16)
    if extensible:  # valid bits, front left and right, the PCM sub-format's GUID
        fmt += struct.pack("<HHI", 22, 16, 3) + bytes.fromhex("0100000000001000800000aa00389b71")
    other = b"junk" + struct.pack("<I", chunk_before_data) + b"j" * chunk_before_data
    body = (b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt
            + (other if chunk_before_data else b"") + b"data" + struct.pack("<I", len(pcm)) + pcm)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)
    return soundserver.Sound(array.array("h", frames), rate)


ANSWERS = ("cue", "quiet", "wrong")
# A hang, not a slow frame: the figures printed are the measure.
PROMPT = 1.0


def run_game(helper, script, cwd, env, gap_ms=GAP_MS, timeout=None, title=False, on_event=None,
             on_spawn=None, first_ms=None, fast=None):
    """Runs the helper; returns its events [(kind, seconds)], its stderr lines and status.

    on_event(kind, seconds) is called as each event is printed, while the game goes on;
    on_spawn(process) once it has started.
    """
    if timeout is None:
        timeout = 30 + len(script) * gap_ms / 1000 * 1.5
    env = dict(env, QT_QPA_PLATFORM="offscreen")
    args = ([helper, "--gap", str(gap_ms)] + (["--first", str(first_ms)] if first_ms is not None else [])
            + (["--fast", "%d:%d" % fast] if fast else []) + (["--title"] if title else []) + [script])
    process = session.spawn(args, cwd=cwd, env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
    if on_spawn:
        on_spawn(process)
    events, err = [], []

    def read_events():
        for line in process.stdout:
            kind, ns = line.decode().split()
            events.append((kind, int(ns) / 1e9))
            if on_event:
                on_event(*events[-1])

    readers = [threading.Thread(target=read_events, daemon=True),
               threading.Thread(target=lambda: err.append(process.stderr.read()), daemon=True)]
    for reader in readers:
        reader.start()
    try:
        process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        session.stop(process)
        raise AssertionError("the game hung: no end within %.0f s" % timeout)
    for reader in readers:
        reader.join(timeout=10)
    return events, b"".join(err).decode(errors="replace").splitlines(), process.returncode


def own_lines(stderr):
    return [line for line in stderr if line.startswith("globetrek:")]


def check_stderr(stderr, expect_word=None):
    ours = own_lines(stderr)
    assert len(ours) <= 1, "more than one line about sound:\n" + "\n".join(ours)
    if expect_word:
        assert ours and expect_word in ours[0], "expected one line about %r, got %r" % (
            expect_word, ours)
    noisy = [line for line in stderr if line not in ours and any(
        word in line.lower() for word in ("pulse", "audio", "sound", "multimedia", "wav", "cookie"))]
    assert not noisy, "sound messages besides our own line:\n" + "\n".join(noisy)


def heard_sounds(recorder):
    """The sounds in the recording as (CLOCK_MONOTONIC arrival of the onset, length in seconds,
    pitch)."""
    samples = recorder.samples()
    return [(recorder.arrival_of(start), end - start, soundserver.pitch(samples, start, end))
            for start, end in soundserver.segments(samples)]


def hear(helper, script, cwd, expected, gap_ms=GAP_MS, title=False, env=None):
    """Plays the script into a private sound server and checks the recording against it; env
    holds what to change in the game's environment."""
    server = soundserver.SoundServer()
    recorder = None
    try:
        server.start()
        recorder = soundserver.Recorder(server)
        recorder.start()
        events, stderr, status = run_game(helper, script, cwd, server.client_env(**(env or {})),
                                          gap_ms, title=title)
        time.sleep(0.3)
        recorder.stop()
        check_status(status, stderr)
        heard = heard_sounds(recorder)
        return events, stderr, heard, check_heard(events, heard, expected)
    finally:
        if recorder:
            recorder.stop()
        server.close()


def check_status(status, stderr):
    if status != 0:
        sys.stderr.write("\n".join(stderr) + "\n")
        raise AssertionError("the game exited with status %d" % status)


def check_heard(events, heard, expected, must_hear=None, unjudged=(), latest=LATEST):
    """Each cue heard once, at once and whole, and nothing else heard. expected is the Sound
    every cue rings, or a function of the cue's number (from 1) giving it. With must_hear (the
    clicks that must ring), other cues may be silent, but nothing may ring late. Sounds within
    the unjudged (start, end) spans are left alone: while a server stalls or has just started,
    its null sink keeps no time, so the recording cannot say when they rang."""
    expect = expected if callable(expected) else lambda n: expected
    heard = [sound for sound in heard
             if not any(start <= sound[0] <= end for start, end in unjudged)]
    cues = [t for kind, t in events if kind == "cue"]
    others = [(kind, t) for kind, t in events if kind in ("quiet", "wrong")]
    problems = []
    latencies = []
    for n, click in enumerate(cues, 1):
        near = [sound for sound in heard if EARLIEST <= sound[0] - click <= latest]
        if must_hear is not None and click not in must_hear and not near:
            continue
        if len(near) != 1:
            problems.append("cue %d: %d sounds heard" % (n, len(near)))
            continue
        onset, length, hz = near[0]
        latencies.append(onset - click)
        want = expect(n)
        if (abs(length - want.seconds) > LENGTH_TOLERANCE
                or abs(hz - want.hz) > PITCH_TOLERANCE * want.hz):
            problems.append("cue %d: heard %.2f s at %.0f Hz, expected %r" % (n, length, hz, want))
    for kind, click in others:
        if any(EARLIEST <= sound[0] - click <= latest for sound in heard):
            problems.append("a %s answer rang" % kind)
    if must_hear is None and len(heard) != len(cues):
        problems.append("%d sounds heard for %d cues" % (len(heard), len(cues)))
    for onset, _, _ in heard:
        if not any(EARLIEST <= onset - click <= latest for click in cues):
            before = [(n, click) for n, click in enumerate(cues, 1) if click < onset]
            problems.append("a sound belongs to no cue: %.2f s after the click of cue %d" % (
                onset - before[-1][1], before[-1][0]) if before else "a sound before any cue")
    assert not problems, "\n".join(problems)
    return latencies


def check_prompt(events):
    """Every click marks the right panel purple, and every key opens the quiz screen, at once.
    Returns the figures: click to purple panel painted, key to quiz screen painted (s)."""
    marks, opens = [], []
    for (kind, t), (next_kind, next_t) in zip(events, events[1:] + [("end", float("inf"))]):
        if kind in ("cue", "quiet", "key"):
            (opens if kind == "key" else marks).append(next_t - t if next_kind in ("marked", "quiz")
                                                       else float("inf"))
    slow = [x for x in marks + opens if x > PROMPT]
    assert not slow, "the window stalled: %d clicks or keys took over %.1f s (%s)" % (
        len(slow), PROMPT, ", ".join("%.1f" % x for x in slow))
    return marks, opens


def report(name, latencies, stderr=()):
    ms = sorted(1000 * x for x in latencies)
    print("%s: %d cues heard; click to sound %.1f ms median, %.1f ms worst%s" % (
        name, len(ms), ms[len(ms) // 2], ms[-1],
        "".join("; said: " + line for line in own_lines(stderr))))


def play_with_tone(args, work, script, cues, quiet, name):
    """Plays the script with a test tone as sound/sbells.wav and checks the counts heard."""
    os.mkdir(os.path.join(work, "sound"))
    tone = tone_wav(os.path.join(work, "sound", "sbells.wav"))
    # The tone rings 0.5 s: 0.8 s apart leaves silence enough between two.
    events, stderr, heard, latencies = hear(args.helper, script, work, tone, gap_ms=800)
    assert sum(kind == "cue" for kind, _ in events) == cues
    assert sum(kind == "quiet" for kind, _ in events) == quiet
    check_stderr(stderr)
    assert not own_lines(stderr), "a good file needs no word: %r" % own_lines(stderr)
    report(name, latencies)


def scenario_game(args, work):
    # A wrong answer, sounds switched off for two right answers and on again, and the 24th
    # right answer wins with a ring.
    play_with_tone(args, work, "W" + "R" * 10 + "O" + "RR" + "S" + "R" * 12, 22, 2, "game")


def scenario_second_game(args, work):
    # A game won with sounds off; the next one starts with them on all by itself.
    play_with_tone(args, work, "O" + "R" * 24 + "W" + "R" * 5, 5, 24, "second-game")


def hear_built_in(args, work, script, word, name, env=None):
    """Plays the script and checks the built-in bells rang, with one line naming why."""
    events, stderr, heard, latencies = hear(args.helper, script, work,
                                            soundserver.sound_of(args.bells), env=env)
    check_stderr(stderr, word)
    report(name, latencies, stderr)


def scenario_built_in(args, work):
    # A home where nothing can be written either: no cookie for the sound server to be found
    # or made, and still only the game's own line.
    hear_built_in(args, work, "RRRR", "missing", "built-in",
                  env={"HOME": "/proc", "XDG_CONFIG_HOME": ""})


def scenario_fresh_home(args, work):
    # A home with nothing in it yet, as a new user's: what is made there for the sound server
    # (the cookie, and the folders it lives in) is the user's alone, as libpulse makes it.
    home = os.path.join(work, "home")
    os.mkdir(home, 0o700)
    os.mkdir(os.path.join(work, "sound"))
    tone = tone_wav(os.path.join(work, "sound", "sbells.wav"))
    hear(args.helper, "RR", work, tone, gap_ms=800, env={"HOME": home, "XDG_CONFIG_HOME": ""})
    made = {}
    for folder, folders, files in os.walk(home):
        for name in folders + files:
            path = os.path.join(folder, name)
            made[os.path.relpath(path, home)] = os.stat(path).st_mode & 0o777
    shared = {path: "%o" % mode for path, mode in made.items() if mode & 0o077}
    assert not shared, "made in the home for others to see: %s" % shared
    assert os.path.join(".config", "pulse", "cookie") in made, "no cookie made: %s" % made
    print("fresh-home: made %s" % ", ".join("%s %o" % item for item in sorted(made.items())))


def scenario_cut_file(args, work):
    os.mkdir(os.path.join(work, "sound"))
    with open(args.bells, "rb") as f:
        whole = f.read()
    with open(os.path.join(work, "sound", "sbells.wav"), "wb") as f:
        f.write(whole[:len(whole) // 2])
    hear_built_in(args, work, "RRR", "cut short", "cut-file")


def scenario_no_server(args, work):
    os.mkdir(os.path.join(work, "sound"))
    with open(os.path.join(work, "sound", "sbells.wav"), "wb") as f:
        f.write(random.Random(7).randbytes(5000))
    script = "RWR" + "R" * 8
    with session.Session("globetrek-no-server-") as nothing:  # a session with no server in it
        started = time.monotonic()
        events, stderr, status = run_game(args.helper, script, work, dict(os.environ, **nothing.env),
                                          gap_ms=300, timeout=30)
        took = time.monotonic() - started
    assert status == 0, "the game exited with status %d:\n%s" % (status, "\n".join(stderr))
    answers = [e for e in events if e[0] in ANSWERS]
    assert len(answers) == len(script), "only %d of %d answers were given" % (len(answers), len(script))
    check_stderr(stderr)
    print("no-server: %d answers in %.1f s; said: %s" % (len(answers), took,
                                                        " / ".join(own_lines(stderr)) or "nothing"))


def scenario_many_cues(args, work):
    server = soundserver.SoundServer()
    try:
        server.start()
        # The null sink renders in long blocks until the silence stream has settled it; cues
        # that come before then wait too long and are dropped.
        time.sleep(2)
        process = session.spawn([args.stress, "2000", "10", args.bells], cwd=work,
                                    env=server.client_env(), stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE)
        try:
            out, err = process.communicate(timeout=120)
        except subprocess.TimeoutExpired:
            session.stop(process)
            raise AssertionError("2000 cues did not end within 120 s")
    finally:
        server.close()
    rows = [tuple(int(x) for x in line.split()) for line in out.decode().splitlines()]
    assert process.returncode == 0 and rows, "status %d:\n%s" % (process.returncode, err.decode())
    played, ringing, started, dropped, _ = rows[-1]
    assert played == 2000 and not ringing, rows[-1]
    assert started + dropped == 2000, "%d cues started, %d dropped, of 2000" % (started, dropped)
    # Each cue restarts the bells; one replaced by the next before the server took any of it
    # counts as dropped. At 10 ms apart that is some, never most.
    assert started >= 1000, "only %d of 2000 cues started" % started
    check_stderr(err.decode(errors="replace").splitlines())
    print("many-cues: 2000 cues, %d started, %d dropped, all let go; resident KiB after each "
          "200: %s" % (started, dropped, " ".join(str(r[4]) for r in rows)))


# A later cue of a process rings 2-50 ms after its click on a loaded machine; the first must
# do as well, or be dropped.
FIRST_CUE_LATEST = 0.050
# When the first answer comes after the quiz screen is painted (ms), one fresh game each.
FIRST_ANSWERS = (0, 100, 300)


def busy_loops():
    """One busy loop pinned to each processor this process may use, as other work would."""
    loops = []
    for cpu in sorted(os.sched_getaffinity(0)):
        loops.append(session.spawn([sys.executable, "-c", "import os\n"
                                    "os.sched_setaffinity(0, {%d})\nwhile True: pass" % cpu]))
    return loops


def scenario_first_cue(args, work):
    os.mkdir(os.path.join(work, "sound"))
    bells = copy_bells(os.path.join(work, "sound", "sbells.wav"), args.bells)
    server = soundserver.SoundServer()
    recorder = None
    loops = []
    try:
        server.start()
        recorder = soundserver.Recorder(server)
        recorder.start()
        loops = busy_loops()
        events, firsts, stderr = [], [], []
        for first_ms in FIRST_ANSWERS:
            played, err, status = run_game(args.helper, "RR", work, server.client_env(),
                                           gap_ms=GAP_MS, first_ms=first_ms)
            check_status(status, err)
            events += played
            stderr += err
            cues = [t for kind, t in played if kind == "cue"]
            quiz = [t for kind, t in played if kind == "quiz"]
            assert len(cues) == 2 and quiz, "the game gave %d cues" % len(cues)
            firsts.append((cues[0], cues[0] - quiz[0]))
        time.sleep(0.3)
        recorder.stop()
    finally:
        for loop in loops:
            session.stop(loop)
        if recorder:
            recorder.stop()
        server.close()
    heard = heard_sounds(recorder)
    cues = [t for kind, t in events if kind == "cue"]
    later = [t for t in cues if t not in [click for click, _ in firsts]]
    latencies = check_heard(events, heard, bells, must_hear=later, latest=FIRST_CUE_LATEST)
    check_stderr(stderr)
    rang = ["%.0f ms after the screen: %s" % (
        1000 * after, next(("%.1f ms" % (1000 * (onset - click)) for onset, _, _ in heard
                            if EARLIEST <= onset - click <= FIRST_CUE_LATEST), "dropped"))
        for click, after in firsts]
    dropped = sum(line.endswith("dropped") for line in rang)
    # The rule allows a drop; a layer that drops every first cue would not be on time.
    assert dropped < len(firsts), "no first cue rang: %s" % "; ".join(rang)
    print("first-cue: %d processors busy; first cues (answered N ms after the quiz screen was "
          "painted): %s" % (len(loops), "; ".join(rang)))
    report("first-cue", latencies)


def copy_bells(path, bells):
    shutil.copy(bells, path)
    return soundserver.sound_of(path)


def make_fifo(path, bells):
    os.mkfifo(path)


def make_sparse(path, bells):
    """A RIFF header and format, then 2 GiB of nothing: 2^28 empty chunks to walk."""
    fmt = struct.pack("<HHIIHH", 1, 1, 44100, 88200, 2, 16)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 0xFFFFFFF0) + b"WAVE" + b"fmt " +
                struct.pack("<I", 16) + fmt)
        f.truncate(2 << 30)


def tone_after_big_chunk(path, bells):
    return tone_wav(path, chunk_before_data=16 * 1024)


def plain_tone(path, bells):
    return tone_wav(path)


def extensible_tone(path, bells):
    return tone_wav(path, extensible=True)


class Trouble:
    """What a row does to the server or the file while the game goes on: here, nothing. The
    game is run with the hooks below; the sound the file makes is self.sound."""
    script = "RRRR"
    gap_ms = GAP_MS
    fast = None  # (from, to): moves followed by 300 ms only, where no bells are judged
    starts_server = True  # else the row starts the server itself, and the recorder with it

    def __init__(self, server, path, bells):
        self.server, self.path, self.bells = server, path, bells
        self.recorder = None
        self.sound = None
        self.cues = []

    def env(self, env):
        return env

    def on_spawn(self, process):
        pass

    def on_event(self, kind, t):
        if kind == "cue":
            self.cues.append(t)
            self.on_cue(len(self.cues))

    def on_cue(self, n):
        pass

    def expect(self, n):
        return self.sound

    def must_hear(self):
        return None

    def unjudged(self):
        return []

    def check(self, events):
        pass

    def close(self):
        pass


class StopServer(Trouble):
    """SIGSTOP to the server between the 2nd and 3rd cue, SIGCONT after the 26th: the game
    wins, goes back to the title and starts again meanwhile, answering every 300 ms. The cues
    from 1.5 s after the SIGCONT on are heard."""
    script = "R" * 29
    gap_ms = 1400
    fast = (2, 25)
    resumed_at = None

    def on_cue(self, n):
        if n == 2:
            threading.Timer(1.2, self.server.pause).start()
        if n == 26:
            threading.Timer(0.5, self.resume).start()

    def resume(self):
        self.server.resume()
        self.resumed_at = time.monotonic()

    def unjudged(self):
        # A server just woken catches up on the time it missed before it keeps time again.
        return [(self.cues[1] + 1.0, self.resumed_at + 1.5)]

    def must_hear(self):
        assert self.resumed_at, "the server was never resumed"
        later = [t for t in self.cues if t > self.resumed_at + 1.5]
        assert len(later) >= 2, "too few cues after the server was resumed"
        return self.cues[:2] + later


class CueInStoppedServer(Trouble):
    """SIGSTOP to the server 1.3 s after the 2nd cue, once its bells have rung out, SIGCONT
    3 s later: the 3rd cue, given in between, never rings, not even late; the 4th and 5th
    ring as usual. Nothing is left unjudged."""
    script = "R" * 5
    gap_ms = 3500
    paused_at = resumed_at = None

    def on_cue(self, n):
        if n == 2:
            threading.Timer(1.3, self.pause).start()

    def pause(self):
        self.server.pause()
        self.paused_at = time.monotonic()
        threading.Timer(3.0, self.resume).start()

    def resume(self):
        self.server.resume()
        self.resumed_at = time.monotonic()

    def must_hear(self):
        assert self.resumed_at and self.paused_at < self.cues[2] < self.resumed_at, \
            "the 3rd cue did not come while the server was stopped"
        return self.cues[:2] + self.cues[3:]


class LateServer(Trouble):
    """No server when the game starts; one starts after the 2nd cue. Cues a retry later are
    heard."""
    script = "R" * 8
    gap_ms = 1400
    starts_server = False
    up_at = None

    def __init__(self, *args):
        super().__init__(*args)
        self.finished = threading.Event()

    def on_cue(self, n):
        if n == 2:
            threading.Thread(target=self.start).start()

    def start(self):
        self.server.start()
        self.recorder = soundserver.Recorder(self.server)
        self.recorder.start()
        self.up_at = time.monotonic()
        # What a thread starts dies with the thread (PR_SET_PDEATHSIG): it stays to the end.
        self.finished.wait()

    def close(self):
        self.finished.set()

    def unjudged(self):
        return [(0, self.up_at + 2.0)]

    def must_hear(self):
        assert self.up_at, "the server never came up"
        # The game tries again at most every 3 s.
        later = [t for t in self.cues if t > self.up_at + 3.5]
        assert len(later) >= 2, "too few cues after the server came up"
        return later


class StalledGame(Trouble):
    """The game's process stopped (SIGSTOP) for 0.4 s from 0.3 s into each of its first three
    cues' bells, as a loaded machine holds a program up: the bells ring on whole through
    the stall, none of them rings in pieces or a tail late."""
    script = "R" * 4
    gap_ms = 1600

    def on_spawn(self, process):
        self.process = process

    def on_cue(self, n):
        if n <= 3:
            threading.Timer(0.3, self.stall).start()

    def stall(self):
        os.kill(self.process.pid, signal.SIGSTOP)
        time.sleep(0.4)
        os.kill(self.process.pid, signal.SIGCONT)


class ReplacedFile(Trouble):
    """The file is replaced between two answers of one game, each time 0.6 s after a cue:
    by another tone after the 2nd, by garbage after the 3rd, by the other tone again after the
    4th. Each cue rings the file as it is at its click, the built-in bells for the garbage."""
    script = "R" * 5

    def on_cue(self, n):
        if n in (2, 3, 4):
            threading.Timer(0.6, self.replace, [n]).start()

    def replace(self, n):
        new = self.path + ".new"
        if n == 3:
            with open(new, "wb") as f:
                f.write(b"These are not the bells you are looking for.\n")
        else:
            self.other = tone_wav(new, seconds=0.8, hz=880.0)
        os.replace(new, self.path)

    def expect(self, n):
        return {1: self.sound, 2: self.sound, 4: soundserver.sound_of(self.bells)}.get(n, self.other)


class HungRead(Trouble):
    """sound/ is a file system whose reads never return (hung_fs.py): every cue rings the
    built-in bells, and the game's main thread ends as promptly as with a good file. The
    file system is let go once the main thread has ended, or 20 s after the start."""
    gap_ms = 1400

    def __init__(self, *args):
        super().__init__(*args)
        folder = os.path.dirname(self.path)
        if subprocess.run(["/usr/bin/python3", "-c", "import fusepy"],
                          capture_output=True).returncode != 0:
            raise Skipped("python3-fusepy is not installed")
        self.source = folder + "-source"
        os.mkdir(self.source)
        os.rename(self.path, os.path.join(self.source, os.path.basename(self.path)))
        self.folder = folder
        self.fs = session.spawn(["/usr/bin/python3", HUNG_FS, self.source, folder],
                                stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while not os.path.ismount(folder):
            if self.fs.poll() is not None or time.monotonic() > deadline:
                self.close()
                raise Skipped("cannot mount a FUSE file system here")
            time.sleep(0.05)
        self.main_ended = self.exited = None

    def env(self, env):
        # LeakSanitizer's check at exit stops every thread with ptrace, and one stuck in the
        # file system's read never stops: the sanitizer build would wait for it for good.
        options = env.get("ASAN_OPTIONS")
        return dict(env, ASAN_OPTIONS=(options + ":" if options else "") + "detect_leaks=0")

    def on_spawn(self, process):
        threading.Thread(target=self.watch, args=(process,), daemon=True).start()

    def watch(self, process):
        """Notes when the game's main thread ends, and whether the process is gone before the
        file system lets its read go."""
        stat = "/proc/%d/stat" % process.pid
        deadline = time.monotonic() + 20 + len(self.script) * self.gap_ms / 1000
        while time.monotonic() < deadline:
            try:
                with open(stat) as f:
                    ended = f.read().rsplit(")", 1)[1].split()[0] in "ZX"
            except FileNotFoundError:
                ended = True
            if ended:
                self.main_ended = time.monotonic()
                break
            time.sleep(0.01)
        try:
            process.wait(1.0)
            self.exited = "before the file system let its read go"
        except subprocess.TimeoutExpired:
            self.exited = "only once the file system let its read go"
        self.release()

    def release(self):
        if self.fs.poll() is None:
            self.fs.send_signal(signal.SIGKILL)
            self.fs.wait()

    def check(self, events):
        ends = [t for kind, t in events if kind == "end"]
        assert ends and self.main_ended, "the game never ended"
        took = self.main_ended - ends[0]
        # At most CuePlayer::kStopWaitMs for the reader, and a loaded machine's slack.
        assert took < 1.0, "the game took %.1f s to end" % took
        print("hung-read: the main thread ended %.0f ms after the game; the process exited %s"
              % (1000 * took, self.exited))

    def close(self):
        self.release()
        # Once its server is gone the mount no longer even looks like one (ENOTCONN).
        subprocess.run(["fusermount3", "-u", "-z", self.folder], capture_output=True)


# What sound/sbells.wav is (a function that makes it and returns the Sound it makes, if it
# is meant to ring), what rings ("file" or "built-in"), a word of the one stderr line (None:
# no line at all), what happens to the server or the file while the game goes on.
TROUBLES = {
    "stopped-server": (copy_bells, "file", None, StopServer),
    "cue-in-stopped-server": (copy_bells, "file", None, CueInStoppedServer),
    "late-server": (copy_bells, "file", "no sound output", LateServer),
    "stalled-game": (copy_bells, "file", None, StalledGame),
    "fifo": (make_fifo, "built-in", "not a regular file", Trouble),
    "sparse-file": (make_sparse, "built-in", "too many chunks", Trouble),
    # Qt's reader played this silently; the data chunk is found wherever it is.
    "big-chunk": (tone_after_big_chunk, "file", None, Trouble),
    "extensible": (extensible_tone, "file", None, Trouble),
    "replaced-file": (plain_tone, "file", "RIFF/WAVE", ReplacedFile),
    "hung-read": (plain_tone, "built-in", "takes too long to read", HungRead),
}


def scenario_trouble(name, args, work):
    make, rings, word, kind = TROUBLES[name]
    os.mkdir(os.path.join(work, "sound"))
    path = os.path.join(work, "sound", "sbells.wav")
    made = make(path, args.bells)
    server = soundserver.SoundServer()
    trouble = kind(server, path, args.bells)
    trouble.sound = made if rings == "file" else soundserver.sound_of(args.bells)
    try:
        if trouble.starts_server:
            server.start()
            trouble.recorder = soundserver.Recorder(server)
            trouble.recorder.start()
        events, stderr, status = run_game(args.helper, trouble.script, work,
                                          trouble.env(server.client_env()),
                                          trouble.gap_ms, title=True, on_event=trouble.on_event,
                                          on_spawn=trouble.on_spawn, fast=trouble.fast)
        time.sleep(0.3)
        assert trouble.recorder, "no recording"
        trouble.recorder.stop()
        check_status(status, stderr)
        latencies = check_heard(events, heard_sounds(trouble.recorder), trouble.expect,
                                trouble.must_hear(), trouble.unjudged())
        trouble.check(events)
    finally:
        if trouble.recorder:
            trouble.recorder.stop()
        server.close()
        trouble.close()
    check_stderr(stderr, word)
    if word is None:
        assert not own_lines(stderr), "no word expected: %r" % own_lines(stderr)
    marks, opens = check_prompt(events)
    print("%s: click to purple panel painted %.1f ms median, %.1f ms worst; key to quiz screen "
          "painted %s ms" % (name, 1000 * sorted(marks)[len(marks) // 2], 1000 * max(marks),
                             ", ".join("%.1f" % (1000 * x) for x in opens)))
    report(name, latencies, stderr)


SCENARIOS = {"game": scenario_game, "second-game": scenario_second_game, "built-in": scenario_built_in,
             "fresh-home": scenario_fresh_home,
             "cut-file": scenario_cut_file, "no-server": scenario_no_server,
             "many-cues": scenario_many_cues, "first-cue": scenario_first_cue}
SCENARIOS.update({"trouble:" + name: (lambda args, work, name=name: scenario_trouble(name, args, work))
                  for name in TROUBLES})


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("scenario", choices=SCENARIOS)
    parser.add_argument("--helper", required=True)
    parser.add_argument("--stress", help="the cue_stress helper, for many-cues")
    parser.add_argument("--bells", required=True)
    args = parser.parse_args()
    args.helper, args.bells = os.path.abspath(args.helper), os.path.abspath(args.bells)
    args.stress = args.stress and os.path.abspath(args.stress)
    missing = soundserver.missing_programs()
    if missing and args.scenario != "no-server":
        print("skipped: not installed: " + " ".join(missing))
        return 77
    work = soundserver.Folder("globetrek-sound-test-")
    try:
        SCENARIOS[args.scenario](args, work.path)
    except Skipped as why:
        print("skipped: %s" % why)
        return 77
    except AssertionError as failure:
        print("FAIL %s: %s" % (args.scenario, failure))
        return 1
    finally:
        work.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
