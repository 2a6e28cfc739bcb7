#!/usr/bin/env python3
"""tools/bank-names check finds each kind of fault in a language's countries.

Each case spoils one line of a copy of translations/bank and expects the check to fail with a
message that points at the fault. The files themselves are checked by the test
bank_countries_are_cldr_names.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TOOL = os.path.join(ROOT, "tools", "bank-names")
BANK = os.path.join(ROOT, "translations", "bank")
CLDR = os.environ.get("GLOBETREK_CLDR", "/usr/share/unicode/cldr")
CHOICES = "country_name_choices.txt"


def countries(code):
    return f"countries_{code}.tsv"


def replace_line(file, start, new):
    """Spoils the line that starts with `start` (a row's "140\t"); new=None deletes it."""
    def spoil(text):
        lines = text.split("\n")
        found = [i for i, line in enumerate(lines) if line.startswith(start)]
        assert len(found) == 1, (file, start)
        if new is None:
            del lines[found[0]]
        else:
            lines[found[0]] = new
        return "\n".join(lines)
    return file, spoil


def append(file, line):
    return file, lambda text: text + line + "\n"


# name, (file, spoil), what the fault message must say
CASES = [
    ("iso_of_another_country",
     replace_line(countries("de"), "110\t", "110\tCD\tRepublik Kongo\tder Republik Kongo"),
     "is CG, not CD"),
    ("name_not_cldr_without_reason",
     replace_line(countries("fr"), "140\t", "140\tAT\tAutrich\tde l’Autrich"),
     "'Autrich' is not CLDR's 'Autriche'"),
    ("reason_left_for_cldr_default",
     replace_line(countries("de"), "73\t", "73\tCI\tCôte d’Ivoire\tder Côte d’Ivoire"),
     "but the file has CLDR's own 'Côte d’Ivoire'"),
    ("reason_for_no_row",
     append(CHOICES, "es\tJP\tJapón\tno row asks it"),
     "es JP 'Japón' is in no row"),
    ("reason_wrong_about_cldr",
     replace_line(CHOICES, "de\tCG\t", "de\tCG\tRepublik Kongo\tCLDR's variant"),
     "is none of CLDR's forms"),
    ("row_missing", replace_line(countries("pl"), "137\t", None), "has no row 137"),
    ("row_twice", append(countries("pl"), "137\tPL\tPolska\tPolski"), "row 137 given twice"),
    ("three_fields", replace_line(countries("it"), "100\t", "100\tIT\tdell’Italia"),
     "not four fields"),
    ("no_article", replace_line(countries("de"), "140\t", "140\tAT\tÖsterreich\tÖsterreich"),
     "starts with none of"),
    ("french_without_elision",
     replace_line(countries("fr"), "140\t", "140\tAT\tAutriche\tde Autriche"),
     "before the vowel of 'Autriche'"),
    ("french_elision_before_consonant",
     replace_line(countries("fr"), "142\t", "142\tFR\tFrance\tde l’France"),
     "elides before 'France'"),
    ("italian_del_for_dello",
     replace_line(countries("it"), "66\t", "66\tZW\tZimbabwe\tdel Zimbabwe"),
     "which takes lo or gli"),
    ("spanish_del_el_salvador",
     replace_line(countries("es"), "44\t", "44\tSV\tEl Salvador\tdel El Salvador"),
     "whose El is part of the name"),
    ("another_name_in_question",
     replace_line(countries("pt_BR"), "140\t", "140\tAT\tÁustria\tda Austrália"),
     "does not end in the name 'Áustria'"),
    ("polish_genitive_of_another_country",
     replace_line(countries("pl"), "137\t", "137\tPL\tPolska\tNiemiec"),
     "'Niemiec' is not a form of 'Polska'"),
]


def check(bank_dir):
    return subprocess.run([sys.executable, TOOL, "--cldr", CLDR, "check", "--bank-dir", bank_dir],
                          capture_output=True, text=True, encoding="utf-8")


class BankNamesCheck(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.bank = os.path.join(self.dir, "bank")
        shutil.copytree(BANK, self.bank)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def test_each_fault_is_found(self):
        for name, (file, spoil), message in CASES:
            with self.subTest(name):
                path = os.path.join(self.bank, file)
                with open(path, encoding="utf-8") as f:
                    whole = f.read()
                with open(path, "w", encoding="utf-8") as f:
                    f.write(spoil(whole))
                try:
                    result = check(self.bank)
                finally:
                    with open(path, "w", encoding="utf-8") as f:
                        f.write(whole)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(message, result.stderr)


if __name__ == "__main__":
    unittest.main()
