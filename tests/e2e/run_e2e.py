#!/usr/bin/env python3
"""Black-box tests of the built game on a real X server.

    run_e2e.py GLOBETREK TEST [ROW]     runs one test (one row of its table)
    run_e2e.py --list                   names every test and row

A test reads the build's description of the windows from the file GLOBETREK_WINDOWS names
(build/<preset>/tests/support/windows.json), as CTest sets it.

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


from Xlib import X, XK
from Xlib.ext import xtest

from desktop import (ABOUT_CAPTION, BLACK, BLUE, CYAN, GAME_CAPTION, PURPLE, SOURCE_ROOT,
                     WINDOWS, Desktop, Failure, Quiz, check, check_at_top_left, next_screen, sleigh_place,
                     title_screen, wait_until)
import languages
import orca_game
import orca_menus
import orca_late
import read_aloud
from screen_reader import QuizScreen, ScreenReader

TITLE_CLIENT = (632, 434)
QUIZ_CLIENT = (632, 434)
VICTORY_CLIENT = (632, 453)
ABOUT_CLIENT = (632, 308)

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


def choose_about(d, window, letter):
    """Info > About on window letter (T or Q): the item of its menus that shows the card."""
    d.choose(window, letter, WINDOWS.item_showing(letter, "A"))


def open_about(d, window, letter):
    choose_about(d, window, letter)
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


@test("file_menu", "info_menu", "alt_then_letter")
def key_typed_at_a_title_menu_goes_to_the_menu(row):
    with Desktop(BINARY) as d:
        title = start_game(d)
        if row == "alt_then_letter":
            d.key("Alt_L")
        else:
            item = "mnuExit" if row == "file_menu" else WINDOWS.item_showing("T", "A")
            title.click_window(*title.menu_titles()[WINDOWS.item("T", item)[0]])
            d.popup()
        d.key("q")
        time.sleep(1.0)
        check(d.windows(GAME_CAPTION, menu=True) == [title] and about_count(d) == 0,
              "a letter typed at the menus changed the screens")
        # Let the menus go: a menu opened by the mouse closes at a click beside it, the menu
        # bar after Alt at Escape. Then the letter starts a game.
        if row == "alt_then_letter":
            d.key("Escape")
        else:
            title.click(300, 300)
        check(wait_until(lambda: not d._open_menu(), 3.0), "the menu stayed open")
        time.sleep(0.2)
        d.key("q")
        Quiz(d, next_screen(d, title, menu=True)).check_asking("first question")


@test("tab", "shift_tab")
def tab_with_or_without_shift_starts_a_game(row):
    with Desktop(BINARY) as d:
        title = start_game(d)
        if row == "shift_tab":
            shift = d.dpy.keysym_to_keycode(XK.string_to_keysym("Shift_L"))
            xtest.fake_input(d.dpy, X.KeyPress, shift)
            d.dpy.sync()
            d.key("Tab")
            xtest.fake_input(d.dpy, X.KeyRelease, shift)
            d.dpy.sync()
        else:
            d.key("Tab")
        Quiz(d, next_screen(d, title, menu=True)).check_asking("first question")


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
            open_about(d, title, "T")
        quiz = Quiz(d, type_on_title(d, title))
        victory = win_game(d, quiz)
        seen_at = time.monotonic()  # the card was mapped before this
        check(victory.client_size() == VICTORY_CLIENT,
              "victory card client %s, expected %s" % (victory.client_size(), VICTORY_CLIENT))
        check_about_count(d, 1 if row == "with_about" else 0, "on the victory card")
        last_seen = seen_at
        while time.monotonic() - seen_at < 6.0 and victory.viewable():
            last_seen = time.monotonic()
            time.sleep(0.01)
        gone_at = time.monotonic()
        fresh = title_screen(d, victory, timeout=6.0, settle=False)
        d.settle(fresh)
        # Two bounds that a slow or loaded machine can only loosen, never break: the card's
        # timer starts after the winning click and the card goes before it is seen gone, so
        # click to gone is at least its time; and it is mapped before it is first seen and
        # unmapped after it is last seen, so first to last sight is at most its time.
        at_least, at_most = gone_at - quiz.clicked_at, last_seen - seen_at
        print("victory card seen for %.3f s, gone %.3f s after the winning click"
              % (at_most, at_least))
        check(at_least >= 2.45, "victory card went %.2f s after the winning click, expected "
              "2.5 s at least" % at_least)
        check(at_most <= 2.8, "victory card was seen for %.2f s, expected 2.5" % at_most)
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


def what_stayed(d, title):
    """Which game windows are shown (the first title, a quiz screen or another title) and
    where the keyboard focus is, as the X server and the window manager see it."""
    def named(window):
        if window == title:
            return "the first title screen %r" % window
        return "%s %r" % ("a quiz screen" if Quiz.showing(window) else "a title screen", window)
    shown = d.windows(GAME_CAPTION, menu=True)
    focus = d.dpy.get_input_focus().focus
    focused = [named(w) for w in shown if hasattr(focus, "id") and w.id == focus.id]
    focus = focused[0] if focused else ("0x%x" % focus.id if hasattr(focus, "id") else focus)
    active = [named(w) for w in shown if w.active()]
    return "shown: %s; X input focus on %s; active window: %s; %s" % (
        [named(w) for w in shown] or "none", focus, active or "none of the game's",
        d.game_state())


@test("typed_ahead", "a_moment_apart", "busy_window_manager")
def enter_twice_on_title_leads_back_to_title(row):
    # The second Enter goes to the quiz screen, whose Home button holds the focus: typed
    # ahead, it is queued at the title screen before the quiz screen exists; a moment apart
    # (a player's double tap), it comes once the quiz screen is up; with a busy window
    # manager, that has not yet put the quiz screen on screen 0.4 s after the first Enter.
    with Desktop(BINARY) as d:
        title = start_game(d)
        d.key("Return", pause=0.005)
        if row == "a_moment_apart":
            time.sleep(0.15)
        if row == "busy_window_manager":
            openbox = next(p for p in d.session.processes if p.args[0] == "openbox")
            os.kill(openbox.pid, signal.SIGSTOP)
            time.sleep(0.4)
        d.key("Return", pause=0.005)
        if row == "busy_window_manager":
            time.sleep(0.2)
            os.kill(openbox.pid, signal.SIGCONT)

        def fresh_title():
            shown = d.windows(GAME_CAPTION, menu=True)
            return (len(shown) == 1 and shown[0] != title and not Quiz.showing(shown[0])
                    and shown[0])
        fresh = wait_until(fresh_title, 5.0)
        check(fresh, lambda: "the second Enter did not lead back to a fresh title screen; %s"
              % what_stayed(d, title))
        d.settle(fresh)
        check(fresh_title() == fresh, "the fresh title screen did not stay")
        check_at_top_left(fresh, TITLE_CLIENT)
        d.expect_running("Home leads to the title screen")


# -- menus and the About card -------------------------------------------------------------

@test("title", "title_with_about", "quiz", "quiz_with_about")
def file_exit(row):
    with Desktop(BINARY) as d:
        title = start_game(d)
        about = open_about(d, title, "T") if row.endswith("with_about") else None
        if row.startswith("title"):
            d.choose(title, "T", "mnuExit")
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
            d.choose(quiz, "Q", "mnuFileExit")
            d.expect_exit("File > Exit on the quiz screen ends the program")


@test()
def about_card_opens_once_however_often_chosen(row):
    with Desktop(BINARY) as d:
        title = start_game(d)
        about = open_about(d, title, "T")
        check_at_top_left(title, TITLE_CLIENT)  # the title screen stays where it was
        check(about.client_size() == ABOUT_CLIENT,
              "About card client %s, expected %s" % (about.client_size(), ABOUT_CLIENT))
        choose_about(d, title, "T")
        time.sleep(0.5)
        check(d.windows(ABOUT_CAPTION) == [about], "a second About from the title screen: %s"
              % d.windows(ABOUT_CAPTION))
        quiz = type_on_title(d, title)
        check(d.windows(ABOUT_CAPTION) == [about], "the game's start touched the About card")
        choose_about(d, quiz, "Q")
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
        about = open_about(d, title, "T") if "about" in row else None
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


# -- a key in the moment a window goes ----------------------------------------------------

def close_with_a_key(d, window, busy):
    """Closes the window through its frame and types a key over it in the same batch of
    events: sent in one flush, or while the game is stopped for 100 ms (a busy moment)."""
    cx, cy = window.client_origin()
    d.move_pointer(cx + 100, cy + 100)  # without a window manager keys go there
    time.sleep(0.2)
    if busy:
        with d.game_paused():
            window.close_box()
            time.sleep(0.03)
            d.tap("a")
            d.dpy.flush()
            time.sleep(0.07)
    else:
        window.close_box(flush=False)
        d.tap("a")
        d.dpy.flush()


@test("openbox_one_flush", "openbox_while_busy", "bare_x_one_flush", "bare_x_while_busy")
def key_typed_as_the_about_card_closes(row):
    # The key reaches the card while it is being unloaded and is handed to the title screen,
    # which starts a game; it must never be handed back to the leaving card.
    with Desktop(BINARY, wm=row.startswith("openbox")) as d:
        title = start_game(d)
        about = open_about(d, title, "T")
        close_with_a_key(d, about, busy=row.endswith("while_busy"))
        d.wait_gone(ABOUT_CAPTION)
        d.expect_running("a game window is still open")
        check(len(d.windows(GAME_CAPTION)) == 1, "shown: %s" % d.windows(GAME_CAPTION))


@test()
def key_typed_as_the_victory_card_goes_and_the_about_card_closes(row):
    # The card's timer unloads it in the same batch as the About card's close and a key.
    with Desktop(BINARY) as d:
        title = start_game(d)
        about = open_about(d, title, "T")
        quiz = Quiz(d, type_on_title(d, title))
        victory = win_game(d, quiz)
        time.sleep(max(0.0, quiz.clicked_at + 2.4 - time.monotonic()))
        with d.game_paused():
            time.sleep(0.2)  # the card's 2.5 s pass meanwhile
            about.close_box()
            d.tap("a")
            d.dpy.flush()
        fresh = title_screen(d, victory, timeout=5.0, settle=False)
        d.wait_gone(ABOUT_CAPTION)
        d.expect_running("the title screen (or the game the key started) is open")
        check(len(d.windows(GAME_CAPTION)) == 1, "shown: %s" % d.windows(GAME_CAPTION))
        check(fresh.viewable() or d.windows(GAME_CAPTION), "no game window")


@test("title", "quiz")
def about_card_minimised_comes_back_when_chosen_again(row):
    with Desktop(BINARY) as d:
        title = start_game(d)
        window = title if row == "title" else None
        about = open_about(d, title, "T")
        if row == "quiz":
            window = type_on_title(d, title)
        about.minimise()
        check(wait_until(lambda: not about.viewable(), 3.0), "the About card was not minimised")
        choose_about(d, window, "T" if row == "title" else "Q")
        check(wait_until(about.viewable, 3.0), "Info > About left the card minimised")
        check(wait_until(about.active, 3.0), "the About card shown again is not the active window")
        check(d.windows(ABOUT_CAPTION) == [about], "a second About card: %s"
              % d.windows(ABOUT_CAPTION))


# -- pictures are never scaled: the back colour shows beyond them ---------------------------

@test("title", "quiz", "about", "victory")
def window_resized_larger_shows_back_colour_beyond_picture(row):
    picture, back = {"title": ((640, 480), BLACK), "quiz": ((842, 480), CYAN),
                     "about": ((640, 309), BLACK), "victory": ((640, 474), BLUE)}[row]
    with Desktop(BINARY) as d:
        title = start_game(d)
        window = title
        if row == "about":
            window = open_about(d, title, "T")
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


# -- a screen reader's game: the accessibility interface alone ------------------------------

RIGHT_ANSWER = "the right answer"


def only_frame(reader, what, matches, timeout):
    """The game's one shown window, once it is one that matches."""
    def found():
        frames = reader.frames()
        return len(frames) == 1 and matches(frames[0]) and frames[0]
    return reader.wait(found, timeout, lambda: "no single %s; shown: %s"
                       % (what, reader.shown()))


