#!/usr/bin/env python3
"""The bank's cities in each language (translations/bank/cities_<lang>.tsv) against the bank,
CLDR's exemplar cities and the fairness rule, and those checks against spoilt copies.

    python3 tests/language/cities_test.py
"""

import importlib.machinery
import importlib.util
import os
import shutil
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# The generator's readers of the bank, CLDR and the names table (it has no .py to import by).
_loader = importlib.machinery.SourceFileLoader("bank_cities",
                                               os.path.join(ROOT, "tools", "bank-cities"))
tool = importlib.util.module_from_spec(importlib.util.spec_from_loader("bank_cities", _loader))
_loader.exec_module(tool)


def read_language(directory, language):
    """The lines of a language's file, header first."""
    path = os.path.join(directory, os.path.basename(tool.OUT.format(language)))
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    if lines[-1] == "":
        lines.pop()
    return lines


def cells(directory, language):
    """(row, column) -> (english, city, reason)."""
    lines = read_language(directory, language)[1:]
    return {(int(row), int(col)): (english, city, reason)
            for row, col, english, city, reason in (line.split("\t") for line in lines)}


def beyond_ascii(name):
    return any(c.isalpha() and not c.isascii() for c in name)


class CitiesTest(unittest.TestCase):
    directory = os.path.dirname(tool.OUT)

    @classmethod
    def setUpClass(cls):
        cls.bank = tool.read_bank(tool.BANK)
        cls.languages = {language: cells(cls.directory, language) for language in tool.LANGUAGES}

    def test_every_city_of_the_bank_in_every_language(self):
        expected = [f"{row}\t{k}\t{english}" for row, _, _, answers in self.bank
                    for k, english in enumerate(answers)]
        for language in tool.LANGUAGES:
            with self.subTest(language=language):
                lines = read_language(self.directory, language)
                self.assertTrue(lines[0].startswith("#"), "the first line is the header")
                body = [line.split("\t") for line in lines[1:]]
                self.assertTrue(all(len(fields) == 5 for fields in body), "five columns a line")
                self.assertEqual(["\t".join(fields[:3]) for fields in body], expected,
                                 "row, column and the bank's English text, in the bank's order")
                for row, k, english, city, _ in body:
                    self.assertTrue(city and city == city.strip(), f"row {row} {english}: {city!r}")

    def test_four_different_cities_in_every_row(self):
        for language, table in self.languages.items():
            for row, _, _, answers in self.bank:
                names = [table[(row, k)][1] for k in range(len(answers))]
                self.assertEqual(len(set(names)), len(names), f"{language} row {row}: {names}")

    def test_the_names_table_speaks_of_the_banks_cities(self):
        # A line for a city the bank does not have (a typo, a row mended since) changes nothing.
        cities = {english for _, _, _, answers in self.bank for english in answers}
        strays = sorted({english for english, *_ in tool.read_tsv(tool.NAMES)} - cities)
        self.assertEqual(strays, [], "names for cities the bank does not have")

    def test_cldr_name_where_cldr_has_the_city(self):
        names = tool.Names()
        zone_names = tool.english_zone_names()
        notes = {}
        for english, form, _name, *note in tool.read_tsv(tool.NAMES):
            for language in form.split(","):
                notes[(english, language)] = note[0] if note else ""
        cities = {english for _, _, _, answers in self.bank for english in answers}
        checked = 0
        for language, code in tool.LANGUAGES.items():
            cldr = tool.exemplar_cities(code)
            table = {english: city for english, city, _ in self.languages[language].values()}
            for english in sorted(cities):
                zones = set()
                for text in (english, names.own_name(english)):
                    zones |= zone_names.get(tool.fold(text), set())
                if english in names.zone:
                    vetoed = names.zone[english] == "-"
                    self.assertTrue(notes[(english, "zone")], f"{english}: a zone line says why")
                    zones = set() if vetoed else {names.zone[english]}
                zones &= set(cldr)
                if not zones:
                    continue
                checked += 1
                expected = {cldr[zone] for zone in zones}
                if table[english] not in expected:
                    self.assertTrue(notes.get((english, language)),
                                    f"{language} {english}: {table[english]!r} is not CLDR's "
                                    f"{sorted(expected)} and the names table gives no reason")
        self.assertGreater(checked, 0, "CLDR names some of the bank's cities")

    def test_a_right_city_that_stands_out_carries_a_reason(self):
        def differs(name, english):
            return tool.fold(name) != tool.fold(english)

        listed, missing, stale = [], [], []
        for language, table in self.languages.items():
            for row, right, _, answers in self.bank:
                english, city, reason = table[(row, right)]
                decoys = [table[(row, k)][:2] for k in range(len(answers)) if k != right]
                alone_in_form = differs(city, english) and not any(differs(c, e) for e, c in decoys)
                alone_in_letters = beyond_ascii(city) and not any(
                    beyond_ascii(c) for _, c in decoys)
                if alone_in_form or alone_in_letters:
                    listed.append(f"{language}\t{row}\t{city}\t{reason}")
                if (alone_in_form or alone_in_letters) and not reason:
                    beside = ", ".join(c for _, c in decoys)
                    missing.append(f"{language} row {row}: {city} beside {beside}")
                if reason and not (alone_in_form or alone_in_letters):
                    stale.append(f"{language} row {row}: {city} does not stand out")
                others = [table[(row, k)][2] for k in range(len(answers)) if k != right]
                self.assertEqual(others, ["", "", ""], f"{language} row {row}: a reason on a decoy")
        if self.directory == CitiesTest.directory:
            print("\nRows whose right city alone stands out by its spelling:", *listed, sep="\n")
        self.assertEqual(missing, [], "rows whose right city alone stands out need a reason")
        self.assertEqual(stale, [], "a reason for a row that needs none")


