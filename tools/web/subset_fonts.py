#!/usr/bin/python3
"""Subsets the desktop's faces for the web build: what the game can show and nothing more.

    subset_fonts.py RESOURCE_SCRIPT OUT_FOLDER

Every face keeps printable ASCII, Latin-1 and Latin Extended-A (the letters of the languages a
player's file names are written in, with the euro sign and the typographic punctuation). The
Chinese face keeps, besides, every character of the resource script (the interface's own texts),
the CJK punctuation and full-width forms, and the first level of GB 2312: the 3755 characters
that China's national standard sets apart as the ones in common use, which make up nearly all of
everyday Simplified Chinese text, so a player's own file names show whole in Options as on the
desktop. A rarer character shows as the face's box, as on a handheld whose font lacked it. This
keeps the Chinese face at about 400 KB compressed; all of GB 2312 (6763 characters) would take
650 KB, the whole face 2 MB.
"""
import sys
from pathlib import Path

from fontTools import subset
from fontTools.ttLib import TTFont

FACES = {
    "chinese.ttf": ("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 0),
    "latin.ttf": ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", None),
    "latin-bold.ttf": ("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", None),
}


def latin():
    codes = set(range(0x20, 0x7F)) | set(range(0xA0, 0x180))
    codes |= set(range(0x2010, 0x2028)) | set(range(0x2030, 0x203B)) | {0x20AC, 0x2122, 0xFFFD}
    return codes


def gb2312_first_level():
    codes = set()
    for high in range(0xB0, 0xD8):
        for low in range(0xA1, 0xFF):
            try:
                codes.add(ord(bytes([high, low]).decode("gb2312")))
            except UnicodeDecodeError:
                pass  # the level ends at 0xD7F9
    return codes


def main():
    script, out = Path(sys.argv[1]), Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    texts = {ord(c) for c in script.read_text(encoding="utf-8") if ord(c) >= 0x80}
    chinese = latin() | texts | gb2312_first_level() | set(range(0x3000, 0x3040)) | set(range(0xFF00, 0xFFF0))
    for name, (source, number) in FACES.items():
        options = subset.Options()
        options.layout_features = []  # the device draws glyph by glyph: no shaping
        options.notdef_outline = True  # the missing-glyph box
        options.name_IDs = ["*"]
        if number is not None:
            options.font_number = number
        font = subset.load_font(source, options)
        subsetter = subset.Subsetter(options)
        subsetter.populate(unicodes=chinese if name == "chinese.ttf" else latin())
        subsetter.subset(font)
        subset.save_font(font, str(out / name), options)
        kept = len(TTFont(str(out / name)).getBestCmap())
        print(f"{name}: {kept} characters, {(out / name).stat().st_size} bytes")


if __name__ == "__main__":
    main()
