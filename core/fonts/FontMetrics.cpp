/*
 * Works out the top and bottom, in font units, of the box that ideographs fill in a face. One
 * entry point reads it from the bytes of a BASE table, following offsets from axis to tag list and
 * script list and then to coordinates, and gives nothing as soon as a needed piece is absent. The
 * other picks a box from metrics already gathered, preferring a BASE box and stepping down to
 * cruder sources. Each result carries a label naming the source it came from. Table reads go
 * through a bounds-checked reader, so a truncated table ends in nullopt.
 */
#include "FontMetrics.h"

#include <cstdlib>

namespace quillet {

namespace {

constexpr std::uint32_t tag(const char (&text)[5]) {
    return static_cast<std::uint32_t>(text[0]) << 24 | static_cast<std::uint32_t>(text[1]) << 16 |
           static_cast<std::uint32_t>(text[2]) << 8 | static_cast<std::uint32_t>(text[3]);
}

// Big-endian reads that say whether the bytes were there.
class TableReader {
public:
    explicit TableReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    std::optional<std::uint16_t> u16(std::size_t at) const {
        // The first test keeps the unsigned subtraction from wrapping when `at` lies past the end.
        if (at > m_bytes.size() || m_bytes.size() - at < 2) {
            return std::nullopt;
        }
        return static_cast<std::uint16_t>(m_bytes[at] << 8 | m_bytes[at + 1]);
    }
    std::optional<std::uint32_t> u32(std::size_t at) const {
        const auto high = u16(at);
        const auto low = u16(at + 2);
        if (!high || !low) {
            return std::nullopt;
        }
        return static_cast<std::uint32_t>(*high) << 16 | *low;
    }
    // The position a 16-bit offset at `at` points to, measured from `from`; nullopt for a null offset.
    std::optional<std::size_t> offset(std::size_t from, std::size_t at) const {
        const auto value = u16(at);
        // The target must lie inside the table, but only its first byte is assured, so reads made
        // there are checked again.
        if (!value || *value == 0 || from + *value >= m_bytes.size()) {
            return std::nullopt;
        }
        return from + *value;
    }

private:
    std::span<const std::uint8_t> m_bytes;
};

// The BaseValues table of the script to use: hani, else DFLT, else the first listed.
std::optional<std::size_t> baseValuesOfScript(const TableReader& r, std::size_t scriptList) {
    const auto count = r.u16(scriptList);
    if (!count) {
        return std::nullopt;
    }
    std::optional<std::size_t> hani;
    std::optional<std::size_t> fallback;
    std::optional<std::size_t> first;
    for (std::size_t i = 0; i < *count; ++i) {
        // A record is a 4-byte tag and a 2-byte offset, after the 2-byte count: record 2 starts 14
        // bytes into the list.
        const std::size_t record = scriptList + 2 + 6 * i;
        const auto scriptTag = r.u32(record);
        if (!scriptTag) {
            // A list cut short still leaves the scripts found so far usable.
            break;
        }
        const auto script = r.offset(scriptList, record + 4);
        if (!script) {
            continue;
        }
        if (*scriptTag == tag("hani")) {
            hani = script;
        } else if (*scriptTag == tag("DFLT")) {
            fallback = script;
        } else if (!first) {
            first = script;
        }
    }
    const auto script = hani ? hani : fallback ? fallback : first;
    if (!script) {
        return std::nullopt;
    }
    // The script table opens with the offset of its BaseValues, measured from the script table
    // itself.
    return r.offset(*script, *script);
}

} // namespace

std::optional<EmBox> readBaseIdeographicBox(std::span<const std::uint8_t> table, int unitsPerEm) {
    const TableReader r(table);
    // Header: version (4 bytes), then the offset of the horizontal axis.
    const auto axis = r.offset(0, 4);
    if (!axis) {
        return std::nullopt;
    }
    const auto tagList = r.offset(*axis, *axis);
    const auto scriptList = r.offset(*axis, *axis + 2);
    if (!tagList || !scriptList) {
        return std::nullopt;
    }
    const auto tagCount = r.u16(*tagList);
    if (!tagCount) {
        return std::nullopt;
    }
    std::optional<std::size_t> low;
    std::optional<std::size_t> high;
    // A tag's position in this list is also the index of its coordinate in BaseValues, so
    // positions are kept.
    for (std::size_t i = 0; i < *tagCount; ++i) {
        const auto baselineTag = r.u32(*tagList + 2 + 4 * i);
        if (!baselineTag) {
            return std::nullopt;
        }
        if (*baselineTag == tag("ideo")) {
            low = i;
        } else if (*baselineTag == tag("idtp")) {
            high = i;
        }
    }
    if (!low) {
        return std::nullopt;
    }
    const auto values = baseValuesOfScript(r, *scriptList);
    if (!values) {
        return std::nullopt;
    }
    // BaseValues: default baseline index, coordinate count, then one offset per baseline tag.
    const auto coordCount = r.u16(*values + 2);
    if (!coordCount) {
        return std::nullopt;
    }
    auto coordinate = [&](std::size_t index) -> std::optional<int> {
        if (index >= *coordCount) {
            return std::nullopt;
        }
        const auto coord = r.offset(*values, *values + 4 + 2 * index);
        if (!coord) {
            return std::nullopt;
        }
        // Every BaseCoord format starts with its format number and the coordinate.
        const auto format = r.u16(*coord);
        const auto value = r.u16(*coord + 2);
        if (!format || *format < 1 || *format > 3 || !value) {
            return std::nullopt;
        }
        // Coordinates are signed: 0xFF88 is -120, below the baseline.
        return static_cast<std::int16_t>(*value);
    };
    const auto bottom = coordinate(*low);
    if (!bottom) {
        return std::nullopt;
    }
    const auto top = high ? coordinate(*high) : std::nullopt;
    // Without a usable idtp the box is taken as one em high: bottom -120 at 1000 units per em
    // gives top 880.
    const int topValue = top ? *top : *bottom + unitsPerEm;
    if (topValue <= *bottom) {
        return std::nullopt;
    }
    return EmBox{topValue, *bottom, "BASE"};
}

EmBox ideographicBox(const FaceMetrics& m) {
    if (m.baseIdeographic) {
        return *m.baseIdeographic;
    }
    const int typoSpan = m.typoAscender - m.typoDescender;
    // The typo span must be within a tenth of the em: at 1000 units, 1100 passes and 1101 does
    // not. Multiplying instead of dividing avoids rounding.
    if (m.hasIdeographs && m.unitsPerEm > 0 && typoSpan > 0 &&
        std::abs(typoSpan - m.unitsPerEm) * 10 <= m.unitsPerEm) {
        return EmBox{m.typoAscender, m.typoDescender, "OS/2 typo"};
    }
    if (m.winAscent + m.winDescent > 0) {
        // winDescent counts downwards as a positive number, unlike the other descenders here,
        // hence the sum above and the sign change.
        return EmBox{m.winAscent, -m.winDescent, "OS/2 win"};
    }
    if (m.hheaAscender - m.hheaDescender > 0) {
        return EmBox{m.hheaAscender, m.hheaDescender, "hhea"};
    }
    // Last resort, split 4 to 1 about the baseline: 1000 gives 800 and -200. Integer division
    // truncates, so 2048 gives 1638 and -409, one unit short of the em.
    return EmBox{m.unitsPerEm * 4 / 5, -m.unitsPerEm / 5, "em"};
}

} // namespace quillet
