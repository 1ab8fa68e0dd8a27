/*
 * Saves a picture of the 256 glyphs whose codes share the high byte of the current one.
 * saveBlockPicture needs an open library, reads the block through LibraryReader, swaps in the
 * document's own glyph for the current code and passes the cells to saveSheetPng. blockPictureName
 * uses the same blockStart, so name and content match for the same code.
 */
#include "BlockPicture.h"

#include "ContactSheet.h"
#include "LibraryFile.h"

#include <cstdio>

namespace quillet::editor {

namespace {

constexpr int kBlockSize = 256;
constexpr int kScale = 4;
constexpr int kColumns = 16;

} // namespace

std::uint16_t blockStart(std::uint16_t code) {
    return static_cast<std::uint16_t>(code & 0xFF00);
}

std::string blockPictureName(std::uint16_t code) {
    const unsigned first = blockStart(code);
    char name[32];
    // 4E37 gives "4E00-4EFF.png". The last block ends at FFFF, so four digits are enough.
    std::snprintf(name, sizeof name, "%04X-%04X.png", first, first + kBlockSize - 1);
    return name;
}

Result<void> saveBlockPicture(const GlyphDocument& document, std::uint16_t current,
                              const std::filesystem::path& target) {
    if (!document.libraryOpen()) {
        return noLibraryError();
    }
    auto library = LibraryReader::open(document.libraryPath(), document.header());
    if (!library) {
        return library.error();
    }
    std::vector<std::uint16_t> codes(kBlockSize);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        codes[i] = static_cast<std::uint16_t>(blockStart(current) + i);
    }
    std::vector<interchange::SheetCell> cells;
    auto read = library->forEach(codes, [&](std::uint16_t code, const GlyphBitmap& glyph) {
        // The current code shows the glyph the document holds, even where the file's record
        // differs.
        cells.push_back({code, code == current ? document.glyph() : glyph});
    });
    // A failed read returns here, before a partly filled list of cells can be saved.
    if (!read) {
        return read.error();
    }
    const GlyphParams& params = document.header().params;
    // The library is named as an input, so that a picture saved over it is refused instead of destroying it.
    const PlanInput inputs[] = {{document.libraryPath(), "字库文件"}};
    return interchange::saveSheetPng(target, cells, params.width, params.height, kScale, kColumns, inputs);
}

} // namespace quillet::editor
