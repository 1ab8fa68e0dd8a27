#pragma once

// The extraction as C: a header declaring the glyph table and a source defining it, both plain C99 that
// also compiles as C++. The codes go out ascending so that PREFIX_glyph can search them by halves.
//
// The header's macros are upper case (PREFIX_WIDTH for the prefix "font" is FONT_WIDTH) and describe the
// layout for #if and static assertions; where the prefix is not upper case already, the names of earlier
// versions (font_WIDTH, font_HEIGHT, font_GLYPH_BYTES, font_COUNT) stay as aliases. The table holds
// characters only: control characters (U+0000-U+001F, U+007F-U+009F) and surrogate halves are left out.

#include "ExtractionEngine.h"
#include "ExtractionOutput.h"
#include "GlyphAdvance.h"
#include "OutputPlan.h"
#include "Result.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

enum class CDrawings { No = 0, Yes = 1 };

// What the table's codes are: the UTF-16 code units, or GB2312 codes as firmware reads them from a
// GB2312 string, lead byte high (啊 is 0xB0A1) and ASCII as its one byte; characters without either
// are left out of a GB2312 table.
enum class CIndex { Unicode = 0, Gb2312 = 1 };

struct COptions {
    std::string prefix;                 // a C identifier; every name the files declare starts with it
    CDrawings drawings = CDrawings::No; // a #/. drawing of each glyph in its comment
    std::optional<char16_t> defaultChar =
        std::nullopt; // PREFIX_glyph_or_default's glyph; must be in the table
    CIndex index = CIndex::Unicode;
    bool progmem = false;     // the tables in AVR program memory (read through pgm_read_*), const elsewhere
    std::string section = {}; // a section attribute for the tables (GCC and Clang), when not empty
    AdvanceMode advance = AdvanceMode::Cell; // other than Cell: a PREFIX_advance table (see glyphAdvance)
    int gap = kDefaultAdvanceGap;
    SpaceAdvances spaces = {}; // Ink: the font's advances of its spaces (see fontSpaceAdvances)
    std::optional<int> baseline = std::nullopt; // rows above the base line (0..height): PREFIX_BASELINE …
};

// Which of the result's characters the table holds, ascending by key, and which it leaves out.
struct CTable {
    struct Entry {
        std::uint16_t key = 0; // the code the lookup takes
        std::size_t at = 0;    // the character's position in the result
    };
    std::vector<Entry> entries;
    std::vector<std::uint16_t> notCharacters; // control characters and surrogate halves, ascending
    std::vector<std::uint16_t> noIndexCode;   // characters without a GB2312 code (CIndex::Gb2312)
};
CTable cTable(const ExtractionResult& result, CIndex index);

// Messages about what a table leaves out, one line each (empty when it leaves out nothing).
std::vector<std::string> cTableNotes(const CTable& table);

// Why a prefix cannot be used or should not be: Refused when its macros would redefine a standard one
// (the prefix SIZE makes SIZE_WIDTH, which <stdint.h> defines), Warned when a name it makes is reserved
// to the implementation or the prefix is a keyword. Nothing for a good prefix.
struct CPrefixProblem {
    enum class Kind { Refused, Warned } kind = Kind::Warned;
    std::string message;
};
std::optional<CPrefixProblem> cPrefixProblem(std::string_view prefix);

// Whether the character may stand inside a C comment as itself: no control, format or separator character,
// no surrogate half, no noncharacter (they would break the line, have no UTF-8 of their own, or make
// compilers warn and editors show the source other than it is).
bool isShowableInComment(char16_t unit);

// Whether a --c-section name may stand inside the section attribute: letters, digits, '_', '.' and '$'.
bool isCSectionName(std::string_view name);

struct CFiles {
    std::string header; // UTF-8, no byte-order mark
    std::string source;
};

// A C identifier made from a file name's stem: every run of other characters becomes one '_', leading
// and trailing '_' go, and a name that is then empty or starts with a digit gets "font" in front. A stem
// with characters beyond ASCII also gets "_" and eight hexadecimal digits of a hash of the whole stem, so
// that 菜单.c and 设置.c do not both declare font_glyph; a prefix whose macros would redefine a standard
// one gets "_font" behind.
std::string cIdentifierFrom(std::string_view stem);
bool isCIdentifier(std::string_view name);

// The two files for a result; headerName is what the source #includes. The glyph bytes are laid out as
// the result's layout says. Each glyph is preceded by a comment with its code and, when the character
// can be shown safely inside a comment (no control, format or separator character, no surrogate half,
// no noncharacter), the character itself.
CFiles formatCFiles(const ExtractionResult& result, const COptions& options, std::string_view headerName);

// The header beside a source file: the same name with ".h". Refused for a source path that is itself a
// ".h" file or whose name cannot stand inside #include "" (a quote, a backslash, a line break, or "??"
// followed by a character that would make it a trigraph).
[[nodiscard]] Result<std::filesystem::path> cHeaderPath(const std::filesystem::path& sourcePath);

// The pair's outputs in a plan: the header joined to the source, so that the two are committed together.
struct CFileIds {
    OutputId source = 0;
    OutputId header = 0;
    std::string headerName; // what the source #includes
};
[[nodiscard]] Result<void> addCFiles(OutputPlan& plan, const std::filesystem::path& sourcePath,
                                     CFileIds& ids);

// Writes both files into outputs of the caller's plan. Refused for an empty result ("请先转换好字库!"),
// for glyphs of no bytes or a table of no characters (C has no empty arrays), for a prefix that is not a
// C identifier or that cPrefixProblem refuses, for a section name that is not one and for a default
// character the table does not hold.
[[nodiscard]] Result<void> writeCFiles(OutputFile& source, OutputFile& header, const ExtractionResult& result,
                                       const COptions& options, std::string_view headerName);
// The same through a plan of its own (see addCFiles), which also refuses a path that is one of `inputs`:
// afterwards both files are new or both as they were.
[[nodiscard]] Result<void> writeCFiles(const std::filesystem::path& sourcePath,
                                       const ExtractionResult& result, const COptions& options,
                                       std::span<const PlanInput> inputs = {});

} // namespace quillet
