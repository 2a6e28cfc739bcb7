#!/usr/bin/env python3
"""How the built game meets a desktop, checked from outside.

    desktop_checks.py GLOBETREK DESKTOP_ENTRY wm_class   the title screen's WM_CLASS is the
                                                         entry's id and its StartupWMClass
    desktop_checks.py GLOBETREK DESKTOP_ENTRY wayland    on Weston alone (no XWayland, DISPLAY
                                                         naming no server) the title screen
                                                         is shown, under the entry's id
    desktop_checks.py GLOBETREK DESKTOP_ENTRY actions    the entry passes desktop-file-validate
                                                         and the program takes the options of
                                                         each of its Exec lines

DESKTOP_ENTRY is the entry as installed or its template (packaging/globetrek.desktop.in): its
file name up to ".desktop" is the id. Exits 0 when the check holds, 1 with the reason.
It finds tests/harness through PYTHONPATH=tests, which CTest sets.
"""

import os
import re
import subprocess
import sys
import time

from harness import GAME_CAPTION
from harness.session import ServerFailed, Session, wait_for


class Failure(Exception):
    pass


def entry_id_and_wm_class(entry):
    desktop_id = re.sub(r"\.desktop(\.in)?$", "", os.path.basename(entry))
    with open(entry) as f:
        wm_class = re.findall(r"^StartupWMClass=(.*)$", f.read(), re.M)
    if wm_class != [desktop_id]:
        raise Failure("%s: StartupWMClass is %s, expected the entry's id %r"
                      % (entry, wm_class or "missing", desktop_id))
    return desktop_id


def game_cwd(session):
    cwd = session.path("cwd")
    os.makedirs(cwd)
    return cwd


def check_wm_class(binary, desktop_id):
    from Xlib import display as xdisplay
    with Session("globetrek-wm-class-") as session:
        session.start_x()
        game = session.spawn([binary], cwd=game_cwd(session))
        dpy = xdisplay.Display(session.env["DISPLAY"])
        try:
            def title():
                for window in dpy.screen().root.query_tree().children:
                    name = window.get_wm_name()
                    if (name.decode("latin-1") if isinstance(name, bytes) else name) == GAME_CAPTION:
                        return window
                return None
            try:
                wait_for(title, 30.0, "the title screen", game)
            except ServerFailed as failure:
                raise Failure(str(failure))
            wm_class = title().get_wm_class()
        finally:
            dpy.close()
    if wm_class is None or wm_class[1] != desktop_id:
        raise Failure("the title screen's WM_CLASS is %s; a dock matches its class against "
                      "the desktop entry %r" % (wm_class, desktop_id))
    print("WM_CLASS %s matches the desktop entry %s.desktop" % (wm_class, desktop_id))


def check_wayland(binary, desktop_id):
    with Session("globetrek-wayland-") as session:
        env = dict(session.env, WAYLAND_DISPLAY="globetrek-wayland")
        socket = os.path.join(session.runtime, env["WAYLAND_DISPLAY"])
        with open(session.path("weston.log"), "w") as log:
            weston = session.spawn(["weston", "--backend=headless-backend.so", "--no-config",
                                    "--shell=kiosk-shell.so", "--idle-time=0",
                                    "--socket=" + env["WAYLAND_DISPLAY"]],
                                   env=env, stdout=log, stderr=subprocess.STDOUT)
            try:
                wait_for(lambda: os.path.exists(socket), 20.0, "weston", weston)
            except ServerFailed as failure:
                raise Failure(str(failure))
        # An X display nobody serves, as on a Wayland desktop without XWayland. The client
        # library's protocol log shows what the game asks of the compositor.
        free = next(n for n in range(900 + os.getpid() % 9000, 99999)
                    if not os.path.exists("/tmp/.X11-unix/X%d" % n))
        env.update(DISPLAY=":%d" % free, WAYLAND_DEBUG="client")
        log_path = session.path("game.log")
        with open(log_path, "w") as log:
            game = session.spawn([binary], cwd=game_cwd(session), env=env,
                                 stdout=log, stderr=subprocess.STDOUT)

        def protocol():
            with open(log_path, errors="replace") as f:
                return f.read()

        def title_shown():
            # The title screen is up once its toplevel, named by the caption, has been
            # configured by the compositor and given a picture.
            text = protocol()
            named = text.find('set_title("%s")' % GAME_CAPTION)
            configured = text.find("ack_configure", named)
            return named >= 0 and configured >= 0 and re.search(
                r"wl_surface@\d+\.attach\(wl_buffer@", text[configured:])

        deadline = time.monotonic() + 30.0
        while not title_shown():
            if game.poll() is not None or time.monotonic() > deadline:
                lines = [l for l in protocol().splitlines() if not l.startswith("[")]
                raise Failure("no title screen on Wayland (%s); the game said: %s" % (
                    "the game ended with %s" % game.returncode if game.poll() is not None
                    else "not within 30 s", lines[-5:] or "nothing"))
            time.sleep(0.1)
        app_id = re.findall(r'set_app_id\("([^"]*)"\)', protocol())
        time.sleep(1.0)
        if game.poll() is not None:
            raise Failure("the game ended (%s) after showing its title screen"
                          % game.returncode)
    if app_id != [desktop_id]:
        raise Failure("on Wayland the app id is %r, the desktop entry is %r"
                      % (app_id, desktop_id))
    print("title screen shown on Wayland alone, app id %r" % app_id)


def check_actions(binary, entry):
    import shlex
    import tempfile
    with open(entry) as f:
        text = f.read()
    with tempfile.TemporaryDirectory(prefix="globetrek-entry-") as work:
        written = os.path.join(work, os.path.basename(entry).replace(".desktop.in", ".desktop"))
        with open(written, "w") as f:
            f.write(text.replace("@GLOBETREK_DATA_DIR@", "/usr/share/globetrek"))
        result = subprocess.run(["desktop-file-validate", written], capture_output=True, text=True)
        if result.returncode != 0 or result.stdout.strip():
            raise Failure("desktop-file-validate: %s" % (result.stdout + result.stderr).strip())
        actions = re.findall(r"^Actions=(.*)$", text, re.M)
        execs = re.findall(r"^Exec=(.*)$", text, re.M)
        if not actions or len(execs) != 1 + len([a for a in actions[0].split(";") if a]):
            raise Failure("expected the entry's Exec and one per action, found %s for actions %s"
                          % (execs, actions))
        for line in execs:
            # The options as the desktop passes them; --version makes the program answer
            # and leave once it has taken them.
            argv = [binary] + shlex.split(line)[1:] + ["--version"]
            result = subprocess.run(argv, capture_output=True, text=True, timeout=10,
                                    env=dict(os.environ, DISPLAY=":999"))
            if result.returncode != 0:
                raise Failure("Exec=%s: the program refused its options (%d): %s"
                              % (line, result.returncode, result.stderr.strip()))
            print("Exec=%s: options taken" % line)


def main(argv):
    if len(argv) != 4 or argv[3] not in ("wm_class", "wayland", "actions"):
        print(__doc__, file=sys.stderr)
        return 2
    binary, entry, check = os.path.abspath(argv[1]), argv[2], argv[3]
    try:
        desktop_id = entry_id_and_wm_class(entry)
        if check == "actions":
            check_actions(binary, entry)
        else:
            (check_wm_class if check == "wm_class" else check_wayland)(binary, desktop_id)
    except Failure as failure:
        print("FAIL %s: %s" % (check, failure))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
