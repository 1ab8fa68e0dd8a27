/*
 * Measures the extracted records and prepares them as the glyphs of a font. FontModel::build()
 * finds each record's ink, derives advance and visible columns from it, then evens out the digits
 * and checks the default character. select() afterwards picks the glyphs for one output, gives
 * them their keys and collects what it leaves out, grouped by reason; leftOutNotes() and
 * cutByAdvanceWarning() put that and the clipped glyphs into words. The model points into the
 * ExtractionResult it was built from, so the result must outlive it and keep its records
 * unchanged.
 */
#include "FontModel.h"

#include "CodeText.h"
#include "ExtractMessages.h"
#include "Gb2312.h"
#include "Utf.h"

#include <algorithm>
#include <bit>

namespace quillet {

namespace {

// Unicode's private use area in the basic plane, both ends included; select() looks here for blank
// fillers.
constexpr char16_t kFirstPrivateUse = 0xE000;
constexpr char16_t kLastPrivateUse = 0xF8FF;

// The ink of a record within its first `columns` columns (padding bits never count).
InkBox inkWithin(std::span<const std::uint8_t> record, const GlyphGeometry& g, int columns) {
    InkBox box;
    // For 12 columns this is one full byte and a tail of 4 columns in the next.
    const std::size_t fullBytes = static_cast<std::size_t>(columns) / 8;
    const int tailColumns = columns % 8;
    // Starting values beyond either edge, so the first ink found replaces them; right still at -1
    // after the loop means there was none.
    int left = columns;
    int right = -1;
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < g.height; ++y) {
        // Relies on the record holding height × bytesPerRow bytes; a shorter one would put this
        // subspan out of range.
        const auto row = record.subspan(static_cast<std::size_t>(y) * g.bytesPerRow, g.bytesPerRow);
        const auto byteAt = [&](std::size_t b) -> std::uint8_t {
            if (b < fullBytes) {
                return row[b];
            }
            // Masks the partly covered byte, so ink to the right of the asked columns is not seen.
            return b == fullBytes && tailColumns > 0 ? row[b] & GlyphBitmap::leadingColumns(tailColumns) : 0;
        };
        const std::size_t bytes = fullBytes + (tailColumns > 0 ? 1 : 0);
        bool rowInk = false;
        for (std::size_t b = 0; b < bytes; ++b) {
            const std::uint8_t byte = byteAt(b);
            if (byte == 0) {
                continue;
            }
            rowInk = true;
            // The highest bit is the leftmost column. Byte 1 with the value 0x18 has three zero
            // bits on each side, so its ink runs from column 8 + 3 = 11 to column 8 + 7 - 3 = 12.
            const int first = static_cast<int>(b * 8) + std::countl_zero(byte);
            const int last = static_cast<int>(b * 8) + 7 - std::countr_zero(byte);
            left = std::min(left, first);
            right = std::max(right, last);
        }
        if (rowInk) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    }
    if (right < 0) {
        return box;
    }
    // right and bottom are inclusive, hence the + 1: columns 11 to 12 are 2 wide.
    return InkBox{left, top, right - left + 1, bottom - top + 1};
}

bool isDigit(char16_t code) {
    return code >= u'0' && code <= u'9';
}

// Under a rule that follows the ink, the digits share the largest of their advances, so that a changing
// number keeps its width; a digit moved off half the cell keeps its whole bitmap.
void shareDigitAdvance(std::vector<FontGlyph>& glyphs, int width) {
    // Stays -1 when no digit was extracted; the second loop then changes nothing.
    int shared = -1;
    for (const FontGlyph& glyph : glyphs) {
        if (isDigit(glyph.code)) {
            shared = std::max(shared, glyph.advance);
        }
    }
    for (FontGlyph& glyph : glyphs) {
        // With advances of 7 and 8, the digit at 7 is raised to 8 and shows the whole cell width,
        // while those already at 8 keep their columns.
        if (isDigit(glyph.code) && glyph.advance != shared) {
            glyph.advance = shared;
            glyph.columns = width;
        }
    }
}

// Swaps the two bytes: a stored 0xA1B0 becomes the key 0xB0A1.
std::uint16_t gb2312Key(std::uint16_t value) {
    // The stored value holds the lead byte low; programs read the lead byte first and shift it high.
    return static_cast<std::uint16_t>(((value & 0xFFu) << 8) | (value >> 8));
}

} // namespace

