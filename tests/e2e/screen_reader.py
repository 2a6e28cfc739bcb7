"""The game as a screen reader meets it: through AT-SPI on a Desktop's accessibility bus.

A ScreenReader reads the game's windows and controls from the accessibility tree, presses
controls by their accessible actions and records the events the game announces. It sends
no input of its own: keys are typed by the Desktop, on the keyboard, as a blind player types
them.
"""

import os
import time

from desktop import Failure, check

GAME_APPLICATION = "globetrek"


class ScreenReader:
    EVENTS = ("object:property-change:accessible-name",
              "object:property-change:accessible-description",
              "object:property-change:accessible-value",
              "object:state-changed:checked")

    def __init__(self, desktop):
        check(desktop.accessibility, "the desktop has no accessibility bus")
        # libatspi finds the bus through the session bus, when it first needs it: so these
        # are set before pyatspi is imported. One desktop per test process.
        for name in ("DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "XDG_RUNTIME_DIR"):
            os.environ[name] = desktop.env[name]
        import pyatspi
        from gi.repository import GLib
        self.at = pyatspi
        self.context = GLib.MainContext.default()
        self.heard = []  # (event type, source role, source name, detail1), in order
        self._listener = self._hear
        for kind in self.EVENTS:
            pyatspi.Registry.registerEventListener(self._listener, kind)

    def _hear(self, event):
        try:
            self.heard.append((event.type, event.source.getRoleName(), event.source.name,
                               event.detail1))
        except Exception:  # the source went away before we looked
            pass

    def pump(self):
        """Delivers the events that have arrived."""
        while self.context.iteration(False):
            pass

    def wait(self, predicate, timeout, what):
        """The first true value of predicate(), pumping events meanwhile; fails with what()."""
        deadline = time.monotonic() + timeout
        while True:
            self.pump()
            try:
                value = predicate()
            except Exception:  # an object went away while we read it
                value = None
            if value:
                return value
            if time.monotonic() >= deadline:
                raise Failure(what() if callable(what) else what)
            time.sleep(0.02)

    # -- the tree -------------------------------------------------------------------------

    def application(self):
        for app in self.at.Registry.getDesktop(0):
            if app is not None and app.name == GAME_APPLICATION:
                return app
        return None

    def frames(self):
        """The game's shown top-level windows."""
        app = self.application()
        if app is None:
            return []
        return [frame for frame in app
                if frame is not None and self.has(frame, self.at.STATE_SHOWING)]

    def shown(self):
        """The shown frames' names, for a failure message; a frame that goes while it is read
        is left out."""
        shown = []
        for frame in self.frames():
            try:
                shown.append(frame.name)
            except Exception:
                pass
        return shown

    def has(self, accessible, state):
        return accessible.getState().contains(state)

    def actions(self, accessible):
        try:
            action = accessible.queryAction()
        except NotImplementedError:
            return []
        return [action.getName(i) for i in range(action.nActions)]

    def press(self, accessible):
        """Does what the control's Press action does, as a screen reader's "activate"."""
        names = self.actions(accessible)
        check("Press" in names, "%s has no Press action (%s)" % (self.describe(accessible), names))
        accessible.queryAction().doAction(names.index("Press"))

    def value(self, accessible):
        value = accessible.queryValue()
        return value.currentValue, value.minimumValue, value.maximumValue

    def children(self, accessible):
        return [child for child in accessible if child is not None]

    def describe(self, accessible, depth=0):
        """One line per object, as the tree is read: role, name, description, the states
        that matter here, actions and value; "(gone)" for an object that went meanwhile."""
        try:
            return self._describe(accessible, depth)
        except Exception:  # pyatspi raises whatever D-Bus gave it for a vanished object
            return "%s(gone)" % ("  " * depth)

    def _describe(self, accessible, depth):
        interesting = ("sensitive", "checked", "focused", "showing")
        states = [self.at.stateToString(s) for s in accessible.getState().getStates()]
        line = "%s[%s] %r" % ("  " * depth, accessible.getRoleName(), accessible.name)
        if accessible.description:
            line += " description=%r" % accessible.description
        line += " states=%s" % ",".join(s for s in states if s in interesting)
        if self.actions(accessible):
            line += " actions=%s" % ",".join(self.actions(accessible))
        try:
            line += " value=%g of %g..%g" % self.value(accessible)
        except NotImplementedError:
            pass
        return line

    def tree(self, accessible, depth=0, skip_roles=("menu bar",)):
        lines = [self.describe(accessible, depth)]
        for child in self.children(accessible):
            if child.getRoleName() not in skip_roles:
                lines += self.tree(child, depth + 1, skip_roles)
        return lines


class QuizScreen:
    """The quiz screen's controls, as the tree names them."""

    def __init__(self, reader, frame, home="Home", next="Next"):
        self.reader = reader
        self.frame = frame
        client = [c for c in reader.children(frame) if c.getRoleName() == "filler"]
        check(len(client) == 1, "the quiz frame has %d client areas" % len(client))
        self.controls = reader.children(client[0])
        buttons = [c for c in self.controls if c.getRoleName() == "push button"]
        self.home = self._one(buttons, home)
        self.next = self._one(buttons, next)
        self.panels = [b for b in buttons if b.name not in (home, next)]
        check(len(self.panels) == 4, "the quiz screen shows %d answer buttons: %s"
              % (len(self.panels), [b.name for b in self.panels]))
        labels = [c for c in self.controls if c.getRoleName() == "label"]
        check(len(labels) == 2, "the quiz screen has %d labels" % len(labels))
        self.question, self.country = labels
        sleighs = [c for c in self.controls if c.getRoleName() == "image"]
        check(len(sleighs) == 1, "the quiz screen has %d pictures" % len(sleighs))
        self.sleigh = sleighs[0]

    @staticmethod
    def _one(buttons, name):
        found = [b for b in buttons if b.name == name]
        check(len(found) == 1, "%d buttons named %s" % (len(found), name))
        return found[0]

    def marked(self):
        """Indexes of the panels that report themselves the right answer."""
        r = self.reader
        return [k for k, p in enumerate(self.panels)
                if r.has(p, r.at.STATE_CHECKED) or p.description]

    def tree(self):
        return self.reader.tree(self.frame)
