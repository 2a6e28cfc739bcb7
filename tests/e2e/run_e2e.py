#!/usr/bin/env python3
"""Black-box tests of the built game on a real X server.

    run_e2e.py GLOBETREK TEST [ROW]     runs one test (one row of its table)
    run_e2e.py --list                   names every test and row

Each test starts the program as a player would, on a display of its own, and watches only
what a player could: windows, their captions, places and pixels, and whether the process is
still there. It exits 0 when the behaviour holds, 1 with the reason when it does not.
"""

import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from desktop import (ABOUT_CAPTION, BLACK, BLUE, CYAN, GAME_CAPTION, PURPLE, SOURCE_ROOT,
                     Desktop, Failure, Quiz, check, check_at_top_left, next_screen, sleigh_place,
                     title_screen, wait_until)

TITLE_CLIENT = (632, 434)
QUIZ_CLIENT = (632, 434)
VICTORY_CLIENT = (632, 453)
ABOUT_CLIENT = (632, 308)

# Menu bar titles, counted from the left.
TITLE_FILE, TITLE_INFO = 0, 1
QUIZ_FILE, QUIZ_SOUNDS, QUIZ_INFO = 0, 1, 2

TESTS = {}


def test(*rows):
    def register(function):
        TESTS[function.__name__] = (function, rows or (None,))
        return function
    return register


# -- steps a player takes -----------------------------------------------------------------

def spot_outside(window, others):
    """A point of window's client area that no other window covers."""
    blocked = []
    for other in others:
        (x, y), (w, h) = other.outer_origin(), other.size()
        left, right, top, bottom = other.frame_extents()
        blocked.append((x, y, x + w + left + right, y + h + top + bottom))
    cx, cy = window.client_origin()
    cw, ch = window.client_size()
    for y in range(ch - 10, 10, -20):
        for x in range(10, cw - 10, 20):
            if not any(l <= cx + x < r and t <= cy + y < b for l, t, r, b in blocked):
                return x, y
    raise Failure("every point of %r is covered" % window)


def type_on_title(d, title, key="a"):
    """Types a character on the title screen and returns the quiz screen that follows.
    Without a window manager keys go to the window under the pointer; with one, a click on
    the title's picture (which does nothing) gives it the focus if another window has it."""
    about = d.windows(ABOUT_CAPTION)
    x, y = spot_outside(title, about)
    if about and d.wm:
        title.click(x, y)
        time.sleep(0.2)
    else:
        cx, cy = title.client_origin()
        d.move_pointer(cx + x, cy + y)
    d.key(key)
    return next_screen(d, title, menu=True)


def start_game(d):
    d.start_game()
    # Generous: a loaded machine running the sanitizer build starts slowly.
    return title_screen(d, timeout=30.0)


def start_quiz(d):
    title = start_game(d)
    return title, Quiz(d, type_on_title(d, title))


def open_about(d, window, info_title):
    d.choose(window, info_title, 0, 1)
    return d.wait_window(ABOUT_CAPTION)


def win_game(d, quiz):
    """Plays the quiz to victory and returns the victory card, as soon as it is shown."""
    quiz.play_to_victory()
    return next_screen(d, quiz.window, menu=False, timeout=5.0, settle=False)


def about_count(d):
    return len(d.windows(ABOUT_CAPTION))


def check_about_count(d, expected, why):
    count = about_count(d)
    check(count == expected, "%s: %d About cards shown, expected %d" % (why, count, expected))


# -- start-up and the first question ------------------------------------------------------

@test("openbox", "bare_x")
def title_screen_opens_at_top_left(row):
    with Desktop(BINARY, wm=(row == "openbox")) as d:
        title = start_game(d)
        check_at_top_left(title, TITLE_CLIENT)
        check(d.windows(GAME_CAPTION, menu=True) == [title] and about_count(d) == 0,
              "start-up should show the title screen alone")
        d.expect_running("the title screen waits for a key")