def says(words):
    """A card, named by what its picture says."""
    return lambda frame: words in frame.name


def quiz_frame(frame):
    return any(c.getRoleName() == "filler" and any(b.name == "Home" for b in c) for c in frame)


def check_asking(quiz, right, why):
    r = quiz.reader
    # Spoken, a hyphen is a space.
    check(quiz.question.name == "What is the capital of %s?" % quiz.country.name.replace("-", " "),
          "%s: the question reads %r with the country %r"
          % (why, quiz.question.name, quiz.country.name))
    for panel in quiz.panels:
        check(panel.name and r.has(panel, r.at.STATE_SENSITIVE) and r.actions(panel) == ["Press"]
              and not r.has(panel, r.at.STATE_CHECKED) and not panel.description,
              "%s: an unanswered panel reads %s" % (why, r.describe(panel)))
    check("Press" not in r.actions(quiz.next), "%s: Next can be pressed: %s"
          % (why, r.describe(quiz.next)))
    check(r.value(quiz.sleigh) == (right, 0, 24), "%s: the sleigh reads %s after %d right answers"
          % (why, r.describe(quiz.sleigh), right))


def check_answered(quiz, marked, right, why):
    r = quiz.reader
    for k, panel in enumerate(quiz.panels):
        is_right = k == marked
        check(not r.has(panel, r.at.STATE_SENSITIVE) and r.actions(panel) == []
              and r.has(panel, r.at.STATE_CHECKED) == is_right
              and panel.description == (RIGHT_ANSWER if is_right else ""),
              "%s: panel %d reads %s" % (why, k, r.describe(panel)))
    check(r.actions(quiz.next)[:1] == ["Press"], "%s: Next cannot be pressed: %s"
          % (why, r.describe(quiz.next)))
    check(r.value(quiz.sleigh) == (right, 0, 24), "%s: the sleigh reads %s after %d right answers"
          % (why, r.describe(quiz.sleigh), right))


