#pragma once

// The rules for the names and text that C outputs put into source files: identifiers made from file
// names, names that must not be used, what may stand inside a comment. Every C output follows them.

#include <optional>
#include <string>
#include <string_view>

namespace quillet {

// Why a prefix cannot be used or should not be: Refused when its macros would redefine a standard one
// (the prefix SIZE makes SIZE_WIDTH, which <stdint.h> defines), Warned when a name it makes is reserved
// to the implementation or the prefix is a keyword. Nothing for a good prefix.
struct CPrefixProblem {
    enum class Kind { Refused, Warned } kind = Kind::Warned;
    std::string message;
};
std::optional<CPrefixProblem> cPrefixProblem(std::string_view prefix);

// The keywords of C and C++ (a name that is one does not compile as the name of an object).
bool isCKeyword(std::string_view name);

// Whether the character may stand inside a C comment as itself: no control, format or separator character,
// no surrogate half, no noncharacter (they would break the line, have no UTF-8 of their own, or make
// compilers warn and editors show the source other than it is).
bool isShowableInComment(char16_t unit);

// Whether a --c-section name may stand inside the section attribute: letters, digits, '_', '.' and '$'.
bool isCSectionName(std::string_view name);

// A C identifier made from a file name's stem: every run of other characters becomes one '_', leading
// and trailing '_' go, and a name that is then empty or starts with a digit gets "font" in front. A stem
// with characters beyond ASCII also gets "_" and eight hexadecimal digits of a hash of the whole stem, so
// that 菜单.c and 设置.c do not both declare font_glyph; a keyword, or a prefix whose macros would
// redefine a standard one, gets "_font" behind.
std::string cIdentifierFrom(std::string_view stem);
// The name in upper case, as the macros a C output defines spell it (font -> FONT_WIDTH).
std::string macroCase(std::string_view name);
bool isCIdentifier(std::string_view name);

} // namespace quillet