@test("openbox", "bare_x")
def typed_character_opens_quiz_in_place_with_a_question(row):
    with Desktop(BINARY, wm=(row == "openbox")) as d:
        title = start_game(d)
        cx, cy = title.client_origin()
        d.move_pointer(cx + 300, cy + 300)  # without a window manager keys go there
        d.key("a")
        window = next_screen(d, title, menu=True, settle=False)
        # The very first picture of the panels already holds the question.
        def first_picture():
            panels = Quiz.panels_of(window)
            return panels[0][0] in (BLUE, PURPLE) and panels
        first = wait_until(first_picture, 5.0)
        check(first, "the panels never showed")
        check(all(text > 30 for _, text in first),
              "the quiz screen was first shown with empty panels: %s" % first)
        d.settle(window)
        quiz = Quiz(d, window)
        check_at_top_left(quiz.window, QUIZ_CLIENT)
        check(d.windows(GAME_CAPTION) == [quiz.window], "the title screen should be gone")
        quiz.check_asking("first question")
        check(quiz.sleigh_at(*sleigh_place(0)) == sleigh_place(0), "sleigh not at its start")
        d.expect_running("a game is in progress")


@test()
def answers_mark_the_right_panel_and_a_right_one_moves_the_sleigh(row):
    with Desktop(BINARY) as d:
        _, quiz = start_quiz(d)
        seen = set()
        for _ in range(60):
            if len(seen) == 2:
                break
            if quiz.colours().count(PURPLE):
                quiz.next()
                quiz.check_asking("after Next")
            purple = quiz.answer(0)
            check(purple is not None, "the quiz screen went away after one answer")
            right = purple == 0
            if right:
                quiz.right_answers += 1
            seen.add(right)
            quiz.check_sleigh()  # moved once on a right answer, not at all on a wrong one
            # The panels are disabled once answered: a second click, even on the right
            # panel, neither counts nor moves the sleigh.
            quiz.window.click(Quiz.PANEL_LEFT + 20, Quiz.PANEL_TOP + Quiz.PANEL_STEP * purple + 12)
            time.sleep(0.3)
            colours = quiz.colours()
            check(colours.count(PURPLE) == 1 and colours[purple] == PURPLE,
                  "a second click changed the panels: %s" % colours)
            quiz.check_sleigh()
        check(seen == {True, False}, "60 questions gave no %s answer"
              % ("right" if False in seen else "wrong"))
        d.expect_running("answers never end a game unless it is won")


# -- the way round: victory, Home ---------------------------------------------------------

@test("alone", "with_about")
def won_game_shows_victory_card_then_fresh_title(row):
    with Desktop(BINARY) as d:
        title = start_game(d)
        if row == "with_about":
            open_about(d, title, TITLE_INFO)
        quiz = Quiz(d, type_on_title(d, title))
        victory = win_game(d, quiz)
        check(victory.client_size() == VICTORY_CLIENT,
              "victory card client %s, expected %s" % (victory.client_size(), VICTORY_CLIENT))
        check_about_count(d, 1 if row == "with_about" else 0, "on the victory card")
        fresh = title_screen(d, victory, timeout=6.0, settle=False)
        # Timed from the winning click, which comes before the card and its timer, to the
        # title screen seen: never less than the card's 2.5 s, and more only by how late the
        # test sees things on a loaded machine.
        shown_for = time.monotonic() - quiz.clicked_at
        d.settle(fresh)
        print("victory card stood %.3f s" % shown_for)
        check(2.45 <= shown_for <= 3.5, "victory card stood %.2f s, expected 2.5" % shown_for)
        check_at_top_left(fresh, TITLE_CLIENT)
        check_about_count(d, 1 if row == "with_about" else 0, "back on the title screen")
        d.expect_running("a won game leads back to the title screen")
        # And the fresh title screen starts a fresh game.
        again = Quiz(d, type_on_title(d, fresh))
        again.check_asking("next game")


