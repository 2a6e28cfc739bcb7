"""The game in the child's language: its words as the translations and the bank's names give
them, and a whole game in one language read through the accessibility interface.

Words reads what a language should say from the files the program is built from
(translations/globetrek_L.ts, translations/bank/*_L.tsv), so a test names no translated
word of its own.
"""

import os
import re
import xml.etree.ElementTree as ET

from desktop import GAME_CAPTION, SOURCE_ROOT, Desktop, check, next_screen, title_screen
from screen_reader import QuizScreen, ScreenReader

TRANSLATIONS = os.path.join(SOURCE_ROOT, "translations")
BANK_TSV = os.path.join(SOURCE_ROOT, "tests", "quiz", "question_bank.tsv")
ROWS, COLUMNS = 161, 4


def for_the_ear(text):
    """As screens/spoken_words gives a text to a listener."""
    text = text.replace("-", " ").replace(":", ",").replace("\u00a9", "")
    return re.sub(" {2,}", " ", text).strip()


def codes():
    """The languages of the game besides English: one .ts file each."""
    return sorted(re.match(r"globetrek_(.+)\.ts$", name).group(1) for name in os.listdir(TRANSLATIONS)
                  if re.match(r"globetrek_(.+)\.ts$", name))


def right_column(row):
    """The band rule."""
    return 0 if row < 41 else 1 if row < 81 else 2 if row < 121 else 3


def english_bank():
    """The bank's English, (country, [four cities]) per row, from the engine tests' copy."""
    rows = []
    with open(BANK_TSV, encoding="latin-1") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if line.startswith("#") or len(fields) < 5:
                continue
            rows.append((fields[-5], fields[-4:]))
    check(len(rows) == ROWS, "%s holds %d rows" % (BANK_TSV, len(rows)))
    return rows


class Words:
    """What the game says in one language: its phrases and the bank's names."""

    def __init__(self, code):
        self.code = code
        self.phrases = {}  # (context, English) -> the language's
        english = english_bank()
        if code == "en":
            self.country = [country for country, _ in english]
            self.cities = [cities for _, cities in english]
            return
        root = ET.parse(os.path.join(TRANSLATIONS, "globetrek_%s.ts" % code)).getroot()
        for context in root.iter("context"):
            for message in context.iter("message"):
                self.phrases[(context.findtext("name"), message.findtext("source"))] = \
                    message.findtext("translation")
        self.country = [None] * ROWS
        self.cities = [[None] * COLUMNS for _ in range(ROWS)]
        for fields in self._table("countries"):
            self.country[int(fields[0])] = fields[3]
        for fields in self._table("cities"):
            self.cities[int(fields[0])][int(fields[1])] = fields[3]

    def _table(self, name):
        with open(os.path.join(TRANSLATIONS, "bank", "%s_%s.tsv" % (name, self.code)),
                  encoding="utf-8") as f:
            return [line.rstrip("\n").split("\t") for line in f if line.strip() and not line.startswith("#")]

    def __call__(self, context, english):
        return self.phrases.get((context, english), english)

    def english_left(self):
        """The program's English phrases that this language says otherwise: none may show."""
        return {english for (context, english), own in self.phrases.items() if own != english}

    @property
    def caption(self):
        return self("Captions", GAME_CAPTION)

    def question(self, row):
        return self("SpokenWords", "What is the capital of %1?").replace(
            "%1", for_the_ear(self.country[row]))

    def country_label(self, row):
        return self("QuizScreen", "%1").replace("%1", self.country[row])


def menu_items(reader, frame):
    """The names of the frame's menus and their items, as the tree gives them."""
    names = []

    def walk(accessible):
        for child in reader.children(accessible):
            if child.getRoleName() in ("menu", "menu item"):
                names.append(child.name)
            walk(child)
    for child in reader.children(frame):
        if child.getRoleName() == "menu bar":
            walk(child)
    return names


def check_words(words, seen, where):
    """No text the player meets is the English of a phrase the language says otherwise."""
    english = words.english_left()
    left = [text for text in seen if text in english or text.rstrip(" ") in english]
    check(not left, "%s in %s shows English: %s" % (where, words.code, left))


