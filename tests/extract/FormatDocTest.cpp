#include "ExtractionEngine.h"
#include "FormatTesting.h"
#include "OutputFormat.h"
#include "TestFiles.h"
#include "TestLibrary.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

// The worked examples of docs/format.md against what Quillet writes: every ```hex NAME block there is
// the bytes of one real file (or part of one) made here.

namespace quillet {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::string docText() {
    const Bytes doc = test::readBytes(std::filesystem::path(QUILLET_SOURCE_DIR) / "docs" / "format.md");
    return std::string(doc.begin(), doc.end());
}

// The document's "## " sections: heading line, then the text up to the next one.
std::vector<std::pair<std::string, std::string>> sections() {
    const std::string text = docText();
    std::vector<std::pair<std::string, std::string>> found;
    const std::string mark = "\n## ";
    for (std::size_t at = text.find(mark); at != std::string::npos;) {
        const std::size_t headingEnd = text.find('\n', at + 1);
        const std::size_t next = text.find(mark, headingEnd);
        found.emplace_back(
            text.substr(at + 1, headingEnd - at - 1),
            text.substr(headingEnd, next == std::string::npos ? std::string::npos : next - headingEnd));
        at = next;
    }
    return found;
}

// The hex blocks of the document by name.
std::map<std::string, Bytes> hexBlocks() {
    const std::string text = docText();
    std::map<std::string, Bytes> blocks;
    const std::string fence = "```hex ";
    for (std::size_t at = text.find(fence); at != std::string::npos; at = text.find(fence, at)) {
        const std::size_t nameEnd = text.find('\n', at);
        const std::string name = text.substr(at + fence.size(), nameEnd - at - fence.size());
        const std::size_t end = text.find("```", nameEnd);
        std::istringstream digits(text.substr(nameEnd, end - nameEnd));
        Bytes bytes;
        for (std::string pair; digits >> pair;) {
            bytes.push_back(static_cast<std::uint8_t>(std::stoul(pair, nullptr, 16)));
        }
        blocks[name] = bytes;
        at = end + 3;
    }
    return blocks;
}

std::string dump(const Bytes& bytes) {
    std::ostringstream out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        static const char digits[] = "0123456789ABCDEF";
        out << digits[bytes[i] >> 4] << digits[bytes[i] & 15] << ((i % 16 == 15) ? "\n" : " ");
    }
    return out.str();
}

TEST(FormatDocTest, WorkedExamplesAreWhatQuilletWrites) {
    test::TempDir dir;
    // The 8 × 8 library of the examples: A and 啊 drawn, every other record blank.
    test::TestLibrary lib(8, 8, test::leaveBlank);
    lib.records[u'A'] = {0x18, 0x24, 0x42, 0x42, 0x7E, 0x42, 0x42, 0x00};
    lib.records[u'啊'] = {0x00, 0x7E, 0x42, 0x7E, 0x42, 0x7E, 0x00, 0x00};
    lib.write(dir / "lib.bin");
    const Bytes library = test::readBytes(dir / "lib.bin");
    SelectedLibrary selected;
    ASSERT_TRUE(selectLibrary(selected, dir / "lib.bin").ok());
    auto run = runExtraction(selected, u"A啊A");
    ASSERT_TRUE(run.ok());
    ExtractionResult result = std::move(run).value();

    std::map<std::string, Bytes> actual;
    actual["library-header"] = Bytes(library.begin(), library.begin() + 140);
    actual["library-record-0041"] = Bytes(library.begin() + 140 + 0x41 * 8, library.begin() + 140 + 0x42 * 8);
    // Each example written through its row of the formats table, as `quillet extract` writes it.
    const auto written = [&](std::string_view option, const std::string& file,
                             const FormatSettings& settings) {
        auto notes = test::writeFormat(option, result, dir / file, settings);
        EXPECT_TRUE(notes.ok()) << file << ": " << (notes.ok() ? "" : notes.error().message);
        return test::readBytes(dir / file);
    };
    actual["txt"] = written("--txt", "a.txt", {});
    FormatSettings gb2312;
    gb2312.index = IndexEncoding::Gb2312;
    actual["bin-gb2312"] = written("--bin", "gb.bin", gb2312);
    actual["bin-no-index"] = written("--bin", "none.bin", {});
    result.layout = {ScanLayout::Columns, BitOrder::Lsb, Ink::One};
    FormatSettings unicodeSorted;
    unicodeSorted.index = IndexEncoding::Unicode;
    unicodeSorted.sorted = true;
    actual["bin-unicode-columns-sorted"] = written("--bin", "col.bin", unicodeSorted);
    result.layout = {ScanLayout::Pages, BitOrder::Msb, Ink::Zero};
    actual["bin-pages-msb-inverted"] = written("--bin", "pages.bin", {});
    result.layout = {};
    FormatSettings lvgl;
    lvgl.name = "font";
    lvgl.baseline = 7;
    lvgl.advance = AdvanceMode::Cell;
    actual["lvgl-bin"] = written("--lvgl-bin", "font.bin", lvgl);

    const std::map<std::string, Bytes> documented = hexBlocks();
    for (const auto& [name, bytes] : actual) {
        auto it = documented.find(name);
        if (it == documented.end()) {
            ADD_FAILURE() << "docs/format.md has no block ```hex " << name << "\n" << dump(bytes);
            continue;
        }
        EXPECT_EQ(it->second, bytes) << name << ": Quillet writes\n" << dump(bytes);
    }
    EXPECT_EQ(documented.size(), actual.size());
}

// Every row of the formats table has a section whose heading names its option word, and that section
// names every option the row takes, so that the document cannot fall behind the table.
TEST(FormatDocTest, EveryFormatHasASectionNamingItsOptions) {
    const auto all = sections();
    ASSERT_FALSE(all.empty());
    for (const OutputFormat* format : outputFormats()) {
        const FormatRow& row = format->row();
        SCOPED_TRACE(std::string(row.option));
        // In backquotes, so that `--lvgl` is not found in the heading of `--lvgl-bin`.
        const std::string word = "`" + std::string(row.option) + "`";
        std::vector<const std::string*> bodies;
        for (const auto& [heading, body] : all) {
            if (heading.find(word) != std::string::npos) {
                bodies.push_back(&body);
            }
        }
        ASSERT_EQ(bodies.size(), 1u) << "docs/format.md needs one section headed with " << word;
        for (std::string_view option : row.options) {
            EXPECT_NE(bodies[0]->find("`" + std::string(option)), std::string::npos)
                << "the section of " << word << " does not name " << option;
        }
    }
}

} // namespace
} // namespace quillet