@test()
def home_returns_to_title_and_the_next_game_starts_afresh(row):
    with Desktop(BINARY) as d:
        _, quiz = start_quiz(d)
        quiz.answer_right()
        quiz.check_sleigh()
        quiz.home()
        title = title_screen(d, quiz.window)
        check_at_top_left(title, TITLE_CLIENT)
        d.expect_running("Home leads to the title screen")
        again = Quiz(d, type_on_title(d, title))
        again.check_asking("game after Home")
        # The new game's sleigh stands where the old one started, not where it stopped.
        check(again.sleigh_at(*sleigh_place(0)) == sleigh_place(0) and again.sleigh == quiz.sleigh,
              "the next game's sleigh is not back at its start")


@test("typed_ahead", "a_moment_apart")
def enter_twice_on_title_leads_back_to_title(row):
    # The second Enter goes to the quiz screen, whose Home button holds the focus: typed
    # ahead, it is queued at the title screen before the quiz screen exists; a moment apart
    # (a player's double tap), it comes once the quiz screen is up.
    with Desktop(BINARY) as d:
        title = start_game(d)
        d.key("Return", pause=0.005)
        if row == "a_moment_apart":
            time.sleep(0.15)
        d.key("Return", pause=0.005)

        def fresh_title():
            shown = d.windows(GAME_CAPTION, menu=True)
            return (len(shown) == 1 and shown[0] != title and not Quiz.showing(shown[0])
                    and shown[0])
        fresh = wait_until(fresh_title, 5.0)
        check(fresh, "the second Enter did not lead back to a fresh title screen; shown: %s"
              % d.windows(GAME_CAPTION))
        d.settle(fresh)
        check(fresh_title() == fresh, "the fresh title screen did not stay")
        check_at_top_left(fresh, TITLE_CLIENT)
        d.expect_running("Home leads to the title screen")


# -- menus and the About card -------------------------------------------------------------

@test("title", "title_with_about", "quiz", "quiz_with_about")
def file_exit(row):
    with Desktop(BINARY) as d:
        title = start_game(d)
        about = open_about(d, title, TITLE_INFO) if row.endswith("with_about") else None
        if row.startswith("title"):
            d.choose(title, TITLE_FILE, 0, 1)
            if about:
                # Only the title screen goes; the About card goes on alone.
                check(wait_until(lambda: not d.windows(GAME_CAPTION), 5.0),
                      "File > Exit left the title screen")
                d.expect_running("the About card is still open")
                check(d.windows(ABOUT_CAPTION) == [about], "the About card went with the title")
                about.close_box()
                d.expect_exit("the last window, the About card, was closed")
            else:
                d.expect_exit("File > Exit on the title screen with no other window")
        else:
            quiz = type_on_title(d, title)
            d.choose(quiz, QUIZ_FILE, 0, 1)
            d.expect_exit("File > Exit on the quiz screen ends the program")


@test()
def about_card_opens_once_however_often_chosen(row):
    with Desktop(BINARY) as d:
        title = start_game(d)
        about = open_about(d, title, TITLE_INFO)
        check_at_top_left(title, TITLE_CLIENT)  # the title screen stays where it was
        check(about.client_size() == ABOUT_CLIENT,
              "About card client %s, expected %s" % (about.client_size(), ABOUT_CLIENT))
        d.choose(title, TITLE_INFO, 0, 1)
        time.sleep(0.5)
        check(d.windows(ABOUT_CAPTION) == [about], "a second About from the title screen: %s"
              % d.windows(ABOUT_CAPTION))
        quiz = type_on_title(d, title)
        check(d.windows(ABOUT_CAPTION) == [about], "the game's start touched the About card")
        d.choose(quiz, QUIZ_INFO, 0, 1)
        time.sleep(0.5)
        check(d.windows(ABOUT_CAPTION) == [about], "About from the quiz screen: %s"
              % d.windows(ABOUT_CAPTION))
        d.expect_running("two windows are open")


