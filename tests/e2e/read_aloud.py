"""The command line, and the game's own voice (--read-aloud) heard through a private
speech-dispatcher whose one output module writes each utterance down (harness/speechd.py).

run_e2e.py lists the rows; each function here takes the built program and the row.
"""

import os
import subprocess
import tempfile

from desktop import Failure, check

USAGE_START = "Usage: globetrek [options]"
OPTIONS = ("--help", "--version", "--read-aloud")


def command_line(binary, row):
    """--help and --version answer at once and exit 0, an unknown option or an argument is
    refused with the usage on stderr and status 2: all without a display, and without
    waiting for one."""
    argv, status = {"help": (["--help"], 0), "version": (["--version"], 0),
                    "unknown_option": (["--fly-faster"], 2),
                    "argument": (["Vienna"], 2)}[row]
    with tempfile.TemporaryDirectory(prefix="globetrek-e2e-cli-") as work:
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": work,
               "XDG_RUNTIME_DIR": work, "LANG": "C.UTF-8",
               # A display that would answer nothing: the program must not ask it.
               "DISPLAY": ":999", "DBUS_SESSION_BUS_ADDRESS": "disabled:"}
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        try:
            result = subprocess.run([binary] + argv, cwd=work, env=env, stdin=subprocess.DEVNULL,
                                    capture_output=True, timeout=10)
        except subprocess.TimeoutExpired:
            raise Failure("globetrek %s did not exit within 10 s" % " ".join(argv))
    out, err = result.stdout.decode(), result.stderr.decode()
    check(result.returncode == status, "globetrek %s: exit status %d, expected %d; stderr %r"
          % (" ".join(argv), result.returncode, status, err))
    if row == "help":
        check(out.startswith(USAGE_START) and all(o in out for o in OPTIONS) and not err,
              "--help printed %r on stdout and %r on stderr" % (out, err))
    elif row == "version":
        check(out.strip().startswith("globetrek ") and out.count("\n") == 1 and not err,
              "--version printed %r on stdout and %r on stderr" % (out, err))
    else:
        first = err.splitlines()[0] if err else ""
        check(first.startswith("globetrek: ") and argv[0].lstrip("-") in first and USAGE_START in err
              and not out, "%s: printed %r on stdout and %r on stderr" % (argv[0], out, err))
    print("globetrek %s -> %d" % (" ".join(argv), result.returncode))
