"""A blind child's game with the real screen reader Orca: keys only, and only what Orca says.

The player listens until Orca falls quiet, then types one key, as a child who waits for the
voice would; every utterance is checked against what a sighted child would see at that moment,
from the question bank's transcription. Orca echoes each typed key ("tab", "return"): those
lines are left out. An utterance cut off before its end (a later one interrupted it) counts as
not heard.

The listener speaks fast for most of the game, so a row ends in a minute or two; where a
cut-off is in question (the victory card, which goes after 2.5 s) it speaks at a real voice's
pace.
"""

import os
import re
import statistics
import time

from Xlib import X
from Xlib.ext import xtest

from desktop import SOURCE_ROOT, Desktop, Failure, Quiz, check, next_screen, title_screen
import harness.orca
import languages

BANK_FILE = os.path.join(SOURCE_ROOT, "tests", "quiz", "question_bank.tsv")
RIGHT_TO_WIN = 24
# A card is named by what its picture says; Orca says the name as the card appears.
TITLE_WORDS = "Brindlewood presents Globetrek. Press any key to fly round the world! frame."
QUIZ_WORDS = "Globetrek quiz frame."
# The question with its four cities, then the city that has the focus, in one utterance.
QUESTION = re.compile(r"What is the capital of (.+)\? (.+)\. (.+) push button\.$")
KEY_ECHOES = {"a", "tab", "return", "down", "up", "left", "right", "space", "enter", "f10",
              "left alt", "escape"}
# What the mechanism must never put into words, and what Orca's default punctuation level
# would say aloud, as the symbols or as the speech service's words for them.
NOISE = re.compile("notification|[:\\-\u00a9]|\\b(dash|colon|copyright)\\b")
KEY_BUDGET = 5  # keys a question, median: from hearing it to hearing the next one
# Orca's words for what a thing is, which tell a listener how, not what.
ROLE_WORDS = re.compile(r"\b(push button|frame|panel|label|image|list|menu|notification)\b")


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


def set_pace(d, pace):
    """The listener's pace (harness.orca.FAST or VOICE) from the next utterance on."""
    speak = d.session.path("speak")
    with open(speak + ".new", "w") as f:
        f.write(harness.orca._SPEAK % {"log": d.speech.log, "rate": pace.rate})
    os.chmod(speak + ".new", 0o755)
    os.rename(speak + ".new", speak)
    d.speech.pace = pace


class Listener:
    """What Orca has said whole since the last key, without its key echo."""

    def __init__(self, orca):
        self.orca = orca
        self.mark = 0    # utterances before the last key
        self.keys = []   # (utterances before it, key)
        self.quiet = False  # Orca has been quiet since the last utterance was checked

    def key(self, desktop, name, *held):
        """Types a key, with modifiers held down (X key names) if any."""
        if not self.quiet:
            self.orca.wait_quiet()
        self.quiet = False
        self.mark = len(self.orca.utterances())
        self.keys.append((self.mark, "+".join(held + (name,))))
        if not held:
            desktop.key(name)
            return
        for key in held:
            xtest.fake_input(desktop.dpy, X.KeyPress, desktop.keycode(key))
        desktop.dpy.sync()
        desktop.key(name)
        for key in reversed(held):
            xtest.fake_input(desktop.dpy, X.KeyRelease, desktop.keycode(key))
        desktop.dpy.sync()

    def mark_now(self, what):
        """Something done other than a key (a click), from which on to listen."""
        if not self.quiet:
            self.orca.wait_quiet()
        self.quiet = False
        self.mark = len(self.orca.utterances())
        self.keys.append((self.mark, what))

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
            time.sleep(0.02)
        return [text for text in self.heard() if matches(text)][-1]

    def expect_begun(self, words, what, timeout=15.0):
        """An utterance since the last key that begins to say `words`, whole or cut off."""
        deadline = time.monotonic() + timeout
        while not any(t == words for t, _ in self.orca.utterances()[self.mark:]):
            if time.monotonic() > deadline:
                raise Failure("%s was not begun; the transcript's end:\n%s"
                              % (what, "\n".join(self.transcript()[-40:])))
            time.sleep(0.02)
        self.heard()

    def transcript(self):
        """Keys and utterances in order, without the key echo; a cut-off one marked so."""
        lines, keys = [], list(self.keys)
        for index, (text, whole) in enumerate(self.orca.utterances()):
            while keys and keys[0][0] == index:
                lines.append("<%s>" % keys.pop(0)[1])
            if text.lower() not in KEY_ECHOES:
                lines.append(text if whole else text + " [cut off]")
        return lines + ["<%s>" % key for _, key in keys]

    def check_no_noise(self):
        noisy = [text for text, _ in self.orca.utterances()
                 if text.lower() not in KEY_ECHOES and NOISE.search(text)]
        check(not noisy, "Orca said the mechanism's name or punctuation aloud: %s" % noisy)


