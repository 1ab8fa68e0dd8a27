/*
 * Turns option words and their values into FormatSettings and finds the output format that a word
 * names. Shared options sit in one table and each format adds its own through its row; an option's
 * apply function checks the value and stores it, or returns a usage error. Once the options are
 * applied, prepare() settles what depends on the output path, such as a C name, before symbols()
 * and write() read the settings. The OutputFormat members defined here are the defaults for a
 * format that writes a single file.
 */
#include "OutputFormat.h"

#include "CNames.h"
#include "CodeText.h"
#include "Formats.h"
#include "Utf.h"

#include <algorithm>
#include <cctype>

namespace quillet {

namespace {

Error usage(std::string message) {
    return makeError(ErrorKind::Usage, std::move(message));
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char may hold for non-ASCII bytes.
std::string lowerCase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

} // namespace

// Returns the position of value among the words between the bars, ignoring the value's case; the
// choices themselves must be in lower case. For "LSB" in "msb|lsb", the first pass compares "msb"
// (from 0, bar 3), the second "lsb" (from 4, bar 7), and the result is 1.
std::optional<std::size_t> optionChoice(std::string_view value, std::string_view choices) {
    const std::string word = lowerCase(value);
    std::size_t index = 0;
    for (std::size_t from = 0; from <= choices.size(); ++index) {
        // For the last word find() gives npos, which min() turns into the end of the list; from
        // then becomes size + 1 and the loop stops.
        const std::size_t bar = std::min(choices.find('|', from), choices.size());
        if (choices.substr(from, bar - from) == word) {
            return index;
        }
        from = bar + 1;
    }
    return std::nullopt;
}

Error notAChoice(std::string_view word, std::string_view choices, std::string_view value) {
    std::string list(choices);
    std::replace(list.begin(), list.end(), '|', '/');
    return usage(std::string(word) + " 应为 " + list + ": " + std::string(value));
}

// Stores the name unchecked; prepareCName() judges it later.
Result<void> keepName(FormatSettings& settings, std::string_view, std::string_view value) {
    settings.name = std::string(value);
    return {};
}

// A repeated option replaces the earlier value, so the last one counts.
Result<void> keepOwnOption(FormatSettings& settings, std::string_view word, std::string_view value) {
    settings.own.insert_or_assign(std::string(word), std::string(value));
    return {};
}

// The view points into the stored string, so it must not outlive the settings or a later change of
// that option. An option not given reads as empty.
std::string_view FormatSettings::value(std::string_view word) const {
    const auto found = own.find(word);
    return found == own.end() ? std::string_view() : std::string_view(found->second);
}

namespace {

Result<void> applyScan(FormatSettings& s, std::string_view, std::string_view value) {
    auto at = optionChoice(value, "rows|columns|pages");
    if (!at) {
        return notAChoice("--scan", "rows|columns|pages", value);
    }
    // The position is cast straight to the enum, so the words must stay in the order of
    // ScanLayout's enumerators.
    s.layout.scan = static_cast<ScanLayout>(*at);
    s.layout.bitOrder = defaultBitOrder(s.layout.scan);
    return {};
}

Result<void> applyBitOrder(FormatSettings& s, std::string_view, std::string_view value) {
    auto at = optionChoice(value, "msb|lsb");
    if (!at) {
        return notAChoice("--bit-order", "msb|lsb", value);
    }
    s.layout.bitOrder = *at == 0 ? BitOrder::Msb : BitOrder::Lsb;
    return {};
}

Result<void> applyInvert(FormatSettings& s, std::string_view, std::string_view) {
    s.layout.ink = Ink::Zero;
    return {};
}

Result<void> applySorted(FormatSettings& s, std::string_view, std::string_view) {
    s.sorted = true;
    return {};
}

Result<void> applyIndex(FormatSettings& s, std::string_view, std::string_view value) {
    auto at = optionChoice(value, "none|unicode|gb2312");
    if (!at) {
        return notAChoice("--index", "none|unicode|gb2312", value);
    }
    // As with --scan, the order of the words must match the enumerators of IndexEncoding.
    s.index = static_cast<IndexEncoding>(*at);
    return {};
}

Result<void> applyAdvance(FormatSettings& s, std::string_view, std::string_view value) {
    auto mode = parseAdvanceMode(lowerCase(value));
    if (!mode) {
        return notAChoice("--advance", "cell|half|ink|auto", value);
    }
    // Left unset when the option is absent, which lets advanceFor() fall back to the format's own
    // default.
    s.advance = *mode;
    return {};
}

// Takes plain digits only: no sign, space or empty text. The limit of 4 characters keeps the value
// at 9999 or less, so the sum cannot overflow; "0012" gives 12, while "00012" is refused for its
// length.
std::optional<int> decimal(std::string_view text, int low, int high) {
    if (text.empty() || text.size() > 4) {
        return std::nullopt;
    }
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    if (value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

Result<void> applyGap(FormatSettings& s, std::string_view, std::string_view value) {
    auto gap = decimal(value, 0, kMaxAdvanceGap);
    if (!gap) {
        return usage("--gap 应为 0-" + std::to_string(kMaxAdvanceGap) + " 的整数: " + std::string(value));
    }
    s.gap = *gap;
    return {};
}

Result<void> applyDefaultChar(FormatSettings& s, std::string_view, std::string_view value) {
    auto code = parseCode(value);
    if (!code) {
        return usage("--default-char: " + code.error().message);
    }
    // A surrogate is half of a UTF-16 pair and no character by itself.
    if (isSurrogate(*code)) {
        return usage("--default-char 不能是代理项: " + formatCode(*code));
    }
    s.defaultChar = static_cast<char16_t>(*code);
    return {};
}

Result<void> applyAscent(FormatSettings& s, std::string_view, std::string_view value) {
    // Only the fixed range is checked at this point; the glyph height is not compared here.
    auto ascent = decimal(value, 0, 64);
    if (!ascent) {
        return usage("--ascent 应为 0-64 的整数 (至多字形高度): " + std::string(value));
    }
    s.baseline = *ascent;
    return {};
}

Result<void> applyKeepFillers(FormatSettings& s, std::string_view, std::string_view) {
    s.keepFillers = true;
    return {};
}

// In the order they are applied: --scan before --bit-order, whose default it sets.
constexpr FormatOption kOptions[] = {
    {"--scan", "rows|columns|pages", applyScan},
    {"--bit-order", "msb|lsb", applyBitOrder},
    {"--invert", "", applyInvert},
    {"--index", "none|unicode|gb2312", applyIndex},
    {"--sorted", "", applySorted},
    {"--advance", "cell|half|ink|auto", applyAdvance},
    {"--gap", "N", applyGap},
    {"--default-char", "C", applyDefaultChar},
    {"--ascent", "N", applyAscent},
    {"--keep-fillers", "", applyKeepFillers},
};

} // namespace

// The shared options come first, then each format's own in the order of outputFormats(). The list
// is built once and never changed, so pointers into it stay valid. A format's row() must not call
// this function, since it would re-enter the initialisation that is still running.
std::span<const FormatOption> formatOptions() {
    static const std::vector<FormatOption> options = [] {
        std::vector<FormatOption> all(std::begin(kOptions), std::end(kOptions));
        for (const OutputFormat* format : outputFormats()) {
            all.insert(all.end(), format->row().ownOptions.begin(), format->row().ownOptions.end());
        }
        return all;
    }();
    return options;
}

const FormatOption* findFormatOption(std::string_view word) {
    for (const FormatOption& option : formatOptions()) {
        if (option.word == word) {
            return &option;
        }
    }
    return nullptr;
}

Result<void> OutputFormat::prepare(FormatSettings&, const std::filesystem::path&) const {
    return {};
}

std::vector<std::string> OutputFormat::symbols(const FormatSettings&) const {
    return {};
}

// The one file's id goes first in ids, where a format's write() can take it with front().
Result<PlannedFiles> OutputFormat::plan(OutputPlan& plan, const std::filesystem::path& path) const {
    PlannedFiles files;
    files.ids.push_back(plan.addOutput(path, std::string(row().option)));
    return files;
}

std::optional<std::uint64_t> OutputFormat::expectedBytes(const ExtractionResult&,
                                                         const FormatSettings&) const {
    return std::nullopt;
}

std::vector<std::string> OutputFormat::notes(const FontModel&, const GlyphSet&, const FormatSettings&) const {
    return {};
}

std::span<const OutputFormat* const> outputFormats() {
    static const OutputFormat* const kFormats[] = {
        &txtFormat(), &binFormat(), &cFormat(), &lvglFormat(), &lvglBinFormat(), &u8g2Format(), &bdfFormat(),
    };
    return kFormats;
}

// Matches the word exactly, case included, unlike the option values that go through
// optionChoice().
const OutputFormat* findFormat(std::string_view option) {
    for (const OutputFormat* format : outputFormats()) {
        if (format->row().option == option) {
            return format;
        }
    }
    return nullptr;
}

bool takesOption(const OutputFormat& format, std::string_view word) {
    const FormatRow& row = format.row();
    return std::find(row.options.begin(), row.options.end(), word) != row.options.end() ||
           std::any_of(row.ownOptions.begin(), row.ownOptions.end(),
                       [&](const FormatOption& option) { return option.word == word; });
}

AdvanceMode advanceFor(const OutputFormat& format, const FormatSettings& settings) {
    return settings.advance.value_or(format.row().defaultAdvance);
}

// An empty name counts as not given and is derived from the file name without its extension; the
// checks below are for a name the user chose. The result is written back into the settings, so
// this must come before anything that reads the name.
Result<void> prepareCName(FormatSettings& settings, const std::filesystem::path& path,
                          std::string_view option) {
    if (settings.name.empty()) {
        settings.name = cIdentifierFrom(path.stem().string());
        return {};
    }
    if (!isCIdentifier(settings.name)) {
        return usage(std::string(option) + " 应为 C 标识符: " + settings.name);
    }
    // A word such as "int" has the form of an identifier, so it needs a test of its own.
    if (isCKeyword(settings.name)) {
        return usage(std::string(option) + " 是 C 的关键字, 不能作名字: " + settings.name);
    }
    return {};
}

// The selection for font formats: it is ordered by key whatever --sorted says, because
// buildLvglFont() expects its glyph set ascending by code. Fillers are dropped unless
// --keep-fillers was given.
GlyphSelection fontSelection(const FormatSettings& settings) {
    GlyphSelection selection;
    selection.charactersOnly = true;
    selection.fillersOut = !settings.keepFillers;
    selection.sortedByKey = true;
    return selection;
}

} // namespace quillet
