#pragma once

// Command-line parsing in one place: every command declares its options and gets back either the parsed
// arguments or a usage error naming what is wrong.

#include "Result.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::cli {

enum class OptionKind {
    Flag,
    Value,
    Repeated, // a value option that may be given any number of times; each keeps its place
};

struct OptionSpec {
    std::string_view name; // with its dashes, e.g. "--size"
    OptionKind kind;
};

// One value of a repeated option and where it stood: after how many positional arguments.
struct RepeatedValue {
    std::string value;
    std::size_t position = 0;
};

struct ParsedArguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string, std::less<>> values;
    std::set<std::string, std::less<>> flags;
    std::map<std::string, std::vector<RepeatedValue>, std::less<>> repeated;

    bool has(std::string_view name) const {
        return flags.contains(name) || values.contains(name) || repeated.contains(name);
    }
    std::optional<std::string> value(std::string_view name) const;
    // The values of a repeated option in the order given (none when it was not given).
    std::vector<RepeatedValue> all(std::string_view name) const;
};

// Accepts "--name value" and "--name=value"; "--" ends the options; a lone "-" is a positional argument.
// An option given twice (unless it is Repeated), an unknown option or a missing value is a usage error
// (ErrorKind::Invalid). A value is taken as it stands, even "--help"; "--help" where an option may stand
// gives the usage error kHelpRequested, which exitWith answers with the command's usage and status 0.
[[nodiscard]] Result<ParsedArguments> parseArguments(std::span<const std::string> args,
                                                     std::span<const OptionSpec> specs);

// Between min and max positional arguments; fewer is the usage error `missing`, more names the first
// one too many ("多余的参数 X"), also when it stands after "--".
[[nodiscard]] Result<void> expectPositional(const ParsedArguments& parsed, std::size_t min, std::size_t max,
                                            std::string_view missing);

// A decimal integer (optional sign) within [min, max]; nothing else, no trailing characters.
std::optional<std::int64_t> parseInteger(std::string_view text, std::int64_t min, std::int64_t max);
// "WxH" (also "W×H" or "WXH"), each in [min, max].
std::optional<std::pair<int, int>> parseIntPair(std::string_view text, std::string_view separators, int min,
                                                int max);

// ErrorKind::Usage: the command prints the message with its usage and exits with status 2.
Error usageError(std::string message);

inline constexpr std::string_view kHelpRequested = "--help";

} // namespace quillet::cli
