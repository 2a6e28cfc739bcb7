"""openbox on a session's X display, started and waited for until it manages windows.

Used by tests/e2e (desktop.py) and bench/run.
"""

import time

from Xlib import X, Xatom
from Xlib.error import XError

from harness.session import ServerFailed

DEFAULT_CONFIG = "/etc/xdg/openbox/rc.xml"


def _within(predicate, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            if predicate():
                return True
        except XError:
            pass
        time.sleep(0.01)
    return False


def start(session, dpy, config_file=DEFAULT_CONFIG, timeout=10.0):
    """Starts openbox in the session and returns once it frames a window; ServerFailed if it
    does not. openbox announces itself before it is ready, and a window mapped in that moment
    is never shown (seen here: about one start in twenty under load), so probe windows are
    mapped, one after another, until openbox frames one."""
    session.start_openbox(config_file)
    root = dpy.screen().root
    check_atom = dpy.intern_atom("_NET_SUPPORTING_WM_CHECK")
    if not _within(lambda: root.get_full_property(check_atom, Xatom.WINDOW), timeout):
        raise ServerFailed("openbox did not start")
    for _ in range(20):
        probe = root.create_window(0, 0, 10, 10, 0, X.CopyFromParent)
        probe.map()
        dpy.sync()
        framed = _within(lambda: probe.query_tree().parent.id != root.id, 0.5)
        probe.destroy()
        dpy.sync()
        if framed:
            return
    raise ServerFailed("openbox did not manage a window")
