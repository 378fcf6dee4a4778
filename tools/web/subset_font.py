#!/usr/bin/env python3
"""Cuts the game's font collection to the characters it can show, for the web build.

    subset_font.py FONT.ttc TABLES_DIR OUT.ttc

Keeps the faces the game draws with (0, Japanese, and 1, Korean: see FontSet's FaceFor) and in them the characters of every
text in the sheets of TABLES_DIR plus Latin-1, and the outline of .notdef, the box other characters
(a player's name in another script) are drawn with.
"""
import csv
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont


def characters(tables_dir):
    import glob
    import os
    chars = set(range(0x20, 0x7F)) | set(range(0xA0, 0x100))
    for sheet in sorted(glob.glob(os.path.join(tables_dir, "*.csv"))):
        with open(sheet, encoding="utf-8", newline="") as f:
            for row in csv.reader(f):
                for cell in row:
                    chars.update(ord(c) for c in cell if ord(c) >= 0x20)
    # Marks the layout adds itself: the ellipsis of a cut text and the replacement character.
    chars.update((0x2026, 0xFFFD, 0x3000))
    return chars


def main():
    font, tables, out = sys.argv[1:4]
    chars = characters(tables)
    faces = []
    # The faces FaceFor chooses from, at the same numbers.
    count = 2
    for number in range(count):
        face = TTFont(font, fontNumber=number, lazy=False)
        options = subset.Options()
        options.notdef_outline = True
        options.name_IDs = ["*"]
        options.name_languages = ["*"]
        options.layout_features = ["*"]
        options.hinting = False
        sub = subset.Subsetter(options)
        sub.populate(unicodes=chars)
        sub.subset(face)
        faces.append(face)
    collection = TTCollection()
    collection.fonts = faces
    collection.save(out + ".tmp", shareTables=True)
    import os
    os.replace(out + ".tmp", out)
    print(f"subset_font.py: {len(chars)} characters in {count} faces -> {os.path.getsize(out)} bytes")


if __name__ == "__main__":
    main()