# -- close boxes, at each moment of the state table -----------------------------------------

@test("title", "title_with_about", "quiz", "quiz_with_about", "about_beside_title",
      "victory_before_timer", "victory_with_about_before_timer")
def close_box(row):
    with Desktop(BINARY) as d:
        title = start_game(d)
        about = open_about(d, title, TITLE_INFO) if "about" in row else None
        if row == "about_beside_title":
            about.close_box()
            d.wait_gone(ABOUT_CAPTION)
            d.expect_running("the title screen is still open")
            check(d.windows(GAME_CAPTION) == [title], "closing the About card changed the title")
            check_at_top_left(title, TITLE_CLIENT)
            return
        if row.startswith("title"):
            target = title
        else:
            quiz = Quiz(d, type_on_title(d, title))
            target = quiz.window
            if row.startswith("victory"):
                target = win_game(d, quiz)
        target.close_box()
        if about is None:
            d.expect_exit("the only window was closed")
            return
        # The About card stays alone, and no title screen comes back (not even after the
        # victory card's 2.5 s would have passed).
        d.expect_running("the About card is still open", seconds=3.0 if "victory" in row else 1.0)
        check(not d.windows(GAME_CAPTION), "a game window is shown: %s" % d.windows(GAME_CAPTION))
        check(d.windows(ABOUT_CAPTION) == [about], "the About card did not stay")
        about.close_box()
        d.expect_exit("the last window, the About card, was closed")


# -- pictures are never scaled: the back colour shows beyond them ---------------------------

