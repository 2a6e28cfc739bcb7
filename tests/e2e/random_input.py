#!/usr/bin/env python3
"""Random input against the built game on a real X server, as a restless child would give it.

    random_input.py GLOBETREK [--seed N] [--seconds S | --minutes M] [--no-wm]

with GLOBETREK_WINDOWS naming the build's description of the windows
(build/<preset>/tests/support/windows.json).

Input chosen by a seeded generator is sent with XTest and as a window manager would send it:
keys (letters, Enter, Space, Escape, Tab, Alt, F10, Alt with a letter, autorepeat bursts),
clicks on the panels, Next, Home, the menu bars and the items of open menus, close boxes
(WM_DELETE_WINDOW), Alt+F4, minimising and restoring, a card (the About card) opened from a
menu and closed at once, busy moments (the game stopped for 100 ms while input queues up), and plays of right
answers that now and then win a game, so that input also reaches the victory card. Whenever
the game ends it is started again.

The windows it knows are those of the description the build printed (desktop.WINDOWS).
It fails on a window of the game whose caption that does not know, a sanitizer report, death
by a signal, a non-zero exit, the process alive with no window for more than a second (and not
ending within a few more), two quiz screens or two cards of a kind for longer than a leaving
window may stay, a victory card that stays longer than 3.5 s, or a clicked question whose
right panel never turns purple. It prints the seed, the runs and inputs made, and on failure
the inputs of the failing run.
"""

import argparse
import faulthandler
import os
import random
import signal
import sys
import time


from Xlib import X, protocol
from Xlib.error import XError
from Xlib.ext import xtest

from desktop import (BLUE, PURPLE, WINDOWS, Desktop, Failure, Quiz, Window, menu_item_point,
                     wait_until)

SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                   "SUMMARY: UndefinedBehaviorSanitizer")
NO_WINDOW_LIMIT = 1.0       # seconds the process may live with no window
EXIT_GRACE = 5.0            # unless it is ending: the sanitizer build's exit (its leak check)
                            # can take longer than that on a loaded machine
VICTORY_LIMIT = 3.5         # seconds a victory card may stand (it is shown for 2.5)
DOUBLE_LIMIT = 0.6          # a leaving window may stay mapped beside its successor for 0.3 s
PURPLE_WAIT = 3.0           # seconds a clicked question has to show its right panel
MENU_SWITCH_WAIT = 0.5      # seconds a key in an open menu may take to open its neighbour
START_WAIT = 30.0           # the sanitizer build starts slowly on a loaded machine

LETTERS = "abcdefghijklmnopqrstuvwxyz0123456789"
NAMED_KEYS = ["Return", "space", "Escape", "Tab", "Alt_L", "F10", "BackSpace", "Up", "Down",
              "Left", "Right", "Delete"]
ICONIC_STATE = 3
# The class main() gives every window of the game; among those, a caption the description
# of the windows does not know fails the run rather than leave a window untested.
GAME_WM_CLASS = "globetrek"
# Windows that share a caption are told apart by their looks (Monkey.kind): the victory card
# by its corner, the quiz screen by its panels, the title screen as what is left.
TOLD_BY_LOOKS = ("V", "Q", "T")
# The victory card's first pixels (its picture's top-left corner): seen there, and only
# there, it is the card. A menu bar's grey, an unpainted window or another window over the
# corner never match.
VICTORY_CORNER = [(255, 255, 255), (116, 116, 230), (65, 65, 221)]


def untold_windows():
    """What Monkey.kind cannot tell apart: a window sharing its caption with another that it
    does not know by its looks. None when it can tell every window."""
    for caption in WINDOWS.captions():
        sharing = WINDOWS.with_caption(caption)
        untold = [letter for letter in sharing if letter not in TOLD_BY_LOOKS]
        if len(sharing) > 1 and untold:
            return ("window %s shares its caption %r with %s, and Monkey.kind cannot tell it by "
                    "its looks: teach TOLD_BY_LOOKS and Monkey.kind about it"
                    % (untold[0], caption, "+".join(sharing)))
    return None


class Run:
    """One start of the game, up to its end."""

    def __init__(self, number):
        self.number = number
        self.inputs = []
        self.started = time.monotonic()
        self.window_seen = False
        self.last_window = None
        self.victories = set()
        self.victory_since = {}
        self.double_since = {}


