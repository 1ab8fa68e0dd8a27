#include "CNames.h"

#include "Utf.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <span>
#include <string>

namespace quillet {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

bool isIdentifierChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

// Whether the unit may stand inside a C comment as itself. Control characters would break the line or
// the compiler's reading, surrogate halves and noncharacters have no UTF-8 of their own, and the
// direction and separator marks make compilers warn (or editors show the source other than it is).
bool isShowableInComment(char16_t unit) {
    if (isControlCharacter(unit)) {
        return false;
    }
    if (isSurrogate(unit)) {
        return false;
    }
    if ((unit >= 0xFDD0 && unit <= 0xFDEF) || unit >= 0xFFFE || unit == 0xFEFF) {
        return false;
    }
    if (unit == 0x061C || unit == 0x00AD || (unit >= 0x200B && unit <= 0x200F) ||
        (unit >= 0x2028 && unit <= 0x202E) || (unit >= 0x2060 && unit <= 0x206F) ||
        (unit >= 0xFFF9 && unit <= 0xFFFB)) {
        return false;
    }
    return true;
}

namespace {

// FNV-1a over the stem's bytes: stable across runs and machines, so a file keeps its prefix.
std::uint32_t stemHash(std::string_view stem) {
    std::uint32_t hash = 2166136261u;
    for (char c : stem) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return hash;
}

// The integer types whose NAME_WIDTH <stdint.h> and <limits.h> define (C23): a prefix that upper-cases
// to one of them would redefine it with PREFIX_WIDTH.
bool isStandardWidthName(std::string_view upper) {
    static constexpr std::string_view kNames[] = {
        "CHAR",  "SCHAR",  "UCHAR",   "SHRT",   "USHRT",   "INT",        "UINT", "LONG",
        "ULONG", "LLONG",  "ULLONG",  "BOOL",   "PTRDIFF", "SIG_ATOMIC", "SIZE", "WCHAR",
        "WINT",  "INTPTR", "UINTPTR", "INTMAX", "UINTMAX", "BITINT"};
    for (std::string_view name : kNames) {
        if (upper == name) {
            return true;
        }
    }
    for (std::string_view stem : {"INT", "UINT", "INT_LEAST", "UINT_LEAST", "INT_FAST", "UINT_FAST"}) {
        if (upper.substr(0, stem.size()) == stem) {
            const std::string_view bits = upper.substr(stem.size());
            if (bits == "8" || bits == "16" || bits == "32" || bits == "64") {
                return true;
            }
        }
    }
    return false;
}

} // namespace

bool isCKeyword(std::string_view name) {
    static constexpr std::string_view kKeywords[] = {
        "auto",         "break",    "case",     "char",      "const",     "continue",  "default",
        "do",           "double",   "else",     "enum",      "extern",    "float",     "for",
        "goto",         "if",       "inline",   "int",       "long",      "register",  "restrict",
        "return",       "short",    "signed",   "sizeof",    "static",    "struct",    "switch",
        "typedef",      "union",    "unsigned", "void",      "volatile",  "while",     "bool",
        "true",         "false",    "nullptr",  "alignas",   "alignof",   "constexpr", "static_assert",
        "thread_local", "typeof",   "class",    "namespace", "template",  "this",      "new",
        "delete",       "operator", "private",  "public",    "protected", "virtual",   "friend"};
    // The C keywords that begin with '_' and a capital, and the rest of C++'s: the headers are included
    // from C++ too.
    static constexpr std::string_view kMoreKeywords[] = {
        "_Alignas",       "_Alignof",      "_Atomic",      "_BitInt",    "_Bool",      "_Complex",
        "_Decimal32",     "_Decimal64",    "_Decimal128",  "_Generic",   "_Imaginary", "_Noreturn",
        "_Static_assert", "_Thread_local", "and",          "and_eq",     "asm",        "bitand",
        "bitor",          "catch",         "char8_t",      "char16_t",   "char32_t",   "compl",
        "concept",        "consteval",     "constinit",    "const_cast", "co_await",   "co_return",
        "co_yield",       "decltype",      "dynamic_cast", "explicit",   "export",     "mutable",
        "noexcept",       "not",           "not_eq",       "or",         "or_eq",      "reinterpret_cast",
        "requires",       "static_cast",   "throw",        "try",        "typeid",     "typename",
        "using",          "wchar_t",       "xor",          "xor_eq"};
    for (const auto& keywords :
         {std::span<const std::string_view>(kKeywords), std::span<const std::string_view>(kMoreKeywords)}) {
        if (std::find(keywords.begin(), keywords.end(), name) != keywords.end()) {
            return true;
        }
    }
    return false;
}

namespace {

bool isUpper(char c) {
    return c >= 'A' && c <= 'Z';
}

bool isLower(char c) {
    return c >= 'a' && c <= 'z';
}

} // namespace

std::optional<CPrefixProblem> cPrefixProblem(std::string_view prefix) {
    const std::string upper = macroCase(prefix);
    if (isStandardWidthName(upper)) {
        return CPrefixProblem{CPrefixProblem::Kind::Refused,
                              "C 名称前缀 " + std::string(prefix) + " 会重新定义标准宏 " + upper + "_WIDTH"};
    }
    // Names the C library reserves: '_' before a capital or another '_' anywhere, E before a digit or
    // a capital (<errno.h>), SIG before a capital or '_' (<signal.h>), and for the functions and tables
    // is, to, str, mem and wcs before a small letter.
    const auto startsWith = [&](std::string_view text, std::string_view head) {
        return text.substr(0, head.size()) == head;
    };
    const auto after = [](std::string_view text, std::size_t at) {
        return at < text.size() ? text[at] : '\0';
    };
    bool reserved =
        prefix[0] == '_' ||
        (upper[0] == 'E' && (isUpper(after(upper, 1)) || (after(upper, 1) >= '0' && after(upper, 1) <= '9')));
    reserved = reserved || (startsWith(upper, "SIG") && (isUpper(after(upper, 3)) || after(upper, 3) == '_'));
    for (std::string_view head : {"is", "to", "str", "mem", "wcs"}) {
        reserved = reserved || (startsWith(prefix, head) && isLower(after(prefix, head.size())));
    }
    if (reserved) {
        return CPrefixProblem{CPrefixProblem::Kind::Warned,
                              "C 名称前缀 " + std::string(prefix) + " 生成的名字属于 C 库的保留名"};
    }
    if (isCKeyword(prefix)) {
        return CPrefixProblem{CPrefixProblem::Kind::Warned,
                              "C 名称前缀 " + std::string(prefix) + " 是关键字"};
    }
    return std::nullopt;
}

bool isCSectionName(std::string_view name) {
    if (name.empty() || name.size() > 64) {
        return false;
    }
    for (char c : name) {
        if (!isIdentifierChar(c) && c != '.' && c != '$') {
            return false;
        }
    }
    return true;
}

std::string cIdentifierFrom(std::string_view stem) {
    std::string name;
    bool beyondAscii = false;
    for (char c : stem) {
        beyondAscii = beyondAscii || static_cast<unsigned char>(c) >= 0x80;
        if (isIdentifierChar(c) && c != '_') {
            name.push_back(c);
        } else if (!name.empty() && name.back() != '_') {
            name.push_back('_');
        }
    }
    while (!name.empty() && name.back() == '_') {
        name.pop_back();
    }
    if (name.empty()) {
        name = "font";
    } else if (name[0] >= '0' && name[0] <= '9') {
        name = "font_" + name;
    }
    if (beyondAscii) {
        const std::uint32_t hash = stemHash(stem);
        name += '_';
        for (int shift = 28; shift >= 0; shift -= 4) {
            name.push_back(kHexDigits[(hash >> shift) & 0xF]);
        }
    }
    // A keyword is no name for a font (static.c would declare `const uint8_t static[]`), and a prefix
    // whose macros would redefine a standard one is refused: both get "_font" behind.
    if (auto problem = cPrefixProblem(name);
        isCKeyword(name) || (problem && problem->kind == CPrefixProblem::Kind::Refused)) {
        name += "_font";
    }
    return name;
}

bool isCIdentifier(std::string_view name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) {
        return false;
    }
    for (char c : name) {
        if (!isIdentifierChar(c)) {
            return false;
        }
    }
    return true;
}

std::string macroCase(std::string_view name) {
    std::string text(name);
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

} // namespace quillet