@test("title", "quiz", "about", "victory")
def window_resized_larger_shows_back_colour_beyond_picture(row):
    picture, back = {"title": ((640, 480), BLACK), "quiz": ((842, 480), CYAN),
                     "about": ((640, 309), BLACK), "victory": ((640, 474), BLUE)}[row]
    with Desktop(BINARY) as d:
        title = start_game(d)
        window = title
        if row == "about":
            window = open_about(d, title, TITLE_INFO)
        elif row in ("quiz", "victory"):
            quiz = Quiz(d, type_on_title(d, title))
            window = quiz.window if row == "quiz" else win_game(d, quiz)
        menu = window.menu_height()
        width, height = picture[0] + 40, picture[1] + 40
        window.resize(width, height + menu)
        check(wait_until(lambda: window.client_size() == (width, height), 3.0),
              "the window did not take the size %s" % ((width, height),))
        d.settle(window, quiet=0.2)
        beyond = {"right of the picture": (picture[0] + 5, picture[1] // 2, 30, 10),
                  "below the picture": (picture[0] // 2, picture[1] + 5, 10, 30),
                  "below and right": (picture[0] + 5, picture[1] + 5, 30, 30)}
        for where, (x, y, bw, bh) in beyond.items():
            colours = {p for row_ in window.client_pixels(x, y, bw, bh) for p in row_}
            check(colours == {back}, "%s: %s, expected only %s" % (where, colours, back))
        # And the picture itself is still there, unscaled, up to its edge.
        inside = {p for row_ in window.client_pixels(picture[0] - 30, picture[1] - 30, 25, 25)
                  for p in row_}
        check(inside != {back}, "the picture's lower right corner shows only the back colour")


# -- bad setups ---------------------------------------------------------------------------

def _one_line_about_the_display(output, code, what):
    lines = [line for line in output.splitlines() if line.strip()]
    check(code is not None and code > 0,
          "%s without a display: exit status %s, expected a plain failure" % (what, code))
    check(len(lines) == 1 and "display" in lines[0].lower(),
          "%s without a display should say so in one line, said: %r" % (what, output))


@test("program", "run_script")
def no_display_says_so_in_one_line_and_fails(row):
    work = tempfile.mkdtemp(prefix="globetrek-e2e-nodisplay-")
    try:
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": work,
               "XDG_RUNTIME_DIR": work, "DBUS_SESSION_BUS_ADDRESS": "disabled:",
               "LANG": "C.UTF-8"}
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        if row == "program":
            argv, what = [BINARY], "globetrek"
        else:
            # The script as shipped, in a copy of the tree whose setup and build are stubs,
            # so that this test neither installs nor builds anything.
            tree = os.path.join(work, "tree")
            os.makedirs(os.path.join(tree, "scripts"))
            os.makedirs(os.path.join(tree, "build", "default"))
            open(os.path.join(tree, "build", "default", "CMakeCache.txt"), "w").close()
            shutil.copy(os.path.join(SOURCE_ROOT, "scripts", "run"), os.path.join(tree, "scripts"))
            stubs = os.path.join(work, "stubs")
            os.makedirs(stubs)
            for stub in (os.path.join(tree, "scripts", "setup"), os.path.join(stubs, "cmake")):
                with open(stub, "w") as f:
                    f.write("#!/bin/sh\nexit 0\n")
                os.chmod(stub, stat.S_IRWXU)
            env["PATH"] = stubs + os.pathsep + env["PATH"]
            argv, what = ["bash", os.path.join(tree, "scripts", "run")], "scripts/run"
        result = subprocess.run(argv, cwd=work, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=30)
        _one_line_about_the_display(result.stdout.decode(errors="replace"), result.returncode,
                                    what)
        check(not [f for f in os.listdir(work) if f.startswith("core")], "it left a core dump")
    finally:
        shutil.rmtree(work, ignore_errors=True)


@test("no_sound_folder", "corrupt_sound_file", "no_sound_server", "hung_sound_server")
def game_goes_on_whatever_the_bells(row):
    sound = {"no_sound_folder": "none", "corrupt_sound_file": "corrupt"}.get(row, "bells")
    with Desktop(BINARY, sound=sound, pulse=(row != "no_sound_server")) as d:
        title = start_game(d)
        if row == "hung_sound_server":
            d.hang_pulse()
        quiz = Quiz(d, type_on_title(d, title))
        for _ in range(2):  # the first cue and one after it
            if quiz.right_answers:
                quiz.next()
            quiz.answer_right()
            quiz.check_sleigh()
        d.expect_running("a sound problem never stops the game")
        check(d.windows(GAME_CAPTION) == [quiz.window] and about_count(d) == 0,
              "another window appeared")
        managed = d.managed_windows()
        check(managed == [quiz.window], "the window manager sees %s: a message was shown?" % managed)
        if row == "hung_sound_server":
            # Leaving never waits for the server either.
            quiz.window.close_box()
            d.expect_exit("the only window was closed, the sound server still hung", timeout=1.5)


# -- running ------------------------------------------------------------------------------

def main(argv):
    if argv[1:] == ["--list"]:
        for name, (_, rows) in TESTS.items():
            print(" ".join([name] + [r for r in rows if r]))
        return 0
    if len(argv) not in (3, 4) or argv[2] not in TESTS:
        print(__doc__, file=sys.stderr)
        return 2
    global BINARY
    BINARY = os.path.abspath(argv[1])
    function, rows = TESTS[argv[2]]
    row = argv[3] if len(argv) == 4 else None
    if row not in rows:
        print("%s has rows %s" % (argv[2], rows), file=sys.stderr)
        return 2
    # A SIGTERM (CTest giving up) unwinds through the desktop's cleanup.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("terminated"))
    started = time.monotonic()
    try:
        function(row)
    except Failure as failure:
        print("FAIL %s %s: %s" % (argv[2], row or "", failure))
        return 1
    print("PASS %s %s (%.1f s)" % (argv[2], row or "", time.monotonic() - started))
    return 0


BINARY = None

if __name__ == "__main__":
    sys.exit(main(sys.argv))