def button(name):
    return lambda text: text == name + " push button."


def exactly(words):
    return lambda text: text == words


def check_question(question, bank):
    """The cities of a question heard, checked against the bank; the focus on the first."""
    country, cities, focused = QUESTION.match(question).groups()
    cities = cities.split(", ")
    check(country in bank and bank[country][0] == cities,
          "the question %r names the cities %s, not the bank's row %s in panel order"
          % (question, cities, bank.get(country)))
    check(focused == cities[0], "the focus after the question is on %r, not on the first city"
          % focused)
    return country, cities, cities[bank[country][1]]


def open_quiz(d, ear, title):
    """The key on the title, and the first question heard after the quiz screen's name."""
    ear.key(d, "a")
    question = ear.expect(QUESTION.match, "the first question")
    heard = ear.heard()
    check(QUIZ_WORDS in heard and heard.index(QUIZ_WORDS) < heard.index(question),
          "the quiz screen did not introduce itself before the question: %s" % heard)
    return next_screen(d, title, menu=True), question


def flat_review_click_at_scale(binary, scale):
    """The game at QT_SCALE_FACTOR `scale`: Orca's flat-review click on the focused city is a
    mouse click at the middle of the place the game reports for it, which must be where the
    city is drawn for the answer to come; then a key, heard as Orca echoes it."""
    bank = read_bank()
    with Desktop(binary, wm=True, orca=True) as d:
        d.env["QT_SCALE_FACTOR"] = scale
        ear = Listener(d.speech)
        d.start_game()
        title_screen(d, timeout=30.0)
        ear.expect(exactly(TITLE_WORDS), "the title's words as the game starts")
        ear.key(d, "a")
        country, cities, right_city = check_question(ear.expect(QUESTION.match, "the question"), bank)
        ear.key(d, "Down")
        ear.expect(button(cities[1]), "the second city as Down moves on")
        ear.key(d, "KP_Divide")
        clicked = time.monotonic()
        result = ("Right! %s. 1 of %d." % (right_city, RIGHT_TO_WIN) if cities[1] == right_city
                  else "The capital of %s is %s." % (country, right_city))
        ear.expect_begun(result + " Next push button.", "the flat-review click's result")
        answered = time.monotonic()
        ear.key(d, "Tab")
        typed = time.monotonic()
        ear.expect(button("Home"), "Home as Tab leaves Next")
        print("at scale %s: the click answered after %.2f s, the next key heard after %.2f s"
              % (scale, answered - clicked, time.monotonic() - typed))


