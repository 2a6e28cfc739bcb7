#!/usr/bin/env python3
"""Runs lupdate over the program into a copy of translations/*.ts and fails on any message that
is unfinished, vanished or obsolete, on a .ts file that is not what lupdate makes of it (a
message missing, a comment changed), and on a translation that drops a placeholder of its
source. Spoken words (context SpokenWords) are checked for what a screen reader would name
aloud; the Spanish marks are checked in pairs and French spacing before its high marks. The
desktop entry and the AppStream metadata carry each language too.

usage: check_translations.py LUPDATE SOURCE_DIR
"""

import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

lupdate, top = sys.argv[1:3]
originals = sorted(glob.glob(os.path.join(top, "translations", "globetrek_*.ts")))
faults = []
if not originals:
    faults.append("no translations/globetrek_*.ts")

with tempfile.TemporaryDirectory() as scratch:
    copies = []
    for path in originals:
        copies.append(os.path.join(scratch, os.path.basename(path)))
        shutil.copy(path, copies[-1])
    run = subprocess.run([lupdate, "-locations", "none", os.path.join(top, "src"), "-ts", *copies],
                         capture_output=True, text=True)
    if run.returncode != 0:
        faults.append("lupdate failed: " + run.stderr)
    for original, copy in zip(originals, copies):
        name = os.path.basename(original)
        code = re.match(r"globetrek_(.*)\.ts$", name).group(1)
        with open(original, encoding="utf-8") as a, open(copy, encoding="utf-8") as b:
            if a.read() != b.read():
                faults.append("%s is not what lupdate makes of it: run lupdate -locations none "
                              "src -ts translations/%s and translate what it adds" % (name, name))
        root = ET.parse(copy).getroot()
        if root.get("language") != code:
            faults.append("%s says it is in %r" % (name, root.get("language")))
        # The quiz screen's question is its fixed words and the country label together.
        shown = {(c.findtext("name"), m.findtext("source")): m.findtext("translation") or ""
                 for c in root.iter("context") for m in c.iter("message")}
        question = ("QuizScreen", "What is the capital of ")
        for context in root.iter("context"):
            where = context.findtext("name")
            for message in context.iter("message"):
                source = message.findtext("source")
                translation = message.find("translation")
                kind = translation.get("type")
                text = translation.text or ""
                said = "%s: %s %r" % (name, where, source)
                if kind in ("unfinished", "vanished", "obsolete") or not text:
                    faults.append("%s is %s" % (said, kind or "empty"))
                    continue
                if sorted(re.findall(r"%\d", source)) != sorted(re.findall(r"%\d", text)):
                    faults.append("%s: the placeholders of %r" % (said, text))
                if where == "SpokenWords" and re.search(r"[:\-\u00a9]", text):
                    faults.append("%s: %r has a mark a screen reader names" % (said, text))
                if (where, source) == question:
                    text += shown.get(("QuizScreen", "%1"), "")
                if code == "es" and (text.count("¿") > text.count("?") or text.count("¡") > text.count("!")):
                    faults.append("%s: %r opens a mark it does not close" % (said, text))
                if code == "fr" and re.search(r"(^|[^\u00a0\u202f])[?!;]", text):
                    faults.append("%s: %r wants a no-break space before ? ! ;" % (said, text))

# Each language of the .ts files in the desktop entry (every key a user reads, in the entry and
# in each action) and in the AppStream metadata (the name, the summary, every paragraph).
codes = [re.match(r"globetrek_(.*)\.ts$", os.path.basename(p)).group(1) for p in originals]
with open(os.path.join(top, "packaging", "globetrek.desktop.in"), encoding="utf-8") as entry:
    groups = re.split(r"^(?=\[)", entry.read(), flags=re.M)
for group in filter(None, groups):
    title = group.splitlines()[0]
    for key in ("Name", "GenericName", "Comment", "Keywords"):
        if not re.search(r"^%s=" % key, group, re.M):
            continue
        for code in codes:
            if not re.search(r"^%s\[%s\]=." % (key, code), group, re.M):
                faults.append("globetrek.desktop.in %s has no %s[%s]" % (title, key, code))
metainfo = ET.parse(os.path.join(top, "packaging", "org.example.Globetrek.metainfo.xml")).getroot()
lang = "{http://www.w3.org/XML/1998/namespace}lang"
for tag in ("name", "summary", "description/p"):
    english = [e for e in metainfo.findall(tag) if e.get(lang) is None]
    for code in codes:
        found = [e for e in metainfo.findall(tag) if e.get(lang) == code]
        if len(found) != len(english):
            faults.append("the metainfo has %d %s in %s, %d in English" % (len(found), tag, code, len(english)))

for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
