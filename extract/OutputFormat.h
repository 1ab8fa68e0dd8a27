#pragma once

// The outputs an extraction can be written to. Each format is one implementation of OutputFormat, in a
// file of its own, and one row of the formats table (outputFormats()). The command line takes the output
// options, their checks and their help from the table; the extraction page offers every row; both write
// through writeOutputs, so a format writes the same bytes wherever it is asked for.

#include "ExtractionEngine.h"
#include "FontModel.h"
#include "GlyphAdvance.h"
#include "GlyphLayout.h"
#include "OutputPlan.h"
#include "Result.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// Every choice an output can take. The fields are the options several formats share; a format's own
// options (a C file's program memory, the LVGL version) are kept in `own` by their words, for the format
// to read. A format reads only the options its row names; the option words are in formatOptions().
struct FormatSettings {
    GlyphLayout layout;                           // --scan, --bit-order, --invert
    bool sorted = false;                          // --sorted: records and entries by key
    IndexEncoding index = IndexEncoding::NoIndex; // --index: the BIN's index
    std::optional<AdvanceMode> advance;           // --advance; the format's default when not given
    std::optional<int> gap;                       // --gap (Ink and Auto; kDefaultAdvanceGap when not given)
    std::optional<char16_t> defaultChar;          // --default-char
    std::optional<int> baseline;                  // --ascent: rows above the base line (else the font's)
    bool keepFillers = false;                     // --keep-fillers: blank private-use units stay in tables
    std::string name; // the C identifier a format's own name option gives; empty: made from the file name
    std::map<std::string, std::string, std::less<>> own; // a format's own options: word -> value ("" a flag)

    bool has(std::string_view word) const { return own.find(word) != own.end(); }
    std::string_view value(std::string_view word) const;
};

// One option of the formats: its word, whether it takes a value (and what values, for the help), and
// how it sets the settings. Values are read alike everywhere: words in any letter case, numbers as
// decimal integers.
struct FormatOption {
    std::string_view word;  // "--advance"
    std::string_view value; // "cell|half|ink|auto"; empty for a flag
    Result<void> (*apply)(FormatSettings& settings, std::string_view word, std::string_view value);
};
// Every option: those the formats share, then each format's own, in the order of the table.
std::span<const FormatOption> formatOptions();
const FormatOption* findFormatOption(std::string_view word);

// For a format's own name option (--c-name): the C identifier, in settings.name.
Result<void> keepName(FormatSettings& settings, std::string_view word, std::string_view value);
// For a format's own options: keeps the value in settings.own.
Result<void> keepOwnOption(FormatSettings& settings, std::string_view word, std::string_view value);
// One of the words of `choices` ("rows|columns|pages"), in any letter case: its place among them.
std::optional<std::size_t> optionChoice(std::string_view value, std::string_view choices);
// The usage error for a value that is none of the choices.
Error notAChoice(std::string_view word, std::string_view choices, std::string_view value);

// The files one output was given in a plan: one, or C's source and header.
struct PlannedFiles {
    std::vector<OutputId> ids;
    std::string headerName; // what a C source #includes
};

// What the table says of a format.
struct FormatRow {
    std::string_view option;                   // the command line's word for it: "--c", "--lvgl-bin"
    std::string_view label;                    // for the page's list and messages: "C 源文件和头文件"
    std::string_view outputName;               // in notes: "C 文件"
    std::string_view fileFilter;               // the save dialog's filter: "C 源文件 (*.c)"
    std::string_view defaultFileName;          // "FontLib.c"
    std::span<const std::string_view> options; // the shared options it takes
    std::span<const FormatOption> ownOptions;  // the options only it takes
    AdvanceMode defaultAdvance = AdvanceMode::Cell;
    bool usesLibraryFont = false; // needs the library font's base line, spaces or family
    std::string_view help;        // one line for --help
};

class OutputFormat {
public:
    virtual ~OutputFormat() = default;
    virtual const FormatRow& row() const = 0;

    // Which glyphs the output holds.
    virtual GlyphSelection selection(const FormatSettings& settings) const = 0;
    // Completes the settings from the path (a C name from the file name) and refuses what needs no glyph
    // to refuse (ErrorKind::Usage).
    [[nodiscard]] virtual Result<void> prepare(FormatSettings& settings,
                                               const std::filesystem::path& path) const;
    // The external C symbols the output defines, so that two outputs of one run never define the same.
    virtual std::vector<std::string> symbols(const FormatSettings& settings) const;
    // Adds the output's files to the plan: one file by default.
    [[nodiscard]] virtual Result<PlannedFiles> plan(OutputPlan& plan,
                                                    const std::filesystem::path& path) const;
    // The bytes the output will have, where the result alone tells (so that the plan can refuse a file
    // the disk cannot take before anything is written).
    virtual std::optional<std::uint64_t> expectedBytes(const ExtractionResult& result,
                                                       const FormatSettings& settings) const;
    // Writes the set's glyphs into the planned files.
    [[nodiscard]] virtual Result<void> write(const FontModel& model, const GlyphSet& set,
                                             const FormatSettings& settings, OutputPlan& plan,
                                             const PlannedFiles& files) const = 0;
    // What the user should know about the written output beyond what it left out.
    virtual std::vector<std::string> notes(const FontModel& model, const GlyphSet& set,
                                           const FormatSettings& settings) const;
};

// The formats table, in the order the page and the help list them.
std::span<const OutputFormat* const> outputFormats();
// The format of an option word ("--c"); null for none.
const OutputFormat* findFormat(std::string_view option);

// Whether the format takes the option.
bool takesOption(const OutputFormat& format, std::string_view word);

// The advance rule a format's output follows under these settings.
AdvanceMode advanceFor(const OutputFormat& format, const FormatSettings& settings);

// For a format whose output is named by a C identifier: the name given with `option` must be one and
// no keyword (ErrorKind::Usage); without one, a name is made from the file name (cIdentifierFrom).
[[nodiscard]] Result<void> prepareCName(FormatSettings& settings, const std::filesystem::path& path,
                                        std::string_view option);

// What a font looked up by Unicode holds: the characters (no control character, no surrogate half), the
// blank private-use fillers only when asked, in code order.
GlyphSelection fontSelection(const FormatSettings& settings);

} // namespace quillet
