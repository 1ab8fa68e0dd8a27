#pragma once

// Font files the tests write themselves, so that a face of a given kind exists on any machine.

namespace quillet::test {

// A BDF face of one 8-pixel strike with two glyphs, 'A' and a blank space.
inline constexpr const char* kTinyStrikeBdf =
    "STARTFONT 2.1\n"
    "FONT -test-tiny-medium-r-normal--8-80-75-75-c-80-iso10646-1\n"
    "SIZE 8 75 75\n"
    "FONTBOUNDINGBOX 8 8 0 -1\n"
    "STARTPROPERTIES 4\n"
    "FAMILY_NAME \"Tiny Test\"\n"
    "PIXEL_SIZE 8\n"
    "FONT_ASCENT 7\n"
    "FONT_DESCENT 1\n"
    "ENDPROPERTIES\n"
    "CHARS 2\n"
    "STARTCHAR space\nENCODING 32\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 8 0 -1\nBITMAP\n"
    "00\n00\n00\n00\n00\n00\n00\n00\nENDCHAR\n"
    "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 8 0 -1\nBITMAP\n"
    "18\n24\n42\n7E\n42\n42\n42\n00\nENDCHAR\n"
    "ENDFONT\n";

} // namespace quillet::test
