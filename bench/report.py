"""The table bench/run prints: its figures against the targets, as Markdown, and the figures
block of docs/performance.md it can rewrite. Only formatting: bench/run does the measuring."""

import os
import platform
import statistics
import subprocess
import time

TARGET_STARTUP_RATIO = 0.95
TARGET_SWITCH_RATIO = 1.0  # either opening of the quiz screen against floor-switch's, medians
TARGET_LANGUAGE_RATIO = 1.05  # a language's start-up against English's, same rounds
TARGET_EXTRA_RSS_MIB = 3.0
TARGET_FRAME_MS = 1000.0 / 60.0
TARGET_BELLS_MS = 50.0


def summary(values):
    ordered = sorted(values)
    if len(ordered) >= 2:
        q1, _, q3 = statistics.quantiles(ordered, n=4, method="inclusive")
    else:
        q1 = q3 = ordered[0]
    return {"median": statistics.median(ordered), "min": ordered[0], "max": ordered[-1],
            "q1": q1, "q3": q3}


def cell_iqr(values, digits=1):
    s = summary(values)
    f = "%%.%df" % digits
    return (f + " (IQR " + f + "–" + f + ")") % (s["median"], s["q1"], s["q3"])


def cell(values, digits=1):
    s = summary(values)
    f = "%%.%df" % digits
    return (f + " (" + f + "–" + f + ")") % (s["median"], s["min"], s["max"])


def machine():
    model = "unknown CPU"
    with open("/proc/cpuinfo") as cpuinfo:
        for line in cpuinfo:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    qt = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "libqt6core6"],
                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout.strip()
    kernel = platform.release()
    return "%s, %d cores; Qt %s (Debian); Linux %s" % (model, os.cpu_count() or 0, qt or "?", kernel)


def verdict(ok):
    return "yes" if ok else "**NO**"


