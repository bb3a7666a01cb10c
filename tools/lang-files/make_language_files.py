#!/usr/bin/env python3
"""Writes assets/Localisation/<Language>.xml from the translation tables beside this script.

Each translations/<Language>.tsv holds one "KEY<TAB>text" per line, in any order; English.tsv
names every key and its order in the files. A key that a language's table lacks is written in
English (and listed), so a new text can land before its translations. A "|" in a text marks a place where a line may break
without a space (Thai words) and becomes a zero-width space. "\\n" is a line break.
Usage: make_language_files.py [OUTPUT_DIR]   (default: the repository's assets/Localisation)
"""
import os
import sys
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "assets", "Localisation")


def read(path):
    entries = {}
    order = []
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            key, sep, text = line.partition("\t")
            if not sep:
                sys.exit(f"{path}:{n}: no tab between key and text")
            if key in entries:
                sys.exit(f"{path}:{n}: {key} given twice")
            entries[key] = text.replace("\\n", "\n").replace("|", "\u200b")
            order.append(key)
    return entries, order


def main():
    english, keys = read(os.path.join(HERE, "translations", "English.tsv"))
    os.makedirs(OUT, exist_ok=True)
    failed = False
    for name in sorted(os.listdir(os.path.join(HERE, "translations"))):
        if not name.endswith(".tsv"):
            continue
        language = name[:-4]
        texts, _ = read(os.path.join(HERE, "translations", name))
        missing = [k for k in keys if k not in texts]
        extra = [k for k in texts if k not in english]
        if extra:
            print(f"{language}: keys English does not have: {extra}", file=sys.stderr)
            failed = True
            continue
        if missing:
            # A new key reads in English until its translation comes: never "Unknown string".
            print(f"{language}: not yet translated, written in English: {missing}", file=sys.stderr)
            for k in missing:
                texts[k] = english[k]
        with open(os.path.join(OUT, language + ".xml"), "w", encoding="utf-8") as f:
            f.write('<?xml version="1.0" encoding="utf-8"?>\n<strings>\n')
            for k in keys:
                f.write(f'  <string name="{escape(k, {chr(34): "&quot;"})}">{escape(texts[k])}</string>\n')
            f.write("</strings>\n")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
