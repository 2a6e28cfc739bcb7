"""Support for the tests and benchmarks that run the game from outside: session.py starts and
stops the servers it runs on.

Scripted games are written in the play notation of tests/support/play_notation.h, windows in
the window notation of tests/support/program_under_test.h.
"""

# The captions the windows carry, as every test from outside and the benchmark look for them;
# tests/screens reads them from here too.
GAME_CAPTION = "Brindlewood Presents   -   Frostmarch   -   Globetrek"
ABOUT_CAPTION = "About Brindlewood"


def game_caption(code):
    """GAME_CAPTION in a language of the game, as its translations/globetrek_CODE.ts has it."""
    if code == "en":
        return GAME_CAPTION
    import os
    import xml.etree.ElementTree as ET
    top = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    root = ET.parse(os.path.join(top, "translations", "globetrek_%s.ts" % code)).getroot()
    for message in root.iter("message"):
        if message.findtext("source") == GAME_CAPTION:
            return message.findtext("translation")
    raise KeyError("globetrek_%s.ts has no caption" % code)
