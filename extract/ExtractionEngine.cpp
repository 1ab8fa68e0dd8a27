/*
 * Takes an extraction from a chosen library file to a filled ExtractionResult. A caller has
 * selectLibrary() accept a file, gets its text from buildCharacterSet() or elsewhere, and hands
 * both to runExtraction(). That reduces the text to distinct code units, sizes one buffer for
 * their records and reads runs of consecutive codes straight into it. The array text comes last,
 * because it is built from the finished records. Nothing is kept here between calls: the selected
 * library belongs to the caller.
 */
#include "ExtractionEngine.h"

#include "CodePage936.h"
#include "ExtractMessages.h"
#include "ExtractionOutput.h"
#include "LargeBuffer.h"
#include "LibraryFile.h"

#include <array>
#include <bitset>
#include <memory>
#include <new>

namespace quillet {

namespace {

constexpr char16_t kInputPrompt[] = u"请输入需要转换的字符！";

// The most a run reads from the library in one call.
constexpr std::size_t kMaxReadBytes = 256 * 1024;

// std::to_string yields only ASCII digits and a minus sign, so widening each char gives valid
// UTF-16.
std::u16string decimal(std::int32_t value) {
    std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// Sets the progress back to 0 however the run ends once it has started reporting.
class ProgressReset {
public:
    explicit ProgressReset(const ProgressCallback& progress) : m_progress(progress) {}
    ProgressReset(const ProgressReset&) = delete;
    ProgressReset& operator=(const ProgressReset&) = delete;
    ~ProgressReset() {
        if (m_progress) {
            m_progress(0);
        }
    }

private:
    // Held by reference, so the callback must outlive this object; runExtraction() passes its own
    // parameter, which does.
    const ProgressCallback& m_progress;
};

Error outOfMemory() {
    return makeError(ErrorKind::Refused, "内存不足，无法提取这么多字符");
}

} // namespace

Result<void> selectLibrary(SelectedLibrary& library, const std::filesystem::path& path) {
    auto header = readGlyphLibraryHeader(path);
    if (!header) {
        // Clears path, header and flag together, so a failed choice cannot leave the earlier
        // library selected.
        library = SelectedLibrary{};
        return header.error();
    }
    library.path = path;
    library.header = *header;
    library.selected = true;
    return {};
}

std::u16string libraryLabel(const LibraryHeader& header) {
    const GlyphParams& p = header.params;
    return u"UNICODE:" + p.logFont.faceName() + u" [宽高:" + decimal(p.width) + u"X" + decimal(p.height) +
           u"]";
}

std::u16string buildCharacterSet(ExtractSource source) {
    std::u16string text;
    switch (source) {
    case ExtractSource::Unicode:
        text.reserve(0xFFFF);
        // The counter is wider than char16_t on purpose: a 16-bit one would wrap from 0xFFFF to 0
        // and the loop would never end.
        for (unsigned unit = 0x0001; unit <= 0xFFFF; ++unit) {
            text.push_back(static_cast<char16_t>(unit));
        }
        break;
    case ExtractSource::Ascii:
        for (char16_t unit = 0x01; unit <= 0x7E; ++unit) {
            text.push_back(unit);
        }
        break;
    case ExtractSource::Gb2312: {
        // Row by row, as the code page decodes it: every pair of the area is one character there.
        std::array<std::uint8_t, 94 * 2> row{};
        // 87 lead bytes with 94 trail bytes each give the 8,178 pairs; row is refilled completely
        // for each lead byte, so nothing is left over from the one before.
        for (unsigned lead = 0xA1; lead <= 0xF7; ++lead) {
            for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) {
                row[(trail - 0xA1) * 2] = static_cast<std::uint8_t>(lead);
                row[(trail - 0xA1) * 2 + 1] = static_cast<std::uint8_t>(trail);
            }
            text += decodeCp936(row);
        }
        break;
    }
    case ExtractSource::InputBox:
        text = kInputPrompt;
        break;
    }
    return text;
}

std::vector<char16_t> selectCharacters(std::u16string_view text) {
    std::vector<char16_t> codes;
    // One bit per possible code unit, 8 KB in all, kept on the heap rather than the stack. "ABA"
    // gives A, B.
    auto seen = std::make_unique<std::bitset<65536>>();
    for (char16_t unit : text) {
        if (!seen->test(unit)) {
            seen->set(unit);
            codes.push_back(unit);
        }
    }
    return codes;
}

GlyphGeometry GlyphGeometry::of(const LibraryHeader& header) {
    const GlyphParams& p = header.params;
    return GlyphGeometry{p.width, p.height, p.bytesPerRow, p.glyphSize};
}

Result<ExtractionResult> runExtraction(const SelectedLibrary& library, std::u16string_view text,
                                       const ProgressCallback& progress, const GlyphLayout& layout,
                                       ResultText resultText) {
    if (!library.selected) {
        return makeError(ErrorKind::Refused, msg::kSelectLibraryFirst);
    }
    if (text.empty()) {
        return makeError(ErrorKind::Refused, msg::kEnterCharacters);
    }
    auto reader = LibraryReader::open(library.path, library.header);
    if (!reader) {
        return reader.error();
    }
    try {
        ExtractionResult result;
        result.geometry = GlyphGeometry::of(library.header);
        result.layout = layout;
        result.codes = selectCharacters(text);
        const std::size_t glyphSize = result.geometry.glyphSize;
        const std::size_t count = result.codes.size();
        // The order matters: reserve() fixes the buffer's address, the advice is given for it, and
        // only then does resize() zero the memory and so touch it. The resize stays within the
        // capacity, so the buffer does not move.
        result.glyphs.reserve(count * glyphSize);
        adviseHugePages(result.glyphs.data(), count * glyphSize);
        result.glyphs.resize(count * glyphSize);

        // Created after the refusals and the allocation, so those paths report nothing; from here
        // on a read error or an exception also ends with a 0.
        ProgressReset reset(progress);
        std::span<std::uint8_t> glyphs(result.glyphs);
        for (std::size_t first = 0; first < count;) {
            // Records of consecutive codes lie next to each other in the library and in the buffer, so a
            // run of them (every code of the Unicode source, for one) is read at once, a bounded chunk at
            // a time; the progress still hears of every record before its read.
            std::size_t end = first + 1;
            // The size test looks at the records already taken, so a run always holds at least
            // one. With 72-byte records it stops at 3,641 of them. The sum is computed as int, so
            // 0xFFFF + 1 matches no unit.
            while (end < count && result.codes[end] == result.codes[end - 1] + 1 &&
                   (end - first) * glyphSize < kMaxReadBytes) {
                ++end;
            }
            if (progress) {
                for (std::size_t i = first; i < end; ++i) {
                    // Integer division rounds down: three characters report 0, 33 and 66.
                    progress(static_cast<int>(i * 100 / count));
                }
            }
            auto read = reader->readRecords(result.codes[first],
                                            glyphs.subspan(first * glyphSize, (end - first) * glyphSize));
            if (!read) {
                return read.error();
            }
            first = end;
        }
        // Needs codes, geometry, layout and glyphs all in place, and stays inside the try because
        // the text is far larger than the records.
        if (resultText == ResultText::Built) {
            result.text = buildExtractionText(result);
        }
        return result;
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
}

} // namespace quillet