def city_of(panel):
    """A panel's city: its name, less the question that the focus brings with it while the
    question is news."""
    name = panel.name
    return name.rsplit(". ", 1)[-1] if name.startswith("What is the capital of ") else name


def heard(reader, since, kind, role, name=None, detail=None):
    return any(t == kind and r == role and (name is None or n.startswith(name))
               and (detail is None or d == detail)
               for t, r, n, d in reader.heard[since:])


@test()
def whole_game_played_through_the_accessibility_interface(row):
    """A blind player's game: every question read, every answer pressed by its accessible
    action, the right one heard, Next pressed, up to the victory card and the title again.
    Only the key that starts the game is typed, on the keyboard as a child types it; nothing
    is clicked."""
    with Desktop(BINARY, accessibility=True) as d:
        reader = ScreenReader(d)
        title_window = start_game(d)
        title = only_frame(reader, "title screen", says("Press any key to fly round the world"),
                           30.0)
        reader.wait(lambda: reader.has(title, reader.at.STATE_ACTIVE), 10.0,
                    "the title screen never became active")
        type_on_title(d, title_window)
        quiz = QuizScreen(reader, only_frame(reader, "quiz screen", quiz_frame, 10.0))
        known = {}    # question -> the city heard as right
        right = 0
        for asked in range(400):
            check_asking(quiz, right, "question %d" % asked)
            question = quiz.question.name
            cities = [city_of(p) for p in quiz.panels]
            k = cities.index(known[question]) if known.get(question) in cities else asked % 4
            before, since = quiz.tree(), len(reader.heard)
            reader.press(quiz.panels[k])

            def outcome():
                # The victory card shows before the quiz screen goes: for a moment both do,
                # and then the quiz screen's objects are gone.
                if any(says("You won!")(frame) for frame in reader.frames()):
                    return "won"
                marked = quiz.marked()
                return len(marked) == 1 and marked
            result = reader.wait(outcome, 5.0, lambda: "no single panel marked right after "
                                 "pressing %s; shown: %s" % (cities[k], reader.shown()))
            if result == "won":
                check(right == 23, "the game was won after %d right answers" % (right + 1))
                break
            marked = result[0]
            if marked == k:
                right += 1
            check_answered(quiz, marked, right, "answer to %r" % question)
            reader.wait(lambda: heard(reader, since, "object:state-changed:checked",
                                      "push button", cities[marked], 1), 5.0,
                        "the right panel %r was not announced checked" % cities[marked])
            reader.wait(lambda: heard(reader, since, "object:property-change:accessible-description",
                                      "push button", cities[marked]), 5.0,
                        "the right panel's description %r was not announced" % cities[marked])
            if marked == k:
                reader.wait(lambda: heard(reader, since, "object:property-change:accessible-value",
                                          "image"), 5.0,
                            "the sleigh's step was not announced")
            if asked == 0:
                print("quiz screen before the first answer:\n" + "\n".join(before))
                print("and after it:\n" + "\n".join(quiz.tree()))
            known[question] = cities[marked]
            since = len(reader.heard)
            reader.press(quiz.next)
            reader.wait(lambda: reader.has(quiz.panels[0], reader.at.STATE_SENSITIVE)
                        and not quiz.marked(), 5.0, "Next did not bring an unanswered question")
            reader.wait(lambda: heard(reader, since, "object:property-change:accessible-name",
                                      "label", "What is the capital of "), 5.0,
                        "the new question was not announced")
        else:
            raise Failure("400 questions brought only %d right answers" % right)
        print("won after %d questions" % (asked + 1))
        only_frame(reader, "victory card", says("You won!"), 5.0)
        only_frame(reader, "title screen again", says("Press any key to fly round the world"),
                   6.0)
        d.expect_running("a won game leads back to the title screen")