def whole_game(binary, code):
    """A game won through the accessibility interface in one language: every window's name,
    every menu item, each question, its country and four cities, the result and the victory
    read in that language. The country is found in the language's bank, and its right city
    pressed, so the game takes 24 questions."""
    words = Words(code)
    with Desktop(binary, accessibility=True) as d:
        reader = ScreenReader(d)
        d.start_game("--language", code)
        title_window = title_screen(d, timeout=30.0, caption=words.caption)

        def only_frame(what, matches, timeout):
            def found():
                frames = reader.frames()
                return len(frames) == 1 and matches(frames[0]) and frames[0]
            return reader.wait(found, timeout, lambda: "no single %s; shown: %s" % (what, reader.shown()))

        title_words = words("SpokenWords",
                            "Brindlewood presents Globetrek. Press any key to fly round the world!")
        title = only_frame("title screen", lambda f: f.name == title_words, 30.0)
        menus = menu_items(reader, title)
        expected = [words("Menus", m) for m in ("File", "Exit", "Info", "About")]
        check(menus == expected, "the title's menus read %s, expected %s" % (menus, expected))
        check_words(words, menus + [title.name], "the title screen")
        reader.wait(lambda: reader.has(title, reader.at.STATE_ACTIVE), 10.0,
                    "the title screen never became active")
        cx, cy = title_window.client_origin()
        d.move_pointer(cx + 300, cy + 300)
        d.key("a")
        next_screen(d, title_window, menu=True, caption=words.caption)

        quiz_name = words("SpokenWords", "Globetrek quiz")
        frame = only_frame("quiz screen", lambda f: f.name == quiz_name, 10.0)
        menus = menu_items(reader, frame)
        expected = [words("Menus", m) for m in ("File", "Exit", "Sounds", "On", "Off", "Info", "About")]
        check(menus == expected, "the quiz screen's menus read %s, expected %s" % (menus, expected))
        quiz = QuizScreen(reader, frame, home=words("QuizScreen", "Home"),
                          next=words("QuizScreen", "Next"))
        rows_of = {words.country_label(row): row for row in range(ROWS)}
        marked_right = words("SpokenWords", "the right answer")
        won = words("SpokenWords", "You won!")
        for right in range(1, 25):
            reader.wait(lambda: quiz.country.name in rows_of, 5.0,
                        lambda: "the country %r is none of the %s bank's" % (quiz.country.name, code))
            row = rows_of[quiz.country.name]
            check(quiz.question.name == words.question(row),
                  "the question reads %r, expected %r" % (quiz.question.name, words.question(row)))
            cities = [p.name for p in quiz.panels]
            expected = list(words.cities[row])  # the names are the texts as shown
            check(cities[0].endswith(expected[0]) and cities[1:] == expected[1:],
                  "row %d: the cities read %s, expected %s" % (row, cities, expected))
            asked = quiz.question.name
            seen = [asked, quiz.country.name, quiz.home.name, quiz.next.name] + menus
            check_words(words, seen, "the quiz screen")
            k = right_column(row)
            reader.press(quiz.panels[k])
            if right == 24:
                break
            reader.wait(lambda: quiz.panels[k].description == marked_right, 5.0,
                        lambda: "the right panel reads %s" % reader.describe(quiz.panels[k]))
            reader.wait(lambda: reader.value(quiz.sleigh)[0] == right, 5.0,
                        lambda: "the sleigh reads %s after %d" % (reader.describe(quiz.sleigh), right))
            reader.press(quiz.next)
            reader.wait(lambda: reader.has(quiz.panels[0], reader.at.STATE_SENSITIVE)
                        and not quiz.marked(), 5.0, "Next did not bring an unanswered question")
        only_frame("victory card", lambda f: won in f.name, 5.0)
        check(d.windows(words.caption), "the victory card's caption is not %r" % words.caption)
        only_frame("title screen again", lambda f: f.name == title_words, 6.0)
        d.expect_running("a won game leads back to the title screen")
        print("%s: won; the last question read %r" % (code, asked))
