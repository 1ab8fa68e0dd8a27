// The reference C reader (sdk/c) over arbitrary file contents: opened as a library, as a BIN with an
// index (sorted and not) and as a BIN without one, then searched and read. The read callback checks that
// no byte outside the file is ever asked for, and every glyph returned must be the file's bytes where the
// format puts them. The fuzzer's input is the file; its first two bytes also choose a code to look for.

#include "FuzzSupport.h"
#include "quillet_font.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct Memory {
    const std::uint8_t* bytes;
    std::uint32_t size;
};

int readMemory(void* context, std::uint32_t offset, std::uint8_t* buffer, std::uint32_t length) {
    const auto* memory = static_cast<const Memory*>(context);
    FUZZ_CHECK(offset <= memory->size && length <= memory->size - offset);
    std::memcpy(buffer, memory->bytes + offset, length);
    return 0;
}

bool sameAsFile(const Memory& memory, std::uint64_t offset, const std::vector<std::uint8_t>& glyph,
                std::uint32_t size) {
    return offset + size <= memory.size && std::memcmp(memory.bytes + offset, glyph.data(), size) == 0;
}

// The entry an index holds for a code as a program gives it: a GB2312 index stores a GB2312 code (given
// lead byte high) with its lead byte first in the file, that is low in the entry.
std::uint16_t storedEntry(const qf_bin& bin, std::uint16_t code) {
    const unsigned lead = code >> 8;
    const unsigned trail = code & 0xFFu;
    const bool gb =
        bin.index == QF_INDEX_GB2312 && lead >= 0xA1 && lead <= 0xF7 && trail >= 0xA1 && trail <= 0xFE;
    return gb ? static_cast<std::uint16_t>(trail << 8 | lead) : code;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0xFFFFFFFFu) {
        return 0;
    }
    Memory memory{data, static_cast<std::uint32_t>(size)};
    const qf_source source{readMemory, &memory, memory.size};
    const std::uint16_t wanted = size >= 2 ? static_cast<std::uint16_t>(data[0] | (data[1] << 8)) : 0;
    std::vector<std::uint8_t> glyph(65536);

    qf_library library;
    if (qf_library_open(&library, &source) == QF_OK) {
        FUZZ_CHECK(library.glyph_size == static_cast<std::uint32_t>(library.height) * library.bytes_per_row);
        for (std::uint16_t code : {std::uint16_t{0}, std::uint16_t{0x41}, std::uint16_t{0xFFFF}, wanted}) {
            const qf_status status = qf_library_glyph(&library, code, glyph.data(), 65536);
            const std::uint64_t at = 140 + std::uint64_t{code} * library.glyph_size;
            FUZZ_CHECK(status == (at + library.glyph_size <= size ? QF_OK : QF_ERR_TRUNCATED));
            FUZZ_CHECK(status != QF_OK || sameAsFile(memory, at, glyph, library.glyph_size));
        }
    }

    for (qf_bin_order order : {QF_BIN_UNSORTED, QF_BIN_SORTED}) {
        qf_bin bin;
        if (qf_bin_open(&bin, &source, order) != QF_OK) {
            continue;
        }
        // The count and the length agree exactly.
        FUZZ_CHECK(20 + std::uint64_t{bin.count} * (2 + std::uint64_t{bin.glyph_size}) == size);
        std::uint32_t position = 0;
        if (qf_bin_find(&bin, wanted, &position) == QF_OK) {
            FUZZ_CHECK(position < bin.count);
            FUZZ_CHECK((data[20 + position * 2] | (data[21 + position * 2] << 8)) ==
                       storedEntry(bin, wanted));
            FUZZ_CHECK(qf_bin_glyph(&bin, wanted, glyph.data(), 65536) == QF_OK);
            FUZZ_CHECK(sameAsFile(memory, bin.records_at + std::uint64_t{position} * bin.glyph_size, glyph,
                                  bin.glyph_size));
        }
        FUZZ_CHECK(qf_bin_glyph_at(&bin, bin.count, glyph.data(), 65536) == QF_ERR_NOT_FOUND);
    }

    // Any width and height against a glyph of the file's first bytes: only those bytes are read (the
    // sanitizer sees a copy of exactly that size).
    if (size >= 3) {
        const std::uint32_t glyphBytes = std::min<std::uint32_t>(data[2], static_cast<std::uint32_t>(size));
        const std::vector<std::uint8_t> small(data, data + glyphBytes);
        const std::int32_t width = data[0];
        const std::int32_t height = data[1];
        for (std::int32_t y = 0; y < height; y += 3) {
            for (std::int32_t x = 0; x < width; x += 3) {
                for (qf_scan scan : {QF_SCAN_ROWS, QF_SCAN_COLUMNS, QF_SCAN_PAGES}) {
                    const int bit =
                        qf_pixel(small.data(), glyphBytes, width, height, scan, QF_LSB_FIRST, x, y);
                    FUZZ_CHECK(bit >= -1 && bit <= 1);
                }
            }
        }
    }

    qf_bin raw;
    const std::uint32_t glyphSize = size >= 3 ? data[2] + 1u : 1u;
    if (qf_bin_open_raw(&raw, &source, 8, 8, glyphSize) == QF_OK) {
        FUZZ_CHECK(std::uint64_t{raw.count} * glyphSize == size);
        if (raw.count > 0) {
            FUZZ_CHECK(qf_bin_glyph_at(&raw, raw.count - 1, glyph.data(), 65536) == QF_OK);
            FUZZ_CHECK(sameAsFile(memory, std::uint64_t{raw.count - 1} * glyphSize, glyph, glyphSize));
        }
    }
    return 0;
}
