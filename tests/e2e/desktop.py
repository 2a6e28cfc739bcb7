"""A private X desktop for driving the built game as a player would.

Each Desktop owns a session of tests/harness (an Xvfb display, optionally openbox, a PulseAudio
server and an accessibility bus, its own temporary HOME and XDG_RUNTIME_DIR), a working
directory and one run of the game. Everything it starts is stopped again on exit, also after a
failure.

Windows are found by caption, positions read from the X server, pixels read from the root
window, input made with XTest and windows closed as a close box does (WM_DELETE_WINDOW).
"""

import array
import contextlib
import json
import operator
import os
import shutil
import signal
import subprocess
import time

from Xlib import X, Xatom, display as xdisplay, protocol
from Xlib.error import XError
from Xlib.ext import xtest
from Xlib import XK

from harness import ABOUT_CAPTION, GAME_CAPTION  # noqa: F401 (the e2e scripts take them from here)
from harness import openbox
from harness import orca as orca_harness
from harness.orca import Orca
from harness.session import ServerFailed, Session

BLUE = (0, 0, 255)
PURPLE = (192, 0, 192)
CYAN = (0, 255, 255)
BLACK = (0, 0, 0)

SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SOUND = os.path.join(SOURCE_ROOT, "sound")  # the cues, copied beside the game as installed


class Failure(AssertionError):
    pass


class Windows:
    """The program's windows as the build described them (tests/support/window_description.h,
    the file GLOBETREK_WINDOWS names): by letter of the window notation, each window's kind,
    caption, client size and menus. Read when first asked, so listing the tests needs no build."""

    def __init__(self):
        self._windows = None

    def _all(self):
        if self._windows is None:
            path = os.environ.get("GLOBETREK_WINDOWS")
            check(path and os.path.isfile(path),
                  "GLOBETREK_WINDOWS names no description of the windows (%r): build the target "
                  "globetrek_windows and name its windows.json there" % path)
            with open(path) as f:
                self._windows = {w["letter"]: w for w in json.load(f)["windows"]}
        return self._windows

    def letters(self):
        return list(self._all())

    def __getitem__(self, letter):
        check(letter in self._all(), "the description of the windows has no window %s (it has %s)"
              % (letter, "".join(self._all())))
        return self._all()[letter]

    def captions(self):
        return {w["caption"] for w in self._all().values()}

    def with_caption(self, caption):
        return [letter for letter, w in self._all().items() if w["caption"] == caption]

    def outline(self, letter):
        """'File(mnuExit) Info(mnuAbout)': the menus by text, their items by name."""
        return " ".join("%s(%s)" % (m["text"], " ".join(i["name"] for i in m["items"]))
                        for m in self[letter]["menus"]) or "no menus"

    def item(self, letter, name):
        """(menu number, item number in that menu, the menu's number of items) of an item."""
        for m, menu in enumerate(self[letter]["menus"]):
            for i, item in enumerate(menu["items"]):
                if item["name"] == name:
                    return m, i, len(menu["items"])
        raise Failure("window %s has no menu item %s; its menus: %s"
                      % (letter, name, self.outline(letter)))

    def items_showing(self, letter):
        """The items of window letter's menus that show another window, as (item name, what
        it shows)."""
        return [(i["name"], i["shows"]) for m in self[letter]["menus"] for i in m["items"]
                if i["shows"]]

    def item_showing(self, letter, shown):
        """The name of the item of window letter's menus that shows window shown."""
        for name, shows in self.items_showing(letter):
            if shows == shown:
                return name
        raise Failure("no menu item of window %s shows window %s; its menus: %s"
                      % (letter, shown, self.outline(letter)))


WINDOWS = Windows()


def check(condition, message):
    """Fails with message, or with message() when it is callable: a message that reads a
    window is only made on failure, since on success the window may be gone."""
    if not condition:
        raise Failure(message() if callable(message) else message)


