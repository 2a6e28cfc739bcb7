"""A blind child's game with the real screen reader Orca: keys only, and only what Orca says.

The player listens until Orca falls quiet, then types one key, as a child who waits for the
voice would; every utterance is checked against what a sighted child would see at that moment,
from the question bank's transcription. Orca echoes each typed key ("tab", "return"): those
lines are left out. An utterance cut off before its end (a later one interrupted it) counts as
not heard.
"""

import os
import re
import statistics
import time

from desktop import SOURCE_ROOT, Desktop, Failure, check

BANK_FILE = os.path.join(SOURCE_ROOT, "tests", "quiz", "question_bank.tsv")
RIGHT_TO_WIN = 24
# A card is named by what its picture says; Orca says the name as the card appears.
TITLE_WORDS = "Brindlewood presents Globetrek. Press any key to fly round the world! frame."
VICTORY_WORDS = "You won! frame."
QUESTION = re.compile(r"notification What is the capital of (.+)\? (.+)\.$")
KEY_ECHOES = {"a", "tab", "return", "down", "up", "left", "right"}
KEY_BUDGET = 6  # keys a question, median: from hearing it to hearing the next one


def read_bank():
    bank = {}
    with open(BANK_FILE) as f:
        for line in f:
            if line.startswith("#"):
                continue
            # As spoken: a hyphen is a space.
            _, right, country, *cities = line.rstrip("\n").replace("-", " ").split("\t")
            bank[country] = (cities, int(right))
    return bank


class Listener:
    """What Orca has said whole since the last key, without its key echo."""

    def __init__(self, orca):
        self.orca = orca
        self.mark = 0    # utterances before the last key
        self.keys = []   # (utterances before it, key)
        self.quiet = False  # Orca has been quiet since the last utterance was checked

    def key(self, desktop, name):
        if not self.quiet:
            self.orca.wait_quiet()
        self.quiet = False
        self.mark = len(self.orca.utterances())
        self.keys.append((self.mark, name))
        desktop.key(name)

    def _since_key(self):
        return [text for text, whole in self.orca.utterances()[self.mark:]
                if whole and text.lower() not in KEY_ECHOES]

    def heard(self):
        """Everything heard whole since the last key, once Orca is quiet."""
        self.orca.wait_quiet()
        self.quiet = True
        return self._since_key()

    def expect(self, matches, what, timeout=15.0):
        """The last utterance since the last key that matches, heard whole; waits for it."""
        deadline = time.monotonic() + timeout
        while not any(matches(text) for text in self._since_key()):
            if time.monotonic() > deadline:
                raise Failure("%s was not heard whole; heard %s\n-- the transcript's end:\n%s"
                              % (what, self._since_key(), "\n".join(self.transcript()[-40:])))
            time.sleep(0.05)
        return [text for text in self.heard() if matches(text)][-1]

    def transcript(self):
        """Keys and utterances in order, without the key echo; a cut-off one marked so."""
        lines, keys = [], list(self.keys)
        for index, (text, whole) in enumerate(self.orca.utterances()):
            while keys and keys[0][0] == index:
                lines.append("<%s>" % keys.pop(0)[1])
            if text.lower() not in KEY_ECHOES:
                lines.append(text if whole else text + " [cut off]")
        return lines + ["<%s>" % key for _, key in keys]


def button(name):
    return lambda text: text == name + " push button."


def play(binary, wm):
    bank = read_bank()
    with Desktop(binary, wm=wm, orca=True) as d:
        ear = Listener(d.speech)
        d.start_game()
        ear.expect(lambda t: t == TITLE_WORDS, "the title's words as the game starts")

        ear.key(d, "a")
        question = ear.expect(QUESTION.match, "the first question")
        ear.expect(button("Home"), "the focus on Home as the quiz screen opens")
        heard = ear.heard()
        check(heard.index(question) > heard.index("Home push button."),
              "the question came before Orca had said the window and its focus: %s" % heard)
        on_home = True
        right, keys, asked = 0, [], 0
        while right < RIGHT_TO_WIN:
            check(asked < 60, "60 questions brought only %d right answers" % right)
            country, cities = QUESTION.match(question).groups()
            cities = cities.split(", ")
            check(country in bank and bank[country][0] == cities,
                  "the question %r names the cities %s, not the bank's row %s in panel order"
                  % (question, cities, bank.get(country)))
            right_city = cities[bank[country][1]]
            # Every fourth answer wrong, from the first city on: some wrong, most right.
            target = (right_city if asked % 4 != 1
                      else next(c for c in cities if c != right_city))
            typed = 0
            if on_home:
                ear.key(d, "Tab")
                typed += 1
                ear.expect(button(cities[0]), "the first city as Tab leaves Home")
            k = 0
            while cities[k] != target:
                ear.key(d, "Down")
                typed += 1
                k += 1
                ear.expect(button(cities[k]), "city %d as Down moves on" % k)

            ear.key(d, "Return")
            typed += 1
            if target == right_city:
                right += 1
            if right == RIGHT_TO_WIN:
                ear.expect(lambda t: t == VICTORY_WORDS, "the victory card's words")
                keys.append(typed)
                break
            if target == right_city:
                result = "Right! %s. %d of %d." % (right_city, right, RIGHT_TO_WIN)
            else:
                result = "The capital of %s is %s." % (country, right_city)
            ear.expect(lambda t: t == "notification " + result, "the answer's result")
            ear.expect(button("Next"), "the focus on Next after the answer")

            ear.key(d, "Return")
            typed += 1
            question = ear.expect(QUESTION.match, "the question after Next")
            next_cities = QUESTION.match(question).group(2).split(", ")
            ear.expect(button(next_cities[0]), "the focus on the first city after Next")
            keys.append(typed)
            on_home = False
            asked += 1

        ear.expect(lambda t: t == TITLE_WORDS, "the title's words as it returns after the victory")
        d.expect_running("a won game leads back to the title screen")

        # A second game, left at once with Home: the reader is left on the title, not on the
        # quiz screen that went, and the title still starts a game.
        ear.key(d, "a")
        ear.expect(QUESTION.match, "the first question of a second game")
        ear.key(d, "Return")
        ear.expect(lambda t: t == TITLE_WORDS, "the title's words after Home")
        ear.key(d, "a")
        ear.expect(QUESTION.match, "a question of a third game, started from the title after Home")

        median = statistics.median(keys)
        print("keys a question: median %s, %d to %d, over %d questions (%d right)"
              % (median, min(keys), max(keys), len(keys), right))
        print("-- the game's start, as heard:\n" + "\n".join(ear.transcript()[:30]))
        check(median <= KEY_BUDGET, "a question took %s keys (median), more than %d"
              % (median, KEY_BUDGET))
