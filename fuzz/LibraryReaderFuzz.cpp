// The library readers over arbitrary file contents: the header decoder and the library check, the record
// readers (one glyph, and many in one pass), and the editor's glyph document and grid controller that open,
// load, paint, shift and save in place, with the `info` and `show` commands on top. The fuzzer's input is the
// file.

#include "Commands.h"
#include "FuzzSupport.h"
#include "GlyphDocument.h"
#include "GridController.h"
#include "LibraryFile.h"

#include <algorithm>
#include <sstream>

namespace {

using namespace quillet;
using quillet::fuzz::ByteReader;

// The codes worth reading from a file of this length: the ends of the code range, the last record the
// file holds whole and the first it does not, and one the file itself names (bytes 2 and 3, which no
// reader looks at).
std::vector<std::uint16_t> codesToTry(std::span<const std::uint8_t> file, std::uint32_t glyphSize) {
    std::vector<std::uint16_t> codes{0, 0x41, 0xFFFF};
    if (file.size() >= 4) {
        codes.push_back(static_cast<std::uint16_t>(file[2] | (file[3] << 8)));
    }
    if (glyphSize > 0 && file.size() > kHeaderSize) {
        const std::uint64_t whole = (file.size() - kHeaderSize) / glyphSize;
        codes.push_back(static_cast<std::uint16_t>(std::min<std::uint64_t>(whole, 0xFFFF)));
        if (whole > 0) {
            codes.push_back(static_cast<std::uint16_t>(std::min<std::uint64_t>(whole - 1, 0xFFFF)));
        }
    }
    return codes;
}

// A record of no bytes is whole wherever it lies.
bool recordIsWhole(std::span<const std::uint8_t> file, std::uint16_t code, std::uint32_t glyphSize) {
    return glyphSize == 0 || glyphOffset(code, glyphSize) + glyphSize <= file.size();
}

void checkHeaderCodec(std::span<const std::uint8_t> file) {
    if (file.size() < kHeaderSize) {
        return;
    }
    std::span<const std::uint8_t, kHeaderSize> bytes(file.data(), kHeaderSize);
    const HeaderBytes again = LibraryHeader::decode(bytes).encode();
    FUZZ_CHECK(std::equal(again.begin(), again.end(), bytes.begin()));
}

void checkRecords(const std::filesystem::path& path, std::span<const std::uint8_t> file,
                  const LibraryHeader& header) {
    const GlyphParams& p = header.params;
    for (std::uint16_t code : codesToTry(file, p.glyphSize)) {
        auto record = readGlyph(path, header, code);
        FUZZ_CHECK(record.ok());
        const auto bytes = record->glyph.bytes();
        FUZZ_CHECK(bytes.size() == p.glyphSize);
        FUZZ_CHECK(record->complete == recordIsWhole(file, code, p.glyphSize));
        const std::uint64_t offset = glyphOffset(code, p.glyphSize);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const std::uint8_t expected = offset + i < file.size() ? file[offset + i] : 0;
            FUZZ_CHECK(bytes[i] == expected);
        }
    }
    // The reader of many records refuses what has no dots and otherwise gives the same glyphs in one
    // pass over the codes in order.
    auto reader = LibraryReader::open(path);
    FUZZ_CHECK(reader.ok() == requireGlyphs(header).ok());
    if (!reader) {
        FUZZ_CHECK(reader.error().kind == ErrorKind::NotALibrary);
        return;
    }
    std::vector<std::uint16_t> codes = codesToTry(file, p.glyphSize);
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    std::size_t visited = 0;
    auto read = reader->forEach(codes, [&](std::uint16_t code, const GlyphBitmap& glyph) {
        FUZZ_CHECK(code == codes[visited++]);
        auto one = readGlyph(path, header, code);
        FUZZ_CHECK(one.ok() && one->glyph == glyph);
    });
    FUZZ_CHECK(read.ok() && visited == codes.size());
}

