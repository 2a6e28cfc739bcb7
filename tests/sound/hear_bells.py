#!/usr/bin/env python3
"""Hears the bells for real: plays games on the quiz screen with the real sound layer into a
private PulseAudio null sink and checks, in the recording, that every cue arrived.

    hear_bells.py SCENARIO --helper PATH/bells_game --bells PATH/sound/sbells.wav

Scenarios:
  game       sound/sbells.wav in the working directory is a test tone; two games, 29 right
             answers (two of them with sounds off) and two wrong ones: one tone per right
             answer with sounds on, none missing, none for the others.
  built-in   no sound folder: the built-in bells ring, and one line says why.
  cut-file   sound/sbells.wav cut inside its data: the built-in bells ring instead.
  no-server  a garbage sound file and no sound server at all: the game plays through without
             hanging and says so in at most one line.
  many-cues  2000 cues, 10 ms apart, through one player: every effect is freed once it ends.
Exits 77 (skipped) when the PulseAudio programs are not installed.
"""

import argparse
import os
import random
import shutil
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import soundserver  # noqa: E402

GAP_MS = 1200
# Onset of a cue after its click: the bells must start at once, but a loaded test machine may
# hold them up; the latency benchmark reports the real figure.
EARLIEST, LATEST = -0.02, 0.40
LENGTH_TOLERANCE = 0.10


