"""A private session to run the game in from outside: an Xvfb display, openbox, a PulseAudio
server with a null sink, a session D-Bus with the accessibility bus on it.

A Session owns a temporary folder (HOME, XDG_RUNTIME_DIR and whatever the servers keep), the
environment a client of its servers needs, and every process it starts. Each process leads a
process group of its own and gets SIGTERM when the Python process that started it dies
(PR_SET_PDEATHSIG), even when that one is killed, so a CTest timeout leaves nothing behind;
close() stops them, newest first, and removes the folder. Sessions share nothing, so any
number can run side by side. Every wait for a server has a deadline.

Used by tests/e2e (desktop.py), tests/sound (soundserver.py) and bench/run.
"""

import ctypes
import os
import select
import shutil
import signal
import subprocess
import tempfile
import time

_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1
_SANITIZER_OPTIONS = ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS")


class ServerFailed(RuntimeError):
    pass


def _die_with_parent():
    # Runs in the child before exec.
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM)


def spawn(argv, **kwargs):
    """A process in a process group of its own that dies with this one."""
    return subprocess.Popen(argv, start_new_session=True, preexec_fn=_die_with_parent, **kwargs)


def stop(process, grace=3.0):
    """SIGTERM to the process's group, SIGKILL after grace seconds."""
    if process is None or process.poll() is not None:
        return
    try:
        os.killpg(process.pid, signal.SIGCONT)  # a stopped one could not act on SIGTERM
        os.killpg(process.pid, signal.SIGTERM)
        process.wait(grace)
    except ProcessLookupError:
        process.wait()
    except subprocess.TimeoutExpired:
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.wait()


def wait_for(predicate, timeout, what, process=None, log=None, interval=0.02):
    """Polls predicate() every `interval` seconds until it is true; ServerFailed when the
    deadline passes first or the process it waits on has ended."""
    deadline = time.monotonic() + timeout
    while not predicate():
        ended = process is not None and process.poll() is not None
        if ended or time.monotonic() > deadline:
            raise ServerFailed("%s %s%s" % (what, "exited" if ended else "did not come up",
                                            "; see " + log if log else ""))
        time.sleep(interval)


class Session:
    """A temporary folder, an environment for clients, and the servers started in it."""

    def __init__(self, prefix="globetrek-"):
        self.processes = []
        self.tmp = tempfile.mkdtemp(prefix=prefix)
        self.home = os.path.join(self.tmp, "home")
        self.runtime = os.path.join(self.tmp, "runtime")
        for path in (self.home, self.runtime):
            os.makedirs(path, mode=0o700)
        # The client library never starts a sound server of its own.
        client_conf = os.path.join(self.tmp, "pulse-client.conf")
        with open(client_conf, "w") as f:
            f.write("autospawn = no\n")
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.home,
            "XDG_RUNTIME_DIR": self.runtime,
            "DBUS_SESSION_BUS_ADDRESS": "disabled:",
            "LANG": "C.UTF-8",
            "PULSE_CLIENTCONFIG": client_conf,
            # No sound server unless one is started.
            "PULSE_SERVER": "unix:" + os.path.join(self.tmp, "no-pulse-here"),
        }
        for name in _SANITIZER_OPTIONS:
            if name in os.environ:
                self.env[name] = os.environ[name]
        self.pulse = None
        self.pulse_socket = self.path("pulse-native")
        self.pulse_log = self.path("pulseaudio.log")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def path(self, name):
        return os.path.join(self.tmp, name)

    def spawn(self, argv, **kwargs):
        """A process of this session, stopped by close(); quiet unless told otherwise."""
        kwargs.setdefault("env", self.env)
        kwargs.setdefault("stdout", subprocess.DEVNULL)
        kwargs.setdefault("stderr", subprocess.DEVNULL)
        process = spawn(argv, **kwargs)
        self.processes.append(process)
        return process

    def close(self, keep=False):
        """Stops every process; removes the folder unless kept (for its logs)."""
        for process in reversed(self.processes):
            stop(process)
        self.processes = []
        if not keep:
            shutil.rmtree(self.tmp, ignore_errors=True)

    # -- servers --------------------------------------------------------------------------

    def start_x(self, screen="1024x768x24", extra=(), timeout=20.0):
        """Xvfb on a display it picks free itself (-displayfd); sets DISPLAY."""
        log = self.path("xvfb.log")
        read_end, write_end = os.pipe()
        with open(log, "w") as errors:
            self.spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen,
                        "-nolisten", "tcp", "-noreset", *extra],
                       pass_fds=(write_end,), stderr=errors)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + timeout
        try:
            while not number.endswith(b"\n"):
                ready, _, _ = select.select([read_end], [], [],
                                            max(0.0, deadline - time.monotonic()))
                chunk = os.read(read_end, 16) if ready else b""
                if not chunk:
                    raise ServerFailed("Xvfb did not report a display; see " + log)
                number += chunk
        finally:
            os.close(read_end)
        self.env["DISPLAY"] = ":" + number.decode().strip()
        return self.env["DISPLAY"]

    def start_openbox(self, config_file):
        """openbox with this rc.xml; whether it is ready yet is for the caller to find out."""
        return self.spawn(["openbox", "--sm-disable", "--config-file", config_file])

    def start_pulse(self, sink="cap", modules=(), disable_shm=False, timeout=15.0):
        """PulseAudio with one null sink as its default, reachable only through a socket in
        this session's folder; sets PULSE_SERVER."""
        socket, log = self.pulse_socket, self.pulse_log
        env = dict(self.env)
        del env["PULSE_SERVER"]
        with open(log, "w") as errors:
            self.pulse = self.spawn(
                ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                 "--use-pid-file=no", "--realtime=no", "--high-priority=no",
                 "--log-target=stderr"] + (["--disable-shm=yes"] if disable_shm else [])
                + ["-L", "module-null-sink sink_name=" + sink]
                + [arg for module in modules for arg in ("-L", module)]
                + ["-L", "module-native-protocol-unix auth-anonymous=1 socket=" + socket],
                env=env, stderr=errors)
        wait_for(lambda: os.path.exists(socket), timeout, "pulseaudio", self.pulse, log)
        self.env["PULSE_SERVER"] = "unix:" + socket
        return self.pulse

    def hang_pulse(self, hung=True):
        """Stops (SIGSTOP) or continues the sound server: a hung server keeps its socket."""
        os.kill(self.pulse.pid, signal.SIGSTOP if hung else signal.SIGCONT)

    def start_accessibility_bus(self, timeout=10.0):
        """A session bus of this session's own, and on it the launcher of the accessibility
        bus, which starts its registry on demand; sets DBUS_SESSION_BUS_ADDRESS."""
        socket = self.path("session-bus")
        bus = self.spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                          "--address=unix:path=" + socket])
        wait_for(lambda: os.path.exists(socket), timeout, "dbus-daemon", bus)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + socket
        launcher = self.spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        buses = os.path.join(self.runtime, "at-spi")
        wait_for(lambda: os.path.isdir(buses) and os.listdir(buses), timeout,
                 "the accessibility bus", launcher)