Result<FontModel> FontModel::build(const ExtractionResult& result, const FontSettings& settings) {
    if (result.empty()) {
        return makeError(ErrorKind::Refused, msg::kConvertFirst);
    }
    const GlyphGeometry& g = result.geometry;
    FontModel model;
    // Kept as a pointer, not a copy, and the glyphs' records refer to the same buffers.
    model.m_result = &result;
    model.m_font = settings.font;
    model.m_advance = AdvanceRule{settings.advance, settings.gap, settings.font.spaces};
    // An explicit baseline wins over the font's own; either is held within 0 to the cell height.
    model.m_baseline = std::clamp(settings.baseline.value_or(settings.font.baseline), 0, g.height);
    model.m_glyphs.reserve(result.codes.size());
    for (std::size_t i = 0; i < result.codes.size(); ++i) {
        FontGlyph glyph;
        glyph.code = result.codes[i];
        glyph.record = result.record(i);
        // The whole cell is measured first because the width rule needs the right edge of the ink;
        // a blank glyph passes -1 for it.
        const InkBox whole = inkWithin(glyph.record, g, g.width);
        const GlyphWidths widths =
            glyphWidths(g.width, whole.empty() ? -1 : whole.right(), glyph.code, model.m_advance);
        glyph.advance = widths.advance;
        glyph.columns = widths.columns;
        glyph.ink = whole;
        glyph.blank = whole.empty();
        // columns is a count and right() an index, so ink at column 8 is already outside 8
        // columns. The ink is then measured again within what remains visible. blank keeps the
        // answer for the whole cell, so a glyph whose ink is all cut off does not count as blank.
        if (!whole.empty() && whole.right() >= widths.columns) {
            glyph.ink = inkWithin(glyph.record, g, widths.columns);
            model.m_cutByAdvance.push_back(glyph.code);
        }
        model.m_glyphs.push_back(glyph);
        if (settings.defaultChar && glyph.code == *settings.defaultChar) {
            model.m_defaultGlyph = i;
        }
    }
    // Has to wait until the loop is done, since the shared advance is the largest over all
    // extracted digits.
    if (followsInk(settings.advance)) {
        shareDigitAdvance(model.m_glyphs, g.width);
    }
    // cutByAdvanceWarning() searches this list with binary_search, which needs it sorted.
    std::sort(model.m_cutByAdvance.begin(), model.m_cutByAdvance.end());
    // Comes before the check of the character's kind, so a control character that was not
    // extracted is reported as absent.
    if (settings.defaultChar && !model.m_defaultGlyph) {
        return makeError(ErrorKind::Refused,
                         "默认字符 " + formatCode(*settings.defaultChar) + " 不在提取的字符中");
    }
    if (settings.defaultChar &&
        (isControlCharacter(*settings.defaultChar) || isSurrogate(*settings.defaultChar))) {
        return makeError(ErrorKind::Refused, "默认字符 " + formatCode(*settings.defaultChar) +
                                                 " 是控制字符或代理项, 不能代替缺少的字符");
    }
    return model;
}

GlyphBitmap FontModel::bitmap(const FontGlyph& glyph) const {
    return GlyphBitmap(geometry().width, geometry().height, glyph.record);
}

bool FontModel::dot(const FontGlyph& glyph, int x, int y) const {
    const GlyphGeometry& g = geometry();
    // Positions outside the cell answer false, so a caller may probe beyond the edges without
    // reading past the record.
    if (x < 0 || y < 0 || x >= g.width || y >= g.height) {
        return false;
    }
    return (glyph.record[static_cast<std::size_t>(y) * g.bytesPerRow + static_cast<std::size_t>(x) / 8] &
            GlyphBitmap::columnBit(x)) != 0;
}

// Row by row from the box's top left corner: the dot at (x, y) is element (y - top) × width + (x -
// left).
std::vector<bool> FontModel::inkDots(const FontGlyph& glyph) const {
    const InkBox& box = glyph.ink;
    std::vector<bool> dots;
    dots.reserve(static_cast<std::size_t>(box.width) * box.height);
    for (int y = box.top; y <= box.bottom(); ++y) {
        for (int x = box.left; x <= box.right(); ++x) {
            dots.push_back(dot(glyph, x, y));
        }
    }
    return dots;
}

