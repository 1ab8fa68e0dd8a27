/*
 * Turns a command's argument strings into positionals, flags, values and repeated values, and
 * reads numbers out of text. parseArguments walks the strings once from left to right, looks each
 * option up in the caller's specs and stops at the first error. It puts no limit on positionals,
 * so a command calls expectPositional afterwards, before it indexes them. The number readers
 * return nullopt on bad text and leave the wording of the error to the caller.
 */
#include "Arguments.h"

#include <algorithm>
#include <charconv>

namespace quillet::cli {

std::optional<std::string> ParsedArguments::value(std::string_view name) const {
    auto it = values.find(name);
    if (it == values.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::vector<RepeatedValue> ParsedArguments::all(std::string_view name) const {
    auto it = repeated.find(name);
    return it == repeated.end() ? std::vector<RepeatedValue>() : it->second;
}

Error usageError(std::string message) {
    return makeError(ErrorKind::Usage, std::move(message));
}

Result<void> expectPositional(const ParsedArguments& parsed, std::size_t min, std::size_t max,
                              std::string_view missing) {
    if (parsed.positional.size() > max) {
        return usageError("多余的参数 " + parsed.positional[max]);
    }
    if (parsed.positional.size() < min) {
        return usageError(std::string(missing));
    }
    return {};
}

Result<ParsedArguments> parseArguments(std::span<const std::string> args, std::span<const OptionSpec> specs) {
    ParsedArguments parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An empty string and a lone "-" are caught by the size test. A negative number such as
        // "-5" goes on as an option name unless "--" came first.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            parsed.positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == kHelpRequested) {
            return usageError(std::string(kHelpRequested));
        }
        std::string_view name = arg;
        std::optional<std::string> inlineValue;
        // Only the first '=' splits: "--x=a=b" gives "a=b", and "--x=" gives an empty value that
        // still counts as given. A single-dash "-o=f" is not split and is looked up whole.
        if (auto eq = name.find('='); eq != std::string_view::npos && name.starts_with("--")) {
            inlineValue = std::string(name.substr(eq + 1));
            name = name.substr(0, eq);
        }
        auto spec =
            std::find_if(specs.begin(), specs.end(), [&](const OptionSpec& s) { return s.name == name; });
        if (spec == specs.end()) {
            return usageError("未知选项 " + std::string(name));
        }
        // Must come before the emplace calls below, which would silently keep the first value.
        if (parsed.has(name) && spec->kind != OptionKind::Repeated) {
            return usageError("选项 " + std::string(name) + " 重复");
        }
        if (spec->kind == OptionKind::Flag) {
            if (inlineValue) {
                return usageError("选项 " + std::string(name) + " 不带参数");
            }
            parsed.flags.emplace(name);
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                return usageError("选项 " + std::string(name) + " 缺少参数");
            }
            // Advancing i keeps the loop from reading the value again as an argument of its own.
            inlineValue = args[++i];
        }
        if (spec->kind == OptionKind::Repeated) {
            // In "A --opt v B" the value v gets position 1, as one positional stands before it.
            parsed.repeated[std::string(name)].push_back({*inlineValue, parsed.positional.size()});
        } else {
            parsed.values.emplace(std::string(name), *inlineValue);
        }
    }
    return parsed;
}

std::optional<std::int64_t> parseInteger(std::string_view text, std::int64_t min, std::int64_t max) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test rejects "12a", where from_chars stops after 12 without an error; a number too
    // big for 64 bits shows up in ec.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < min || value > max) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::pair<int, int>> parseIntPair(std::string_view text, std::string_view separators, int min,
                                                int max) {
    // The separators are matched as whole UTF-8 sequences, so "×" works as well as "x".
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        for (std::size_t start = 0; start < separators.size();) {
            std::size_t len = 1;
            auto lead = static_cast<unsigned char>(separators[start]);
            if (lead >= 0xF0) {
                len = 4;
            } else if (lead >= 0xE0) {
                len = 3;
            } else if (lead >= 0xC0) {
                len = 2;
            }
            std::string_view sep = separators.substr(start, len);
            start += len;
            // Position 0 would leave the first number empty. "24x32" matches at pos 2 and gives 24
            // and 32; when either side is no number in range, the search goes on to the next
            // separator or position.
            if (pos == 0 || text.substr(pos, sep.size()) != sep) {
                continue;
            }
            auto first = parseInteger(text.substr(0, pos), min, max);
            auto second = parseInteger(text.substr(pos + sep.size()), min, max);
            if (first && second) {
                return std::pair<int, int>(static_cast<int>(*first), static_cast<int>(*second));
            }
        }
    }
    return std::nullopt;
}

} // namespace quillet::cli