// Opens the file in the editor, loads, paints and shifts, then saves each glyph back where it came from:
// a save lands exactly where the file is long enough, and loading it again gives the same record.
void exerciseEditor(const std::filesystem::path& path, std::span<const std::uint8_t> file,
                    bool acceptedAsLibrary) {
    editor::GlyphDocument document;
    editor::GridController grid(document);
    const Result<void> opened = document.openLibrary(path);
    if (!opened) {
        FUZZ_CHECK(!document.libraryOpen());
        FUZZ_CHECK(!document.saveGlyphAt(0).ok());
        return;
    }
    grid.fitToGlyph();
    FUZZ_CHECK(acceptedAsLibrary);
    const GlyphParams& p = document.header().params;
    FUZZ_CHECK(p.width > 0 && p.height > 0);
    FUZZ_CHECK(document.glyph().bytes().size() == p.glyphSize);

    // The reserved bytes of the header, which nothing reads, say where the mouse goes.
    const HeaderBytes headerBytes = document.header().encode();
    ByteReader mouse(headerBytes.data() + 24, 16);
    for (int i = 0; i < 4; ++i) {
        const editor::GridPoint point{mouse.u16() % 600, mouse.u16() % 600};
        const editor::PressOutcome pressed = grid.press(point);
        if (pressed.captureMouse) {
            (void)grid.drag({point.x + 7, point.y + 3});
            grid.release();
        }
    }

    // Each editor step rewrites its 65,536 dots: the editor takes the codes at the file's own edge and
    // the one the file names, where the record reader already tried the others.
    const std::vector<std::uint16_t> codes = codesToTry(file, p.glyphSize);
    for (std::uint16_t code : std::span(codes).subspan(std::min<std::size_t>(3, codes.size()))) {
        const Result<editor::LoadedGlyph> loaded = document.loadGlyph(code);
        FUZZ_CHECK(loaded.ok() && loaded->loaded);
        FUZZ_CHECK(loaded->complete == recordIsWhole(file, code, p.glyphSize));
        FUZZ_CHECK(document.glyph().bytes().size() == p.glyphSize);

        (void)document.shift(editor::ShiftAxis::X, (code & 1) ? 1 : -1);
        (void)document.shift(editor::ShiftAxis::Y, (code & 2) ? 1 : -1);

        const GlyphBitmap shifted = document.glyph();
        const Result<std::string> saved = document.saveGlyphAt(code);
        FUZZ_CHECK(saved.ok() == recordIsWhole(file, code, p.glyphSize));
        if (saved.ok()) {
            FUZZ_CHECK(document.loadGlyph(code)->complete);
            FUZZ_CHECK(document.glyph() == shifted);
        }
    }
    const editor::GridPicture picture = grid.picture();
    FUZZ_CHECK(picture.inkCells.size() <= static_cast<std::size_t>(p.height) * document.rowStride());
    // A save rewrites a record and never changes the length.
    FUZZ_CHECK(fuzz::memoryFile(path).size() == file.size());
}

void runCommands(const std::filesystem::path& path) {
    const std::vector<std::vector<std::string>> commands{
        {"info", path.string()},
        {"show", path.string(), "U+0041", "--gb2312", "A1B0", "0xFFFF"},
    };
    for (const auto& args : commands) {
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        cli::CommandStreams io{in, out, err, false};
        const int status = cli::runCommandLine(args, io);
        FUZZ_CHECK(status == cli::kExitOk || status == cli::kExitFailed);
        FUZZ_CHECK(status == cli::kExitOk || !err.str().empty());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    const std::filesystem::path path = "/fuzz/library.bin";
    fuzz::putMemoryFile(path, file);

    checkHeaderCodec(file);
    auto header = readLibraryHeader(path);
    if (header) {
        FUZZ_CHECK(size >= 2 && file[0] == 'U' && file[1] == 'N');
        FUZZ_CHECK(hasTrustedGeometry(*header));
        checkRecords(path, file, *header);
    } else {
        FUZZ_CHECK(header.error().kind == ErrorKind::NotALibrary);
        FUZZ_CHECK(!header.error().message.empty());
    }
    exerciseEditor(path, file, header.ok());
    runCommands(path);
    return 0;
}
