// The floor a library's generation is measured against: one thread that opens the face with FreeType,
// loads and renders every code unit 0x0000..0xFFFF the face maps with the load flags and dropout control
// the rasteriser uses (1-bit, hinted), and writes each bitmap's rows to a file. Nothing else: no font
// mapping, no placing or clipping, no second thread.
//
//   freetype_floor --resolve FACE LFHEIGHT     prints "FILE\tINDEX\tPIXELWIDTH\tPIXELHEIGHT" of the font
//                                              and size the rasteriser picks for FACE at LFHEIGHT
//   freetype_floor FILE INDEX PIXELWIDTH PIXELHEIGHT OUTPUT
//
// bench/generate-vs-floor.sh times it against `quillet generate` in one run.

#include "Rasteriser.h"
#include "Utf.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int resolve(const char* face, const char* lfHeight) {
    quillet::LogFontW logFont;
    logFont.setFaceName(quillet::utf8ToUtf16(face));
    logFont.lfHeight = std::atoi(lfHeight);
    quillet::Rasteriser rasteriser;
    auto font = rasteriser.selectFont(logFont);
    if (!font) {
        std::fprintf(stderr, "%s\n", font.error().message.c_str());
        return 1;
    }
    const quillet::FontSizing* sizing = rasteriser.currentSizing();
    std::printf("%s\t%d\t%d\t%d\n", font->file.c_str(), font->faceIndex, sizing->pixelWidth,
                sizing->pixelHeight);
    return 0;
}

int renderAll(const char* file, int index, int pixelWidth, int pixelHeight, const char* output) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, file, index, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(pixelWidth), static_cast<FT_UInt>(pixelHeight)) != 0) {
        std::fprintf(stderr, "FreeType cannot open %s at %d px\n", file, pixelHeight);
        return 1;
    }
    std::FILE* out = std::fopen(output, "wb");
    if (out == nullptr) {
        std::perror(output);
        return 1;
    }
    unsigned long mapped = 0;
    for (FT_ULong code = 0; code < 0x10000; ++code) {
        const FT_UInt glyph = FT_Get_Char_Index(face, code);
        if (glyph == 0 || FT_Load_Glyph(face, glyph, FT_LOAD_TARGET_MONO) != 0) {
            continue;
        }
        FT_GlyphSlot slot = face->glyph;
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            slot->outline.flags &= ~FT_OUTLINE_IGNORE_DROPOUTS;
            slot->outline.flags |= FT_OUTLINE_SMART_DROPOUTS | FT_OUTLINE_INCLUDE_STUBS;
            if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) {
                continue;
            }
        }
        const FT_Bitmap& bitmap = slot->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            std::fwrite(bitmap.buffer + static_cast<long>(row) * bitmap.pitch, 1, (bitmap.width + 7) / 8,
                        out);
        }
        ++mapped;
    }
    const bool written = std::fclose(out) == 0;
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    std::fprintf(stderr, "%lu glyphs\n", mapped);
    return written ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--resolve") {
        return resolve(argv[2], argv[3]);
    }
    if (argc == 6) {
        return renderAll(argv[1], std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), argv[5]);
    }
    std::fprintf(
        stderr, "usage: freetype_floor --resolve FACE LFHEIGHT | FILE INDEX PIXELWIDTH PIXELHEIGHT OUTPUT\n");
    return 2;
}
