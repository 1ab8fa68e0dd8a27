#!/usr/bin/env python3
"""Generates core/library/EastAsianWidthTable.cpp, the built-in East Asian Width table of the BMP.

The classes come from Unicode's EastAsianWidth.txt (Debian package unicode-data installs it as
/usr/share/unicode/EastAsianWidth.txt), its "@missing" lines included: unassigned code points of the
ideograph blocks are W, every other unlisted one N. Without that file the classes come from Python's own
unicodedata module, whose Unicode version the table then names.

The table lists runs of code units whose class is not N (neutral, the class of every unlisted unit), so
that a lookup is one binary search. The build never needs the file: the generated table is committed.

    scripts/generate-east-asian-width.py                 # rewrites core/library/EastAsianWidthTable.cpp
    scripts/generate-east-asian-width.py --check         # exit status 1 when the committed file differs
    scripts/generate-east-asian-width.py --source FILE   # another EastAsianWidth.txt
"""

import argparse
import pathlib
import re
import sys

DEFAULT_SOURCE = pathlib.Path("/usr/share/unicode/EastAsianWidth.txt")
OUTPUT = pathlib.Path(__file__).resolve().parent.parent / "core" / "library" / "EastAsianWidthTable.cpp"
CLASSES = {"N": "Neutral", "A": "Ambiguous", "H": "HalfWidth", "W": "Wide", "F": "FullWidth", "Na": "Narrow"}
LINE = re.compile(r"^\s*(#\s*@missing:\s*)?([0-9A-Fa-f]+)(?:\.\.([0-9A-Fa-f]+))?\s*;\s*(\w+)")


def from_file(path):
    text = path.read_text(encoding="utf-8")
    version = re.search(r"EastAsianWidth-(\d+\.\d+\.\d+)\.txt", text)
    classes = ["N"] * 0x10000
    explicit = []
    for line in text.splitlines():
        match = LINE.match(line)
        if not match:
            continue
        missing, first, last, cls = match.groups()
        first = int(first, 16)
        last = int(last, 16) if last else first
        if cls not in CLASSES:
            sys.exit(f"unknown class {cls} in {path}")
        # The @missing defaults apply first; the listed code points then override them.
        if missing:
            _fill(classes, first, last, cls)
        else:
            explicit.append((first, last, cls))
    for first, last, cls in explicit:
        _fill(classes, first, last, cls)
    return classes, version.group(1) if version else "unknown"


def _fill(classes, first, last, cls):
    for unit in range(first, min(last, 0xFFFF) + 1):
        classes[unit] = cls


def from_python():
    import unicodedata
    classes = [unicodedata.east_asian_width(chr(u)) if not 0xD800 <= u <= 0xDFFF else "N"
               for u in range(0x10000)]
    # What unicodedata gives for unassigned code points is not the file's default: N, but W in the
    # ideograph blocks.
    for u in range(0x10000):
        if unicodedata.category(chr(u)) == "Cn":
            wide = 0x3400 <= u <= 0x4DBF or 0x4E00 <= u <= 0x9FFF or 0xF900 <= u <= 0xFAFF
            classes[u] = "W" if wide else "N"
    return classes, unicodedata.unidata_version


def runs(classes):
    out = []
    for unit, cls in enumerate(classes):
        if cls == "N":
            continue
        if out and out[-1][1] == unit - 1 and out[-1][2] == cls:
            out[-1][1] = unit
        else:
            out.append([unit, unit, cls])
    return out


def generate(source):
    if source.exists():
        classes, version = from_file(source)
        origin = f"Unicode {version}'s EastAsianWidth.txt"
    else:
        classes, version = from_python()
        origin = f"Python's unicodedata (Unicode {version})"
    table = runs(classes)
    lines = [
        f"// Generated from {origin} by scripts/generate-east-asian-width.py;",
        "// do not edit.",
        "// clang-format off",
        "",
        '#include "EastAsianWidthTable.h"',
        "",
        "namespace quillet::eaw {",
        "",
        "// Runs of code units whose class is not N, ascending: first, last, class.",
        "const Run kRuns[kRunCount] = {",
    ]
    row = []
    for first, last, cls in table:
        row.append(f"{{0x{first:04X}, 0x{last:04X}, EastAsianWidth::{CLASSES[cls]}}},")
        if len(row) == 3:
            lines.append("    " + " ".join(row))
            row = []
    if row:
        lines.append("    " + " ".join(row))
    lines += ["};", "", "} // namespace quillet::eaw", ""]
    return "\n".join(lines), len(table)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true", help="compare with the committed table instead")
    parser.add_argument("--source", type=pathlib.Path, default=DEFAULT_SOURCE)
    args = parser.parse_args()
    text, count = generate(args.source)
    header = OUTPUT.with_suffix(".h").read_text(encoding="utf-8")
    if f"kRunCount = {count};" not in header:
        sys.exit(f"{OUTPUT.with_suffix('.h').name}: kRunCount must be {count}")
    if args.check:
        if OUTPUT.read_text(encoding="utf-8") != text:
            sys.exit(f"{OUTPUT} differs from what {args.source} gives")
        print(f"{OUTPUT.name} matches")
        return
    OUTPUT.write_text(text, encoding="utf-8")
    print(f"wrote {OUTPUT} ({count} runs)")


if __name__ == "__main__":
    main()
