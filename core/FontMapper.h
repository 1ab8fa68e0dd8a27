#pragma once

// Finds the font file that a LOGFONTW stands for, through fontconfig. The usual Chinese Windows face
// names (宋体, 黑体, 楷体 …) are installed under other names here, so a small table of our own maps them
// to the nearest installed Song, Hei or Kai face; anything else goes to fontconfig's best match for
// simplified Chinese text.

#include "LibraryHeader.h"
#include "Result.h"

#include <filesystem>
#include <string>

namespace quillet {

// How a face name was resolved.
enum class FontMatch {
    Exact,      // the named family is installed
    Substitute, // the name is one of the Windows faces we know; the table chose an installed face
    Fallback,   // fontconfig's best match for Chinese text
};

// The font a LOGFONTW was mapped to: one face of one font file. faceIndex is the index fontconfig
// reports (for a collection, the face within it) and can be passed to FreeType as it stands.
struct FontChoice {
    std::filesystem::path file;
    int faceIndex = 0;
    std::string family; // UTF-8, the chosen face's family name as installed
    FontMatch match = FontMatch::Fallback;

    bool operator==(const FontChoice&) const = default;
};

// Maps face name, weight and italic of logFont to an installed font. Results are remembered, so asking
// again for the same font is cheap; safe to call from any thread.
[[nodiscard]] Result<FontChoice> mapFont(const LogFontW& logFont);

// The names fontconfig lists the chosen face under first, which are the names the toolkit's font
// database and font dialog show: the family (also where the face was found under another of its names,
// such as 文泉驿正黑 for WenQuanYi Zen Hei) and the style within it ("Regular", "Light", "Book" …). Both
// are empty when fontconfig does not list the face.
struct FaceNames {
    std::string family;
    std::string style;
};
FaceNames listedFaceNames(const FontChoice& choice);

// "AR PL UMing CN (/usr/share/fonts/…/uming.ttc, 第 0 个字体)": the choice as one line for people.
std::string describeFontChoice(const FontChoice& choice);

} // namespace quillet