# The rows whose facts were brought up to date (src/quiz/BANK.md): country -> today's capital.
MENDED = {"North Macedonia": "Skopje", "Nigeria": "Abuja", "Burundi": "Gitega",
          "Eswatini": "Mbabane", "Tanzania": "Dodoma", "Congo": "Brazzaville",
          "Greenland": "Nuuk", "Myanmar": "Naypyidaw", "Kazakstan": "Astana",
          "Serbia": "Belgrade", "DR Congo": "Kinshasa"}


@test()
def mended_question_as_the_screen_and_the_reader_give_it(row):
    """A question whose facts were out of date, as drawn: the program has no way to choose a
    row, so questions are answered wrong (the game is never won) until one of the eleven
    comes. Its country and cities as the accessibility tree reads them; today's capital,
    clicked, turns purple on the screen, moves the sleigh and is read as the right answer."""
    bank = orca_game.read_bank()
    with Desktop(BINARY, accessibility=True) as d:
        reader = ScreenReader(d)
        title_window = start_game(d)
        title = only_frame(reader, "title screen", says("Press any key to fly round the world"),
                           30.0)
        reader.wait(lambda: reader.has(title, reader.at.STATE_ACTIVE), 10.0,
                    "the title screen never became active")
        screen = Quiz(d, type_on_title(d, title_window))
        quiz = QuizScreen(reader, only_frame(reader, "quiz screen", quiz_frame, 10.0))
        # 200 draws all miss eleven rows of 161 about once in a million games.
        for asked in range(200):
            check_asking(quiz, 0, "question %d" % asked)
            # The bank as spoken: a hyphen is a space.
            country = quiz.country.name.replace("-", " ")
            cities = [city_of(p).replace("-", " ") for p in quiz.panels]
            check(bank.get(country, (None,))[0] == cities, "%r offers %s, the bank's row is %s"
                  % (country, cities, bank.get(country)))
            right_column = bank[country][1]
            if country in MENDED:
                break
            reader.press(quiz.panels[(right_column + 1) % 4])
            reader.wait(lambda: quiz.marked() == [right_column], 5.0,
                        "%r: no single panel marked right" % country)
            reader.press(quiz.next)
            reader.wait(lambda: reader.has(quiz.panels[0], reader.at.STATE_SENSITIVE)
                        and not quiz.marked(), 5.0, "Next did not bring an unanswered question")
        else:
            raise Failure("200 questions brought none of the mended rows")
        print("question %d: %s? %s" % (asked, country, ", ".join(cities)))
        check(cities[right_column] == MENDED[country], "%s: the band's column %d holds %r, not %r"
              % (country, right_column, cities[right_column], MENDED[country]))
        before = quiz.tree()
        purple = screen.answer(right_column)
        check(purple == right_column, "%s: a click on %s turned panel %s purple"
              % (country, cities[right_column], purple))
        screen.right_answers = 1
        screen.check_sleigh()
        reader.wait(lambda: quiz.marked() == [right_column], 5.0,
                    "%s: %s is not read as the right answer" % (country, cities[right_column]))
        check_answered(quiz, right_column, 1, "%s answered %s" % (country, cities[right_column]))
        print("before the answer:\n" + "\n".join(before))
        print("after it:\n" + "\n".join(quiz.tree()))


