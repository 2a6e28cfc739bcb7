"""The real screen reader Orca on a Session, with what it says written to a file.

speech-dispatcher runs with a configuration of its own whose one output module is a shell
command: each utterance is written as a line "say TEXT", then "spoken" at a steady pace, then
marked with a line "done". speech-dispatcher stops that command when Orca interrupts, as it
stops a real voice, so an utterance cut off before its end has no "done": the transcript
tells what a listener heard whole from what was cut short. speech-dispatcher needs a sound
server even for this module, so the session's PulseAudio must be started first.
"""

import os
import time

from harness.session import ServerFailed, wait_for

# Characters a second, five times a real voice's: a whole game takes minutes, and an
# utterance still lasts long enough for whatever cuts it off to show.
SPEECH_RATE = 80

_SPEAK = """#!/bin/sh
printf 'say %%s\\n' "$1" >> %(log)s
n=${#1}
sleep "$((n / %(rate)d)).$(printf '%%03d' $((n %% %(rate)d * 1000 / %(rate)d)))"
printf 'done\\n' >> %(log)s
"""


class Orca:
    """Orca started on the session's accessibility bus and display, and its speech."""

    def __init__(self, session, timeout=60.0):
        if session.pulse is None or not session.env["DBUS_SESSION_BUS_ADDRESS"].startswith("unix:"):
            raise ServerFailed("Orca needs PulseAudio and the accessibility bus started first")
        self.log = session.path("speech.log")
        open(self.log, "w").close()
        config = os.path.join(session.home, ".config")
        modules = os.path.join(config, "speech-dispatcher", "modules")
        os.makedirs(modules)
        speak = session.path("speak")
        with open(speak, "w") as f:
            f.write(_SPEAK % {"log": self.log, "rate": SPEECH_RATE})
        os.chmod(speak, 0o755)
        with open(os.path.join(config, "speech-dispatcher", "speechd.conf"), "w") as f:
            f.write('AddModule "log" "sd_generic" "log.conf"\n'
                    'DefaultModule log\nLanguageDefaultModule "en" "log"\n')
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
        # Orca runs once per user: a second one exits at once (it is not told to replace the
        # first, which may be the user's own).
        with open(session.path("orca.log"), "w") as errors:
            self.process = session.spawn(["orca"], stdout=errors, stderr=errors)
        wait_for(lambda: any(text == "Screen reader on." for text, _ in self.utterances()),
                 timeout, "orca", self.process, session.path("orca.log"))
        self.wait_quiet()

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
        return len(last) / SPEECH_RATE if last.startswith("say ") else 0.0

    def wait_quiet(self, quiet=0.6, timeout=30.0):
        """Waits until Orca has said nothing for `quiet` seconds, as a listener waits. An
        utterance cut off with nothing after it counts as over when it would have ended."""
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