def report(floor, bare, game, switched, handlers, bells, args, sound_note, load, state, in_languages):
    def col(runs, key):
        return [r[key] for r in runs if key in r]

    lines = []
    add = lines.append
    add("Machine: " + machine() + "; load average %s at the start, %s at the end." % load)
    add("Game: " + state + ".")
    add("Floor: the picture below a menu bar with File and Info, with the window icon; bare "
        "floor: the picture alone; switch floor: a bare window with the title picture replaced "
        "on a key by a new one with the map, and back.")
    add("Runs: %d full runs of each program (start-up, memory, idle %g s after settling %g s) "
        "and %d start-only rounds, alternated, no window manager; %d rounds of the window "
        "switches, game and switch floor alternated, without a window manager and under "
        "openbox; %d start-only rounds of English and each language, alternated; %s."
        % (args.runs, args.idle, args.settle, args.startups, args.switches,
           args.language_startups, sound_note))
    add("Figures: median (IQR) over all starts for start-up and switches, median (min–max) "
        "over the full runs otherwise; switch pairs: the game's time minus the floor's in the "
        "same round; handlers: median over their samples (90th percentile; max).")
    add("")
    add("| Measure | Floor | Game | Game vs floor | Target | Met |")
    add("|---|---|---|---|---|---|")

    fs, gs = col(floor, "startup_ms"), col(game, "startup_ms")
    ratio = statistics.median(gs) / statistics.median(fs)
    pairs = summary([g / f for f, g in zip(fs, gs)])  # the two starts of one round
    add("| Start-up: exec to painted title, ms | %s | %s | %.2fx (pairs: median %.2f, IQR %.2f–%.2f) | ≤ %.2fx | %s |" % (
        cell_iqr(fs), cell_iqr(gs), ratio, pairs["median"], pairs["q1"], pairs["q3"],
        TARGET_STARTUP_RATIO, verdict(ratio <= TARGET_STARTUP_RATIO)))
    bs = col(bare, "startup_ms")
    add("| Start-up: exec to painted title, against the bare floor, ms | %s | %s | %.2fx | | |" % (
        cell_iqr(bs), cell_iqr(gs), statistics.median(gs) / statistics.median(bs)))
    add("| Start-up: exec to window mapped, ms | %s | %s | %.2fx | | |" % (
        cell_iqr(col(floor, "map_ms")), cell_iqr(col(game, "map_ms")),
        statistics.median(col(game, "map_ms")) / statistics.median(col(floor, "map_ms"))))

    # Each language against English in the same rounds.
    english = col(in_languages["game"], "startup_ms")
    for kind, runs in in_languages.items():
        if kind == "game" or not runs:  # --language-startups 0 measures none
            continue
        ls = col(runs, "startup_ms")
        ratio = statistics.median(ls) / statistics.median(english)
        add("| Start-up in %s (--language), exec to painted title, ms | | %s | %.2fx English's %s, same rounds | ≤ %.2fx | %s |" % (
            kind.split(":", 1)[1], cell_iqr(ls), ratio, cell_iqr(english), TARGET_LANGUAGE_RATIO,
            verdict(ratio <= TARGET_LANGUAGE_RATIO)))

    fr, gr = col(floor, "rss_mib"), col(game, "rss_mib")
    extra = statistics.median(gr) - statistics.median(fr)
    add("| Resident after settling (VmRSS), MiB | %s | %s | +%.1f MiB | ≤ +%.0f MiB | %s |" % (
        cell(fr), cell(gr), extra, TARGET_EXTRA_RSS_MIB, verdict(extra <= TARGET_EXTRA_RSS_MIB)))
    br = col(bare, "rss_mib")
    add("| Resident after settling (VmRSS), against the bare floor, MiB | %s | %s | +%.1f MiB | | |" % (
        cell(br), cell(gr), statistics.median(gr) - statistics.median(br)))
    fh, gh = col(floor, "hwm_mib"), col(game, "hwm_mib")
    add("| Peak resident (VmHWM), MiB | %s | %s | +%.1f MiB | | |" % (
        cell(fh), cell(gh), statistics.median(gh) - statistics.median(fh)))
    qr, qh = col(game, "quiz_rss_mib"), col(game, "quiz_hwm_mib")
    add("| Quiz screen, bells prepared: VmRSS / VmHWM, MiB | | %s / %s | +%.1f MiB (RSS) | (see notes) | |" % (
        cell(qr), cell(qh), statistics.median(qr) - statistics.median(fr)))

    fi, gi, qi = col(floor, "idle_ms"), col(game, "idle_ms"), col(game, "quiz_idle_ms")
    fe, ge, qe = col(floor, "idle_exact_ms"), col(game, "idle_exact_ms"), col(game, "quiz_idle_exact_ms")
    add("| Idle CPU, title screen, ms per 10 s (utime+stime) | %s | %s | | 0 in every run | %s |" % (
        cell(fi), cell(gi), verdict(max(gi) == 0)))
    add("| Idle CPU, quiz screen, ms per 10 s (utime+stime) | | %s | | 0 in every run | %s |" % (
        cell(qi), verdict(max(qi) == 0)))
    add("| Idle on-CPU time, title / quiz, ms per 10 s (schedstat) | %s | %s / %s | | | |" % (
        cell(fe, 2), cell(ge, 2), cell(qe, 2)))
    for desktop, rounds in switched.items():
        for key, label in (("key_ms", "Key on the title to painted quiz screen"),
                           ("home_ms", "Home to painted title screen"),
                           ("again_ms", "Key on the title again to painted quiz screen (second opening)")):
            fk, gk = col(rounds["switch"], key), col(rounds["game"], key)
            pairs = summary([g - f for f, g in zip(fk, gk)])
            target, met = "", ""
            ratio = statistics.median(gk) / statistics.median(fk)
            if key in ("key_ms", "again_ms") and desktop == "bare X":
                target = "≤ %.1f (median), ≤ %.2fx" % (TARGET_FRAME_MS, TARGET_SWITCH_RATIO)
                met = verdict(statistics.median(gk) <= TARGET_FRAME_MS and ratio <= TARGET_SWITCH_RATIO)
            add("| %s, %s, ms | %s | %s | %.2fx, %+.1f ms (pairs: median %+.1f, IQR %+.1f to %+.1f) | %s | %s |" % (
                label, desktop, cell_iqr(fk), cell_iqr(gk), ratio,
                statistics.median(gk) - statistics.median(fk),
                pairs["median"], pairs["q1"], pairs["q3"], target, met))

    def handler_row(label, function):
        if (function, "repainted p90") not in handlers:
            return
        met = handlers[(function, "repainted p90")] < TARGET_FRAME_MS
        add("| %s: handler / with repaint, ms (p90; max) | | %.3f / %.3f (%.3f; %.2f) | | < %.1f | %s |" % (
            label, handlers[(function, "handler")], handlers[(function, "repainted")],
            handlers[(function, "repainted p90")], handlers[(function, "repainted max")],
            TARGET_FRAME_MS, verdict(met)))

    if handlers:
        handler_row("Answer, wrong", "answerWrong")
        handler_row("Answer, right, bells on", "answerRightBellsOn")
        handler_row("Answer, right, bells off", "answerRightBellsOff")
        handler_row("Answer that wins (victory card)", "answerWinning")
        handler_row("Next", "next")
        for function, label in (("openQuizScreenFirst", "Quiz screen opened in process, first of the run, ms"),
                                ("openQuizScreenAgain", "Quiz screen opened in process, later games, ms")):
            if (function, "repainted") in handlers:
                add("| %s | | %.1f (p90 %.1f) | | | |" % (
                    label, handlers[(function, "repainted")], handlers[(function, "repainted p90")]))
        for function, label in (("wholeWindowRender", "Whole quiz screen rendered (grab), ms"),
                                ("wrongAnswerAndNextRound", "Wrong answer + Next, both repainted, ms")):
            if (function, "") in handlers:
                add("| %s | | %.3f | | | |" % (label, handlers[(function, "")]))
    else:
        add("| Handlers | | not measured | | | |")

    bells_value, bells_text = bells
    if bells_value:
        median, spread = bells_value
        extra_text = " (%s–%s)" % spread if spread else ""
        add("| Bells: answer to sound, ms | | %.1f%s | | < %.0f | %s |" % (
            median, extra_text, TARGET_BELLS_MS, verdict(median < TARGET_BELLS_MS)))
    else:
        add("| Bells: answer to sound | | %s | | < %.0f | |" % (
            bells_text.splitlines()[0], TARGET_BELLS_MS))
    add("")
    add("Reproduce: `PYTHONPATH=tests:tests/sound bench/run` (after `scripts/setup test`).")
    return "\n".join(lines), (bells_text if bells_value else None)


def update_doc(path, table):
    begin, end = "<!-- bench/run figures: begin -->", "<!-- bench/run figures: end -->"
    with open(path) as doc:
        text = doc.read()
    if begin not in text or end not in text:
        raise RuntimeError("%s has no figures block to replace" % path)
    head, _, rest = text.partition(begin)
    _, _, tail = rest.partition(end)
    stamp = time.strftime("%Y-%m-%d")
    with open(path, "w") as doc:
        doc.write("%s%s\nMeasured %s.\n\n%s\n%s%s" % (head, begin, stamp, table, end, tail))
