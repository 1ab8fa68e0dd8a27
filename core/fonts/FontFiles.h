#pragma once

// What every font mapper shares: opening faces with FreeType (from a file or from bytes the system
// handed over), their bitmap strikes, font-file names given as face names ("path" or "path:index"), and
// the small helpers for names and weights. Only core/ includes this.

#include "FontMapper.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::font_files {

struct FreeTypeDeleter {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
using FreeTypePtr = std::unique_ptr<std::remove_pointer_t<FT_Library>, FreeTypeDeleter>;

struct FaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using FacePtr = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDeleter>;

FreeTypePtr openFreeType();

// Opens face `index` of a font file (a negative index only counts the faces), or of `bytes` when given,
// which then stay alive as long as the face.
FT_Error openFaceFrom(FT_Library library, const std::filesystem::path& file, const FontBytes* bytes,
                      int index, FT_Face* face);
FacePtr openFace(FT_Library library, const std::filesystem::path& file, int index, FT_Error* error);

// What FreeType sees of a face: its outline, its bitmap strikes (pixels per em), its own family name.
struct FaceStrikes {
    bool scalable = true;
    std::vector<int> pixels;
};
FaceStrikes strikesOf(FT_Face face);
std::optional<FaceStrikes> strikesOf(FT_Library library, const std::filesystem::path& file, int index);
bool hasStrike(const FaceStrikes& strikes, int pixelSize);
int nearestStrike(std::span<const int> strikes, int pixelSize);
int nearestStrike(const FaceStrikes& strikes, int pixelSize);
int enlargeableStrike(std::span<const int> strikes, int pixelSize);
// The size a strike enlarged by whole times comes to, at most pixelSize; 0 for no strike.
int enlargedSize(int pixels, int pixelSize);
void enlargeIfFar(FontChoice& choice, const FaceStrikes& strikes, int pixelSize);
// Fills in how a face of these strikes draws pixelSize (0: not known): its own strike of that size, or
// for a face without outlines the nearest strike, enlarged where that comes closer.
void takeStrike(FontChoice& choice, const FaceStrikes& strikes, int pixelSize);

// A face name read as the name of a font file: the file and the face index in it, or, where the name
// points at something that cannot be a font file, what is wrong with it.
struct FontFileName {
    std::filesystem::path file;
    int index = 0;
    std::optional<std::string> problem;
};
std::optional<std::optional<std::string>> fileProblem(const std::string& path);
std::optional<FontFileName> fontFilePath(const std::string& face, const std::filesystem::path& folder);
Result<FontChoice> openFontFile(const std::filesystem::path& file, int index, int pixelSize);

// Family names compare as fontconfig compares them: ASCII case and blanks do not count.
std::string fold(std::string_view name);
bool sameFamily(std::string_view a, std::string_view b);
std::size_t editDistance(std::u16string_view a, std::u16string_view b);
// The names of `pool` a user most likely meant by `face`, best first.
std::vector<std::string> closeNamesAmong(const std::string& face, const std::set<std::string>& pool);
int weightClass(std::int32_t lfWeight);

} // namespace quillet::font_files

namespace quillet {

// Opens the chosen face: from the bytes the system's font mapper handed over, else from its file.
FT_Error openChosenFace(FT_Library library, const FontChoice& choice, FT_Face* face);

} // namespace quillet
