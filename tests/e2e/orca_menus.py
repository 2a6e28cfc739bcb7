"""The menus by keyboard, heard through Orca: F10, and Alt followed by Down or Enter, open the
first menu on the title and on the quiz screen; every item is reached with the arrows, spoken,
and does its work (Sounds -> Off, confirmed in words, then a right answer rings nothing; Info -> About, whose card
says what it is and how to leave it, its details only in flat review, and Alt+F4 leaves it with the focus back where it was;
File -> Exit ends the game); Escape closes a menu and leaves the screen as it was.
"""

import subprocess
import time

from desktop import WINDOWS, Desktop, Quiz, check, next_screen, title_screen
from orca_game import (QUESTION, QUIZ_WORDS, TITLE_WORDS, Listener, check_question, exactly,
                       read_bank)

ABOUT_WORDS = "About Globetrek. To go back, press Alt F4."


def starts(words):
    return lambda text: text.startswith(words)


def loud(d, seconds):
    """The loudest sample the sound server's null sink played over the next seconds."""
    env = dict(d.env)
    recorder = subprocess.Popen(["parec", "-d", "cap.monitor", "--raw", "--format=s16le",
                                 "--rate=8000", "--channels=1", "--latency-msec=20"],
                                env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    time.sleep(seconds)
    recorder.terminate()
    data = recorder.communicate()[0]
    samples = [int.from_bytes(data[i:i + 2], "little", signed=True)
               for i in range(0, len(data) - 1, 2)]
    return max((abs(s) for s in samples), default=0)


def choose(d, ear, opening, letter, name, item):
    """Opens the first menu of window letter with the keys `opening`, moves Right to the menu
    that holds the item named name (in the description of the windows), then Down until its
    words `item` are heard, and chooses it with Return."""
    menu_steps, _, items = WINDOWS.item(letter, name)
    # Each key waits for what Orca says of the menu it opened: on a loaded machine Orca may
    # speak later than a listener's pause, and a key typed before the menu opens goes to the
    # screen instead.
    for key, held in opening:
        ear.key(d, key, *held)
    ear.expect(lambda text: True, "a menu item as %s opens the menu" % key)
    for _ in range(menu_steps):
        ear.key(d, "Right")
        ear.expect(lambda text: True, "a menu item as Right moves to the next menu")
    for _ in range(items + 1):  # the menu's name first, then each item
        if any(text.startswith(item) for text in ear.heard()):
            break
        ear.key(d, "Down")
    check(any(text.startswith(item) for text in ear.heard()),
          "the item %r was not heard; the transcript's end:\n%s"
          % (item, "\n".join(ear.transcript()[-20:])))
    ear.key(d, "Return")


F10 = [("F10", ())]
ALT_DOWN = [("Alt_L", ()), ("Down", ())]
ALT_RETURN = [("Alt_L", ()), ("Return", ())]


def play(binary):
    bank = read_bank()
    with Desktop(binary, wm=True, orca=True) as d:
        ear = Listener(d.speech)
        d.start_game()
        title = title_screen(d, timeout=30.0)
        ear.expect(exactly(TITLE_WORDS), "the title's words as the game starts")

        # Escape closes the menu, and a second one leaves the menu bar: no game starts.
        ear.key(d, "F10")
        ear.expect(exactly("File."), "the first menu's name as F10 opens it")
        ear.key(d, "Escape")
        ear.key(d, "Escape")
        ear.heard()
        check(d.windows(title.caption(), menu=True) == [title] and not Quiz.showing(title),
              "Escape on the menus changed the title screen")

        # Info -> About from the title, and back with Alt+F4.
        choose(d, ear, ALT_RETURN, "T", WINDOWS.item_showing("T", "A"), "About")
        card = ear.expect(starts(ABOUT_WORDS), "the About card saying what it is and how to leave it")
        check("Tinsel" not in card, "the About card read its address unasked: %r" % card)
        # Its details on request: flat review's current line.
        ear.key(d, "KP_8")
        ear.expect(starts("Made by Brindlewood, 7 Tinsel Lane"), "the About card's details in review")
        ear.key(d, "F4", "Alt_L")
        ear.expect(exactly(TITLE_WORDS), "the title again as the About card goes")
        check(title.active() and not Quiz.showing(title), "the title is not back in front")

        ear.key(d, "a")
        question = ear.expect(QUESTION.match, "the first question")
        quiz = Quiz(d, next_screen(d, title, menu=True))
        check(QUIZ_WORDS in ear.heard(), "the quiz screen did not introduce itself")

        # A right answer rings; Sounds -> Off, and the next one rings nothing.
        for sounds in ("on", "off"):
            country, cities, right_city = check_question(question, bank)
            for k in range(1, cities.index(right_city) + 1):
                ear.key(d, "Down")
                ear.expect(exactly(cities[k] + " push button."), "city %d" % k)
            ear.key(d, "Return")
            peak = loud(d, 1.0)
            ear.expect(starts("Right! %s." % right_city), "the right answer's result")
            check((peak > 1000) == (sounds == "on"), "sounds %s: the bells peaked at %d"
                  % (sounds, peak))
            if sounds == "on":
                # The choice confirmed in words as the focus goes back to Next.
                choose(d, ear, ALT_DOWN, "Q", "mnuSoundsOff", "Off")
                ear.expect(exactly("Sounds off. Next push button."), "Sounds Off confirmed")
            ear.key(d, "Return")
            question = ear.expect(QUESTION.match, "the question after Next")

        # Info -> About from the quiz screen; Alt+F4 puts the focus back on the first city.
        focused = QUESTION.match(question).group(3) + " push button."
        choose(d, ear, F10, "Q", WINDOWS.item_showing("Q", "A"), "About")
        ear.expect(starts(ABOUT_WORDS), "the About card from the quiz screen")
        ear.key(d, "F4", "Alt_L")
        ear.expect(exactly(focused), "the focus back where it was as the About card goes")
        check(QUIZ_WORDS in ear.heard(), "the quiz screen was not named as it came back")

        choose(d, ear, F10, "Q", "mnuFileExit", "Exit")
        d.expect_exit("File -> Exit chosen by keyboard")
        ear.check_no_noise()
        print("-- as heard:\n" + "\n".join(ear.transcript()))
