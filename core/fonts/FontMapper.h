#pragma once

// Finds the font file that a LOGFONTW stands for, through fontconfig, in this order: the installed family
// of that name (under any of its names, in any language); a family fontconfig's own configuration binds
// strongly to the name (Arial → Liberation Sans); for the usual Chinese Windows face names (宋体, 黑体,
// 楷体 …), which are installed under other names here, the nearest installed Song, Hei, Kai or FangSong
// face from a table of our own; and last fontconfig's best match for simplified Chinese text. A face name
// that is the path of a font file (optionally "path:index") is that file. When the pixel size is known,
// the face of the family with a bitmap strike of that size is preferred: hand-made strikes are what small
// Chinese glyphs look best in.

#include "LibraryHeader.h"
#include "Result.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace quillet {

// How a face name was resolved.
enum class FontMatch {
    Exact,                // the named family is installed
    FontconfigSubstitute, // fontconfig's configuration names an installed stand-in for it (Arial → Liberation
                          // Sans)
    Table,    // one of the Windows faces we know; our table chose an installed face
    Fallback, // nothing matched the name: fontconfig's best match for Chinese text
    File,     // the name is the path of a font file, which is used as it is
};

// The bytes of a font the system handed over instead of a file name (Windows), shared by everyone who
// draws from the face.
using FontBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// The font a LOGFONTW was mapped to: one face of one font file. faceIndex is the index fontconfig
// reports (for a collection, the face within it) and can be passed to FreeType as it stands.
struct FontChoice {
    std::filesystem::path file;
    int faceIndex = 0;
    std::string family; // UTF-8, the chosen face's family name as installed
    FontMatch match = FontMatch::Fallback;
    // With a pixel size asked: the pixels per em of the bitmap strike the glyphs come from, that is the
    // face's strike of exactly that size or, for a face without outlines, its nearest strike. 0 when no
    // size was asked or the outline is drawn.
    int strikePixels = 0;
    bool scalable = true; // false: the face has bitmap strikes only and cannot be drawn at other sizes
    // A face without outlines none of whose strikes is within a pixel of the size asked: the strike
    // pickStrike chose, drawn this many times enlarged, dot for dot (24 = 2 × 12; 20 → 2 × 8, centred).
    int scale = 1;
    // Windows: the font's bytes as the system's font mapper gave them (the whole collection for a .ttc),
    // faceIndex the face in them; `file` then names the font for people. Empty: the face is read from file.
    FontBytes bytes{};

    bool operator==(const FontChoice&) const = default;
};

// The strike a face of bitmap strikes only (their pixels per em in `strikes`) draws a character height of
// pixelSize from, and how many times enlarged: the nearest strike (the smaller on a tie) when it is within
// a pixel of the size; else the strike whose whole multiple comes nearest the size without passing it
// (24 = 2 × 12; 20 → 2 × 8 = 16), which the rasteriser centres in the size — a pixel font resampled
// between its sizes draws uneven strokes, and a small strike in the cell's corner looks lost; the nearest
// when every strike is larger than the size.
struct StrikePick {
    int pixels = 0;
    int scale = 1;
};
StrikePick pickStrike(std::span<const int> strikes, int pixelSize);

// Maps face name, weight and italic of logFont to an installed font; pixelSize is the pixels per em the
// glyphs will be drawn at (0: not known), used to choose among the family's bitmap strikes. A name that
// matches nothing gets the Chinese fallback, as the window wants. Results are remembered, so asking again
// for the same font is cheap; safe to call from any thread.
[[nodiscard]] Result<FontChoice> mapFont(const LogFontW& logFont, int pixelSize = 0);

// The same for the command line, where a typing mistake must not silently become another font: an empty
// name, or one that is neither a font file, an installed family, a fontconfig substitute nor in our table,
// is an error that lists the installed families (and known Windows names) closest to it.
[[nodiscard]] Result<FontChoice> mapFontStrictly(const LogFontW& logFont, int pixelSize = 0);

// The message for a font file FreeType could not open (freeTypeError, its FT_Error): memory when that is
// what it lacked (also where it could not map or read a file that is there to read), an index beyond the
// faces the file holds, else "无法打开字体文件 FILE (字体索引 N)".
Error fontFileError(const std::filesystem::path& file, int index, int freeTypeError);

// mapFont for the font a library's header names, from wherever the program runs: a relative font-file
// path ("./f.ttf", as generate stored it) is read against the library's folder, where generate writes by
// default, and never against the current folder, so that what is made from the library (an output's base
// line) does not depend on the folder a command runs in.
[[nodiscard]] Result<FontChoice> mapLibraryFont(const LogFontW& logFont,
                                                const std::filesystem::path& libraryFolder);

// The names fontconfig lists the chosen face under first, which are the names the toolkit's font
// database and font dialog show: the family (also where the face was found under another of its names,
// such as 文泉驿正黑 for WenQuanYi Zen Hei) and the style within it ("Regular", "Light", "Book" …). Both
// are empty when fontconfig does not list the face.
struct FaceNames {
    std::string family;
    std::string style;
};
FaceNames listedFaceNames(const FontChoice& choice);

// "AR PL UMing CN (/usr/share/fonts/…/uming.ttc, 字体索引 0, 替代 宋体, 点阵 16 px)": the choice as one
// line for people, with how it was found and the bitmap strike used.
std::string describeFontChoice(const FontChoice& choice);

} // namespace quillet
