// The BASE table reader of the glyph fit. Input: the first two bytes are the font's units per em, the
// rest is the table as a font file would hold it.

#include "FontMetrics.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quillet;
    const int unitsPerEm = size >= 2 ? (data[0] << 8 | data[1]) : 1000;
    const std::span<const std::uint8_t> table(size >= 2 ? data + 2 : data, size >= 2 ? size - 2 : size);
    const auto box = readBaseIdeographicBox(table, unitsPerEm);
    if (box) {
        FUZZ_CHECK(box->height() > 0);
        FUZZ_CHECK(box->bottom >= -32768 && box->bottom <= 32767);
        FUZZ_CHECK(box->top <= 32767 + 65535);
        FUZZ_CHECK(box->source == "BASE");
    }
    FaceMetrics metrics;
    metrics.unitsPerEm = unitsPerEm;
    metrics.baseIdeographic = box;
    metrics.hasIdeographs = true;
    FUZZ_CHECK(ideographicBox(metrics).height() > 0 || !box);
    return 0;
}
