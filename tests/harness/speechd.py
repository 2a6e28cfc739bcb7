"""A private speech-dispatcher on a Session, whose one output module writes each utterance
down: the game's read-aloud voice heard from outside.

Its output module is a shell command: each utterance is written as a line
"say TIME RATE LANGUAGE TEXT" (TIME the wall clock in seconds, RATE the voice rate and
LANGUAGE the language the client set, as the module receives them), then "spoken" at a steady pace of `chars_per_second`, then marked
with a line "done TIME". speech-dispatcher stops that command when its client cancels, as it
stops a real voice, so an utterance cut off before its end has no "done". speech-dispatcher
needs a sound server even for this module, so the session's PulseAudio must be started first.
The service listens on the session's default socket ($XDG_RUNTIME_DIR/speech-dispatcher),
where a client finds it without being told.
"""

import os
import signal
import socket
import time

from harness.session import ServerFailed, wait_for

# Some 25 times a real voice's pace, so a row hardly waits for words; a row that shows a cut
# asks for a real voice's pace instead, so the cut lands while the words are still said.
FAST = 400
# The languages its module takes, as speech-dispatcher hands them on: lower-case ("pt-BR" is
# "pt-br"); one it lacks comes in the module's default encoding, not UTF-8.
LANGUAGES = ("en", "de", "fr", "es", "it", "pt-br", "pl")

_SPEAK = """#!/bin/sh
printf 'say %%s %%s %%s %%s\\n' "$(date +%%s.%%N)" "$2" "$3" "$1" >> %(log)s
n=${#1}
sleep "$((n / %(rate)d)).$(printf '%%03d' $((n %% %(rate)d * 1000 / %(rate)d)))"
printf 'done %%s\\n' "$(date +%%s.%%N)" >> %(log)s
"""


class Utterance:
    def __init__(self, at, rate, language, text):
        self.at, self.rate, self.language, self.text = at, rate, language, text
        self.ended = None  # when it was heard to its end; None if it was cut off

    @property
    def whole(self):
        return self.ended is not None

    def __eq__(self, other):
        return isinstance(other, Utterance) and (self.at, self.text) == (other.at, other.text)

    def __repr__(self):
        return "%r%s%s" % (self.text, "" if self.whole else " (cut off)", " in " + self.language if self.language != "en" else "")


def configure(session, log, chars_per_second=FAST, autospawn=True, default_rate=None):
    """Writes the user configuration that makes speech-dispatcher write its speech to `log`;
    with autospawn off, a client's attempt to start the service is refused; `default_rate`
    is the user's own rate (DefaultRate, -100 to 100)."""
    config = os.path.join(session.home, ".config")
    modules = os.path.join(config, "speech-dispatcher", "modules")
    os.makedirs(modules, exist_ok=True)
    speak = session.path("speak")
    with open(speak, "w") as f:
        f.write(_SPEAK % {"log": log, "rate": chars_per_second})
    os.chmod(speak, 0o755)
    with open(os.path.join(config, "speech-dispatcher", "speechd.conf"), "w") as f:
        f.write('AddModule "log" "sd_generic" "log.conf"\n'
                'DefaultModule log\nLanguageDefaultModule "en" "log"\n'
                + ("" if autospawn else "DisableAutoSpawn\n")
                + ("" if default_rate is None else "DefaultRate %d\n" % default_rate))
    with open(os.path.join(modules, "log.conf"), "w") as f:
        # One utterance a message: split only at a character no text holds.
        f.write('GenericExecuteSynth "%s \\\'$DATA\\\' \\\'$RATE\\\' \\\'$LANGUAGE\\\'"\n' % speak
                + 'GenericMaxChunkLength 10000\nGenericDelimiters "|"\n'
                + "".join('AddVoice "%s" "MALE1" "x"\nGenericLanguage "%s" "%s" "utf-8"\n'
                          % (code, code, code) for code in LANGUAGES))
    session.env["XDG_CONFIG_HOME"] = config


class SpeechService:
    """speech-dispatcher in the session, and what it has said."""

    def __init__(self, session, chars_per_second=FAST, timeout=20.0, autospawn=True,
                 default_rate=None):
        if session.pulse is None:
            raise ServerFailed("speech-dispatcher needs PulseAudio started first")
        self.session = session
        self.log = session.path("speech.log")
        open(self.log, "w").close()
        configure(session, self.log, chars_per_second, autospawn, default_rate)
        self.socket = os.path.join(session.runtime, "speech-dispatcher", "speechd.sock")
        self.start(timeout)

    def start(self, timeout=20.0):
        """Starts the service (again, after kill()); returns once it takes connections."""
        errors_path = self.session.path("speech-dispatcher.log")
        # In the foreground (-s), so closing the session stops it and its module; -t 0: it
        # never leaves by itself while no client is connected.
        with open(errors_path, "a") as errors:
            self.process = self.session.spawn(["speech-dispatcher", "-s", "-t", "0"],
                                              stderr=errors)
        wait_for(self.listening, timeout, "speech-dispatcher", self.process, errors_path)

    def listening(self):
        with socket.socket(socket.AF_UNIX) as probe:
            try:
                probe.connect(self.socket)
                return True
            except OSError:
                return False

    def stop_spawned(self):
        """Stops a service a client started (autospawn), which the session does not own."""
        pid_file = os.path.join(self.session.runtime, "speech-dispatcher", "pid",
                                "speech-dispatcher.pid")
        try:
            with open(pid_file) as f:
                pid = int(f.read().strip())
            if self.process.poll() is None and pid == self.process.pid:
                return
            os.kill(pid, signal.SIGTERM)
        except (OSError, ValueError):
            pass

    def kill(self):
        """Ends the service and its module at once (SIGKILL), as a crash does: its socket
        file stays behind, refusing connections."""
        os.killpg(self.process.pid, signal.SIGKILL)
        self.process.wait()

    def hang(self, hung=True):
        """Stops (SIGSTOP) or continues the service and its module: its socket stays."""
        os.killpg(self.process.pid, signal.SIGSTOP if hung else signal.SIGCONT)

    def utterances(self):
        heard = []
        with open(self.log, encoding="utf-8", errors="replace") as f:
            for line in f:
                words = line.rstrip("\n").split(" ", 4)
                if words[0] == "say" and len(words) >= 4:
                    heard.append(Utterance(float(words[1]), words[2], words[3],
                                           words[4] if len(words) > 4 else ""))
                elif words[0] == "done" and heard:
                    heard[-1].ended = float(words[1])
        return heard

    def wait(self, predicate, timeout, what):
        """The first true value of predicate(utterances) within timeout, or a failure that
        shows what was heard."""
        deadline = time.monotonic() + timeout
        while True:
            heard = self.utterances()
            value = predicate(heard)
            if value:
                return value
            if time.monotonic() > deadline:
                raise ServerFailed("%s; heard %s" % (what, heard))
            time.sleep(0.02)