@test("openbox", "bare_x")
def blind_player_wins_a_game_with_orca(row):
    """Orca alone tells the player the game: questions, cities, results, victory, title."""
    orca_game.play(BINARY, wm=row == "openbox")


@test("de")
def orca_in_the_childs_language(row):
    """Orca says the game's words in German: the title, questions, cities and results."""
    orca_game.few_questions_in(BINARY, row)


@test("scale_1_5", "scale_2")
def flat_review_click_with_orca_at_any_scale(row):
    """At a scale above 1, Orca's flat-review click lands on the city and answers it."""
    orca_game.flat_review_click_at_scale(BINARY, row[len("scale_"):].replace("_", "."))


@test()
def menus_by_keyboard_with_orca(row):
    """F10 and Alt open the menus on the title and the quiz screen, each item heard and working."""
    orca_menus.play(BINARY)


@test("title", "quiz_screen")
def orca_started_after_the_game(row):
    """Orca started once the game runs: the game comes onto the bus, Orca hears it and its keys."""
    orca_late.started_after_the_game(BINARY, row)


@test()
def orca_quit_and_started_again_mid_game(row):
    """Orca gone: Tab between Home and Next; Orca back: the cities again, heard."""
    orca_late.quit_and_started_again_mid_game(BINARY)


@test("on_from_the_start", "turned_on_later")
def accessibility_on_without_a_reader_keeps_the_keys(row):
    """Accessibility on and a client reading the tree, no screen reader: no reader mode."""
    orca_late.no_reader(BINARY, row)


