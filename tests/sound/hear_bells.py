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
  built-in   no sound folder: the built-in bells ring, and one line says why.
  cut-file   sound/sbells.wav cut inside its data: the built-in bells ring instead.
  no-server  a garbage sound file and no sound server at all: the game plays through without
             hanging and says so in at most one line.
  many-cues  2000 cues, 10 ms apart, through one player: every cue is let go once it ends.
  trouble:NAME  a row of TROUBLES: a server or a sound file that misbehaves; the game starts
             on the title screen, every click marks the right panel purple at once, the key
             opens the quiz screen at once, and the bells named in the row are heard.
Exits 77 (skipped) when the PulseAudio programs are not installed.
"""

import argparse
import os
import random
import shutil
import struct
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import soundserver  # noqa: E402
from harness import session  # noqa: E402  (on the path through soundserver)

GAP_MS = 1200
# Onset of a cue after its click: the bells must start at once, but a loaded test machine may
# hold them up; the latency benchmark reports the real figure. Onsets can come out before the
# click: the null sink renders its buffer ahead of its clock, more so on a loaded machine.
EARLIEST, LATEST = -0.10, 0.40
LENGTH_TOLERANCE = 0.10


def tone_wav(path, seconds=0.5, hz=660.0, tail=0.2, chunk_before_data=0):
    """A plain tone, so the recording tells the file's sound from the built-in bells."""
    import math
    rate = 44100
    n = int(seconds * rate)
    frames = [int(12000 * math.sin(2 * math.pi * hz * i / rate)
                  * min(1.0, i / 200, (n - i) / 200)) for i in range(n)]
    frames += [0] * int(tail * rate)
    pcm = struct.pack("<%dh" % len(frames), *frames)
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16)
    other = b"junk" + struct.pack("<I", chunk_before_data) + b"j" * chunk_before_data
    body = (b"WAVE" + b"fmt " + struct.pack("<I", 16) + fmt + (other if chunk_before_data else b"")
            + b"data" + struct.pack("<I", len(pcm)) + pcm)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


ANSWERS = ("cue", "quiet", "wrong")
# A hang, not a slow frame: the figures printed are the measure.
PROMPT = 1.0


def run_game(helper, script, cwd, env, gap_ms=GAP_MS, timeout=None, title=False, on_event=None):
    """Runs the helper; returns its events [(kind, seconds)], its stderr lines and status.

    on_event(kind, seconds) is called as each event is printed, while the game goes on.
    """
    if timeout is None:
        timeout = 30 + len(script) * gap_ms / 1000 * 1.5
    env = dict(env, QT_QPA_PLATFORM="offscreen")
    args = [helper, "--gap", str(gap_ms)] + (["--title"] if title else []) + [script]
    process = session.spawn(args, cwd=cwd, env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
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
        word in line.lower() for word in ("pulse", "audio", "sound", "multimedia", "wav"))]
    assert not noisy, "sound messages besides our own line:\n" + "\n".join(noisy)


def heard_sounds(recorder):
    """The sounds in the recording as (CLOCK_MONOTONIC onset, length in seconds)."""
    return [(recorder.time_of(start), end - start)
            for start, end in soundserver.segments(recorder.samples())]


def hear(helper, script, cwd, expected_seconds, gap_ms=GAP_MS, title=False):
    """Plays the script into a private sound server and checks the recording against it."""
    server = soundserver.SoundServer()
    recorder = None
    try:
        server.start()
        recorder = soundserver.Recorder(server)
        recorder.start()
        events, stderr, status = run_game(helper, script, cwd, server.client_env(), gap_ms,
                                          title=title)
        time.sleep(0.3)
        recorder.stop()
        check_status(status, stderr)
        heard = heard_sounds(recorder)
        return events, stderr, heard, check_heard(events, heard, expected_seconds)
    finally:
        if recorder:
            recorder.stop()
        server.close()


def check_status(status, stderr):
    if status != 0:
        sys.stderr.write("\n".join(stderr) + "\n")
        raise AssertionError("the game exited with status %d" % status)


def check_heard(events, heard, expected_seconds, must_hear=None, unjudged=()):
    """Each cue heard once, at once and whole, and nothing else heard. With must_hear (the
    clicks that must ring), other cues may be silent, but nothing may ring late. Sounds within
    the unjudged (start, end) spans are left alone: while a server stalls or has just started,
    its null sink keeps no time, so the recording cannot say when they rang."""
    heard = [(onset, length) for onset, length in heard
             if not any(start <= onset <= end for start, end in unjudged)]
    cues = [t for kind, t in events if kind == "cue"]
    others = [(kind, t) for kind, t in events if kind in ("quiet", "wrong")]
    problems = []
    latencies = []
    for n, click in enumerate(cues, 1):
        near = [(onset, length) for onset, length in heard if EARLIEST <= onset - click <= LATEST]
        if must_hear is not None and click not in must_hear and not near:
            continue
        if len(near) != 1:
            problems.append("cue %d at %.2f s: %d sounds heard" % (n, click - cues[0], len(near)))
            continue
        onset, length = near[0]
        latencies.append(onset - click)
        if abs(length - expected_seconds) > LENGTH_TOLERANCE:
            problems.append("cue %d: %.2f s of sound, expected %.2f s" % (n, length, expected_seconds))
    for kind, click in others:
        if any(EARLIEST <= onset - click <= LATEST for onset, _ in heard):
            problems.append("a %s answer rang" % kind)
    if must_hear is None and len(heard) != len(cues):
        problems.append("%d sounds heard for %d cues" % (len(heard), len(cues)))
    for onset, _ in heard:
        if not any(EARLIEST <= onset - click <= LATEST for click in cues):
            problems.append("a sound at %.2f s belongs to no cue" % (onset - cues[0]))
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