# A spoilt copy of one language's file, and the check that must then fail.
SPOILS = [
    ("a line missing", "it", lambda lines: lines[:100] + lines[101:],
     "test_every_city_of_the_bank_in_every_language"),
    ("the English text mended", "pt_BR",
     lambda lines: [l.replace("\tKabur\t", "\tKabul\t") for l in lines],
     "test_every_city_of_the_bank_in_every_language"),
    ("a decoy named as the right city", "pl",
     lambda lines: [l.replace("\tTunja\tTunja\t", "\tTunja\tBogota\t") for l in lines],
     "test_four_different_cities_in_every_row"),
    ("the English name where CLDR has the city", "de",
     lambda lines: [l.replace("\tVienna\tWien\t", "\tVienna\tVienna\t") for l in lines],
     "test_cldr_name_where_cldr_has_the_city"),
    ("an accented capital among plain decoys, without a reason", "fr",
     lambda lines: [l.split("\t")[0] == "4" and l.rsplit("\t", 1)[0] + "\t" or l for l in lines],
     "test_a_right_city_that_stands_out_carries_a_reason"),
    ("a reason where the capital does not stand out", "es",
     lambda lines: [l.startswith("0\t0\t") and l + "fair" or l for l in lines],
     "test_a_right_city_that_stands_out_carries_a_reason"),
]


class SpoiltCopiesTest(unittest.TestCase):
    def test_each_spoil_is_found(self):
        for what, language, spoil, check in SPOILS:
            with self.subTest(what), tempfile.TemporaryDirectory() as directory:
                for other in tool.LANGUAGES:
                    shutil.copy(tool.OUT.format(other), directory)
                path = os.path.join(directory, os.path.basename(tool.OUT.format(language)))
                with open(path, encoding="utf-8") as f:
                    lines = f.read().split("\n")[:-1]
                spoilt = spoil(lines)
                self.assertNotEqual(spoilt, lines, "the spoil changes the file")
                with open(path, "w", encoding="utf-8") as f:
                    f.write("\n".join(spoilt) + "\n")
                copy = type("CopyTest", (CitiesTest,), {"directory": directory})
                result = unittest.TestResult()
                unittest.TestSuite([copy(check)]).run(result)
                self.assertEqual(len(result.failures) + len(result.errors), 1,
                                 f"{check} finds {what}")


if __name__ == "__main__":
    unittest.main()
