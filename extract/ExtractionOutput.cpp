#include "ExtractionOutput.h"

#include "FileIo.h"
#include "Gb2312.h"
#include "LargeBuffer.h"
#include "Messages.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace quillet {

namespace {

constexpr std::size_t kCommentUnits = 13; // "//" + 4 digits + 4 spaces + the unit + CR LF
constexpr std::size_t kItemUnits = 5;     // "0x" + 2 digits + ","

constexpr char16_t kHexDigits[] = u"0123456789abcdef";

// "0xNN," for every byte value, so that a row is built by copying instead of formatting.
constexpr auto kByteItems = [] {
    std::array<std::array<char16_t, kItemUnits>, 256> items{};
    for (std::size_t b = 0; b < 256; ++b) {
        items[b] = {u'0', u'x', kHexDigits[b >> 4], kHexDigits[b & 0xF], u','};
    }
    return items;
}();

// The part of the record that the block shows: at most height × bytesPerRow bytes.
std::size_t shownBytes(std::span<const std::uint8_t> record, std::int32_t height, std::uint32_t bytesPerRow) {
    const std::size_t rows = height > 0 ? static_cast<std::size_t>(height) : 0;
    return std::min(record.size(), rows * bytesPerRow);
}

std::size_t blockUnits(std::size_t bytes, std::int32_t height) {
    const std::size_t rows = height > 0 ? static_cast<std::size_t>(height) : 0;
    return kCommentUnits + rows * 2 + bytes * kItemUnits;
}

// Writes one block at out, which has room for blockUnits(); returns the end.
char16_t* writeBlock(char16_t* out, char16_t code, std::span<const std::uint8_t> record, std::int32_t height,
                     std::uint32_t bytesPerRow) {
    const std::size_t bytes = shownBytes(record, height, bytesPerRow);
    *out++ = u'/';
    *out++ = u'/';
    for (int shift = 12; shift >= 0; shift -= 4) {
        *out++ = kHexDigits[(code >> shift) & 0xF];
    }
    for (int i = 0; i < 4; ++i) {
        *out++ = u' ';
    }
    *out++ = code;
    *out++ = u'\r';
    *out++ = u'\n';
    std::size_t next = 0;
    for (std::int32_t row = 0; row < height; ++row) {
        const std::size_t rowEnd = std::min<std::size_t>(next + bytesPerRow, bytes);
        for (; next < rowEnd; ++next) {
            std::memcpy(out, kByteItems[record[next]].data(), kItemUnits * sizeof(char16_t));
            out += kItemUnits;
        }
        *out++ = u'\r';
        *out++ = u'\n';
    }
    return out;
}

void putInt32(std::uint8_t* out, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    out[0] = static_cast<std::uint8_t>(v);
    out[1] = static_cast<std::uint8_t>(v >> 8);
    out[2] = static_cast<std::uint8_t>(v >> 16);
    out[3] = static_cast<std::uint8_t>(v >> 24);
}

Error nothingToSave() {
    return makeError(ErrorKind::Refused, msg::kConvertFirst);
}

} // namespace

std::u16string formatGlyphText(char16_t code, std::span<const std::uint8_t> record, std::int32_t height,
                               std::uint32_t bytesPerRow) {
    std::u16string text(blockUnits(shownBytes(record, height, bytesPerRow), height), u'\0');
    writeBlock(text.data(), code, record, height, bytesPerRow);
    return text;
}

std::u16string buildExtractionText(const ExtractionResult& result) {
    const GlyphGeometry& g = result.geometry;
    std::size_t total = 0;
    for (std::size_t i = 0; i < result.codes.size(); ++i) {
        total += blockUnits(shownBytes(result.record(i), g.height, g.bytesPerRow), g.height);
    }
    // One allocation for the whole text; for every character of a 24 × 24 library it is 27 million units.
    std::u16string text;
    text.reserve(total);
    adviseHugePages(text.data(), total * sizeof(char16_t));
    text.resize(total);
    char16_t* out = text.data();
    for (std::size_t i = 0; i < result.codes.size(); ++i) {
        out = writeBlock(out, result.codes[i], result.record(i), g.height, g.bytesPerRow);
    }
    return text;
}

Result<void> writeTxtFile(const std::filesystem::path& path, const ExtractionResult& result) {
    if (result.empty()) {
        return nothingToSave();
    }
    const std::u16string& text = result.text;
    if constexpr (std::endian::native == std::endian::little) {
        return replaceFileAtomically(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()),
                                                     text.size() * sizeof(char16_t)));
    } else {
        std::vector<std::uint8_t> bytes;
        bytes.reserve(text.size() * 2);
        for (char16_t unit : text) {
            bytes.push_back(static_cast<std::uint8_t>(unit));
            bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
        }
        return replaceFileAtomically(path, bytes);
    }
}

Result<void> writeBinFile(const std::filesystem::path& path, const ExtractionResult& result,
                          IndexEncoding index) {
    if (result.empty()) {
        return nothingToSave();
    }
    auto file = AtomicFile::create(path);
    if (!file) {
        return file.error();
    }
    if (index == IndexEncoding::Unicode || index == IndexEncoding::Gb2312) {
        // The header and the index go out in one write, the records in another.
        std::vector<std::uint8_t> head(kBinHeaderSize + 2 * result.codes.size());
        const bool gb = index == IndexEncoding::Gb2312;
        head[0] = 'P';
        head[1] = 'A';
        head[2] = gb ? 'G' : 'U';
        head[3] = gb ? 'B' : 'N';
        putInt32(&head[4], result.geometry.width);
        putInt32(&head[8], result.geometry.height);
        putInt32(&head[12], static_cast<std::int32_t>(result.geometry.glyphSize));
        putInt32(&head[16], result.count());
        std::uint8_t* entry = &head[kBinHeaderSize];
        for (char16_t unit : result.codes) {
            // A GB2312 code value holds the lead byte low, so little-endian puts the lead byte first; a
            // character without one keeps its code unit.
            const std::uint16_t value = gb ? unicodeToGb2312(unit).value_or(unit) : unit;
            *entry++ = static_cast<std::uint8_t>(value);
            *entry++ = static_cast<std::uint8_t>(value >> 8);
        }
        if (auto written = file->write(head); !written) {
            return written;
        }
    }
    if (auto written = file->write(result.glyphs); !written) {
        return written;
    }
    return file->commit();
}

} // namespace quillet
