/*
 * Turns output requests into finished files in two phases. Planning works from settings and paths
 * alone: it completes each request, rejects clashing C symbols and collects the files in the plan.
 * Writing then takes those same requests and files, pairs them by index, gets a font model for
 * each, selects the glyphs and lets the format write them. The plan is committed only after the
 * last output succeeds, so an error on the way returns before anything is committed. Requests
 * whose font settings agree share one model through a cache that lives for a single run.
 */
#include "OutputRun.h"

#include "CodeText.h"
#include "ExtractMessages.h"
#include "FontModel.h"
#include "LibraryFont.h"

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>

namespace quillet {

namespace {

Error usage(std::string message) {
    return makeError(ErrorKind::Usage, std::move(message));
}

// Refusals of settings that only together make no sense.
Result<void> checkSettings(const OutputRequest& request) {
    const OutputFormat& format = *request.format;
    const FormatSettings& s = request.settings;
    // Tests the advance rule in effect, not just the one asked for, so a gap is also refused when
    // no --advance is given and the format's default rule does not follow ink.
    if (s.gap && !followsInk(advanceFor(format, s))) {
        return usage("--gap 只用于 --advance ink 或 auto (" + std::string(format.row().option) +
                     " 的字宽为 " + advanceModeName(advanceFor(format, s)) + ")");
    }
    return {};
}

// The font models of one run, one for each distinct set of choices that shape a font.
class Models {
public:
    // The library font is settled once here for all outputs, and the lookup that uses the
    // library's folder is made only when some format needs it. The result is kept by reference and
    // must outlive this object.
    Models(const ExtractionResult& result, const LibrarySource& library, bool fontNeeded)
        : m_result(result), m_font(fontNeeded ? lookUpLibraryFont(library.params, library.path.parent_path())
                                              : libraryFontByRule(library.params)) {}

