"""A screen reader that comes and goes while the game runs, and the reader mode's gate.

Orca started once the quiz screen is up, and Orca quit and started again mid-game: the game
comes onto the accessibility bus, Orca names its window and the focus, hears the keys (its
echo of Tab) and Tab reaches the cities; once Orca has gone, the keys are as they are without
a reader: the cities take no focus and Tab goes between Home and Next. Without a reader
(accessibility on from the start, or turned on while the game runs as a desktop's setting
turns it on, and a client of the bus that reads the tree) the game keeps the keys a sighted
player has. What the keys reach with no Orca is read through AT-SPI (screen_reader.py): that
client asks for no focus events, so it is no screen reader itself.
"""

import subprocess
import time

from desktop import Desktop, Failure, next_screen, title_screen
from orca_game import QUESTION
from screen_reader import QuizScreen, ScreenReader

KEY_ECHOES = {"a", "tab", "return"}


def _heard(orca, mark):
    return [text for text, whole in orca.utterances()[mark:] if whole]


def hear(orca, mark, matches, what, timeout=10.0):
    """The first utterance heard whole since mark that matches; waits for it."""
    deadline = time.monotonic() + timeout
    while True:
        found = [text for text in _heard(orca, mark) if matches(text)]
        if found:
            return found[0]
        if time.monotonic() > deadline:
            raise Failure("%s was not heard; heard %s" % (what, _heard(orca, mark)))
        time.sleep(0.02)


def is_city(text):
    return (text.endswith(" push button.") and not text.endswith("Home push button.")
            and not text.endswith("Next push button."))


def open_quiz(d):
    d.start_game()
    title = title_screen(d, timeout=30.0)
    d.key("a")
    return next_screen(d, title, menu=True)


def orca_comes(d, what, focus=True):
    """Starts Orca on the running game: its window and (where it has a focused control) its
    focus are heard."""
    orca = d.speech
    mark = len(orca.utterances())
    orca.start(quiet=False)
    hear(orca, mark, lambda t: t.endswith(" frame."), "the game's window, Orca %s" % what)
    window_after = time.monotonic() - orca.spawned
    if focus:
        hear(orca, mark, lambda t: t.endswith(" push button."), "the focus, Orca %s" % what)
    print("Orca %s: on %.2f s after its start, the game's window heard after %.2f s"
          % (what, orca.ready_after, window_after))
    orca.wait_quiet()


def tab_to_a_city(d, why):
    """Tab from Home reaches a city while Orca listens, and Orca hears the key."""
    orca = d.speech
    mark = len(orca.utterances())
    d.key("Tab")
    hear(orca, mark, lambda t: t.lower() == "tab", "Orca's echo of Tab (%s)" % why)
    city = hear(orca, mark, is_city, "a city as Tab leaves Home (%s)" % why)
    orca.wait_quiet()
    return city


def answer(d, why):
    """Return on a city answers: the focus goes on to Next."""
    orca = d.speech
    mark = len(orca.utterances())
    d.key("Return")
    hear(orca, mark, lambda t: t.endswith("Next push button."), "Next after the answer (%s)" % why)
    orca.wait_quiet()


def started_after_the_game(binary, screen):
    with Desktop(binary, orca=True, orca_later=True) as d:
        if screen == "title":
            d.start_game()
            title = title_screen(d, timeout=30.0)
            orca_comes(d, "started on the title screen", focus=False)
            # The key that starts the game reaches it, and Orca hears the quiz screen open.
            mark = len(d.speech.utterances())
            d.key("a")
            next_screen(d, title, menu=True)
            hear(d.speech, mark, lambda t: t.endswith(" frame."), "the quiz screen's window")
            d.speech.wait_quiet()
        else:
            open_quiz(d)
            mark = len(d.speech.utterances())
            orca_comes(d, "started on the quiz screen")
            # In the middle of a question: the question is heard, on the first city.
            hear(d.speech, mark, QUESTION.match, "the question, Orca started mid-question")
        tab_to_a_city(d, "Orca started after the game")
        answer(d, "Orca started after the game")


