#include "Gb2312.h"

#include "CodePage936.h"

#include <array>

namespace quillet {

std::optional<std::uint16_t> unicodeToGb2312(char16_t unit) {
    std::uint16_t code = cp936Code(unit);
    // A single byte leaves the trail byte 0, which fails the test below.
    const unsigned lead = code < 0x100 ? code : code >> 8;
    const unsigned trail = code < 0x100 ? 0 : code & 0xFF;
    if (lead >= 0xA1 && lead <= 0xF7 && trail >= 0xA1 && trail <= 0xFE) {
        return static_cast<std::uint16_t>(trail << 8 | lead);
    }
    return std::nullopt;
}

std::u16string gb2312ToText(std::uint16_t value) {
    const std::array<std::uint8_t, 2> bytes = {static_cast<std::uint8_t>(value & 0xFF),
                                               static_cast<std::uint8_t>(value >> 8)};
    return decodeCp936(bytes);
}

char16_t gb2312ToUnicode(std::uint16_t value) {
    // Two bytes always decode to at least one unit.
    return gb2312ToText(value).front();
}

} // namespace quillet
