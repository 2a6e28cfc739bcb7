"""The command line, and the game's own voice (--read-aloud) heard through a private
speech-dispatcher whose one output module writes each utterance down (harness/speechd.py).

run_e2e.py lists the rows; each function here takes the built program and the row.
"""

import os
import subprocess
import tempfile

from desktop import Failure, check

USAGE_START = "Usage: globetrek [options]"
OPTIONS = ("--help", "--version", "--read-aloud", "--language <CODE>", "en, de, fr, es, it, pt_BR, pl")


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


# -- the voice ------------------------------------------------------------------------------

import contextlib  # noqa: E402
import re  # noqa: E402
import time  # noqa: E402

from desktop import GAME_CAPTION, PURPLE, Desktop, Quiz, next_screen, title_screen, wait_until  # noqa: E402
from harness.session import ServerFailed  # noqa: E402
from harness import speechd  # noqa: E402
import languages  # noqa: E402
import orca_game  # noqa: E402

QUESTION = re.compile(r"What is the capital of (.+)\? (.+)\.$")
TITLE = "Press any key to fly round the world!"  # among the title's words
# The bells are heard for a second after the click; the voice waits for them.
BELLS_SECONDS = 1.0
# A real voice's pace, where a row shows a cut: about 15 characters a second.
REAL_PACE = 15


class Ear:
    """What the game's voice has said, through a private speech-dispatcher."""

    def __init__(self, service):
        self.service = service

    def heard(self):
        return self.service.utterances()

    def expect(self, matches, what, since=0, timeout=10.0, whole=True):
        """The first utterance from `since` on that matches (heard whole, unless told)."""
        def found(heard):
            return next((u for u in heard[since:] if matches(u.text) and (u.whole or not whole)),
                        None)
        try:
            return self.service.wait(found, timeout, "%s was not heard" % what)
        except ServerFailed as failure:
            raise Failure(str(failure))

    def quiet_for(self, seconds, since):
        """Nothing more said for `seconds` after utterance `since`."""
        time.sleep(seconds)
        return self.heard()[since:]


@contextlib.contextmanager
def voiced(binary, pace=speechd.FAST, service=True, wm=True, **service_options):
    """A desktop with a sound server and, unless told, a private speech service."""
    with Desktop(binary, wm=wm, pulse=True) as d:
        try:
            d.voice = (speechd.SpeechService(d.session, pace, **service_options) if service
                       else None)
        except ServerFailed as failure:
            raise Failure(str(failure))
        yield d


def start(d, *options):
    d.start_game(*options)
    return title_screen(d, timeout=30.0)


def key_on(d, window, key="a"):
    cx, cy = window.client_origin()
    d.move_pointer(cx + 300, cy + 300)  # without a window manager keys go there
    d.key(key)


