#include "PngImage.h"

#include <algorithm>
#include <array>
#include <zlib.h>

namespace quillet::interchange {

namespace {

void appendU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

void appendChunk(std::vector<std::uint8_t>& out, const char (&type)[5],
                 const std::vector<std::uint8_t>& data) {
    appendU32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the type and the data.
    uLong crc = crc32(0, nullptr, 0);
    crc = crc32(crc, out.data() + typeAt, static_cast<uInt>(4 + data.size()));
    appendU32(out, static_cast<std::uint32_t>(crc));
}

} // namespace

void GrayImage::fill(int x, int y, int w, int h, std::uint8_t level) {
    const int x0 = std::max(x, 0);
    const int y0 = std::max(y, 0);
    const int x1 = std::min(x + w, width);
    const int y1 = std::min(y + h, height);
    for (int row = y0; row < y1; ++row) {
        std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(row) * width + x0, std::max(0, x1 - x0),
                    level);
    }
}

Result<std::vector<std::uint8_t>> encodePng(const GrayImage& image) {
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

    std::vector<std::uint8_t> header;
    appendU32(header, static_cast<std::uint32_t>(image.width));
    appendU32(header, static_cast<std::uint32_t>(image.height));
    header.insert(header.end(), {8, 0, 0, 0, 0}); // 8 bits, grey, deflate, adaptive filters, no interlace
    appendChunk(out, "IHDR", header);

    // Every row starts with its filter type, 0 (none): the sheets are mostly runs of one level, which
    // deflate packs well as they are.
    const std::size_t stride = static_cast<std::size_t>(image.width) + 1;
    std::vector<std::uint8_t> raw(stride * static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        raw[y * stride] = 0;
        std::copy_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width, image.width,
                    raw.begin() + static_cast<std::ptrdiff_t>(y * stride + 1));
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    // With a buffer of compressBound bytes only a lack of memory can stop deflate.
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) {
        return makeError(ErrorKind::Refused, "内存不足，无法生成图片");
    }
    packed.resize(packedSize);
    appendChunk(out, "IDAT", packed);
    appendChunk(out, "IEND", {});
    return out;
}

} // namespace quillet::interchange