def tone_wav(path, seconds=0.5, hz=660.0, tail=0.2):
    """A plain tone, so the recording tells the file's sound from the built-in bells."""
    import math
    rate = 44100
    n = int(seconds * rate)
    frames = [int(12000 * math.sin(2 * math.pi * hz * i / rate)
                  * min(1.0, i / 200, (n - i) / 200)) for i in range(n)]
    frames += [0] * int(tail * rate)
    pcm = struct.pack("<%dh" % len(frames), *frames)
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", 16) + fmt + b"data" + struct.pack("<I", len(pcm)) + pcm
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def run_game(helper, script, cwd, env, gap_ms=GAP_MS, timeout=None):
    """Runs the helper; returns its events [(kind, seconds)], its stderr lines and status."""
    if timeout is None:
        timeout = 30 + len(script) * gap_ms / 1000 * 1.5
    env = dict(env, QT_QPA_PLATFORM="offscreen")
    process = soundserver.spawn([helper, "--gap", str(gap_ms), script], cwd=cwd, env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        out, err = process.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        soundserver.stop(process)
        raise AssertionError("the game hung: no end within %.0f s" % timeout)
    events = []
    for line in out.decode().splitlines():
        kind, ns = line.split()
        events.append((kind, int(ns) / 1e9))
    return events, err.decode(errors="replace").splitlines(), process.returncode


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


def hear(helper, script, cwd, expected_seconds, gap_ms=GAP_MS):
    """Plays the script into a private sound server and checks the recording against it."""
    server = soundserver.SoundServer()
    recorder = None
    try:
        server.start()
        recorder = soundserver.Recorder(server)
        recorder.start()
        events, stderr, status = run_game(helper, script, cwd, server.client_env(), gap_ms)
        time.sleep(0.3)
        recorder.stop()
        if status != 0:
            sys.stderr.write("\n".join(stderr) + "\n")
            raise AssertionError("the game exited with status %d" % status)
        origin = recorder.origin()
        heard = [(start + origin, end - start)
                 for start, end in soundserver.segments(recorder.samples())]
        return events, stderr, heard, check_heard(events, heard, expected_seconds)
    finally:
        if recorder:
            recorder.stop()
        server.close()


def check_heard(events, heard, expected_seconds):
    cues = [t for kind, t in events if kind == "cue"]
    others = [(kind, t) for kind, t in events if kind != "cue"]
    problems = []
    latencies = []
    for n, click in enumerate(cues, 1):
        near = [(onset, length) for onset, length in heard if EARLIEST <= onset - click <= LATEST]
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
    if len(heard) != len(cues):
        problems.append("%d sounds heard for %d cues" % (len(heard), len(cues)))
    assert not problems, "\n".join(problems)
    return latencies


def report(name, latencies):
    ms = sorted(1000 * x for x in latencies)
    print("%s: %d cues heard; click to sound %.0f ms median, %.0f ms worst" % (
        name, len(ms), ms[len(ms) // 2], ms[-1]))


def scenario_game(args, work):
    os.mkdir(os.path.join(work, "sound"))
    tone = os.path.join(work, "sound", "sbells.wav")
    tone_wav(tone)
    # Game one: a wrong answer, sounds switched off for two right answers and on again, and
    # the 24th right answer wins. Game two starts with sounds on by itself.
    script = "W" + "R" * 10 + "O" + "RR" + "N" + "R" * 12 + "W" + "R" * 5
    events, stderr, heard, latencies = hear(args.helper, script, work,
                                            soundserver.audible_seconds(tone))
    assert sum(kind == "cue" for kind, _ in events) == 27
    assert sum(kind == "quiet" for kind, _ in events) == 2
    check_stderr(stderr)
    assert not own_lines(stderr), "a good file needs no word: %r" % own_lines(stderr)
    report("game", latencies)


def scenario_built_in(args, work):
    events, stderr, heard, latencies = hear(args.helper, "RRRR", work,
                                            soundserver.audible_seconds(args.bells))
    check_stderr(stderr, "missing")
    report("built-in", latencies)


def scenario_cut_file(args, work):
    os.mkdir(os.path.join(work, "sound"))
    with open(args.bells, "rb") as f:
        whole = f.read()
    with open(os.path.join(work, "sound", "sbells.wav"), "wb") as f:
        f.write(whole[:len(whole) // 2])
    events, stderr, heard, latencies = hear(args.helper, "RRR", work,
                                            soundserver.audible_seconds(args.bells))
    check_stderr(stderr, "cut short")
    report("cut-file", latencies)


def scenario_no_server(args, work):
    os.mkdir(os.path.join(work, "sound"))
    with open(os.path.join(work, "sound", "sbells.wav"), "wb") as f:
        f.write(random.Random(7).randbytes(5000))
    runtime = os.path.join(work, "run")
    os.mkdir(runtime, 0o700)
    env = dict(os.environ, HOME=work, XDG_RUNTIME_DIR=runtime, DBUS_SESSION_BUS_ADDRESS="disabled:",
               PULSE_SERVER="unix:" + os.path.join(work, "no-server-here"))
    script = "RWR" + "R" * 8
    started = time.monotonic()
    events, stderr, status = run_game(args.helper, script, work, env, gap_ms=300, timeout=30)
    took = time.monotonic() - started
    assert status == 0, "the game exited with status %d:\n%s" % (status, "\n".join(stderr))
    assert len(events) == len(script), "only %d of %d answers were given" % (len(events), len(script))
    check_stderr(stderr)
    print("no-server: %d answers in %.1f s, stderr: %r" % (len(events), took, own_lines(stderr)))


def scenario_many_cues(args, work):
    server = soundserver.SoundServer()
    try:
        server.start()
        process = soundserver.spawn([args.stress, "2000", "10", args.bells], cwd=work,
                                    env=server.client_env(), stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE)
        try:
            out, err = process.communicate(timeout=120)
        except subprocess.TimeoutExpired:
            soundserver.stop(process)
            raise AssertionError("2000 cues did not end within 120 s")
    finally:
        server.close()
    rows = [tuple(int(x) for x in line.split()) for line in out.decode().splitlines()]
    assert process.returncode == 0 and rows, "status %d:\n%s" % (process.returncode, err.decode())
    played, sounding, children, _ = rows[-1]
    assert played == 2000 and sounding == 0, rows[-1]
    assert children <= 1, "%d effects left behind" % children
    check_stderr(err.decode(errors="replace").splitlines())
    print("many-cues: 2000 cues, all freed; resident KiB after each 200: %s" % (
        " ".join(str(r[3]) for r in rows)))


SCENARIOS = {"game": scenario_game, "built-in": scenario_built_in,
             "cut-file": scenario_cut_file, "no-server": scenario_no_server,
             "many-cues": scenario_many_cues}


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