def panel_centre(quiz, k):
    cx, cy = quiz.window.client_origin()
    return (cx + Quiz.PANEL_LEFT + Quiz.PANEL_WIDTH // 2,
            cy + Quiz.PANEL_TOP + Quiz.PANEL_STEP * k + Quiz.PANEL_HEIGHT // 2)


def away(d, quiz):
    """The pointer somewhere on the map, on no panel."""
    cx, cy = quiz.window.client_origin()
    d.move_pointer(cx + 200, cy + 300)


def double_click(d, x, y):
    """Two clicks 80 ms apart, as a child's double click: Qt takes the second for a double
    click."""
    d.click(x, y)
    time.sleep(0.08)
    d.click(x, y)


def quiz_point(quiz, x, y):
    cx, cy = quiz.window.client_origin()
    return cx + x, cy + y


# Where the pointer rests on the quiz screen, in its client area: the question's line, the
# country (its first line), and Next.
QUESTION_LINE = (60, 30)
COUNTRY = (300, 62)


def transcript(heard):
    return "\n".join("  %s%s" % (u.text, "" if u.whole else " [cut off]") for u in heard)


def question_of(utterance, bank):
    country, cities = QUESTION.match(utterance.text).groups()
    cities = cities.split(", ")
    check(country in bank and bank[country][0] == cities,
          "the question %r names the cities %s, not the bank's row %s in panel order"
          % (utterance.text, cities, bank.get(country)))
    return country, cities, bank[country][1]


def says_each_step_in_order(binary, row):
    """The title, then for three questions: the question with its cities, each city as the
    pointer rests on its panel (once per rest), the result after the bells, Next's question;
    mouse only after the key that starts the game. Slower than the voice's default."""
    bank = orca_game.read_bank()
    with voiced(binary) as d:
        ear = Ear(d.voice)
        title = start(d, "--read-aloud")
        ear.expect(lambda t: TITLE in t, "the title's words")
        key_on(d, title)
        quiz = Quiz(d, next_screen(d, title, menu=True))
        right = 0
        for asked in range(3):
            mark = len(ear.heard())
            question = ear.expect(QUESTION.match, "question %d" % asked,
                                  since=max(0, mark - 1))
            country, cities, right_column = question_of(question, bank)
            # Every city of the first question, one of each later one.
            for k in range(4) if asked == 0 else [asked]:
                since = len(ear.heard())
                d.move_pointer(*panel_centre(quiz, k))
                ear.expect(lambda t, c=cities[k]: t == c, "city %d as the pointer rests" % k,
                           since=since)
                later = ear.quiet_for(0.8, since)
                check(len(later) == 1, "one rest on %s said %s" % (cities[k], later))
            # Right, wrong, right: a result with the bells and one without.
            k = right_column if asked != 1 else (right_column + 1) % 4
            since = len(ear.heard())
            clicked = time.time()
            purple = quiz.answer(k)
            check(purple == right_column, "panel %s turned purple, the bank says %d"
                  % (purple, right_column))
            if k == right_column:
                right += 1
                expected = "Right! %s. %d of 24." % (cities[right_column], right)
            else:
                expected = "The capital of %s is %s." % (country, cities[right_column])
            result = ear.expect(lambda t: t == expected, "the result %r" % expected, since=since)
            waited = result.at - clicked
            print("%s: said %.2f s after the click" % (expected, waited))
            if k == right_column:
                check(waited >= BELLS_SECONDS, "the result came %.2f s after the click, over "
                      "the bells" % waited)
            away(d, quiz)
            quiz.next()
        heard = ear.heard()
        check(all(float(u.rate) < 0 for u in heard), "not slower than the voice's default: %s"
              % sorted({u.rate for u in heard}))
        check(all(u.language == "en" for u in heard), "the voice was asked for %s"
              % sorted({u.language for u in heard}))
        print("-- as heard, at rate %s:\n%s" % (heard[0].rate, transcript(heard)))


def heard_in_a_language(binary, code):
    """In another language than English: the voice is asked for that language, and says the
    title, the question with its cities and the result in it."""
    words = languages.Words(code)
    spoken_language = code.replace("_", "-").lower()  # as speech-dispatcher hands it on
    with voiced(binary) as d:
        ear = Ear(d.voice)
        d.start_game("--read-aloud", "--language", code)
        title = title_screen(d, timeout=30.0, caption=words.caption)
        title_words = words("SpokenWords", "Brindlewood presents Globetrek. Press any key to fly round the world!")
        ear.expect(lambda t: t == title_words, "the title's words %r" % title_words)
        key_on(d, title)
        quiz = Quiz(d, next_screen(d, title, menu=True, caption=words.caption))
        questions = {words.question(row): row for row in range(languages.ROWS)}
        asked = ear.expect(lambda t: any(t.startswith(q + " ") for q in questions), "a question in %s" % code)
        row = next(r for q, r in questions.items() if asked.text.startswith(q + " "))
        cities = [languages.for_the_ear(c) for c in words.cities[row]]
        check(asked.text == "%s %s." % (words.question(row), ", ".join(cities)),
              "the question was said %r" % asked.text)
        right = languages.right_column(row)
        since = len(ear.heard())
        check(quiz.answer(right) == right, "the right panel did not turn purple")
        progress = words("SpokenWords", "%1 of %2").replace("%1", "1").replace("%2", "24")
        expected = words("SpokenWords", "Right! %1. %2.").replace("%1", cities[right]).replace("%2", progress)
        ear.expect(lambda t: t == expected, "the result %r" % expected, since=since)
        heard = ear.heard()
        check(all(u.language == spoken_language for u in heard), "the voice was asked for %s"
              % sorted({u.language for u in heard}))
        print("-- as heard, in %s:\n%s" % (heard[0].language, transcript(heard)))


def cut_by_a_key_and_a_click(binary, row):
    """At a real voice's pace: the key cuts the title's words and the question follows; a
    click on a city cuts the question and the result follows, whole."""
    with voiced(binary, pace=REAL_PACE) as d:
        ear = Ear(d.voice)
        title = start(d, "--read-aloud")
        ear.expect(lambda t: TITLE in t, "the title's words begun", whole=False)
        time.sleep(0.5)
        key_on(d, title)
        quiz = Quiz(d, next_screen(d, title, menu=True))
        question = ear.expect(QUESTION.match, "the question begun", whole=False)
        time.sleep(0.5)
        quiz.answer(0)
        away(d, quiz)
        result = ear.expect(lambda t: t.startswith(("Right!", "The capital of")),
                            "the result, whole", timeout=15.0)
        heard = ear.heard()
        print("-- as heard:\n" + transcript(heard))
        check(not heard[0].whole and TITLE in heard[0].text, "the key did not cut the title")
        check(not question.whole and heard.index(question) < heard.index(result),
              "the click did not cut the question: %s" % heard)
        check([u.text for u in heard if u.whole] == [result.text],
              "something besides the result was heard whole: %s" % heard)


SOUNDS_ON, SOUNDS_OFF = "mnuSoundsOn", "mnuSoundsOff"  # the quiz screen's Sounds menu


def sounds(d, quiz, item):
    """Chooses Sounds -> On or Off, and waits for its menu to close: a click while it is still
    open only closes it (seen on a loaded machine as a winning answer that never came)."""
    d.choose(quiz.window, "Q", item)
    check(wait_until(lambda: not d._open_menu(), 3.0), "the Sounds menu stayed open")


def victory_heard_whole(binary, row):
    """A whole game with the mouse, every answer right: for each question its words, then the
    result, with Sounds Off (the bells silent, the voice not); the winning answer with the
    bells, then the victory card's words after them, whole before the card goes, and the
    title's after those, without cutting them."""
    bank = orca_game.read_bank()
    with voiced(binary) as d:
        ear = Ear(d.voice)
        title = start(d, "--read-aloud")
        key_on(d, title)
        quiz = Quiz(d, next_screen(d, title, menu=True))
        sounds(d, quiz, SOUNDS_OFF)
        since = 0
        for right in range(1, 25):
            question = ear.expect(QUESTION.match, "question %d" % right, since=since)
            _, cities, right_column = question_of(question, bank)
            if right == 24:
                sounds(d, quiz, SOUNDS_ON)
                since = len(ear.heard())
                purple = quiz.answer(right_column)
                # The winning answer may be painted purple before the quiz screen goes.
                check(purple is None or (purple == right_column and wait_until(
                    lambda: not quiz.window.viewable(), 5.0)),
                      lambda: "24 right answers did not win: panel %d clicked, panel %s purple; "
                      "last heard:\n%s" % (right_column, purple, transcript(ear.heard()[-3:])))
                break
            since = len(ear.heard())
            check(quiz.answer(right_column) == right_column, "the bank's answer was not right")
            expected = "Right! %s. %d of 24." % (cities[right_column], right)
            result = ear.expect(lambda t: t == expected, "the result %r" % expected, since=since)
            away(d, quiz)
            since = ear.heard().index(result) + 1
            quiz.next()
        card = next_screen(d, quiz.window, menu=False, timeout=5.0, settle=False)
        won = ear.expect(lambda t: t and not QUESTION.match(t) and TITLE not in t,
                         "the victory card's words", since=since)
        check(not won.text.startswith(("Right!", "The capital")),
              "the winning answer's result was said instead of the card's words: %r" % won.text)
        again = ear.expect(lambda t: TITLE in t, "the title's words after the card",
                           since=ear.heard().index(won))
        print("victory card's words %r: %.2f s to %.2f s after the winning click; the title's "
              "%.2f s after it" % (won.text, won.at - quiz.clicked_wall, won.ended -
                                   quiz.clicked_wall, again.at - quiz.clicked_wall))
        check(won.at - quiz.clicked_wall >= BELLS_SECONDS, "the card's words came over the bells")
        check(won.ended - quiz.clicked_wall <= 2.5, "the card's words ended after the card")
        check(title_screen(d, card, timeout=6.0, settle=False), "no title after the card")
        heard = ear.heard()
        check(all(u.whole for u in heard[1:]), "cut off with no input to cut it: %s"
              % [u for u in heard[1:] if not u.whole])


def silent_without_the_option(binary, row):
    with voiced(binary) as d:
        title = start(d)
        key_on(d, title)
        quiz = Quiz(d, next_screen(d, title, menu=True))
        d.move_pointer(*panel_centre(quiz, 1))
        time.sleep(1.0)
        quiz.answer_right()
        quiz.next()
        time.sleep(1.5)
        check(d.voice.utterances() == [], "said without --read-aloud: %s" % d.voice.utterances())


def plays_on_without_the_service(binary, row):
    """No speech service (none listening, and starting one refused), or one that hangs once
    the title has spoken: every click answered, one line on stderr, a prompt exit."""
    with voiced(binary, service=row == "stopped") as d:
        if row == "absent":
            speechd.configure(d.session, d.session.path("speech.log"), autospawn=False)
        title = start(d, "--read-aloud")
        if row == "stopped":
            Ear(d.voice).expect(lambda t: TITLE in t, "the title's words", whole=False)
            d.voice.hang()
        key_on(d, title)
        quiz = Quiz(d, next_screen(d, title, menu=True))
        answered = []
        started = time.monotonic()
        while time.monotonic() - started < 3.0 or len(answered) < 4:
            clicked = time.monotonic()
            quiz.answer(len(answered) % 4)
            answered.append(time.monotonic() - clicked)
            d.move_pointer(*panel_centre(quiz, 2))  # a rest on a city, unsaid
            time.sleep(0.7)
            quiz.next()
        print("click to purple: %s ms" % ", ".join("%.0f" % (1000 * t) for t in answered))
        lines = [l for l in d.game_output().splitlines() if l.strip()]
        check(len(lines) == 1 and "speech" in lines[0], "expected one line about the speech "
              "service on stderr, got %r" % lines)
        print("stderr: %s" % lines[0])
        check(d.windows(GAME_CAPTION) == [quiz.window], "another window appeared")
        closed = time.monotonic()
        quiz.window.close_box()
        d.expect_exit("the only window was closed, the speech service %s" % row, timeout=1.0)
        print("exit %.2f s after the close" % (time.monotonic() - closed))


def no_second_voice_while_orca_listens(binary, row):
    """Orca speaks the title and the question; the game's own voice says nothing of them."""
    with Desktop(binary, orca=True) as d:
        d.start_game("--read-aloud")
        title = title_screen(d, timeout=30.0)
        orca = d.speech
        wait_until(lambda: any(TITLE in t for t, _ in orca.utterances()), 15.0)
        key_on(d, title)
        next_screen(d, title, menu=True)
        check(wait_until(lambda: any("What is the capital of" in t for t, _ in orca.utterances()),
                         15.0), "Orca never said the question: %s" % orca.utterances())
        orca.wait_quiet(quiet=0.5)
        heard = [t for t, _ in orca.utterances()]
        # Orca says the cards' words with the window's role and the question with the city
        # the focus lands on; the game's own voice would say them bare.
        bare = [t for t in heard if (t.startswith("What is the capital")
                                     and not t.endswith(" push button."))
                or (TITLE in t and not t.endswith(" frame."))]
        check(not bare, "a second voice: %s among %s" % (bare, heard))
        print("Orca alone said: %s" % heard)


def service_killed_and_restarted(binary, row):
    """The speech service killed (SIGKILL) mid-game, a click while it is gone, then the
    service started again, by the user ("restarted": the game may not start it) or by the
    game itself as it first starts it ("respawned"): the game plays on, says one line, and
    the next question is heard."""
    bank = orca_game.read_bank()
    with voiced(binary, autospawn=row == "respawned") as d:
        ear = Ear(d.voice)
        title = start(d, "--read-aloud")
        key_on(d, title)
        quiz = Quiz(d, next_screen(d, title, menu=True))
        _, _, right_column = question_of(ear.expect(QUESTION.match, "the first question"), bank)
        d.voice.kill()
        killed = time.time()
        # A wrong answer: no bells, which the next question would wait for.
        check(quiz.answer((right_column + 1) % 4) is not None,
              "the click on a city was not answered")
        away(d, quiz)
        if row == "restarted":
            # The game notices the loss as it asks for the result's words.
            check(wait_until(lambda: "went away" in d.game_output(), 5.0),
                  "no line about the lost service: %r" % d.game_output())
            d.voice.start()
        back = time.time()
        since = len(ear.heard())
        quiz.next()
        question = ear.expect(QUESTION.match, "the question after the service came back",
                              since=since)
        print("killed; the next question heard %.2f s after the service was back, %.2f s "
              "after the kill" % (question.at - back, question.at - killed))
        d.expect_running("the game after its speech service was killed")
        if row == "respawned":
            d.voice.stop_spawned()
        lines = [l for l in d.game_output().splitlines() if l.strip()]
        expected = 1 if row == "restarted" else 0
        check(len(lines) == expected, "expected %d line on stderr, got %r" % (expected, lines))
        if lines:
            print("stderr: %s" % lines[0])


def double_click_cuts_no_verdict(binary, row):
    """At a real voice's pace, a double click on the right answer and on a wrong one: the
    second click changes nothing and cuts nothing, so the verdict is heard whole (the right
    one after the bells)."""
    bank = orca_game.read_bank()
    with voiced(binary, pace=REAL_PACE) as d:
        ear = Ear(d.voice)
        title = start(d, "--read-aloud")
        key_on(d, title)
        quiz = Quiz(d, next_screen(d, title, menu=True))
        question = ear.expect(QUESTION.match, "the question begun", whole=False)
        country, cities, right_column = question_of(question, bank)
        k = right_column if row == "right" else (right_column + 1) % 4
        since = len(ear.heard())
        clicked = time.time()
        double_click(d, *panel_centre(quiz, k))
        away(d, quiz)
        expected = ("Right! %s. 1 of 24." % cities[right_column] if row == "right"
                    else "The capital of %s is %s." % (country, cities[right_column]))
        verdict = ear.expect(lambda t: t == expected, "the verdict %r whole" % expected,
                             since=since, timeout=15.0)
        print("%r heard from %.2f s to %.2f s after the double click"
              % (expected, verdict.at - clicked, verdict.ended - clicked))
        check(all(u.whole for u in ear.heard()[since:]), "cut off: %s" % ear.heard()[since:])


def pointer_rests(binary, row):
    """The pointer resting on Next says "Next"; moved onto a city at once after Next, it
    waits for the question to be heard whole, then the city; resting on the question's line
    or on the country says the question again; a pointer that trembles by a pixel is not
    told the city twice. At twice a real voice's pace, a question still lasts some 2 s, far
    longer than a rest."""
    bank = orca_game.read_bank()
    with voiced(binary, pace=2 * REAL_PACE) as d:
        ear = Ear(d.voice)
        title = start(d, "--read-aloud")
        key_on(d, title)
        quiz = Quiz(d, next_screen(d, title, menu=True))
        ear.expect(QUESTION.match, "the first question begun", whole=False)
        since = len(ear.heard())
        quiz.answer(0)
        d.move_pointer(*quiz_point(quiz, *Quiz.NEXT))
        ear.expect(lambda t: t == "Next", "Next, as the pointer rests on it", since=since,
                   timeout=15.0)
        since = len(ear.heard())
        quiz.next()
        d.move_pointer(*panel_centre(quiz, 1))
        question = ear.expect(QUESTION.match, "the question after Next", since=since)
        _, cities, _ = question_of(question, bank)
        city = ear.expect(lambda t: t == cities[1], "the city rested on", since=since)
        check(city.at >= question.ended, "the city %r came before the question had been said "
              "whole: %s" % (city.text, ear.heard()[since:]))
        print("the question said in %.2f s; the city %.2f s after its end"
              % (question.ended - question.at, city.at - question.ended))
        x, y = panel_centre(quiz, 1)
        d.move_pointer(x + 1, y)  # a trembling hand
        time.sleep(1.0)
        for where in (QUESTION_LINE, COUNTRY):
            mark = len(ear.heard())
            d.move_pointer(*quiz_point(quiz, *where))
            again = ear.expect(lambda t: t == question.text, "the question again, resting at %s"
                               % (where,), since=mark, timeout=15.0)
        heard = ear.heard()[since:]
        print("-- as heard:\n" + transcript(heard))
        check([u.text for u in heard].count(cities[1]) == 1, "the city was said again for a "
              "pixel's move: %s" % heard)
        check(all(u.whole for u in heard), "cut off: %s" % [u for u in heard if not u.whole])


def keeps_the_users_rate(binary, row):
    """The user's own rate (speech-dispatcher's DefaultRate, 40 here): the voice speaks 20
    slower than it, not at a rate of its own."""
    with voiced(binary, default_rate=40) as d:
        ear = Ear(d.voice)
        start(d, "--read-aloud")
        title = ear.expect(lambda t: TITLE in t, "the title's words")
        print("DefaultRate 40: heard at rate %s" % title.rate)
        check(float(title.rate) == 20, "DefaultRate 40 heard at rate %s, not 20" % title.rate)
