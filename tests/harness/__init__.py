"""Support for the tests and benchmarks that run the game from outside: session.py starts and
stops the servers it runs on.

Scripted games are written in the play notation of tests/support/play_notation.h, windows in
the window notation of tests/support/program_under_test.h.
"""

# The captions the windows carry, as every test from outside and the benchmark look for them;
# tests/screens reads them from here too.
GAME_CAPTION = "Brindlewood Presents   -   Frostmarch   -   Globetrek"
ABOUT_CAPTION = "About Brindlewood"