def _keys_reach(reader, quiz):
    """The controls that take the focus, and the one that has it."""
    r = reader
    takers = [c.name for c in [quiz.next] + quiz.panels + [quiz.home]
              if r.has(c, r.at.STATE_FOCUSABLE)]
    focused = [c.name for c in [quiz.next] + quiz.panels + [quiz.home]
               if r.has(c, r.at.STATE_FOCUSED)]
    return takers, focused


def _quiz(reader):
    def one():
        frames = [f for f in reader.frames()
                  if any(c.getRoleName() == "filler" and any(b.name == "Home" for b in c)
                         for c in f)]
        return len(frames) == 1 and frames[0]
    return QuizScreen(reader, reader.wait(one, 10.0, lambda: "no quiz screen on the bus; "
                                          "shown: %s" % reader.shown()))


def expect_keys(reader, quiz, focused, why):
    """Waits until Home and Next alone take the focus and `focused` has it (None: either)."""
    def right():
        takers, has = _keys_reach(reader, quiz)
        return takers == ["Next", "Home"] and has in ([[focused]] if focused else [["Next"], ["Home"]])
    reader.wait(right, 5.0, lambda: "%s: the controls that take the focus and the one that has it "
                "are %s, not Next and Home with the focus on %s"
                % (why, _keys_reach(reader, quiz), focused or "one of them"))


def quit_and_started_again_mid_game(binary):
    with Desktop(binary, orca=True) as d:
        open_quiz(d)
        d.speech.wait_quiet()
        tab_to_a_city(d, "Orca started before the game")
        # Orca leaves with the focus on a city: it goes back to Home, the cities take no more.
        d.speech.quit()
        reader = ScreenReader(d)
        quiz = _quiz(reader)
        expect_keys(reader, quiz, "Home", "Orca quit with the focus on a city")
        orca_comes(d, "started again")
        tab_to_a_city(d, "Orca started again")
        answer(d, "Orca started again")
        # Gone once more, with the focus on Next: Tab goes to Home and back, never to a city.
        d.speech.quit()
        expect_keys(reader, quiz, "Next", "Orca quit after an answer")
        for to in ("Home", "Next"):
            d.key("Tab")
            expect_keys(reader, quiz, to, "Tab with no reader")


def _set_bus_status(d, name, value):
    subprocess.run(["dbus-send", "--session", "--type=method_call", "--print-reply",
                    "--dest=org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties.Set",
                    "string:org.a11y.Status", "string:" + name, "variant:boolean:" + value],
                   env=d.env, check=True, stdout=subprocess.DEVNULL, timeout=10)


def no_reader(binary, row):
    """Accessibility on and a client reading the tree, but no screen reader: Tab goes
    between Home and Next as it does with accessibility off."""
    with Desktop(binary, accessibility=True) as d:
        if row == "turned_on_later":
            # As a desktop's setting turns it on (GNOME's toolkit-accessibility): the bus's
            # IsEnabled, once the game runs; nothing turns it on for the game from the start.
            del d.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"]
        open_quiz(d)
        if row == "turned_on_later":
            _set_bus_status(d, "IsEnabled", "true")
        reader = ScreenReader(d)
        quiz = _quiz(reader)
        expect_keys(reader, quiz, "Home", "accessibility on, no reader, the quiz screen opened")
        # An answer by the mouse, then Tab: Home and Next only.
        panel = quiz.panels[0].queryComponent().getExtents(reader.at.DESKTOP_COORDS)
        d.click(panel.x + panel.width // 2, panel.y + panel.height // 2)
        reader.wait(lambda: reader.has(quiz.next, reader.at.STATE_SENSITIVE), 5.0,
                    "Next never came after a click on a city")
        for to in ("Next", "Home", "Next"):
            d.key("Tab")
            expect_keys(reader, quiz, to, "Tab with accessibility on and no reader")
        # And so at the next question.
        d.key("Return")
        reader.wait(lambda: not reader.has(quiz.next, reader.at.STATE_SENSITIVE), 5.0,
                    "Return on Next brought no new question")
        expect_keys(reader, quiz, None, "the next question, accessibility on and no reader")
        d.expect_running("Tab with accessibility on and no reader")