GlyphSet FontModel::select(const GlyphSelection& selection) const {
    GlyphSet set;
    // Indexed by the value of LeftOutReason, so the size here and the bound of the last loop must
    // grow with that enum.
    std::vector<std::uint16_t> left[4];
    const auto leaveOut = [&](LeftOutReason reason, char16_t code) {
        left[static_cast<int>(reason)].push_back(code);
    };
    for (std::size_t i = 0; i < m_glyphs.size(); ++i) {
        const FontGlyph& glyph = m_glyphs[i];
        const char16_t code = glyph.code;
        // The first test that applies decides the reason: with both flags set, a surrogate half is
        // listed as NotCharacter and not as SurrogateHalf.
        if (selection.charactersOnly && (isControlCharacter(code) || isSurrogate(code))) {
            leaveOut(LeftOutReason::NotCharacter, code);
            continue;
        }
        if (selection.surrogatesOut && isSurrogate(code)) {
            leaveOut(LeftOutReason::SurrogateHalf, code);
            continue;
        }
        // Only blank glyphs are dropped; a private use character that has ink stays in.
        if (selection.fillersOut && code >= kFirstPrivateUse && code <= kLastPrivateUse && glyph.blank) {
            leaveOut(LeftOutReason::BlankFiller, code);
            continue;
        }
        std::uint16_t key = code;
        // Codes below 0x80 are their own key. A character without a GB2312 code is left out, or
        // with unkeyedKept goes in under its Unicode value.
        if (selection.key == GlyphKey::Gb2312 && code >= 0x80) {
            if (auto gb = unicodeToGb2312(code)) {
                key = gb2312Key(*gb);
            } else if (!selection.unkeyedKept) {
                leaveOut(LeftOutReason::NoGb2312Code, code);
                continue;
            }
        }
        // i is the position in the model's glyphs, which stays valid when the entries are sorted
        // by key.
        set.entries.push_back({key, i});
    }
    if (selection.sortedByKey) {
        // Stable, so entries with equal keys stay in selection order.
        std::stable_sort(set.entries.begin(), set.entries.end(),
                         [](const GlyphSet::Entry& a, const GlyphSet::Entry& b) { return a.key < b.key; });
    }
    for (int reason = 0; reason < 4; ++reason) {
        if (!left[reason].empty()) {
            // Sorted so that leftOutNotes() can name neighbouring codes as runs; reasons without
            // characters get no group and so no note.
            std::sort(left[reason].begin(), left[reason].end());
            set.leftOut.push_back({static_cast<LeftOutReason>(reason), std::move(left[reason])});
        }
    }
    return set;
}

std::vector<std::string> leftOutNotes(const GlyphSet& set, std::string_view outputName) {
    std::vector<std::string> notes;
    const std::string name(outputName);
    for (const GlyphSet::LeftOut& left : set.leftOut) {
        const std::string count = std::to_string(left.codes.size());
        const std::string runs = formatCodeRuns(left.codes, 8);
        switch (left.reason) {
        case LeftOutReason::NotCharacter:
            notes.push_back(name + "不收控制字符和代理项, 略去 " + count + " 个: " + runs);
            break;
        case LeftOutReason::SurrogateHalf:
            notes.push_back(name + "不收代理项, 略去 " + count + " 个: " + runs);
            break;
        case LeftOutReason::NoGb2312Code:
            notes.push_back(count + " 个字符没有 GB2312 编码, 不在 " + name + "中: " + runs);
            break;
        case LeftOutReason::BlankFiller:
            notes.push_back(name + "不收空白的私用区字符 (GB2312 的空位), 略去 " + count + " 个: " + runs);
            break;
        }
    }
    return notes;
}

std::optional<std::string> cutByAdvanceWarning(const FontModel& model, const GlyphSet& set) {
    std::vector<std::uint16_t> cut;
    for (const GlyphSet::Entry& entry : set.entries) {
        // Starts from the set's entries, so a clipped glyph that this output leaves out is not
        // warned about.
        const FontGlyph& glyph = model.glyph(entry.glyph);
        if (std::binary_search(model.cutByAdvance().begin(), model.cutByAdvance().end(), glyph.code)) {
            cut.push_back(glyph.code);
        }
    }
    // The entries may be in selection or GB2312 order, while the runs are formed over ascending
    // Unicode values.
    std::sort(cut.begin(), cut.end());
    if (cut.empty()) {
        return std::nullopt;
    }
    return "警告: " + std::to_string(cut.size()) +
           " 个半角字符的字形宽于半格, --advance half 截去了右侧的墨迹 (默认的 --advance auto 不截): " +
           formatCodeRuns(cut, 8);
}

} // namespace quillet
