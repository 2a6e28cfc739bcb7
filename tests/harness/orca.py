"""The real screen reader Orca on a Session, with what it says written to a file.

speech-dispatcher runs with a configuration of its own (and the system's rules for saying
symbols) whose one output module is a shell command: each utterance is written as a line "say TEXT", then "spoken" at the listener's pace,
then marked with a line "done". speech-dispatcher stops that command when Orca interrupts, as
it stops a real voice, so an utterance cut off before its end has no "done": the transcript
tells what a listener heard whole from what was cut short. speech-dispatcher needs a sound
server even for this module, so the session's PulseAudio must be started first.

Orca runs once per user: it looks for other Orcas with `pgrep -u UID -x orca` and a second one
exits. Run as root, each Orca gets a PID namespace of its own (`unshare --pid`), where it is
alone whatever runs beside it, so sessions with Orca can run side by side; as any other user
they must take turns (tests/e2e/CMakeLists.txt says so for a non-root build).

Orca can be started with the session or later, quit and started again while the game runs:
speech-dispatcher and the transcript stay, so one transcript holds every Orca of the session.
"""

import collections
import os
import shutil
import time

from harness.session import ServerFailed, stop, wait_for

# How fast the listener "hears": characters a second, and the quiet that tells Orca is done.
Pace = collections.namedtuple("Pace", "rate quiet")
# Fast, for rows that check what is said and in what order: an utterance still lasts long
# enough for whatever comes next to cut it off (400 characters a second: 0.1 s for a city).
FAST = Pace(rate=400, quiet=0.25)
# A real voice's pace (about 180 words a minute), for rows where a cut-off is what is checked.
VOICE = Pace(rate=15, quiet=0.6)

# Orca alone in a PID namespace, so that its pgrep finds no other Orca.
OWN_NAMESPACE = os.geteuid() == 0 and shutil.which("unshare") is not None

_SPEAK = """#!/bin/sh
printf 'say %%s\\n' "$1" >> %(log)s
n=${#1}
sleep "$((n / %(rate)d)).$(printf '%%03d' $((n %% %(rate)d * 1000 / %(rate)d)))"
printf 'done\\n' >> %(log)s
"""

READY = "Screen reader on."


def _symbols():
    """The system's rules for saying symbols ("dash" for "-" at Orca's usual level), which a
    configuration of our own would otherwise go without: the transcript holds what a real
    voice is given."""
    try:
        with open("/etc/speech-dispatcher/speechd.conf") as f:
            return "".join(line for line in f if line.startswith("SymbolsPreproc"))
    except OSError:
        return ""


class Orca:
    """speech-dispatcher and Orca on the session's accessibility bus and display, and what
    Orca says. start=False sets up the speech only: start() starts Orca later."""

    def __init__(self, session, pace=FAST, start=True, timeout=60.0):
        if session.pulse is None or not session.env["DBUS_SESSION_BUS_ADDRESS"].startswith("unix:"):
            raise ServerFailed("Orca needs PulseAudio and the accessibility bus started first")
        self.session = session
        self.pace = pace
        self.process = None
        self.starts = 0
        self.log = session.path("speech.log")
        open(self.log, "w").close()
        config = os.path.join(session.home, ".config")
        modules = os.path.join(config, "speech-dispatcher", "modules")
        os.makedirs(modules)
        speak = session.path("speak")
        with open(speak, "w") as f:
            f.write(_SPEAK % {"log": self.log, "rate": pace.rate})
        os.chmod(speak, 0o755)
        with open(os.path.join(config, "speech-dispatcher", "speechd.conf"), "w") as f:
            f.write('AddModule "log" "sd_generic" "log.conf"\n'
                    'DefaultModule log\nLanguageDefaultModule "en" "log"\n'
                    + _symbols())
        with open(os.path.join(modules, "log.conf"), "w") as f:
            # One utterance a message: split only at a character no text holds.
            f.write('GenericExecuteSynth "%s \\\'$DATA\\\'"\n' % speak
                    + 'GenericMaxChunkLength 10000\nGenericDelimiters "|"\n'
                    + 'AddVoice "en" "MALE1" "x"\nGenericLanguage "en" "en" "utf-8"\n')
        session.env["XDG_CONFIG_HOME"] = config
        # In the foreground (-s), not as a daemon: a daemon leaves the session's process group,
        # so closing the session would leave it and its module running.
        with open(session.path("speech-dispatcher.log"), "w") as errors:
            session.spawn(["speech-dispatcher", "-s", "-t", "0"], stderr=errors)
        if start:
            self.start(timeout)

    def running(self):
        return self.process is not None and self.process.poll() is None

    def start(self, timeout=60.0, quiet=True):
        """Starts Orca and returns once it has said it is on and (unless told otherwise)
        fallen quiet. self.spawned is when it was started (time.monotonic()), self.ready_after
        the seconds from then to "Screen reader on."."""
        if self.running():
            raise ServerFailed("Orca is running already")
        self.starts += 1
        log = self.session.path("orca-%d.log" % self.starts)
        # Not told to replace another Orca: outside a namespace of its own that one may be
        # the user's.
        argv = ["orca"]
        if OWN_NAMESPACE:
            # Orca is the namespace's first process; when it ends, so does all it started.
            argv = ["unshare", "--pid", "--fork", "--kill-child", "--mount-proc", "--"] + argv
        mark = len(self.utterances())
        self.spawned = time.monotonic()
        with open(log, "w") as errors:
            self.process = self.session.spawn(argv, stdout=errors, stderr=errors)
        wait_for(lambda: any(text == READY for text, _ in self.utterances()[mark:]),
                 timeout, "orca", self.process, log)
        self.ready_after = time.monotonic() - self.spawned
        if quiet:
            self.wait_quiet()

    def quit(self, timeout=10.0):
        """Ends Orca as the desktop ends it when the user turns it off (SIGTERM, which Orca
        handles by shutting down)."""
        if not self.running():
            raise ServerFailed("Orca is not running")
        stop(self.process, grace=timeout)
        self.process = None

    def utterances(self):
        """Every utterance so far: (text, whole), whole False if it was cut off."""
        heard = []
        with open(self.log) as f:
            for line in f:
                line = line.rstrip("\n")
                if line.startswith("say "):
                    heard.append([line[4:].strip(), False])
                elif line == "done" and heard:
                    heard[-1][1] = True
        return [tuple(u) for u in heard]

    def _still_to_say(self):
        """Seconds the last utterance would still take if it has just begun: none once it is
        done, or when nothing has been said."""
        with open(self.log) as f:
            lines = f.read().splitlines()
        last = lines[-1] if lines else ""
        return len(last) / self.pace.rate if last.startswith("say ") else 0.0

    def wait_quiet(self, quiet=None, timeout=30.0):
        """Waits until Orca has said nothing for `quiet` seconds (the pace's, unless told), as
        a listener waits. An utterance cut off with nothing after it counts as over when it
        would have ended."""
        quiet = self.pace.quiet if quiet is None else quiet
        deadline = time.monotonic() + timeout
        last, since, hold = None, time.monotonic(), 0.0
        while time.monotonic() < deadline:
            size = os.path.getsize(self.log)
            if size != last:
                last, since, hold = size, time.monotonic(), self._still_to_say()
            elif time.monotonic() - since >= hold + quiet:
                return
            time.sleep(0.05)
        raise ServerFailed("Orca never fell quiet")