    // The returned pointer belongs to the cache and stays valid as long as this Models does.
    Result<const FontModel*> modelFor(const OutputRequest& request) {
        const FormatSettings& s = request.settings;
        FontSettings settings;
        settings.font = m_font;
        settings.advance = advanceFor(*request.format, s);
        settings.gap = s.gap.value_or(kDefaultAdvanceGap);
        settings.baseline = s.baseline;
        // Formats without this option get a model with no default character, so a value left in
        // their settings neither splits the cache nor reaches the build.
        if (takesOption(*request.format, "--default-char")) {
            settings.defaultChar = s.defaultChar;
        }
        // Every setting that can differ between requests must be part of the key, or two outputs
        // would wrongly share a model; the font is left out because it is the same for the whole
        // run. The gap enters with its default filled in, so giving the default explicitly finds
        // the same model as giving none. A char16_t is never negative, so -1 can stand for no
        // default character.
        const auto key =
            std::make_tuple(static_cast<int>(settings.advance), settings.gap, settings.baseline.value_or(-1),
                            settings.defaultChar ? int(*settings.defaultChar) : -1);
        if (auto found = m_models.find(key); found != m_models.end()) {
            return found->second.get();
        }
        auto model = FontModel::build(m_result, settings);
        if (!model) {
            return model.error();
        }
        // The slot is made only after a successful build, so a failed one leaves no null entry for
        // a later lookup to return.
        auto& slot = m_models[key];
        slot = std::make_unique<FontModel>(std::move(*model));
        return slot.get();
    }

private:
    const ExtractionResult& m_result;
    LibraryFont m_font;
    std::map<std::tuple<int, int, int, int>, std::unique_ptr<FontModel>> m_models;
};

// The options of the two formats that set the name they define (their own options that keep a name).
std::string nameOptions(const OutputFormat& first, const OutputFormat& second) {
    std::string words;
    for (const OutputFormat* format : {&first, &second}) {
        for (const FormatOption& option : format->row().ownOptions) {
            // An option counts as a name option when its apply function is keepName, so the
            // formats need no separate flag for it. The search keeps the word from appearing twice
            // when both outputs have the same format.
            if (option.apply == keepName && words.find(option.word) == std::string::npos) {
                words += (words.empty() ? "" : " 或 ") + std::string(option.word);
            }
        }
    }
    return words;
}

// Several outputs can give the same note; the first one keeps its place and later copies are
// dropped.
void addNote(std::vector<std::string>& notes, std::string note) {
    if (std::find(notes.begin(), notes.end(), note) == notes.end()) {
        notes.push_back(std::move(note));
    }
}

// Reads defaultChar without a test, so the request must have one.
Error defaultCharMissing(const OutputRequest& request) {
    return makeError(ErrorKind::Refused, "默认字符 " + formatCode(*request.settings.defaultChar) + " 不在 " +
                                             std::string(request.format->row().outputName) + "的字符中");
}

// A default character that was not extracted is refused before the model is built, which would refuse it
// without naming the output.
Result<void> checkDefaultExtracted(const OutputRequest& request, const ExtractionResult& result) {
    const auto& wanted = request.settings.defaultChar;
    if (!wanted || !takesOption(*request.format, "--default-char")) {
        return {};
    }
    if (std::find(result.codes.begin(), result.codes.end(), *wanted) == result.codes.end()) {
        return defaultCharMissing(request);
    }
    return {};
}

// What every output's set must hold: some glyph, and the default character where one was asked for.
Result<void> checkSet(const OutputRequest& request, const FontModel& model, const GlyphSet& set) {
    const FormatRow& row = request.format->row();
    if (set.entries.empty()) {
        return makeError(ErrorKind::Refused, "没有可写入 " + std::string(row.outputName) + "的字符");
    }
    // A default character can be extracted and in the model and still be missing here, because the
    // format's selection left it out. Entries refer to glyphs by their place in the model, which
    // is what defaultGlyph() is compared with.
    if (const auto at = model.defaultGlyph(); at && takesOption(*request.format, "--default-char")) {
        const bool held = std::any_of(set.entries.begin(), set.entries.end(),
                                      [&](const GlyphSet::Entry& e) { return e.glyph == *at; });
        if (!held) {
            return defaultCharMissing(request);
        }
    }
    return {};
}

} // namespace

// Changes the requests in place, so the same ones must be passed on to writeOutputs. The returned
// files stand in request order: files[i] belongs to requests[i].
Result<std::vector<PlannedFiles>> planOutputs(OutputPlan& plan, std::span<OutputRequest> requests) {
    std::map<std::string, const OutputRequest*> symbols; // symbol -> the output that defines it
    std::vector<PlannedFiles> files;
    for (OutputRequest& request : requests) {
        const std::string option(request.format->row().option);
        // Must come before symbols(), since prepare may fill in the C name the symbols are made
        // from.
        if (auto prepared = request.format->prepare(request.settings, request.path); !prepared) {
            return prepared.error();
        }
        if (auto checked = checkSettings(request); !checked) {
            return checked.error();
        }
        for (const std::string& symbol : request.format->symbols(request.settings)) {
            // On a duplicate, emplace leaves the earlier entry alone, so `at` leads to the output
            // that first defined the symbol and the message can name both.
            auto [at, added] = symbols.emplace(symbol, &request);
            if (!added) {
                return usage(std::string(at->second->format->row().option) + " 和 " + option +
                             " 都定义了 C 名字 " + symbol + ", 链接时会冲突: 请用 " +
                             nameOptions(*at->second->format, *request.format) + " 改名");
            }
        }
        auto planned = request.format->plan(plan, request.path);
        if (!planned) {
            return planned.error();
        }
        files.push_back(std::move(*planned));
    }
    if (auto checked = plan.check(); !checked) {
        return checked.error();
    }
    return files;
}

Result<std::vector<WrittenOutput>> writeOutputs(const ExtractionResult& result, const LibrarySource& library,
                                                std::span<const OutputRequest> requests,
                                                std::span<const PlannedFiles> files, OutputPlan& plan,
                                                std::vector<std::string>& notes) {
    if (result.empty()) {
        return makeError(ErrorKind::Refused, msg::kConvertFirst);
    }
    const bool fontNeeded = std::any_of(requests.begin(), requests.end(), [](const OutputRequest& r) {
        return r.format->row().usesLibraryFont;
    });
    // This check has to wait until now because the cell height comes with the extraction. A height
    // of 16 accepts 16 and refuses 17.
    for (const OutputRequest& request : requests) {
        if (request.settings.baseline && *request.settings.baseline > result.geometry.height) {
            return usage("--ascent 应为 0-" + std::to_string(result.geometry.height) +
                         " 的整数: " + std::to_string(*request.settings.baseline));
        }
    }
    for (std::size_t i = 0; i < requests.size(); ++i) {
        // The size is booked on the output's first file. Formats that cannot tell it beforehand
        // give none and add nothing to the check below.
        if (auto bytes = requests[i].format->expectedBytes(result, requests[i].settings)) {
            plan.expectSize(files[i].ids.front(), *bytes);
        }
    }
    if (auto checked = plan.check(); !checked) {
        return checked.error();
    }
    // Created before the plan is opened, so the library font is settled before any output is; the
    // models themselves are built on demand in the loop.
    Models models(result, library, fontNeeded);
    if (auto opened = plan.open(); !opened) {
        return opened.error();
    }
    std::vector<WrittenOutput> written;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const OutputRequest& request = requests[i];
        if (auto extracted = checkDefaultExtracted(request, result); !extracted) {
            return extracted.error();
        }
        auto model = models.modelFor(request);
        if (!model) {
            return model.error();
        }
        // The model may be shared, but the selection is made afresh for each request, as formats
        // differ in the glyphs they hold.
        const GlyphSet set = (*model)->select(request.format->selection(request.settings));
        if (auto checked = checkSet(request, **model, set); !checked) {
            return checked.error();
        }
        if (auto wrote = request.format->write(**model, set, request.settings, plan, files[i]); !wrote) {
            return wrote.error();
        }
        written.push_back({set.entries.size(), (*model)->baseline(), (*model)->descent()});
        for (std::string& note : leftOutNotes(set, request.format->row().outputName)) {
            addNote(notes, std::move(note));
        }
        if (auto cut = cutByAdvanceWarning(**model, set)) {
            addNote(notes, std::move(*cut));
        }
        for (std::string& note : request.format->notes(**model, set, request.settings)) {
            addNote(notes, std::move(note));
        }
    }
    // Reached only when every output was written; each return above leaves the whole run
    // uncommitted, including outputs already written.
    if (auto committed = plan.commit(); !committed) {
        return committed.error();
    }
    return written;
}

// The request is taken by value because planning completes its settings; the caller's copy stays
// as it was.
Result<std::vector<std::string>> writeOutput(const ExtractionResult& result, const LibrarySource& library,
                                             OutputRequest request, std::span<const PlanInput> inputs) {
    if (result.empty()) {
        return makeError(ErrorKind::Refused, msg::kConvertFirst);
    }
    OutputPlan plan;
    // The inputs must be in the plan before planOutputs, whose closing check compares the outputs
    // with them.
    plan.addInputs(inputs);
    auto files = planOutputs(plan, std::span(&request, 1));
    if (!files) {
        return files.error();
    }
    std::vector<std::string> notes;
    if (auto written = writeOutputs(result, library, std::span(&request, 1), *files, plan, notes); !written) {
        return written.error();
    }
    return notes;
}

} // namespace quillet