class Monkey:
    def __init__(self, desktop, rng):
        self.d = desktop
        self.rng = rng
        self.runs = 0
        self.inputs = 0
        self.run = None
        self.known = {}  # how a question's panels look -> its right panel
        self.deadline = None
        # Input aimed at a window that went meanwhile is refused by the server; that is the
        # game's right and no fault, so the refusals are not printed.
        desktop.dpy.set_error_handler(lambda error, request: None)
        self.victory_cards = 0
        self.keyed_in_menu = False  # the last key was typed while a menu was open
        self.slowest_ending = 0.0  # longest time an ending game was seen with no window
        self.captions = WINDOWS.captions()

    # -- what is on screen ----------------------------------------------------------------

    def _state(self, xwindow):
        prop = xwindow.get_full_property(self.d.dpy.intern_atom("WM_STATE"),
                                         self.d.dpy.intern_atom("WM_STATE"))
        return prop.value[0] if prop is not None and len(prop.value) else None

    def present(self):
        """The game's windows shown or minimised, as (Window, caption, viewable). Read with
        the server grabbed: a walk of the window tree while the game and the window manager
        change it could miss the old window gone and the new one not yet listed."""
        found = []
        unknown = []
        self.d.dpy.grab_server()
        try:
            # The window manager's clients (minimised ones too), or the top-level windows.
            candidates = ([w.x for w in self.d.managed_windows()] if self.d.wm
                          else self.d.root.query_tree().children)
            for xwindow in candidates:
                window = Window(self.d, xwindow, menu=True)
                try:
                    viewable = window.viewable()
                    if not (viewable or self._state(xwindow) == ICONIC_STATE):
                        continue
                    if not self._of_the_game(xwindow):
                        continue
                    caption = window.caption()
                    if caption not in self.captions:
                        unknown.append(caption)
                        continue
                    found.append((window, caption, viewable))
                except XError:
                    pass
        finally:
            self.d.dpy.ungrab_server()
            self.d.dpy.flush()
        if unknown:
            self.fail("the game shows a window the description of the windows does not know, "
                      "captioned %r" % unknown[0])
        return found

    @staticmethod
    def _of_the_game(xwindow):
        """A window of the game's own, not one of its menus (they bypass the window manager)
        and not another program's."""
        if xwindow.get_attributes().override_redirect:
            return False
        wm_class = xwindow.get_wm_class()
        return wm_class is not None and wm_class[1] == GAME_WM_CLASS

    def kind(self, window, caption):
        """The letter of a shown window: by its caption where no other window has it, else
        by its looks."""
        sharing = WINDOWS.with_caption(caption)
        if len(sharing) == 1:
            return sharing[0]
        try:
            if window.id in self.run.victories:
                return "V"
            if self.d.pixels(*window.origin(), 3, 1)[0] == VICTORY_CORNER:
                self.run.victories.add(window.id)  # X reuses the ids of a run that ended
                self.victory_cards += 1
                return "V"
            return "Q" if Quiz.showing(window) else "T"
        except XError:
            return None

    def shown(self, present=None):
        """Viewable windows by kind."""
        kinds = {}
        for window, caption, viewable in self.present() if present is None else present:
            if viewable:
                kind = self.kind(window, caption)
                if kind:
                    kinds.setdefault(kind, []).append(window)
        return kinds

    def popup(self):
        return self.d._open_menu()

    # -- the checks -----------------------------------------------------------------------

    def fail(self, why):
        raise Failure(why)

    def check_process(self):
        """True while the game runs; False once it has ended well (and so must restart)."""
        code = self.d.game.poll()
        output = self.d.game_output() if code is not None else ""
        if code is not None or any(mark in output for mark in SANITIZER_MARKS):
            output = self.d.game_output()
            for mark in SANITIZER_MARKS:
                if mark in output:
                    self.fail("sanitizer report:\n" + output[-6000:])
            if code is not None and code < 0:
                self.fail("the game died of signal %d:\n%s" % (-code, output[-3000:]))
            if code:
                self.fail("the game exited with %d:\n%s" % (code, output[-3000:]))
            return False
        return True

    def check_screen(self):
        now = time.monotonic()
        run = self.run
        try:
            present = self.present()
            kinds = self.shown(present)
        except XError:
            return
        if present:
            run.window_seen = True
            run.last_window = now
        elif run.window_seen and now - run.last_window > NO_WINDOW_LIMIT:
            if self.d.exit_code(EXIT_GRACE) is None:
                self.fail("the game runs with no window for %.1f s"
                          % (time.monotonic() - run.last_window))
            self.slowest_ending = max(self.slowest_ending, time.monotonic() - run.last_window)
            self.check_process()
        elif not run.window_seen and now - run.started > START_WAIT:
            self.fail("the game showed no window within %.0f s" % START_WAIT)
        # A card once seen is timed while it is there, minimised or not.
        for window in kinds.get("V", []):
            run.victory_since.setdefault(window.id, now)
        there = {window.id for window, _, _ in present}
        for wid, since in run.victory_since.items():
            if wid in there and now - since > VICTORY_LIMIT:
                self.fail("a victory card stands for more than %.1f s" % VICTORY_LIMIT)
        # The title is what a window sharing its caption is taken for until it can be told.
        for kind in WINDOWS.letters():
            if kind != "T" and len(kinds.get(kind, [])) > 1:
                since = run.double_since.setdefault(kind, now)
                if now - since > DOUBLE_LIMIT:
                    self.fail("two %s windows shown: %s" % (kind, kinds[kind]))
            else:
                run.double_since.pop(kind, None)

    def watch(self, seconds):
        """Checks the process and screen for a while; False when the game has ended."""
        deadline = time.monotonic() + seconds
        while True:
            if not self.check_process():
                return False
            self.check_screen()
            if time.monotonic() >= deadline:
                return True
            time.sleep(0.03)

    # -- starting -------------------------------------------------------------------------

    def start(self):
        self.runs += 1
        self.run = Run(self.runs)
        if self.d.game is not None:
            self.d.game_log.close()
        self.d.start_game()
        if not wait_until(lambda: not self.check_process() or self.shown(), START_WAIT):
            self.fail("the game showed no window within %.0f s" % START_WAIT)

    def stop(self):
        if self.d.game is not None and self.d.game.poll() is None:
            os.killpg(self.d.game.pid, signal.SIGKILL)
            self.d.game.wait()

    # -- input ----------------------------------------------------------------------------

    def note(self, text):
        self.inputs += 1
        self.run.inputs.append("%7.2f %s" % (time.monotonic() - self.run.started, text))

    def any_window(self, kinds=None):
        shown = self.shown()
        choices = [(k, w) for k, ws in shown.items() for w in ws if kinds is None or k in kinds]
        return self.rng.choice(choices) if choices else (None, None)

    def key(self):
        r = self.rng.random()
        if r < 0.45:
            name = self.rng.choice(LETTERS)
        elif r < 0.85:
            name = self.rng.choice(NAMED_KEYS)
        else:
            name = None
        # A key typed into an open menu may close it and open its neighbour a moment later.
        self.keyed_in_menu = self.popup() is not None
        if name:
            self.note("key %s" % name)
            self.d.key(name, pause=self.rng.choice((0.0, 0.01, 0.05)))
            return
        letter = self.rng.choice("fisx")
        self.note("key Alt+%s" % letter)
        self.chord("Alt_L", letter)

    def chord(self, modifier, name):
        mod, code = self.d.keycode(modifier), self.d.keycode(name)
        for kind, c in ((X.KeyPress, mod), (X.KeyPress, code), (X.KeyRelease, code),
                        (X.KeyRelease, mod)):
            xtest.fake_input(self.d.dpy, kind, c)
        self.d.dpy.sync()

    def autorepeat(self):
        name = self.rng.choice(LETTERS + "\r ")
        name = {"\r": "Return", " ": "space"}.get(name, name)
        count = self.rng.randint(3, 15)
        self.note("autorepeat %s x%d" % (name, count))
        code = self.d.keycode(name)
        for _ in range(count):  # as X repeats a held key: presses and releases, quickly
            xtest.fake_input(self.d.dpy, X.KeyPress, code)
            xtest.fake_input(self.d.dpy, X.KeyRelease, code)
            self.d.dpy.flush()
            time.sleep(0.03)
        self.d.dpy.sync()

    def alt_f4(self):
        self.note("Alt+F4")
        self.chord("Alt_L", "F4")

    def click_point(self, kind, window):
        w, h = window.client_size()
        r = self.rng.random()
        if kind == "Q" and r < 0.5:
            k = self.rng.randrange(4)
            return "panel %d" % k, (Quiz.PANEL_LEFT + self.rng.randrange(2, Quiz.PANEL_WIDTH - 2),
                                    Quiz.PANEL_TOP + Quiz.PANEL_STEP * k
                                    + self.rng.randrange(2, Quiz.PANEL_HEIGHT - 2))
        if kind == "Q" and r < 0.7:
            return "Next", Quiz.NEXT
        if kind == "Q" and r < 0.8:
            return "Home", Quiz.HOME
        return "at", (self.rng.randrange(w), self.rng.randrange(h))

    def click(self):
        menu = self.popup()
        if menu is None and self.keyed_in_menu:
            # Between the menu a key closed and the one it opens no menu shows; a click then
            # goes to the menu that opens, not to what lies under it.
            menu = wait_until(self.popup, MENU_SWITCH_WAIT)
        self.keyed_in_menu = False
        if menu is not None and self.rng.random() < 0.7:
            mw, mh = menu.size()
            mx, my = menu.origin()
            x, y = mx + self.rng.randrange(mw), my + self.rng.randrange(mh)
            self.note("click in open menu at %d,%d" % (x, y))
            self.d.click(x, y)
            return
        kind, window = self.any_window()
        if window is None:
            return
        try:
            if WINDOWS[kind]["menus"] and self.rng.random() < 0.25:
                titles = window.menu_titles() if window.menu_height() else []
                if titles:
                    i = self.rng.randrange(len(titles))
                    self.note("click %s menu title %d" % (kind, i))
                    window.click_window(*titles[i])
                    return
            what, (x, y) = self.click_point(kind, window)
            asking = (what.startswith("panel") and menu is None
                      and self._colours(window) == [BLUE] * 4)
            look = self._look(window) if asking else None
            self.note("click %s %s %d,%d" % (kind, what, x, y))
            window.click(x, y)
        except XError:
            return
        if asking and self._on_top(window, x, y):
            self.expect_purple(window, look, what)

    def _colours(self, window):
        return [colour for colour, _ in Quiz.panels_of(window)]

    def _look(self, window):
        return b"".join(bytes(sum(row, ())) for k in range(4)
                        for row in Quiz.panel_pixels_of(window, k))

    def _on_top(self, window, x, y):
        """Whether the client point (x, y) of window is the topmost window there."""
        cx, cy = window.client_origin()
        px, py = cx + x, cy + y
        for child in reversed(self.d.root.query_tree().children):
            try:
                a = child.get_attributes()
                if a.map_state != X.IsViewable:
                    continue
                g = child.get_geometry()
                if g.x <= px < g.x + g.width + 2 * g.border_width and \
                        g.y <= py < g.y + g.height + 2 * g.border_width:
                    return child.id == window.id or any(
                        c.id == window.id for c in self.d._tree(child, 2))
            except XError:
                return False
        return False

    def expect_purple(self, window, look, what):
        def outcome():
            if not window.viewable():
                return "gone"
            colours = self._colours(window)
            if colours.count(PURPLE) == 1 and colours.count(BLUE) == 3:
                return colours.index(PURPLE)
            return None
        deadline = time.monotonic() + PURPLE_WAIT
        while time.monotonic() < deadline:
            try:
                result = outcome()
            except XError:
                return
            if result == "gone":
                return
            if result is not None:
                self.known[look] = result
                return
            if not self.watch(0.03):
                return
        self.fail("after a click on %s of a question no panel turned purple: %s"
                  % (what, self._colours(window)))

    def close_box(self):
        kind, window = self.any_window()
        if window is None:
            return
        self.note("close box of %s" % kind)
        window.close_box()

    def minimise(self):
        kind, window = self.any_window()
        if window is None:
            return
        self.note("minimise %s" % kind)
        window.minimise()

    def restore(self):
        iconic = [(w, c) for w, c, viewable in self.present() if not viewable]
        if not iconic:
            return
        window, caption = self.rng.choice(iconic)
        self.note("restore %s" % caption)
        event = protocol.event.ClientMessage(
            window=window.x, client_type=self.d.dpy.intern_atom("_NET_ACTIVE_WINDOW"),
            data=(32, [2, X.CurrentTime, 0, 0, 0]))
        self.d.root.send_event(event, event_mask=X.SubstructureRedirectMask
                               | X.SubstructureNotifyMask)
        self.d.dpy.flush()

    def card_flash(self):
        """A card chosen from a menu (Info > About), and closed again at once."""
        openers = [kind for kind in WINDOWS.letters() if WINDOWS.items_showing(kind)]
        kind, window = self.any_window(openers)
        if window is None or self.popup() is not None:
            return
        item, card = self.rng.choice(WINDOWS.items_showing(kind))
        title, row, rows = WINDOWS.item(kind, item)
        try:
            titles = window.menu_titles() if window.menu_height() else []
        except XError:
            return
        if len(titles) <= title:
            return
        self.note("%s on %s, then close it" % (item, kind))
        window.click_window(*titles[title])
        menu = wait_until(self.popup, 1.0)
        if menu is None:
            return
        try:
            self.d.click(*menu_item_point(menu, row, rows))
        except XError:
            return
        shown = wait_until(lambda: self.shown().get(card), 1.0)
        time.sleep(self.rng.choice((0.0, 0.02, 0.1)))
        if shown:
            shown[0].close_box()

    def busy_moment(self):
        """The game stopped for 100 ms while a few inputs queue up for it."""
        self.note("busy moment begins")
        with self.d.game_paused():
            for _ in range(self.rng.randint(2, 4)):
                self.rng.choice((self.key, self.close_box, self.click_blind, self.alt_f4))()
            self.d.dpy.flush()
            time.sleep(0.1)
        self.note("busy moment ends")

    def click_blind(self):
        """A click on a remembered place while the game cannot repaint: no check follows."""
        x, y = self.rng.randrange(640), self.rng.randrange(480)
        self.note("click at %d,%d" % (x, y))
        xtest.fake_input(self.d.dpy, X.MotionNotify, x=x, y=y)
        xtest.fake_input(self.d.dpy, X.ButtonPress, 1)
        xtest.fake_input(self.d.dpy, X.ButtonRelease, 1)

    def play(self):
        """A few questions answered as well as known, Next in between: games get won."""
        for _ in range(self.rng.randint(3, 30)):
            if time.monotonic() > self.deadline or self.popup() is not None:
                return
            quizzes = self.shown().get("Q", [])
            if len(quizzes) != 1:
                return
            window = quizzes[0]
            try:
                colours = self._colours(window)
                if colours.count(PURPLE) == 1:
                    self.note("click quiz Next (play)")
                    window.click(*Quiz.NEXT)
                    if not wait_until(lambda: self._colours(window) == [BLUE] * 4, 2.0):
                        return
                look = self._look(window)
                k = self.known.get(look, 0)
                x, y = (Quiz.PANEL_LEFT + Quiz.PANEL_WIDTH // 2,
                        Quiz.PANEL_TOP + Quiz.PANEL_STEP * k + Quiz.PANEL_HEIGHT // 2)
                if not self._on_top(window, x, y):
                    return
                self.note("click quiz panel %d (play)" % k)
                window.click(x, y)
            except XError:
                return
            self.expect_purple(window, look, "panel %d" % k)
            if not self.watch(0.0):
                return

    def one_input(self):
        wm = self.d.wm
        choices = [(self.key, 20), (self.autorepeat, 3), (self.click, 30), (self.close_box, 3),
                   (self.card_flash, 4), (self.busy_moment, 4), (self.play, 10),
                   (self.alt_f4, 2 if wm else 1), (self.minimise, 2 if wm else 0),
                   (self.restore, 4 if wm else 0)]
        action = self.rng.choices([a for a, _ in choices], [w for _, w in choices])[0]
        action()

    # -- the whole test -------------------------------------------------------------------

    def soak(self, seconds):
        self.deadline = time.monotonic() + seconds
        self.start()
        while time.monotonic() < self.deadline:
            try:
                self.one_input()
            except XError:
                pass  # a window went while the input was aimed at it
            if not self.watch(self.rng.choice((0.0, 0.02, 0.1, 0.3))):
                self.start()
        self.stop()


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary")
    parser.add_argument("--seed", type=int, default=None)
    length = parser.add_mutually_exclusive_group()
    length.add_argument("--seconds", type=float, default=60.0)
    length.add_argument("--minutes", type=float)
    parser.add_argument("--no-wm", action="store_true", help="no window manager")
    args = parser.parse_args(argv[1:])
    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(2 ** 32)
    seconds = args.minutes * 60 if args.minutes is not None else args.seconds
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("terminated"))
    faulthandler.register(signal.SIGUSR1)  # where it is, should it ever hang
    print("seed %d, %s, %.0f s" % (seed, "no window manager" if args.no_wm else "openbox",
                                   seconds), flush=True)
    untold = untold_windows()
    if untold:
        print("FAIL seed %d: %s" % (seed, untold))
        return 1
    started = time.monotonic()
    with Desktop(os.path.abspath(args.binary), wm=not args.no_wm) as d:
        monkey = Monkey(d, random.Random(seed))
        try:
            monkey.soak(seconds)
        except Failure as failure:
            monkey.stop()
            run = monkey.run
            print("FAIL seed %d, run %d of %d, %d inputs in all, after %.0f s: %s"
                  % (seed, run.number, monkey.runs, monkey.inputs,
                     time.monotonic() - started, failure))
            print("inputs of the failing run (%d):" % len(run.inputs))
            print("\n".join(run.inputs[-200:]))
            return 1
    print("PASS seed %d: %d runs, %d inputs, %d victory cards, %.0f s, 0 faults"
          % (seed, monkey.runs, monkey.inputs, monkey.victory_cards,
             time.monotonic() - started))
    if monkey.slowest_ending:
        print("slowest ending: %.1f s from the last window to the exit" % monkey.slowest_ending)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