def wait_until(predicate, timeout, interval=0.01):
    """The first true value of predicate() within timeout seconds, else None."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            value = predicate()
        except XError:
            value = None  # a window went away while we looked at it
        if value:
            return value
        if time.monotonic() >= deadline:
            return None
        time.sleep(interval)


class Window:
    """One top-level window of the game, as the X server sees it."""

    def __init__(self, desktop, xwindow, menu=False):
        self.desktop = desktop
        self.x = xwindow
        self.menu = menu

    @property
    def id(self):
        return self.x.id

    def __eq__(self, other):
        return isinstance(other, Window) and other.id == self.id

    def __hash__(self):
        return self.id

    def __repr__(self):
        try:
            return "Window(0x%x %r)" % (self.id, self.caption())
        except XError:
            return "Window(0x%x, gone)" % self.id

    def caption(self):
        d = self.desktop.dpy
        name = self.x.get_full_property(d.intern_atom("_NET_WM_NAME"),
                                        d.intern_atom("UTF8_STRING"))
        if name is not None:
            value = name.value
            return value.decode("utf-8") if isinstance(value, bytes) else value
        value = self.x.get_wm_name()
        return value.decode("latin-1") if isinstance(value, bytes) else value

    def viewable(self):
        try:
            return self.x.get_attributes().map_state == X.IsViewable
        except XError:
            return False

    def size(self):
        g = self.x.get_geometry()
        return g.width, g.height

    def origin(self):
        """Root position of the window's own top-left pixel (menu bar included)."""
        t = self.desktop.root.translate_coords(self.x, 0, 0)
        return t.x, t.y

    def frame_extents(self):
        """(left, right, top, bottom) the window manager's frame adds, or zeros."""
        prop = self.x.get_full_property(self.desktop.dpy.intern_atom("_NET_FRAME_EXTENTS"),
                                        Xatom.CARDINAL)
        return tuple(prop.value) if prop is not None else (0, 0, 0, 0)

    def outer_origin(self):
        x, y = self.origin()
        left, _, top, _ = self.frame_extents()
        return x - left, y - top

    def menu_height(self):
        """Height of the menu bar, read from pixels: rows of the bar's own grey at the left
        edge, then at most one darker separator row. Zero for a window without menus."""
        if not self.menu:
            return 0
        if getattr(self, "_menu_height", None):
            return self._menu_height
        x0, y0 = self.origin()
        column = self.desktop.pixels(x0 + 2, y0, 1, 40)
        bar = column[0][0]
        if not (bar[0] == bar[1] == bar[2] and 0xD0 <= bar[0] <= 0xF8):
            return 0
        y = 0
        while y < 40 and column[y][0] == bar:
            y += 1
        if y < 40 and column[y][0][0] == column[y][0][1] == column[y][0][2] \
                and 0xA0 <= column[y][0][0] < bar[0]:
            y += 1
        self._menu_height = y
        return y

    def client_origin(self):
        """Root position of the client area's top-left (below the menu bar)."""
        x, y = self.origin()
        return x, y + self.menu_height()

    def client_size(self):
        w, h = self.size()
        return w, h - self.menu_height()

    def client_pixels(self, x, y, w, h):
        cx, cy = self.client_origin()
        return self.desktop.pixels(cx + x, cy + y, w, h)

    def client_pixel(self, x, y):
        return self.client_pixels(x, y, 1, 1)[0][0]

    def click(self, x, y, button=1):
        """A press and release at client-area position (x, y)."""
        cx, cy = self.client_origin()
        self.desktop.click(cx + x, cy + y, button)

    def click_window(self, x, y, button=1):
        """A press and release at window position (x, y), menu bar included."""
        ox, oy = self.origin()
        self.desktop.click(ox + x, oy + y, button)

    def close_box(self, flush=True):
        """What the frame's close box sends: WM_DELETE_WINDOW to the client window. Without
        flush it waits in the request queue, to reach the game together with what follows."""
        d = self.desktop.dpy
        event = protocol.event.ClientMessage(
            window=self.x, client_type=d.intern_atom("WM_PROTOCOLS"),
            data=(32, [d.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
        self.x.send_event(event, event_mask=X.NoEventMask)
        if flush:
            d.flush()

    def minimise(self):
        """Asks the window manager to iconify the window, as its minimise button does."""
        d = self.desktop.dpy
        event = protocol.event.ClientMessage(
            window=self.x, client_type=d.intern_atom("WM_CHANGE_STATE"),
            data=(32, [3, 0, 0, 0, 0]))  # IconicState
        self.desktop.root.send_event(
            event, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        d.flush()

    def active(self):
        """Whether the window manager names this window the active one."""
        prop = self.desktop.root.get_full_property(
            self.desktop.dpy.intern_atom("_NET_ACTIVE_WINDOW"), Xatom.WINDOW)
        return prop is not None and len(prop.value) and prop.value[0] == self.id

    def resize(self, width, height):
        self.x.configure(width=width, height=height)
        self.desktop.dpy.sync()

    def menu_titles(self):
        """Centres (window coordinates) of the menu bar's titles, left to right, found as runs
        of dark text pixels along the bar's middle rows."""
        if getattr(self, "_titles", None):
            return self._titles  # read once: a highlighted title would blur the runs later
        mh = self.menu_height()
        check(mh > 0, "%r has no menu bar" % self)
        w, _ = self.size()
        if mh <= 4 or w <= 0:
            return []  # another window lies over the bar's corner: nothing to read yet
        ox, oy = self.origin()
        rows = self.desktop.pixels(ox, oy + 2, w, mh - 4)
        dark = [any(sum(rows[r][c]) < 300 for r in range(len(rows))) for c in range(w)]
        titles, start, gap = [], None, 0
        for c, is_dark in enumerate(dark + [False] * 12):
            if is_dark:
                if start is None:
                    start = c
                gap, end = 0, c
            elif start is not None:
                gap += 1
                if gap > 8:  # wider than a letter gap: the title ended
                    titles.append(((start + end) // 2, mh // 2))
                    start = None
        self._titles = titles
        return titles


class Desktop:
    """An X server, optionally a window manager and a sound server, and the game on them."""

    def __init__(self, binary, wm=True, sound="bells", pulse=False, accessibility=False,
                 orca=False, orca_pace=orca_harness.FAST, orca_later=False):
        self.binary = binary
        self.wm = wm
        self.sound = sound      # "bells" (every cue of sound/), "none" (no sound folder) or "corrupt"
        self.pulse = pulse or orca  # a real PulseAudio server with a null sink
        self.accessibility = accessibility or orca  # a session bus with the AT-SPI bus on it
        self.orca = orca        # the screen reader Orca, its speech written down (self.speech)
        self.orca_pace = orca_pace    # how fast its listener hears (harness.orca.FAST, VOICE)
        self.orca_later = orca_later  # Orca not started yet: self.speech.start() starts it
        self.session = None
        self.game = None
        self.dpy = None

    # -- setting up and tearing down ------------------------------------------------------

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self._teardown()
            raise
        return self

    def __exit__(self, *exc):
        self._teardown()
        return False

    def _spawn(self, argv, **kwargs):
        return self.session.spawn(argv, **kwargs)

    def _start(self):
        self.session = Session("globetrek-e2e-")
        self.tmp, self.home, self.runtime = self.session.tmp, self.session.home, self.session.runtime
        self.env = self.session.env
        self.cwd = os.path.join(self.tmp, "cwd")
        os.makedirs(self.cwd, mode=0o700)
        if self.sound == "bells":
            shutil.copytree(SOUND, os.path.join(self.cwd, "sound"))
        elif self.sound == "corrupt":
            os.makedirs(os.path.join(self.cwd, "sound"))
            with open(os.path.join(self.cwd, "sound", "sbells.wav"), "wb") as f:
                f.write(b"RIFF\x24\x00\x00\x00WAVEfmt " + os.urandom(300))

        try:
            self.session.start_x()
            self.dpy = xdisplay.Display(self.env["DISPLAY"])
            self.root = self.dpy.screen().root
            check(self.dpy.has_extension("XTEST"), "Xvfb has no XTEST")
            if self.wm:
                openbox.start(self.session, self.dpy, self._openbox_config())
            if self.pulse:
                self.session.start_pulse(disable_shm=True)
            if self.accessibility:
                self.session.start_accessibility_bus()
            if self.orca:
                # Orca turns the game's accessibility on, also when it starts after the game.
                self.speech = Orca(self.session, pace=self.orca_pace, start=not self.orca_later)
                if "ASAN_OPTIONS" in self.env:
                    # Whole stacks for the leaks, slow as they are, so that the suppression of
                    # Qt's leak of key events kept for the reader (tests/sanitizers/lsan.supp)
                    # finds its frame: the default fast stacks stop inside Qt.
                    self.env["ASAN_OPTIONS"] += ":fast_unwind_on_malloc=0"
            elif self.accessibility:
                self.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        except ServerFailed as failure:
            raise Failure(str(failure))

    def _openbox_config(self):
        # The desktop's own configuration, but a window that asks for no place of its own is
        # centred: openbox's smart placement would put the first window at 0,0 anyway, and a
        # window at the top-left would then prove nothing.
        with open(openbox.DEFAULT_CONFIG) as f:
            config = f.read()
        rule = ('<applications><application class="*"><position force="no">'
                '<x>center</x><y>center</y></position></application>')
        check("<applications>" in config, "openbox's rc.xml has no applications section")
        path = os.path.join(self.tmp, "openbox-rc.xml")
        with open(path, "w") as f:
            f.write(config.replace("<applications>", rule, 1))
        return path

    def hang_pulse(self, hung=True):
        """Stops (SIGSTOP) or continues the sound server: a hung server keeps its socket."""
        self.session.hang_pulse(hung)

    def _teardown(self):
        if self.dpy is not None:
            try:
                self.dpy.close()
            except Exception:
                pass
            self.dpy = None
        if getattr(self, "game_log", None):
            self.game_log.close()
        if getattr(self, "session", None):
            self.session.close()

    # -- the game -------------------------------------------------------------------------

    def start_game(self, *options):
        self.game_log = open(os.path.join(self.tmp, "game.log"), "w+b")
        self.game = self._spawn([self.binary, *options], cwd=self.cwd, env=self.env,
                                stdout=self.game_log, stderr=subprocess.STDOUT)
        return self.game

    def game_output(self):
        self.game_log.flush()
        self.game_log.seek(0)
        return self.game_log.read().decode(errors="replace")

    def game_state(self):
        code = self.game.poll()
        if code is None:
            return "the program is running"
        return "the program ended with %s:\n%s" % (code, self.game_output())

    def exit_code(self, timeout):
        """The game's exit code if it ends within timeout seconds, else None."""
        try:
            return self.game.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def expect_exit(self, why, timeout=5.0):
        code = self.exit_code(timeout)
        check(code is not None, "the program should have ended: " + why)
        check(code == 0, "the program ended with %s (expected 0): %s\n%s"
              % (code, why, self.game_output()))

    def expect_running(self, why, seconds=1.0):
        code = self.exit_code(seconds)
        check(code is None, "the program ended (code %s) but should run on: %s\n%s"
              % (code, why, self.game_output()))

    # -- windows --------------------------------------------------------------------------

    def _tree(self, window, depth):
        try:
            children = window.query_tree().children
        except XError:
            return
        for child in children:
            yield child
            if depth > 1:
                yield from self._tree(child, depth - 1)

    def windows(self, caption, menu=False):
        """Shown windows of the game with this caption."""
        found = []
        for xwindow in self._tree(self.root, 3):  # openbox puts clients two levels down
            window = Window(self, xwindow, menu)
            try:
                if window.caption() == caption and window.viewable():
                    found.append(window)
            except XError:
                pass
        return found

    def managed_windows(self):
        """The windows the window manager lists as its clients."""
        prop = self.root.get_full_property(self.dpy.intern_atom("_NET_CLIENT_LIST"),
                                           Xatom.WINDOW)
        return [Window(self, self.dpy.create_resource_object("window", w))
                for w in (prop.value if prop is not None else [])]

    def wait_window(self, caption, menu=False, timeout=10.0, settle=True):
        """The one shown window with this caption, once it has appeared (and stopped moving)."""
        def one():
            shown = self.windows(caption, menu)
            return len(shown) == 1 and shown
        found = wait_until(one, timeout)
        check(found, "no single window %r appeared; shown: %s"
              % (caption, self.windows(caption)))
        window = found[0]
        if settle:
            self.settle(window)
        return window

    def wait_gone(self, caption, timeout=5.0):
        check(wait_until(lambda: not self.windows(caption), timeout),
              "window %r did not go" % caption)

    def settle(self, window, quiet=0.3, timeout=5.0):
        """Waits until the window's place, size and look have stayed the same for a while."""
        def look():
            try:
                w, h = window.size()
                return window.origin(), (w, h), hash(self.pixels(*window.origin(), w, h, flat=True))
            except XError:
                return None
        last, since = look(), time.monotonic()
        deadline = since + timeout
        while time.monotonic() < deadline:
            time.sleep(0.05)
            now = look()
            if now != last:
                last, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                return
        raise Failure("%r did not settle" % window)

    def _open_menu(self):
        """A shown menu: an override-redirect window of some size."""
        for xwindow in self.root.query_tree().children:
            attributes = xwindow.get_attributes()
            if attributes.override_redirect and attributes.map_state == X.IsViewable:
                g = xwindow.get_geometry()
                if g.width > 10 and g.height > 10:
                    return Window(self, xwindow)
        return None

    def popup(self, timeout=3.0):
        """The menu that has just opened."""
        menu = wait_until(self._open_menu, timeout)
        check(menu, "no menu opened")
        self.settle(menu, quiet=0.15)
        return menu

    def choose(self, window, letter, item):
        """Clicks the title of the menu that holds the item named item of window letter (in
        the description of the windows), then the item."""
        title_index, item_index, items = WINDOWS.item(letter, item)
        check(wait_until(lambda: not self._open_menu(), 3.0), "a menu is still open")
        titles = window.menu_titles()
        check(len(titles) > title_index, "menu bar of %r shows %d titles" % (window, len(titles)))
        window.click_window(*titles[title_index])
        self.click(*menu_item_point(self.popup(), item_index, items))

    # -- pixels and input -----------------------------------------------------------------

    def pixels(self, x, y, w, h, flat=False):
        """Root-window pixels as rows of (r, g, b) tuples, or the raw bytes when flat."""
        image = self.root.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF)
        data = image.data
        if flat:
            return bytes(data)
        rows = []
        for r in range(h):
            base = r * w * 4
            rows.append([(data[base + 4 * c + 2], data[base + 4 * c + 1], data[base + 4 * c])
                         for c in range(w)])
        return rows

    def pixel_values(self, x, y, w, h):
        """Root-window pixels as rows of 0xRRGGBB numbers."""
        values = array.array("I", self.root.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF).data)
        check(values.itemsize == 4 and len(values) == w * h, "unexpected image format")
        return [[v & 0xFFFFFF for v in values[r * w:(r + 1) * w]] for r in range(h)]

    def move_pointer(self, x, y):
        xtest.fake_input(self.dpy, X.MotionNotify, x=x, y=y)
        self.dpy.sync()

    def click(self, x, y, button=1):
        self.move_pointer(x, y)
        time.sleep(0.02)
        xtest.fake_input(self.dpy, X.ButtonPress, button)
        self.dpy.sync()
        time.sleep(0.02)
        xtest.fake_input(self.dpy, X.ButtonRelease, button)
        self.dpy.sync()

    @contextlib.contextmanager
    def game_paused(self):
        """Stops the game's process for the time of the block, as a busy moment does: what is
        sent meanwhile reaches it as one batch of events."""
        os.kill(self.game.pid, signal.SIGSTOP)
        try:
            yield
        finally:
            os.kill(self.game.pid, signal.SIGCONT)

    def keycode(self, name):
        code = self.dpy.keysym_to_keycode(XK.string_to_keysym(name))
        check(code, "no key %r" % name)
        return code

    def tap(self, name):
        """A press and release of one key, queued with no pause and not flushed."""
        code = self.keycode(name)
        xtest.fake_input(self.dpy, X.KeyPress, code)
        xtest.fake_input(self.dpy, X.KeyRelease, code)

    def key(self, name, pause=0.02):
        """Presses and releases one key, named as in X (e.g. 'Return', 'a', 'F10')."""
        code = self.keycode(name)
        xtest.fake_input(self.dpy, X.KeyPress, code)
        self.dpy.sync()
        time.sleep(pause)
        xtest.fake_input(self.dpy, X.KeyRelease, code)
        self.dpy.sync()


def menu_item_point(menu, index, items):
    """The root position of the middle of item number index of an open menu of so many
    items: they share the menu's height equally, apart from its thin frame."""
    w, h = menu.size()
    x, y = menu.origin()
    return x + w // 2, int(y + 1 + (h - 2) / items * (index + 0.5))


# -- the game's screens ------------------------------------------------------------------

def next_screen(desktop, previous, menu, timeout=10.0, settle=True, caption=GAME_CAPTION):
    """The game window that takes over from `previous` (a Window, or None at start-up): a
    window with the game's caption (in the game's language) that was not there before, once it
    is the only one (and, with settle, once it has stopped changing)."""
    def only_new():
        shown = desktop.windows(caption, menu)
        return len(shown) == 1 and shown[0] != previous and shown[0]
    window = wait_until(only_new, timeout)
    check(window, lambda: "no new game window replaced %r within %s s; shown: %s; %s"
          % (previous, timeout, desktop.windows(caption), desktop.game_state()))
    if settle:
        desktop.settle(window)
    return window


def title_screen(desktop, previous=None, timeout=10.0, settle=True, caption=GAME_CAPTION):
    """The title screen that takes over from `previous`; once settled, it must not be the
    quiz screen, which has the same caption and menu bar."""
    window = next_screen(desktop, previous, menu=True, timeout=timeout, settle=settle, caption=caption)
    check(not settle or not Quiz.showing(window), "expected the title screen, saw the quiz")
    return window


def check_at_top_left(window, client_size):
    check(window.outer_origin() == (0, 0),
          "%r: outer top-left at %s, frame extents %s, expected (0, 0)"
          % (window, window.outer_origin(), window.frame_extents()))
    check(window.client_size() == client_size,
          "%r: client area %s (menu bar %d px), expected %s"
          % (window, window.client_size(), window.menu_height(), client_size))


def _dominant(pixels):
    counts = {}
    for row in pixels:
        for p in row:
            counts[p] = counts.get(p, 0) + 1
    colour = max(counts, key=counts.get)
    total = sum(counts.values())
    return colour, total - counts[colour]


def sleigh_place(right_answers):
    """Client position of the sleigh's top-left after so many right answers: the design's
    twips, 15 to a pixel, rounded to the nearest pixel."""
    return (int((120 + 245 * right_answers) / 15 + 0.5),
            int((1200 + 115 * right_answers) / 15 + 0.5))


class Quiz:
    """The quiz screen, read through its pixels and played with the mouse."""

    PANEL_LEFT, PANEL_TOP, PANEL_WIDTH, PANEL_HEIGHT, PANEL_STEP = 440, 24, 145, 25, 40
    NEXT = (488 + 40, 200 + 16)
    HOME = (24 + 32, 368 + 12)
    SLEIGH_WIDTH, SLEIGH_HEIGHT = 187, 73
    WINNING_RIGHT_ANSWERS = 24

    def __init__(self, desktop, window):
        self.desktop = desktop
        self.window = window
        self.right_answers = 0
        self.known = {}     # how a question's panels look -> its right panel
        x, y = sleigh_place(0)
        self.sleigh = self._sample(x, y, 0)

    @classmethod
    def panel_pixels_of(cls, window, k):
        """The inside of panel k, its one-pixel border left out."""
        return window.client_pixels(cls.PANEL_LEFT + 1, cls.PANEL_TOP + cls.PANEL_STEP * k + 1,
                                    cls.PANEL_WIDTH - 2, cls.PANEL_HEIGHT - 2)

    @classmethod
    def panels_of(cls, window):
        """For each panel, its ground colour and how many pixels differ from it (the text)."""
        return [_dominant(cls.panel_pixels_of(window, k)) for k in range(4)]

    @classmethod
    def showing(cls, window):
        """Whether the window shows the quiz screen's first panel."""
        return _dominant(cls.panel_pixels_of(window, 0))[0] in (BLUE, PURPLE)

    def panel_pixels(self, k):
        return self.panel_pixels_of(self.window, k)

    def panels(self):
        return self.panels_of(self.window)

    def colours(self):
        return [colour for colour, _ in self.panels()]

    def check_asking(self, why):
        panels = self.panels()
        check(all(colour == BLUE for colour, _ in panels),
              "%s: panels should all be blue, are %s" % (why, [c for c, _ in panels]))
        check(all(text > 30 for _, text in panels),
              "%s: every panel should show a city; non-blue pixels per panel: %s"
              % (why, [t for _, t in panels]))

    def _look(self):
        return b"".join(bytes(sum(row, ())) for k in range(4) for row in self.panel_pixels(k))

    def answer(self, k):
        """Clicks panel k. Returns the panel that turned purple, or None when the quiz
        screen went away instead (the game was won)."""
        self.clicked_at = time.monotonic()  # the victory card's timer starts after this
        self.clicked_wall = time.time()  # the same, on the clock the speech log keeps
        self.window.click(self.PANEL_LEFT + self.PANEL_WIDTH // 2,
                          self.PANEL_TOP + self.PANEL_STEP * k + self.PANEL_HEIGHT // 2)

        def outcome():
            if not self.window.viewable():
                return "gone"
            colours = self.colours()
            if colours.count(PURPLE) == 1 and colours.count(BLUE) == 3:
                return colours.index(PURPLE) + 1
            return None
        result = wait_until(outcome, 5.0)
        check(result, lambda: "after a click on panel %d no single panel turned purple: %s"
              % (k, self.colours()))
        if result == "gone":
            return None
        return result - 1

    def next(self):
        self.window.click(*self.NEXT)
        # The panels' colours and texts change in one handler and so in one repaint.
        check(wait_until(lambda: self.colours() == [BLUE] * 4, 5.0),
              lambda: "Next did not bring four blue panels back: %s" % self.colours())

    def home(self):
        self.window.click(*self.HOME)

    def answer_right(self):
        """Answers questions until one is answered right (pressing Next in between), using
        what earlier answers showed. Returns False when that answer won the game."""
        while True:
            look = self._look()
            k = self.known.get(look, 0)
            purple = self.answer(k)
            if purple is None:
                self.right_answers += 1
                return False
            self.known[look] = purple
            if purple == k:
                self.right_answers += 1
                if self.right_answers == self.WINNING_RIGHT_ANSWERS:
                    # The winning answer may be painted before the screen goes.
                    return not wait_until(lambda: not self.window.viewable(), 5.0)
                return True
            self.next()

    def play_to_victory(self):
        """Plays on until the game is won, checking the sleigh after every right answer."""
        while True:
            if self.right_answers and self.colours().count(PURPLE) == 1:
                self.next()
            if not self.answer_right():
                check(self.right_answers == self.WINNING_RIGHT_ANSWERS,
                      "the game was won after %d right answers" % self.right_answers)
                return
            check(self.right_answers < self.WINNING_RIGHT_ANSWERS,
                  "%d right answers did not win the game" % self.right_answers)
            self.check_sleigh()

    # The sleigh is found by matching the picture seen at its starting place: its transparent
    # parts show a different piece of map at each place, so only the exact place matches all
    # of the sleigh's own pixels.
    _SEARCH = 3

    def _sample(self, x, y, margin):
        cx, cy = self.window.client_origin()
        return self.desktop.pixel_values(cx + x - margin, cy + y - margin,
                                         self.SLEIGH_WIDTH + 2 * margin,
                                         self.SLEIGH_HEIGHT + 2 * margin)

    def sleigh_at(self, x, y):
        """Where, within a few pixels of (x, y), the sleigh's picture is."""
        m = self._SEARCH
        area = self._sample(x, y, m)
        scores = {}
        for dy in range(-m, m + 1):
            for dx in range(-m, m + 1):
                scores[(x + dx, y + dy)] = sum(
                    sum(map(operator.eq, area[r + m + dy][m + dx:m + dx + self.SLEIGH_WIDTH], ref))
                    for r, ref in enumerate(self.sleigh))
        return max(scores, key=scores.get)

    def check_sleigh(self):
        expected = sleigh_place(self.right_answers)
        found = self.sleigh_at(*expected)
        check(found == expected, "after %d right answers the sleigh is at %s, expected %s"
              % (self.right_answers, found, expected))
