/*
 * Converts between code page 936 bytes and UTF-16 code units by table lookup. Decoding consumes
 * one or two bytes per unit, while encoding indexes a reverse table derived from the decoding one
 * on first use. The numeric code is the basis of encoding, and the byte form merely splits it.
 */
#include "CodePage936.h"

#include "Cp936Table.h"

#include <array>
#include <memory>

namespace quillet {

namespace {

constexpr char16_t kDefaultChar = u'?';

bool isLeadByte(std::uint8_t byte) {
    return byte >= cp936::kLeadFirst && byte <= cp936::kLeadLast;
}

bool isTrailByte(std::uint8_t byte) {
    return byte >= cp936::kTrailFirst && byte <= cp936::kTrailLast && byte != 0x7F;
}

char16_t decodeSingle(std::uint8_t byte) {
    if (byte < 0x80) {
        return byte;
    }
    if (byte == 0x80) {
        return cp936::kSingleByte80;
    }
    if (byte == 0xFF) {
        return cp936::kSingleByteFF;
    }
    return kDefaultChar; // a lead byte standing alone
}

char16_t decodeDouble(std::uint8_t lead, std::uint8_t trail) {
    // Nothing checks the range here, so callers must validate both bytes first. A row has 191
    // cells: 0x82 0x41 gives 1 × 191 + 1 = 192.
    return cp936::kDoubleByte[(lead - cp936::kLeadFirst) * cp936::kTrailCount + (trail - cp936::kTrailFirst)];
}

// Every code unit's encoding, built once from the decoding table (each of its characters has exactly one
// code) and the best-fit replacements; everything else encodes as '?'.
const std::array<std::uint16_t, 65536>& encodingTable() {
    static const auto table = [] {
        // The 128 KiB array is filled on the heap rather than the stack, and the static pointer
        // then keeps it for later calls.
        auto codes = std::make_unique<std::array<std::uint16_t, 65536>>();
        codes->fill(kDefaultChar);
        for (unsigned byte = 0; byte < 0x80; ++byte) {
            (*codes)[byte] = static_cast<std::uint16_t>(byte);
        }
        (*codes)[cp936::kSingleByte80] = 0x80;
        (*codes)[cp936::kSingleByteFF] = 0xFF;
        for (unsigned lead = cp936::kLeadFirst; lead <= cp936::kLeadLast; ++lead) {
            for (unsigned trail = cp936::kTrailFirst; trail <= cp936::kTrailLast; ++trail) {
                // The 0x7F column holds 0, so without this test U+0000 would lose its one-byte
                // code to 0xFE7F.
                if (isTrailByte(static_cast<std::uint8_t>(trail))) {
                    char16_t unit =
                        decodeDouble(static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail));
                    (*codes)[unit] = static_cast<std::uint16_t>(lead << 8 | trail);
                }
            }
        }
        for (const cp936::BestFit& fit : cp936::kBestFit) {
            (*codes)[fit.unit] = fit.code;
        }
        return codes;
    }();
    return *table;
}

} // namespace

std::u16string decodeCp936(std::span<const std::uint8_t> bytes) {
    std::u16string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::uint8_t byte = bytes[i];
        // The bounds test must precede the read of the next byte. A failed pair consumes only the
        // lead, so 0x81 0x30 yields "?0".
        if (isLeadByte(byte) && i + 1 < bytes.size() && isTrailByte(bytes[i + 1])) {
            text.push_back(decodeDouble(byte, bytes[i + 1]));
            ++i;
        } else {
            text.push_back(decodeSingle(byte));
        }
    }
    return text;
}

std::uint16_t cp936Code(char16_t unit) {
    return encodingTable()[unit];
}

std::vector<std::uint8_t> encodeCp936(char16_t unit) {
    std::uint16_t code = cp936Code(unit);
    // Double-byte codes start at 0x8140, so 0x100 separates the two lengths.
    if (code < 0x100) {
        return {static_cast<std::uint8_t>(code)};
    }
    return {static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code & 0xFF)};
}

} // namespace quillet