def report(name, latencies):
    ms = sorted(1000 * x for x in latencies)
    print("%s: %d cues heard; click to sound %.0f ms median, %.0f ms worst" % (
        name, len(ms), ms[len(ms) // 2], ms[-1]))


def play_with_tone(args, work, script, cues, quiet, name):
    """Plays the script with a test tone as sound/sbells.wav and checks the counts heard."""
    os.mkdir(os.path.join(work, "sound"))
    tone = os.path.join(work, "sound", "sbells.wav")
    tone_wav(tone)
    events, stderr, heard, latencies = hear(args.helper, script, work,
                                            soundserver.audible_seconds(tone))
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


def hear_built_in(args, work, script, word, name):
    """Plays the script and checks the built-in bells rang, with one line naming why."""
    events, stderr, heard, latencies = hear(args.helper, script, work,
                                            soundserver.audible_seconds(args.bells))
    check_stderr(stderr, word)
    report(name, latencies)


def scenario_built_in(args, work):
    hear_built_in(args, work, "RRRR", "missing", "built-in")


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
    print("no-server: %d answers in %.1f s, stderr: %r" % (len(events), took, own_lines(stderr)))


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
    played, sounding, started, dropped, _ = rows[-1]
    assert played == 2000 and sounding == 0, rows[-1]
    assert started + dropped == 2000, "%d cues started, %d dropped, of 2000" % (started, dropped)
    # Each cue restarts the bells; one replaced by the next before the server took any of it
    # counts as dropped. At 10 ms apart that is some, never most.
    assert started >= 1000, "only %d of 2000 cues started" % started
    check_stderr(err.decode(errors="replace").splitlines())
    print("many-cues: 2000 cues, %d started, %d dropped, all let go; resident KiB after each "
          "200: %s" % (started, dropped, " ".join(str(r[4]) for r in rows)))


def copy_bells(path, bells):
    shutil.copy(bells, path)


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
    tone_wav(path, chunk_before_data=16 * 1024)


class StopServer:
    """SIGSTOP to the server between the 2nd and 3rd cue, SIGCONT after the 26th: the game
    wins, goes back to the title and starts again meanwhile. The cues from 1.5 s after the
    SIGCONT on are heard."""
    script = "R" * 29
    gap_ms = 1400

    def __init__(self, server):
        self.server = server
        self.cues = []
        self.resumed_at = None
        self.recorder = None

    def on_event(self, kind, t):
        if kind != "cue":
            return
        self.cues.append(t)
        if len(self.cues) == 2:
            threading.Timer(1.2, self.server.pause).start()
        if len(self.cues) == 26:
            threading.Timer(0.5, self.resume).start()

    def resume(self):
        self.server.resume()
        self.resumed_at = time.monotonic()

    def close(self):
        pass

    def unjudged(self):
        # A server just woken catches up on the time it missed before it keeps time again.
        return [(self.cues[1] + 1.0, self.resumed_at + 1.5)]

    def must_hear(self):
        assert self.resumed_at, "the server was never resumed"
        later = [t for t in self.cues if t > self.resumed_at + 1.5]
        assert len(later) >= 2, "too few cues after the server was resumed"
        return self.cues[:2] + later


class LateServer:
    """No server when the game starts; one starts after the 2nd cue. Cues a retry later are
    heard."""
    script = "R" * 8
    gap_ms = 1400

    def __init__(self, server):
        self.server = server
        self.cues = []
        self.up_at = None
        self.recorder = None
        self.finished = threading.Event()

    def on_event(self, kind, t):
        if kind == "cue":
            self.cues.append(t)
            if len(self.cues) == 2:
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


# What sound/sbells.wav is, what rings ("file" or "built-in"), a word of the one stderr line
# (None: no line at all), what happens to the server.
TROUBLES = {
    "stopped-server": (copy_bells, "file", None, StopServer),
    "late-server": (copy_bells, "file", "no sound output", LateServer),
    "fifo": (make_fifo, "built-in", "not a regular file", None),
    "sparse-file": (make_sparse, "built-in", "too many chunks", None),
    # Qt's reader played this silently; the data chunk is found wherever it is.
    "big-chunk": (tone_after_big_chunk, "file", None, None),
}


def scenario_trouble(name, args, work):
    make, rings, word, server_trouble = TROUBLES[name]
    os.mkdir(os.path.join(work, "sound"))
    path = os.path.join(work, "sound", "sbells.wav")
    make(path, args.bells)
    seconds = soundserver.audible_seconds(path if rings == "file" else args.bells)
    if server_trouble is None:
        events, stderr, heard, latencies = hear(args.helper, "RRRR", work, seconds, title=True)
    else:
        server = soundserver.SoundServer()
        trouble = server_trouble(server)
        try:
            if not isinstance(trouble, LateServer):
                server.start()
                trouble.recorder = soundserver.Recorder(server)
                trouble.recorder.start()
            events, stderr, status = run_game(args.helper, trouble.script, work,
                                              server.client_env(), trouble.gap_ms, title=True,
                                              on_event=trouble.on_event)
            time.sleep(0.3)
            assert trouble.recorder, "no recording"
            trouble.recorder.stop()
            check_status(status, stderr)
            latencies = check_heard(events, heard_sounds(trouble.recorder), seconds,
                                    trouble.must_hear(), trouble.unjudged())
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
    report(name, latencies)


SCENARIOS = {"game": scenario_game, "second-game": scenario_second_game, "built-in": scenario_built_in,
             "cut-file": scenario_cut_file, "no-server": scenario_no_server,
             "many-cues": scenario_many_cues}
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
    except AssertionError as failure:
        print("FAIL %s: %s" % (args.scenario, failure))
        return 1
    finally:
        work.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
