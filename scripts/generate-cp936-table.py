#!/usr/bin/env python3
"""Generates extract/Cp936Table.cpp, the built-in code page 936 table.

The table is taken from ICU's converter "windows-936-2000" (Debian package icu-devtools provides the
`uconv` program used here), which behaves exactly like the Windows code page 936 conversions: GBK for the
double-byte codes, the private-use characters U+E000..U+E864 for the user-defined areas and the cells
GBK leaves empty, 0x80 -> U+20AC and 0xFF -> U+F8F5 as single bytes, and the "best fit" replacements
Windows applies when it encodes a character the code page does not contain.

The build never needs ICU: the generated file is committed. Run this script to regenerate it, or with
--check to verify that the committed file is what ICU gives today.

    scripts/generate-cp936-table.py            # rewrites extract/Cp936Table.cpp
    scripts/generate-cp936-table.py --check    # exit status 1 when the committed file differs
"""

import argparse
import pathlib
import subprocess
import sys

CONVERTER = "windows-936-2000"
LEAD_FIRST, LEAD_LAST = 0x81, 0xFE
TRAIL_FIRST, TRAIL_LAST = 0x40, 0xFE
OUTPUT = pathlib.Path(__file__).resolve().parent.parent / "extract" / "Cp936Table.cpp"


def uconv(args, data):
    return subprocess.run(["uconv", *args], input=data, capture_output=True, check=True).stdout


def is_trail(byte):
    return TRAIL_FIRST <= byte <= TRAIL_LAST and byte != 0x7F


def decode_cells():
    """Every double-byte cell, decoded; each must give exactly one BMP code unit."""
    cells = [(lead, trail) for lead in range(LEAD_FIRST, LEAD_LAST + 1)
             for trail in range(TRAIL_FIRST, TRAIL_LAST + 1) if is_trail(trail)]
    # A line feed after every pair: no double-byte code contains 0x0A, so the output splits cleanly.
    data = b"".join(bytes([lead, trail, 0x0A]) for lead, trail in cells)
    text = uconv(["-f", CONVERTER, "-t", "UTF-16LE"], data).decode("utf-16-le")
    units = text.split("\n")[:-1]
    if len(units) != len(cells) or any(len(u) != 1 for u in units):
        sys.exit("unexpected decoding: not one code unit per double-byte cell")
    return {cell: ord(u) for cell, u in zip(cells, units)}


def decode_single(byte):
    text = uconv(["-f", CONVERTER, "-t", "UTF-16LE"], bytes([byte])).decode("utf-16-le")
    if len(text) != 1:
        sys.exit(f"unexpected decoding of the single byte {byte:02X}")
    return ord(text)


def encode_all():
    """What every BMP code unit (surrogates and the line feed aside) encodes to, best fit included.
    None when the code page has no mapping for it."""
    units = [u for u in range(0x10000) if not 0xD800 <= u <= 0xDFFF and u != 0x0A]
    data = "".join(chr(u) + "\n" for u in units).encode("utf-16-le")
    out = uconv(["-f", "UTF-16LE", "-t", CONVERTER, "--fallback", "--to-callback", "escape-unicode"], data)
    encoded = out.split(b"\n")[:-1]
    if len(encoded) != len(units):
        sys.exit("unexpected encoding: not one result per code unit")
    result = {}
    for unit, code in zip(units, encoded):
        # ICU silently drops unmappable "default ignorable" characters; Windows gives its default
        # character for them like for anything else it cannot map.
        result[unit] = None if code.startswith(b"{U+") or code == b"" else code
    return result


def generate():
    cells = decode_cells()
    singles = {b: decode_single(b) for b in (0x80, 0xFF)}
    for b in range(0x80):
        if decode_single(b) != b:
            sys.exit(f"the single byte {b:02X} is not ASCII")

    # The inverse of decoding; encoding must agree with it for every code it round-trips.
    inverse = {u: bytes(cell) for cell, u in cells.items()}
    inverse.update({u: bytes([b]) for b, u in singles.items()})
    inverse.update({b: bytes([b]) for b in range(0x80)})
    if len(inverse) != len(cells) + len(singles) + 0x80:
        sys.exit("two codes decode to the same character")
    best_fit = []
    for unit, code in sorted(encode_all().items()):
        if code is None:
            continue
        if unit in inverse:
            if inverse[unit] != code:
                sys.exit(f"U+{unit:04X} does not round-trip")
            continue
        best_fit.append((unit, int.from_bytes(code, "big")))

    lines = [
        "// Generated from ICU's converter \"windows-936-2000\" by scripts/generate-cp936-table.py;",
        "// do not edit.",
        "// clang-format off",
        "",
        '#include "Cp936Table.h"',
        "",
        "namespace quillet::cp936 {",
        "",
        f"const char16_t kSingleByte80 = 0x{singles[0x80]:04X};",
        f"const char16_t kSingleByteFF = 0x{singles[0xFF]:04X};",
        "",
        "// Row by row for lead bytes 0x81..0xFE, trail bytes 0x40..0xFE; the column of 0x7F (no code) is 0.",
        "const char16_t kDoubleByte[kLeadCount * kTrailCount] = {",
    ]
    row = []
    for lead in range(LEAD_FIRST, LEAD_LAST + 1):
        for trail in range(TRAIL_FIRST, TRAIL_LAST + 1):
            row.append(f"0x{cells.get((lead, trail), 0):04X},")
            if len(row) == 12:
                lines.append("    " + " ".join(row))
                row = []
    if row:
        lines.append("    " + " ".join(row))
    lines += [
        "};",
        "",
        "// Characters outside the code page that encoding replaces by a similar one, in code unit order.",
        f"const BestFit kBestFit[kBestFitCount] = {{",
    ]
    row = []
    for unit, code in best_fit:
        row.append(f"{{0x{unit:04X}, 0x{code:04X}}},")
        if len(row) == 5:
            lines.append("    " + " ".join(row))
            row = []
    if row:
        lines.append("    " + " ".join(row))
    lines += ["};", "", "} // namespace quillet::cp936", ""]
    return "\n".join(lines), len(best_fit)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true", help="compare with the committed table instead")
    args = parser.parse_args()
    text, best_fit_count = generate()
    header = OUTPUT.with_suffix(".h").read_text(encoding="utf-8")
    if f"kBestFitCount = {best_fit_count};" not in header:
        sys.exit(f"{OUTPUT.with_suffix('.h').name}: kBestFitCount must be {best_fit_count}")
    if args.check:
        if OUTPUT.read_text(encoding="utf-8") != text:
            sys.exit(f"{OUTPUT} differs from what {CONVERTER} gives")
        print(f"{OUTPUT.name} matches {CONVERTER}")
        return
    OUTPUT.write_text(text, encoding="utf-8")
    print(f"wrote {OUTPUT} ({best_fit_count} best-fit entries)")


if __name__ == "__main__":
    main()
