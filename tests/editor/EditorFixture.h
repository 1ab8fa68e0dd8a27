#pragma once

// What the editor's logic tests share: the page's layout, a glyph document with its grid controller
// opened the way the page opens them, libraries written on demand, and comparable forms of what a command
// told.

#include "EditorMessages.h"
#include "GlyphDocument.h"
#include "GridController.h"
#include "Messages.h"
#include "TestFiles.h"
#include "TestLibrary.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

namespace quillet::editor {

inline constexpr GridRect kGroupBox{352, 14, 612, 281};
inline constexpr GridRect kBlackSwatch{358, 289, 393, 318};
inline constexpr GridRect kGreySwatch{409, 289, 444, 318};

inline const Error kChooseLibrary{ErrorKind::Refused, msg::kChooseLibrary};
inline const Error kNotALibrary{ErrorKind::NotALibrary, msg::kNotALibrary};
// A library whose glyphs have no dots, as requireGlyphs refuses it.
inline Error noDots(int width, int height) {
    return Error{ErrorKind::NotALibrary, "字库的字形尺寸为 " + std::to_string(width) + " × " +
                                             std::to_string(height) + ", 没有可用的点阵"};
}

// The glyph's record bytes.
inline std::vector<std::uint8_t> recordOf(const GlyphDocument& document) {
    const auto bytes = document.glyph().bytes();
    return {bytes.begin(), bytes.end()};
}

// Nothing when the command succeeded, else its error.
template <typename T> std::optional<Error> errorOf(const Result<T>& result) {
    if (result) {
        return std::nullopt;
    }
    return result.error();
}

// What a save tells the user: its success text or its error.
using Told = std::variant<std::string, Error>;
inline Told told(const Result<std::string>& saved) {
    if (saved) {
        return *saved;
    }
    return saved.error();
}

// As the page opens a library: the grid is fitted to an accepted one only.
inline Result<void> openFitted(GlyphDocument& document, GridController& grid,
                               const std::filesystem::path& path) {
    Result<void> opened = document.openLibrary(path);
    if (opened) {
        grid.fitToGlyph();
    }
    return opened;
}

class EditorFixture : public ::testing::Test {
protected:
    EditorFixture() { grid.setLayout(kGroupBox, kGreySwatch, kBlackSwatch); }

    Result<void> open(const std::filesystem::path& path) { return openFitted(doc, grid, path); }

    std::filesystem::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        test::writeBytes(dir / name, bytes);
        return dir / name;
    }
    // A library of width × height whose record for 'A' is the given bytes.
    std::filesystem::path library(int width, int height, const std::vector<std::uint8_t>& recordA = {}) {
        std::vector<std::uint8_t> bytes = test::makeLibrary(width, height);
        if (!recordA.empty()) {
            test::putRecord(bytes, width, height, 'A', recordA);
        }
        return write("lib.bin", bytes);
    }
    GridPoint centreOf(int row, int column) const {
        const GridRect& g = grid.grid().gridRect();
        const int cell = static_cast<int>(grid.grid().cellSize());
        return {g.left + column * cell + cell / 2, g.top + row * cell + cell / 2};
    }

    test::TempDir dir;
    GlyphDocument doc;
    GridController grid{doc};
};

} // namespace quillet::editor