# -- the child's language (languages.py) ---------------------------------------------------

LANGUAGES = languages.codes()


@test(*LANGUAGES)
def whole_game_in_each_language(row):
    """A game won through the accessibility interface in one language, every word its own."""
    languages.whole_game(BINARY, row)


# row: (the command line's options, the environment's locale variables, the language shown)
LANGUAGE_CHOICES = dict(
    {code: (["--language", code], {}, code) for code in LANGUAGES},
    unknown=(["--language", "xx"], {"LANG": "fr_FR.UTF-8"}, "en"),
    en=(["--language", "en"], {"LANG": "pl_PL.UTF-8", "LANGUAGE": "pl"}, "en"),
    LANG=([], {"LANG": "it_IT.UTF-8"}, "it"),
    LANGUAGE=([], {"LANG": "de_DE.UTF-8", "LANGUAGE": "ja:pt_BR:de"}, "pt_BR"),
    C=([], {"LANG": "C"}, "en"),
    LANGUAGE_over_C=([], {"LANG": "C.UTF-8", "LANGUAGE": "fr"}, "fr"),
    English_locale=([], {"LANG": "en_GB.UTF-8", "LANGUAGE": "en_GB:de"}, "en"))


@test(*LANGUAGE_CHOICES)
def language_chosen(row):
    """--language CODE, or else the desktop's: the title screen's caption, words and menus in
    the language chosen (English exactly, for a language the game lacks), and a plain exit."""
    options, locale, code = LANGUAGE_CHOICES[row]
    words = languages.Words(code)
    with Desktop(BINARY, accessibility=True) as d:
        d.env.update(locale)
        reader = ScreenReader(d)
        d.start_game(*options)
        title_window = title_screen(d, timeout=30.0, caption=words.caption)
        title_words = words("SpokenWords",
                            "Brindlewood presents Globetrek. Press any key to fly round the world!")
        title = only_frame(reader, "title screen", lambda f: f.name == title_words, 10.0)
        menus = languages.menu_items(reader, title)
        expected = [words("Menus", m) for m in ("File", "Exit", "Info", "About")]
        check(menus == expected, "the menus read %s, expected %s" % (menus, expected))
        title_window.close_box()
        d.expect_exit("the title screen was closed")
        check(not d.game_output().strip(), "it said %r" % d.game_output())
        print("%s %s: %s" % (" ".join(options), locale, title.name))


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


