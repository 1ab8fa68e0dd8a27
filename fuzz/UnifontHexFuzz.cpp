// The GNU Unifont .hex reader and the library built from what it reads, and the `import` command on top.
// Input: byte 0 chooses the rows per glyph (mostly Unifont's 16), bytes 1-4 the cell and the offset, the
// rest is the file.

#include "Commands.h"
#include "FuzzSupport.h"
#include "LibraryHeader.h"
#include "UnifontHex.h"

#include <algorithm>
#include <map>
#include <sstream>

namespace {

using namespace quillet;
using namespace quillet::interchange;

void checkParsed(const std::vector<HexGlyph>& glyphs, int rows) {
    for (const HexGlyph& g : glyphs) {
        FUZZ_CHECK(g.code <= 0x10FFFF);
        FUZZ_CHECK(g.glyph.height() == rows);
        FUZZ_CHECK(g.glyph.width() > 0 && g.glyph.width() % 8 == 0);
        FUZZ_CHECK(static_cast<std::size_t>(g.glyph.width()) * static_cast<std::size_t>(rows) / 4 <=
                   kHexMaxDigits);
        FUZZ_CHECK(g.line > 0);
    }
}

void checkLibrary(const std::vector<HexGlyph>& glyphs, const GlyphParams& params) {
    const HexImport imported = buildLibraryFromHex(glyphs, params);
    FUZZ_CHECK(imported.library.size() == libraryFileSize(params.glyphSize));
    std::span<const std::uint8_t, kHeaderSize> header(imported.library.data(), kHeaderSize);
    FUZZ_CHECK(LibraryHeader::decode(header).params == params);
    const HexImportReport& report = imported.report;
    // Every code once: placed or beyond the BMP; a repeated code is named once, however often it came.
    std::map<char32_t, std::size_t> given;
    for (const HexGlyph& g : glyphs) {
        ++given[g.code];
    }
    std::size_t distinctInBmp = 0;
    std::vector<std::uint16_t> repeated;
    for (const auto& [code, count] : given) {
        if (code <= 0xFFFF) {
            ++distinctInBmp;
            if (count > 1) {
                repeated.push_back(static_cast<std::uint16_t>(code));
            }
        }
    }
    FUZZ_CHECK(report.placed == distinctInBmp);
    FUZZ_CHECK(report.repeated == repeated);
    FUZZ_CHECK(std::is_sorted(report.clipped.begin(), report.clipped.end()));
    FUZZ_CHECK(std::adjacent_find(report.clipped.begin(), report.clipped.end()) == report.clipped.end());

    // The last glyph given for a code is the one its record holds, placed at the offset and clipped.
    for (auto it = glyphs.rbegin(); it != glyphs.rend(); ++it) {
        if (it->code > 0xFFFF) {
            continue;
        }
        const auto code = static_cast<std::uint16_t>(it->code);
        const GlyphBitmap record(
            params.width, params.height,
            std::span(imported.library)
                .subspan(static_cast<std::size_t>(glyphOffset(code, params.glyphSize)), params.glyphSize));
        bool lost = false;
        for (int y = 0; y < it->glyph.height(); ++y) {
            for (int x = 0; x < it->glyph.width(); ++x) {
                const int cx = x + params.xOffset;
                const int cy = y + params.yOffset;
                const bool inside = cx >= 0 && cy >= 0 && cx < params.width && cy < params.height;
                if (inside) {
                    FUZZ_CHECK(record.dot(cx, cy) == it->glyph.dot(x, y));
                } else {
                    lost = lost || it->glyph.dot(x, y);
                }
            }
        }
        if (lost) {
            FUZZ_CHECK(std::binary_search(report.clipped.begin(), report.clipped.end(), code));
        }
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quillet::fuzz::ByteReader reader(data, size);
    const std::uint8_t rowsByte = reader.byte();
    const int rows = rowsByte < 0xC0 ? kHexDefaultRows : rowsByte % kHexMaxRows + 1;
    GlyphParams params;
    // Records of at most two bytes (one or two a row): every import builds a whole library of 65,536
    // records, and its size, not the parsing, is what limits how many inputs a second the fuzzer tries.
    const int width = reader.byte() % 16 + 1;
    const std::uint8_t heightByte = reader.byte();
    params.setSize(width, width > 8 ? 1 : heightByte % 2 + 1);
    params.xOffset = static_cast<std::int8_t>(reader.byte()) % 20;
    params.yOffset = static_cast<std::int8_t>(reader.byte()) % 20;
    const std::span<const std::uint8_t> file = reader.rest();
    const std::string text = quillet::fuzz::textFromBytes(file);

    const auto parsed = parseUnifontHex(text, rows);
    if (parsed.ok()) {
        checkParsed(*parsed, rows);
        checkLibrary(*parsed, params);
    } else {
        FUZZ_CHECK(parsed.error().kind == ErrorKind::Invalid);
        FUZZ_CHECK(parsed.error().message.starts_with("第 "));
    }

    // The command reads the same file: done when the reader accepts it, refused (never a usage error)
    // when it does not, and the library is there exactly when it is done. Both files live in memory.
    // For a file the reader accepts the command builds the whole library again, which costs as much as
    // all the rest; it runs for one such input in four (by the file's length).
    if (parsed.ok() && file.size() % 4 != 0) {
        return 0;
    }
    const quillet::fuzz::MemoryFilesOfOneInput files;
    const std::filesystem::path hex = "/fuzz/in.hex";
    const std::filesystem::path library = "/fuzz/out.bin";
    quillet::fuzz::putMemoryFile(hex, file);
    const std::vector<std::string> args = {
        "import",   hex.string(),
        "--rows",   std::to_string(rows),
        "--size",   std::to_string(params.width) + "x" + std::to_string(params.height),
        "--offset", std::to_string(params.xOffset) + "," + std::to_string(params.yOffset),
        "-o",       library.string()};
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    quillet::cli::CommandStreams io{in, out, err};
    const int status = quillet::cli::runCommandLine(args, io);
    FUZZ_CHECK(status == (parsed.ok() ? 0 : 1));
    const auto* written = quillet::memory_files::get(library);
    FUZZ_CHECK((written != nullptr) == parsed.ok());
    FUZZ_CHECK(!written || written->size() == libraryFileSize(params.glyphSize));
    FUZZ_CHECK(quillet::memory_files::count() == (parsed.ok() ? 2u : 1u));
    return 0;
}
