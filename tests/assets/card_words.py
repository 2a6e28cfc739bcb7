#!/usr/bin/env python3
"""The title card says in each language what cards/words.tsv says it does.

The words of a card are drawn into its picture, and the window's accessible words and the
voice are taken from words.tsv: a card rendered from other words, or not rendered again
after they changed, would show one thing and say another. Tesseract reads the title's
sentence (what to do, in the card's plain face) from the @2x picture as the program embeds
it; the display letters of the other lines it reads too poorly to check.

    card_words.py ASSETS_DIR
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

# Tesseract's name for each language's trained data (Debian's tesseract-ocr-<name>).
TESSERACT_LANGUAGE = {"en": "eng", "de": "deu", "fr": "fra", "es": "spa", "it": "ita",
                      "pt_BR": "por", "pl": "pol"}
SENTENCE_LINES = (5, 6, 7)
# The sentence's part of the 2x title card: right of the thumb square, above the small print.
SENTENCE_CROP = "940x220+320+570"


def words(assets):
    rows = {}
    with open(os.path.join(assets, "src", "cards", "words.tsv"), encoding="utf-8") as f:
        for row in f:
            lang, card, line, text = row.rstrip("\n").split("\t")
            if card == "title" and int(line) in SENTENCE_LINES:
                rows.setdefault(lang, []).append(text)
    return rows


def plain(text):
    return re.sub(r"\s+", " ", text).strip()


def main(argv):
    assets = argv[1]
    if not shutil.which("tesseract"):
        print("card_words: no tesseract (Debian package tesseract-ocr; scripts/setup test)")
        return 1
    have = subprocess.run(["tesseract", "--list-langs"], capture_output=True, text=True).stdout.split()
    failures = []
    with tempfile.TemporaryDirectory(prefix="card_words.") as scratch:
        for lang, lines in words(assets).items():
            data = TESSERACT_LANGUAGE.get(lang)
            if data is None or data not in have:
                failures.append(f"{lang}: no trained data for tesseract "
                                f"(Debian package tesseract-ocr-{data or '?'})")
                continue
            folder = assets if lang == "en" else os.path.join(assets, "cards", lang)
            crop = os.path.join(scratch, lang + ".png")
            subprocess.run(["/usr/bin/convert", os.path.join(folder, "title@2x.jpg"),
                            "-crop", SENTENCE_CROP, "+repage", crop], check=True)
            read = subprocess.run(["tesseract", crop, "-", "-l", data, "--psm", "6"],
                                  capture_output=True, text=True, check=True).stdout
            read_lines = [plain(line) for line in read.splitlines() if line.strip()]
            wanted = [plain(line) for line in lines]
            if read_lines != wanted:
                failures.append(f"{lang}: the title card reads {read_lines}, words.tsv says {wanted}")
    for failure in failures:
        print("card_words: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