def play(binary, wm):
    bank = read_bank()
    with Desktop(binary, wm=wm, orca=True) as d:
        ear = Listener(d.speech)
        d.start_game()
        title = title_screen(d, timeout=30.0)
        ear.expect(exactly(TITLE_WORDS), "the title's words as the game starts")
        window, question = open_quiz(d, ear, title)
        quiz = Quiz(d, window)

        right, keys, asked, shown = 0, [], 0, None
        where_am_i = window_title = flat_review = False
        while right < RIGHT_TO_WIN:
            check(asked < 40, "40 questions brought only %d right answers" % right)
            country, cities, right_city = check_question(question, bank)
            # A few wrong answers, the rest right.
            target = (right_city if asked not in (1, 6)
                      else next(c for c in cities if c != right_city))
            k = cities.index(target)
            typed = 0
            for step in range(1, k + 1):
                ear.key(d, "Down")
                typed += 1
                ear.expect(button(cities[step]), "city %d as Down moves on" % step)
            if not where_am_i and k > 0:
                # Where am I: the question, the city and its place.
                ear.key(d, "KP_Enter")
                place = "What is the capital of %s? %s, %d of 4" % (country, target, k + 1)
                ear.expect(exactly(place), "Where am I on %s" % target)
                check(ear.heard()[0] == target + " push button.",
                      "Where am I did not begin with the focused city: %s" % ear.heard())
                ear.key(d, "KP_Enter", "Insert")
                ear.expect(lambda t: "Globetrek quiz" in t, "the window's title on the quiz screen")
                where_am_i = window_title = True

            winning = target == right_city and right + 1 == RIGHT_TO_WIN
            if winning:
                set_pace(d, harness.orca.VOICE)
            if asked == 3:
                ear.mark_now("click on %s" % target)  # the mouse
                quiz.answer(k)
            elif asked == 4 and not flat_review:
                ear.key(d, "KP_Divide")  # Orca's flat-review click on the focused city
                flat_review = "now"
            else:
                ear.key(d, "Return")
            typed += 1
            if target == right_city:
                right += 1
            if winning:
                won = "%d of %d. You won! frame." % (right, RIGHT_TO_WIN)
                ear.expect(exactly(won), "the winning answer and the win, whole before the title")
                keys.append(typed)
                break
            if target == right_city:
                result = "Right! %s. %d of %d." % (right_city, right, RIGHT_TO_WIN)
            else:
                result = "The capital of %s is %s." % (country, right_city)
            # The result, then the control that has the focus.
            if flat_review == "now" and any(
                    t == "Could not find current location." for t, _ in
                    ear.orca.utterances()[ear.mark:]):
                # Orca's flat review sometimes loses its place, says so and clicks all the
                # same, cutting the result it brings: begun is enough then.
                ear.expect_begun(result + " Next push button.", "the flat-review click's result")
            else:
                ear.expect(exactly(result + " Next push button."), "the answer's result")
            if flat_review == "now":
                flat_review = True

            ear.key(d, "Return")
            typed += 1
            previous, question = question, ear.expect(QUESTION.match, "the question after Next")
            keys.append(typed)
            if asked == 2:
                shown = (previous, result)
            asked += 1

        ear.expect(exactly(TITLE_WORDS), "the title's words as it returns after the victory")
        d.expect_running("a won game leads back to the title screen")
        set_pace(d, harness.orca.FAST)

        # A second game, left at once with Home: the reader is left on the title, not on the
        # quiz screen that went, and the title still starts a game.
        title = title_screen(d)
        window, _ = open_quiz(d, ear, title)
        ear.key(d, "Up")
        ear.expect(button("Home"), "Home, above the first city")
        ear.key(d, "Return")
        ear.expect(exactly(TITLE_WORDS), "the title's words after Home")
        title = title_screen(d, window)
        open_quiz(d, ear, title)
        ear.check_no_noise()

        median = statistics.median(keys)
        print("keys a question: median %s, %d to %d, over %d questions (%d right)"
              % (median, min(keys), max(keys), len(keys), right))
        lines = ear.transcript()
        heard = [line for line in lines[:next(i for i, line in enumerate(lines) if "You won!" in line) + 1]
                 if not line.startswith("<")]
        print("role words: in %d of the %d utterances of the won game"
              % (sum(1 for line in heard if ROLE_WORDS.search(line)), len(heard)))
        start = next(i for i, line in enumerate(lines) if line == shown[0])
        print("-- one question, as heard:\n" + "\n".join(lines[start:start + 12]))
        print("-- the game's end, as heard:\n" + "\n".join(
            lines[next(i for i in range(len(lines) - 1, -1, -1) if "You won!" in lines[i]) - 4:][:8]))
        check(median <= KEY_BUDGET, "a question took %s keys (median), more than %d"
              % (median, KEY_BUDGET))


def few_questions_in(binary, code, questions=3):
    """Orca given the game's words in another language (its own role words stay its own): the
    title, the quiz screen, each question with its cities, the focus moving, a right and a
    wrong result, all as that language's translations and bank say them."""
    words = languages.Words(code)
    title_words = words("SpokenWords", "Brindlewood presents Globetrek. Press any key to fly round the world!")
    quiz_words = words("SpokenWords", "Globetrek quiz")
    next_button = words("QuizScreen", "Next")
    with Desktop(binary, orca=True) as d:
        ear = Listener(d.speech)
        d.start_game("--language", code)
        title_screen(d, timeout=30.0, caption=words.caption)
        ear.expect(exactly(title_words + " frame."), "the title's words")
        ear.key(d, "a")
        asked = {words.question(row): row for row in range(languages.ROWS)}

        def a_question(text):
            return any(text.startswith(q + " ") for q in asked)
        question = ear.expect(a_question, "the first question")
        check(quiz_words + " frame." in ear.heard(), "the quiz screen did not say its name")
        right = 0
        for number in range(questions):
            row = next(r for q, r in asked.items() if question.startswith(q + " "))
            cities = [languages.for_the_ear(c) for c in words.cities[row]]
            check(question == "%s %s. %s push button." % (words.question(row), ", ".join(cities), cities[0]),
                  "the question was said %r" % question)
            k = languages.right_column(row) if number != 1 else (languages.right_column(row) + 1) % 4
            for step in range(1, k + 1):
                ear.key(d, "Down")
                ear.expect(button(cities[step]), "city %d as Down moves on" % step)
            ear.key(d, "Return")
            city = cities[languages.right_column(row)]
            if k == languages.right_column(row):
                right += 1
                progress = words("SpokenWords", "%1 of %2").replace("%1", str(right)).replace("%2", "24")
                result = words("SpokenWords", "Right! %1. %2.").replace("%1", city).replace("%2", progress)
            else:
                result = words("SpokenWords", "The capital of %1 is %2.").replace(
                    "%1", languages.for_the_ear(words.country[row])).replace("%2", city)
            ear.expect(exactly("%s %s push button." % (result, next_button)), "the result in %s" % code)
            ear.key(d, "Return")
            question = ear.expect(a_question, "the question after Next")
        ear.check_no_noise()
        print("-- as heard in %s:\n%s" % (code, "\n".join(ear.transcript())))