# -- the command line, and the read-aloud mode (read_aloud.py) -----------------------------

@test("help", "version", "unknown_option", "argument")
def command_line_answered_without_a_display(row):
    read_aloud.command_line(BINARY, row)


@test()
def read_aloud_says_each_step_in_order(row):
    read_aloud.says_each_step_in_order(BINARY, row)


@test()
def read_aloud_cut_by_a_key_and_a_click(row):
    read_aloud.cut_by_a_key_and_a_click(BINARY, row)


@test()
def read_aloud_whole_game_heard_to_the_victory(row):
    read_aloud.victory_heard_whole(BINARY, row)


@test("pt_BR")
def read_aloud_in_the_childs_language(row):
    read_aloud.heard_in_a_language(BINARY, row)


@test()
def read_aloud_silent_without_the_option(row):
    read_aloud.silent_without_the_option(BINARY, row)


@test("absent", "stopped")
def read_aloud_plays_on_without_the_speech_service(row):
    read_aloud.plays_on_without_the_service(BINARY, row)


@test("restarted", "respawned")
def read_aloud_speech_service_killed_mid_game(row):
    read_aloud.service_killed_and_restarted(BINARY, row)


@test("right", "wrong")
def read_aloud_double_click_cuts_no_verdict(row):
    read_aloud.double_click_cuts_no_verdict(BINARY, row)


@test()
def read_aloud_pointer_rests_after_what_is_said(row):
    read_aloud.pointer_rests(BINARY, row)


@test()
def read_aloud_keeps_the_users_rate(row):
    read_aloud.keeps_the_users_rate(BINARY, row)


@test()
def read_aloud_leaves_the_talking_to_orca(row):
    read_aloud.no_second_voice_while_orca_listens(BINARY, row)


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
