#pragma once

// The standard font library: a 140-byte header followed by one fixed-size glyph record for every UTF-16
// code unit 0x0000..0xFFFF. All numbers are little-endian and the fields follow each other without
// padding; the structs below are the decoded values, never a memory image of the file.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quillet {

inline constexpr std::size_t kLogFontSize = 92;
inline constexpr std::size_t kGlyphParamsSize = 136;
inline constexpr std::size_t kHeaderSize = 140;
inline constexpr std::uint32_t kGlyphCount = 65536;
inline constexpr std::size_t kFaceNameUnits = 32;

// A font description with the exact field order and widths of the Windows LOGFONTW, so that a header
// written anywhere reads the same everywhere. The face name is NUL-terminated within its 32 units.
struct LogFontW {
    std::int32_t lfHeight = 0; // > 0: cell height, < 0: character (em) height, 0: a default size
    std::int32_t lfWidth = 0;
    std::int32_t lfEscapement = 0;
    std::int32_t lfOrientation = 0;
    std::int32_t lfWeight = 0;
    std::uint8_t lfItalic = 0;
    std::uint8_t lfUnderline = 0;
    std::uint8_t lfStrikeOut = 0;
    std::uint8_t lfCharSet = 0;
    std::uint8_t lfOutPrecision = 0;
    std::uint8_t lfClipPrecision = 0;
    std::uint8_t lfQuality = 0;
    std::uint8_t lfPitchAndFamily = 0;
    std::array<char16_t, kFaceNameUnits> lfFaceName{};

    // The units before the first NUL (all 32 when there is none).
    std::u16string faceName() const;
    // Stores at most 31 units so that a terminating NUL always fits; the rest is zero-filled.
    void setFaceName(std::u16string_view name);

    bool operator==(const LogFontW&) const = default;
};

// The parameters a library was rendered with; the header is 'U','N',0,0 followed by these 136 bytes.
// bytesPerRow and glyphSize are derived from width and height by calcBytesPerRow / calcGlyphSize.
struct GlyphParams {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t xOffset = 0;
    std::int32_t yOffset = 0;
    std::uint32_t bytesPerRow = 0;
    std::uint32_t glyphSize = 0;
    std::array<std::uint8_t, 16> reserved{};
    std::int32_t scanMode = 0; // 0 = rows packed horizontally; nothing else has a record layout
    LogFontW logFont;

    // Sets width and height and recomputes the two derived sizes.
    void setSize(std::int32_t newWidth, std::int32_t newHeight);

    bool operator==(const GlyphParams&) const = default;
};

using HeaderBytes = std::array<std::uint8_t, kHeaderSize>;

// The first 140 bytes of a library, decoded. signature holds bytes 0..3 as found ('U','N',0,0 when we
// wrote the file).
struct LibraryHeader {
    std::array<std::uint8_t, 4> signature{};
    GlyphParams params;

    static LibraryHeader decode(std::span<const std::uint8_t, kHeaderSize> bytes);
    HeaderBytes encode() const;

    bool operator==(const LibraryHeader&) const = default;
};

std::array<std::uint8_t, kGlyphParamsSize> encodeGlyphParams(const GlyphParams& params);
GlyphParams decodeGlyphParams(std::span<const std::uint8_t, kGlyphParamsSize> bytes);

// Bytes per glyph row: the width taken modulo 256, rounded up to whole bytes.
std::uint8_t calcBytesPerRow(std::int32_t width);
// Bytes per glyph record: calcBytesPerRow(width) times the height modulo 256, as a 16-bit value.
std::uint16_t calcGlyphSize(std::int32_t width, std::int32_t height);
// 'U','N',0,0 followed by the parameters unchanged.
HeaderBytes makeLibraryHeader(const GlyphParams& params);
// The only test the format itself defines: byte 0 is 'U' and byte 1 is 'N'.
bool isLibraryHeader(std::span<const std::uint8_t, kHeaderSize> bytes);
// Where the record of a code starts: 140 + code × glyphSize.
std::uint64_t glyphOffset(std::uint16_t code, std::uint32_t glyphSize);
// The length of a complete library: 140 + 65536 × glyphSize.
std::uint64_t libraryFileSize(std::uint32_t glyphSize);

} // namespace quillet
