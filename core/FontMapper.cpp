#include "FontMapper.h"

#include "Utf.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <charconv>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <system_error>
#include <tuple>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace quillet {

namespace {

// The character we ask fontconfig to cover when it has to choose on its own: without a Chinese
// character and the language, it answers a Latin face even for a Chinese name.
constexpr FcChar32 kRepresentativeCharacter = 0x5B57; // 字
constexpr const char* kLanguage = "zh-cn";

// How many close names an unknown name's error lists.
constexpr std::size_t kCloseNameCount = 6;

// An installed stand-in for a Windows face. Some are only worth taking at the sizes where they have a
// hand-made bitmap strike: WenQuanYi Zen Hei Sharp is Zen Hei with strikes of 12–16 pixels, and above
// those it is the same outline under another name.
enum class Need { Installed, StrikeAtSize };

struct Candidate {
    std::string_view family;
    Need need = Need::Installed;
};

// Best first; a family missing here is simply skipped.
constexpr Candidate kSongFaces[] = {
    {"AR PL UMing CN"}, {"AR PL SungtiL GB"}, {"Noto Serif CJK SC"}, {"Source Han Serif SC"}};
constexpr Candidate kHeiFaces[] = {{"WenQuanYi Zen Hei Sharp", Need::StrikeAtSize},
                                   {"WenQuanYi Zen Hei"},
                                   {"Noto Sans CJK SC"},
                                   {"WenQuanYi Micro Hei"},
                                   {"Source Han Sans SC"}};
// YaHei is a modern sans with an open, even colour: Micro Hei and Noto Sans CJK are closer to it than
// Zen Hei.
constexpr Candidate kYaHeiFaces[] = {
    {"WenQuanYi Micro Hei"}, {"Noto Sans CJK SC"}, {"Source Han Sans SC"}, {"WenQuanYi Zen Hei"}};
// Without a Kai face the Song face is the closer look.
constexpr Candidate kKaiFaces[] = {{"AR PL UKai CN"},    {"AR PL KaitiM GB"},   {"AR PL UMing CN"},
                                   {"AR PL SungtiL GB"}, {"Noto Serif CJK SC"}, {"Source Han Serif SC"}};

struct TableEntry {
    std::string_view windowsName;
    std::span<const Candidate> candidates;
    bool fangSong = false; // any installed family called FangSong or 仿宋 comes before the candidates
};

constexpr TableEntry g_windowsFaces[] = {
    {"宋体", kSongFaces},
    {"SimSun", kSongFaces},
    {"新宋体", kSongFaces},
    {"NSimSun", kSongFaces},
    {"STSong", kSongFaces},
    {"华文宋体", kSongFaces},
    {"STZhongsong", kSongFaces},
    {"华文中宋", kSongFaces},
    {"黑体", kHeiFaces},
    {"SimHei", kHeiFaces},
    {"微软雅黑", kYaHeiFaces},
    {"Microsoft YaHei", kYaHeiFaces},
    {"楷体", kKaiFaces},
    {"KaiTi", kKaiFaces},
    {"楷体_GB2312", kKaiFaces},
    {"KaiTi_GB2312", kKaiFaces},
    {"STKaiti", kKaiFaces},
    {"华文楷体", kKaiFaces},
    {"仿宋", kSongFaces, true},
    {"FangSong", kSongFaces, true},
    {"仿宋_GB2312", kSongFaces, true},
    {"FangSong_GB2312", kSongFaces, true},
    {"STFangsong", kSongFaces, true},
    {"华文仿宋", kSongFaces, true},
};

constexpr std::string_view kFangSongWords[] = {"fangsong", "仿宋"};

const FcChar8* fcText(std::string_view text, std::string& storage) {
    storage.assign(text);
    return reinterpret_cast<const FcChar8*>(storage.c_str());
}

// Family names compare as fontconfig compares them: ASCII case and blanks do not count.
std::string fold(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == ' ') {
            continue;
        }
        out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : ch;
    }
    return out;
}

bool sameFamily(std::string_view a, std::string_view b) {
    return fold(a) == fold(b);
}

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

struct FontSetDeleter {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
using FontSetPtr = std::unique_ptr<FcFontSet, FontSetDeleter>;

struct ObjectSetDeleter {
    void operator()(FcObjectSet* s) const { FcObjectSetDestroy(s); }
};
using ObjectSetPtr = std::unique_ptr<FcObjectSet, ObjectSetDeleter>;

std::vector<std::string> familiesOf(FcPattern* pattern) {
    std::vector<std::string> out;
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        out.emplace_back(reinterpret_cast<const char*>(name));
    }
    return out;
}

struct MatchedFont {
    std::filesystem::path file;
    int faceIndex = 0;
    std::vector<std::string> families; // every family name of the face, all languages
};

enum class ForChineseText { No, Yes };

// The request pattern for a family (empty: none named), weight and slant. For Chinese text the language
// and a Chinese character are part of it; they outrank the family in fontconfig's scoring, so they are
// left out when we want to know what a family name itself resolves to.
PatternPtr requestPattern(std::string_view family, int fcWeight, bool italic, ForChineseText chinese) {
    PatternPtr pattern(FcPatternCreate());
    if (!pattern) {
        return nullptr;
    }
    std::string storage;
    if (!family.empty()) {
        FcPatternAddString(pattern.get(), FC_FAMILY, fcText(family, storage));
    }
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, fcWeight);
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    if (chinese == ForChineseText::Yes) {
        FcPatternAddString(pattern.get(), FC_LANG, fcText(kLanguage, storage));
        FcCharSet* charset = FcCharSetCreate();
        if (charset != nullptr) {
            FcCharSetAddChar(charset, kRepresentativeCharacter);
            FcPatternAddCharSet(pattern.get(), FC_CHARSET, charset);
            FcCharSetDestroy(charset);
        }
    }
    if (!FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern)) {
        return nullptr;
    }
    return pattern;
}

// fontconfig's best font for the request.
std::optional<MatchedFont> bestMatch(std::string_view family, int fcWeight, bool italic,
                                     ForChineseText chinese) {
    PatternPtr pattern = requestPattern(family, fcWeight, italic, chinese);
    if (!pattern) {
        return std::nullopt;
    }
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
    if (!match) {
        return std::nullopt;
    }
    FcChar8* file = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || file == nullptr) {
        return std::nullopt;
    }
    MatchedFont found;
    found.file = reinterpret_cast<const char*>(file);
    if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &found.faceIndex) != FcResultMatch) {
        found.faceIndex = 0;
    }
    found.families = familiesOf(match.get());
    return found;
}

// The families fontconfig's configuration binds to the name with a "same" or "strong" binding, as the
// metric-compatible aliases do (Arial → Arimo, Liberation Sans). The generic fallbacks every name gets
// (DejaVu, "sans-serif" …) are bound weakly and are no substitute for a named face.
std::vector<std::string> stronglyBoundFamilies(std::string_view family) {
    std::vector<std::string> out;
    PatternPtr pattern = requestPattern(family, FC_WEIGHT_REGULAR, false, ForChineseText::No);
    FcPatternIter it;
    if (!pattern || !FcPatternFindIter(pattern.get(), &it, FC_FAMILY)) {
        return out;
    }
    const int count = FcPatternIterValueCount(pattern.get(), &it);
    for (int i = 0; i < count; ++i) {
        FcValue value;
        FcValueBinding binding = FcValueBindingWeak;
        if (FcPatternIterGetValue(pattern.get(), &it, i, &value, &binding) == FcResultMatch &&
            value.type == FcTypeString && binding != FcValueBindingWeak) {
            out.emplace_back(reinterpret_cast<const char*>(value.u.s));
        }
    }
    return out;
}

// The match when it really is the named family (under any of its names), else nothing.
std::optional<FontChoice> installedFamily(std::string_view family, int fcWeight, bool italic, FontMatch how) {
    auto found = bestMatch(family, fcWeight, italic, ForChineseText::No);
    if (!found) {
        return std::nullopt;
    }
    for (const std::string& name : found->families) {
        if (sameFamily(name, family)) {
            return FontChoice{found->file, found->faceIndex, name, how};
        }
    }
    return std::nullopt;
}

// Every family name fontconfig knows, in every language, in a stable order.
std::set<std::string> installedFamilyNames() {
    std::set<std::string> out;
    PatternPtr pattern(FcPatternCreate());
    ObjectSetPtr objects(FcObjectSetBuild(FC_FAMILY, nullptr));
    if (!pattern || !objects) {
        return out;
    }
    FontSetPtr set(FcFontList(nullptr, pattern.get(), objects.get()));
    for (int i = 0; set && i < set->nfont; ++i) {
        for (std::string& name : familiesOf(set->fonts[i])) {
            out.insert(std::move(name));
        }
    }
    return out;
}

struct FreeTypeDeleter {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
using FreeTypePtr = std::unique_ptr<std::remove_pointer_t<FT_Library>, FreeTypeDeleter>;

struct FaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using FacePtr = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDeleter>;

FreeTypePtr openFreeType() {
    FT_Library library = nullptr;
    return FreeTypePtr(FT_Init_FreeType(&library) == 0 ? library : nullptr);
}

FacePtr openFace(FT_Library library, const std::filesystem::path& file, int index,
                 FT_Error* error = nullptr) {
    FT_Face face = nullptr;
    // Without a FreeType library nothing was read: its initialisation fails only for want of memory.
    const FT_Error opened =
        library == nullptr ? FT_Err_Out_Of_Memory : FT_New_Face(library, file.c_str(), index, &face);
    if (error != nullptr) {
        *error = opened;
    }
    return opened == 0 ? FacePtr(face) : nullptr;
}

// What FreeType sees of a face: its outline, its bitmap strikes (pixels per em), its own family name.
struct FaceStrikes {
    bool scalable = true;
    std::vector<int> pixels;
};

FaceStrikes strikesOf(FT_Face face) {
    FaceStrikes out;
    out.scalable = FT_IS_SCALABLE(face);
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
        out.pixels.push_back(static_cast<int>((face->available_sizes[i].y_ppem + 32) / 64));
    }
    return out;
}

std::optional<FaceStrikes> strikesOf(FT_Library library, const std::filesystem::path& file, int index) {
    FacePtr face = openFace(library, file, index);
    if (!face) {
        return std::nullopt;
    }
    return strikesOf(face.get());
}

bool hasStrike(const FaceStrikes& strikes, int pixelSize) {
    return std::find(strikes.pixels.begin(), strikes.pixels.end(), pixelSize) != strikes.pixels.end();
}

// The strike a face without outlines draws pixelSize from: the nearest, the smaller one on a tie, so
// that the glyph rather fits than not.
int nearestStrike(std::span<const int> strikes, int pixelSize) {
    int best = 0;
    for (int pixels : strikes) {
        const int distance = std::abs(pixels - pixelSize);
        if (best == 0 || distance < std::abs(best - pixelSize) ||
            (distance == std::abs(best - pixelSize) && pixels < best)) {
            best = pixels;
        }
    }
    return best;
}
int nearestStrike(const FaceStrikes& strikes, int pixelSize) {
    return nearestStrike(strikes.pixels, pixelSize);
}

struct FaceOfFamily {
    std::filesystem::path file;
    int index = 0;
    int weight = 0;
    int slant = 0;
};

// The faces fontconfig lists under the family, ordered by file and index so that every machine
// chooses alike among equals.
std::vector<FaceOfFamily> facesOfFamily(std::string_view family) {
    std::vector<FaceOfFamily> out;
    PatternPtr pattern(FcPatternCreate());
    ObjectSetPtr objects(FcObjectSetBuild(FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, nullptr));
    if (!pattern || !objects) {
        return out;
    }
    std::string storage;
    FcPatternAddString(pattern.get(), FC_FAMILY, fcText(family, storage));
    FontSetPtr set(FcFontList(nullptr, pattern.get(), objects.get()));
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        FcChar8* file = nullptr;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || file == nullptr) {
            continue;
        }
        FaceOfFamily face;
        face.file = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(font, FC_INDEX, 0, &face.index);
        FcPatternGetInteger(font, FC_WEIGHT, 0, &face.weight);
        FcPatternGetInteger(font, FC_SLANT, 0, &face.slant);
        out.push_back(std::move(face));
    }
    std::sort(out.begin(), out.end(), [](const FaceOfFamily& a, const FaceOfFamily& b) {
        return std::tie(a.file, a.index) < std::tie(b.file, b.index);
    });
    return out;
}

// The strike whose whole multiple comes nearest pixelSize without passing it (the larger strike on a tie);
// 0 when every strike is larger.
int enlargeableStrike(std::span<const int> strikes, int pixelSize) {
    int best = 0;
    int bestSize = 0;
    for (int pixels : strikes) {
        if (pixels <= 0 || pixels > pixelSize) {
            continue;
        }
        const int size = pixelSize / pixels * pixels;
        if (size > bestSize || (size == bestSize && pixels > best)) {
            best = pixels;
            bestSize = size;
        }
    }
    return best;
}
int enlargedSize(int pixels, int pixelSize) {
    return pixels > 0 ? pixelSize / pixels * pixels : 0;
}

// A bitmap face whose nearest strike is more than a pixel off is drawn from the strike pickStrike names.
void enlargeIfFar(FontChoice& choice, const FaceStrikes& strikes, int pixelSize) {
    if (choice.scalable || pixelSize <= 0) {
        return;
    }
    const StrikePick pick = pickStrike(strikes.pixels, pixelSize);
    choice.strikePixels = pick.pixels;
    choice.scale = pick.scale;
}

} // namespace

StrikePick pickStrike(std::span<const int> strikes, int pixelSize) {
    const int nearest = nearestStrike(strikes, pixelSize);
    if (pixelSize <= 0 || nearest == 0 || std::abs(nearest - pixelSize) <= 1) {
        return StrikePick{nearest, 1};
    }
    if (const int pixels = enlargeableStrike(strikes, pixelSize); pixels > 0) {
        return StrikePick{pixels, pixelSize / pixels};
    }
    return StrikePick{nearest, 1};
}

namespace {

// Fills in the strike of the chosen face and, when pixelSize is known and the face has no strike of
// that size, moves to another face of the same family and style that has one. fontconfig is not asked
// with the pixel size: it ranks the language above it and lists no embedded strikes of TrueType faces,
// so the family's faces are read here. Returns false when the chosen face cannot be opened.
bool chooseStrike(FontChoice& choice, int pixelSize, FT_Library library) {
    auto strikes = strikesOf(library, choice.file, choice.faceIndex);
    if (!strikes) {
        return false;
    }
    choice.scalable = strikes->scalable;
    choice.strikePixels = 0;
    choice.scale = 1;
    if (pixelSize <= 0) {
        return true;
    }
    if (hasStrike(*strikes, pixelSize)) {
        choice.strikePixels = pixelSize;
        return true;
    }
    const std::vector<FaceOfFamily> faces = facesOfFamily(choice.family);
    const auto chosen = std::find_if(faces.begin(), faces.end(), [&](const FaceOfFamily& f) {
        return f.file == choice.file && f.index == choice.faceIndex;
    });
    if (chosen == faces.end()) {
        choice.strikePixels = choice.scalable ? 0 : nearestStrike(*strikes, pixelSize);
        enlargeIfFar(choice, *strikes, pixelSize);
        return true;
    }
    // Among the faces of the chosen style: one with a strike of exactly the size wins, else the chosen
    // face keeps its outline, else (bitmap faces only) the face with the nearest strike.
    FontChoice nearest = choice;
    nearest.strikePixels = choice.scalable ? 0 : nearestStrike(*strikes, pixelSize);
    // Failing a near strike, the face whose strike enlarges to the size with the smallest factor.
    FontChoice enlarged = choice;
    enlarged.strikePixels = choice.scalable ? 0 : enlargeableStrike(strikes->pixels, pixelSize);
    for (const FaceOfFamily& face : faces) {
        if (face.weight != chosen->weight || face.slant != chosen->slant || &face == &*chosen) {
            continue;
        }
        auto other = strikesOf(library, face.file, face.index);
        if (!other) {
            continue;
        }
        if (hasStrike(*other, pixelSize)) {
            choice.file = face.file;
            choice.faceIndex = face.index;
            choice.scalable = other->scalable;
            choice.strikePixels = pixelSize;
            return true;
        }
        if (!choice.scalable && !other->scalable && !other->pixels.empty()) {
            if (const int pixels = enlargeableStrike(other->pixels, pixelSize);
                enlargedSize(pixels, pixelSize) > enlargedSize(enlarged.strikePixels, pixelSize)) {
                enlarged.file = face.file;
                enlarged.faceIndex = face.index;
                enlarged.strikePixels = pixels;
            }
            const int pixels = nearestStrike(*other, pixelSize);
            const int distance = std::abs(pixels - pixelSize);
            const int bestDistance = std::abs(nearest.strikePixels - pixelSize);
            if (nearest.strikePixels == 0 || distance < bestDistance ||
                (distance == bestDistance && pixels < nearest.strikePixels)) {
                nearest.file = face.file;
                nearest.faceIndex = face.index;
                nearest.strikePixels = pixels;
            }
        }
    }
    if (!choice.scalable && std::abs(nearest.strikePixels - pixelSize) > 1 && enlarged.strikePixels > 0) {
        enlarged.scale = pixelSize / enlarged.strikePixels;
        choice = enlarged;
    } else {
        choice = nearest;
    }
    return true;
}

// A face name read as the name of a font file: the file and the face index in it, or, where the name
// points at something that cannot be a font file, what is wrong with it.
struct FontFileName {
    std::filesystem::path file;
    int index = 0;
    std::optional<std::string> problem;
};

// What keeps the thing at path from being a font file; nothing for a regular file, nullopt when nothing
// is there at all.
std::optional<std::optional<std::string>> fileProblem(const std::string& path) {
    std::error_code error;
    const auto status = std::filesystem::status(std::filesystem::path(path), error);
    if (error || !std::filesystem::exists(status)) {
        return std::nullopt;
    }
    if (std::filesystem::is_regular_file(status)) {
        return std::optional<std::string>();
    }
    if (std::filesystem::is_directory(status)) {
        return "字体文件 " + path + " 是一个文件夹, 不是字体文件";
    }
    return "字体文件 " + path + " 不是普通文件 (FIFO、设备等不能作字体文件)";
}

// "path" or "path:index" naming something that exists, else nothing. Only names that look like a file
// (a folder separator or an extension) are tried, so a family name is never taken for a file that
// happens to lie in the current folder.
// A relative path is read against folder when one is given, else against the current folder.
std::optional<FontFileName> fontFilePath(const std::string& face, const std::filesystem::path& folder) {
    if (face.find('/') == std::string::npos && face.find('.') == std::string::npos) {
        return std::nullopt;
    }
    const auto inFolder = [&folder](const std::string& path) {
        return folder.empty() || path.starts_with('/') ? path : (folder / path).string();
    };
    if (auto whole = fileProblem(inFolder(face))) {
        return FontFileName{inFolder(face), 0, *whole};
    }
    const std::size_t colon = face.rfind(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    const std::string path = inFolder(face.substr(0, colon));
    const auto problem = fileProblem(path);
    if (!problem) {
        return std::nullopt;
    }
    FontFileName name{path, 0, *problem};
    const std::string indexText = face.substr(colon + 1);
    const auto [end, error] =
        std::from_chars(indexText.data(), indexText.data() + indexText.size(), name.index);
    if (!name.problem && (indexText.empty() || error != std::errc() ||
                          end != indexText.data() + indexText.size() || name.index < 0)) {
        name.problem = "字体文件 " + path + " 的字体索引 \"" + indexText + "\" 无效 (FILE:N 中 N 应为 0-" +
                       std::to_string(std::numeric_limits<int>::max()) + " 的整数)";
    }
    return name;
}

Result<FontChoice> openFontFile(const std::filesystem::path& file, int index, int pixelSize) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(file, error);
    absolute = error ? file : absolute.lexically_normal();
    FreeTypePtr library = openFreeType();
    FT_Error opened = 0;
    FacePtr face = openFace(library.get(), absolute, index, &opened);
    if (!face) {
        return fontFileError(absolute, index, opened);
    }
    FontChoice choice{absolute, index, face->family_name != nullptr ? face->family_name : "",
                      FontMatch::File};
    const FaceStrikes strikes = strikesOf(face.get());
    choice.scalable = strikes.scalable;
    if (pixelSize > 0) {
        if (hasStrike(strikes, pixelSize)) {
            choice.strikePixels = pixelSize;
        } else if (!strikes.scalable) {
            choice.strikePixels = nearestStrike(strikes, pixelSize);
            enlargeIfFar(choice, strikes, pixelSize);
        }
    }
    return choice;
}

const TableEntry* tableEntry(std::string_view face) {
    for (const TableEntry& entry : g_windowsFaces) {
        if (sameFamily(entry.windowsName, face)) {
            return &entry;
        }
    }
    return nullptr;
}

std::optional<FontChoice> fangSongFamily(int fcWeight, bool italic) {
    for (const std::string& name : installedFamilyNames()) {
        const std::string folded = fold(name);
        for (std::string_view word : kFangSongWords) {
            if (folded.find(word) != std::string::npos) {
                if (auto found = installedFamily(name, fcWeight, italic, FontMatch::Table)) {
                    return found;
                }
            }
        }
    }
    return std::nullopt;
}

// The table's face for a Windows name, with its strike; nothing when no candidate is installed.
std::optional<FontChoice> tableFace(const TableEntry& entry, int fcWeight, bool italic, int pixelSize,
                                    FT_Library library) {
    if (entry.fangSong) {
        if (auto found = fangSongFamily(fcWeight, italic);
            found && chooseStrike(*found, pixelSize, library)) {
            return found;
        }
    }
    for (const Candidate& candidate : entry.candidates) {
        if (candidate.need == Need::StrikeAtSize && pixelSize <= 0) {
            continue;
        }
        auto found = installedFamily(candidate.family, fcWeight, italic, FontMatch::Table);
        if (!found || !chooseStrike(*found, pixelSize, library)) {
            continue;
        }
        if (candidate.need == Need::StrikeAtSize && found->strikePixels != pixelSize) {
            continue;
        }
        return found;
    }
    return std::nullopt;
}

// Routes 1 to 3: the family itself, fontconfig's strong substitute, our table. Nothing when none applies.
std::optional<FontChoice> lookUpName(const std::string& face, int fcWeight, bool italic, int pixelSize,
                                     FT_Library library) {
    auto found = bestMatch(face, fcWeight, italic, ForChineseText::No);
    if (found) {
        const auto named = std::find_if(found->families.begin(), found->families.end(),
                                        [&](const std::string& name) { return sameFamily(name, face); });
        std::optional<FontChoice> choice;
        if (named != found->families.end()) {
            choice = FontChoice{found->file, found->faceIndex, *named, FontMatch::Exact};
        } else {
            const std::vector<std::string> bound = stronglyBoundFamilies(face);
            for (const std::string& name : found->families) {
                const bool isBound = std::any_of(bound.begin(), bound.end(),
                                                 [&](const std::string& b) { return sameFamily(b, name); });
                if (isBound) {
                    choice = FontChoice{found->file, found->faceIndex, name, FontMatch::FontconfigSubstitute};
                    break;
                }
            }
        }
        if (choice) {
            // A face fontconfig lists but FreeType cannot open is still the user's font: the rasteriser
            // says so, rather than the lookup quietly taking another.
            chooseStrike(*choice, pixelSize, library);
            return choice;
        }
    }
    if (const TableEntry* entry = tableEntry(face)) {
        return tableFace(*entry, fcWeight, italic, pixelSize, library);
    }
    return std::nullopt;
}

std::optional<FontChoice> chineseFallback(const std::string& face, int fcWeight, bool italic, int pixelSize,
                                          FT_Library library) {
    auto best = bestMatch(face, fcWeight, italic, ForChineseText::Yes);
    if (!best) {
        return std::nullopt;
    }
    FontChoice choice{best->file, best->faceIndex,
                      best->families.empty() ? std::string() : best->families.front(), FontMatch::Fallback};
    chooseStrike(choice, pixelSize, library);
    return choice;
}

// Edit distance over UTF-16 code units: Chinese names are compared character by character, not byte by
// byte (every CJK ideograph is a single unit).
std::size_t editDistance(std::u16string_view a, std::u16string_view b) {
    std::vector<std::size_t> previous(b.size() + 1);
    std::vector<std::size_t> current(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        previous[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            current[j] = std::min(
                {previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        }
        std::swap(previous, current);
    }
    return previous[b.size()];
}

// The names a user most likely meant: those containing the typed name or contained in it first, then the
// nearest by edit distance, as long as at most half of the typed name would have to change. Windows names
// of our table count, since they work as they are.
std::vector<std::string> closeNames(const std::string& face) {
    std::set<std::string> pool = installedFamilyNames();
    for (const TableEntry& entry : g_windowsFaces) {
        pool.emplace(entry.windowsName);
    }
    const std::u16string key = utf8ToUtf16(fold(face));
    std::vector<std::tuple<int, std::size_t, std::string>> scored;
    for (const std::string& name : pool) {
        const std::u16string candidate = utf8ToUtf16(fold(name));
        if (candidate.empty() || key.empty()) {
            continue;
        }
        const bool contains = candidate.find(key) != std::u16string::npos;
        const bool contained = key.size() >= 2 && key.find(candidate) != std::u16string::npos;
        const std::size_t distance = editDistance(key, candidate);
        if (contains || contained) {
            scored.emplace_back(0, distance, name);
        } else if (distance * 2 <= key.size()) {
            scored.emplace_back(1, distance, name);
        }
    }
    std::sort(scored.begin(), scored.end());
    std::vector<std::string> out;
    for (const auto& [group, distance, name] : scored) {
        if (out.size() == kCloseNameCount) {
            break;
        }
        out.push_back(name);
    }
    return out;
}

Error unknownFontError(const std::string& face) {
    std::string message = "找不到字体 \"" + face + "\"";
    const std::vector<std::string> close = closeNames(face);
    if (close.empty()) {
        message += ", 也没有名称相近的已安装字体";
    } else {
        message += "; 相近的字体:";
        for (std::size_t i = 0; i < close.size(); ++i) {
            message += (i == 0 ? " " : ", ") + close[i];
        }
    }
    return makeError(ErrorKind::Invalid, message + " (已安装的中文字体可用 fc-list :lang=zh family 列出)");
}

// lfWeight 0 means "the default weight", which is regular (400).
int weightClass(std::int32_t lfWeight) {
    return lfWeight <= 0 ? 400 : std::min<std::int32_t>(lfWeight, 1000);
}

enum class UnknownName { Fallback, Refuse };

Result<FontChoice> map(const LogFontW& logFont, int pixelSize, UnknownName unknown,
                       const std::filesystem::path& fileFolder = {}) {
    using Key = std::tuple<std::u16string, int, bool, int>;
    static std::mutex s_mutex;
    static std::map<Key, FontChoice> s_cache;

    const std::string face = utf16ToUtf8(logFont.faceName());
    pixelSize = std::max(pixelSize, 0);
    if (face.empty() && unknown == UnknownName::Refuse) {
        return makeError(ErrorKind::Invalid, "没有给出字体名称");
    }
    // A font file is looked at every time: it is the user's own and may change between runs.
    if (auto file = fontFilePath(face, fileFolder)) {
        if (!file->problem) {
            return openFontFile(file->file, file->index, pixelSize);
        }
        // The window falls back to a face by name as for any unknown name; the command line says what
        // is wrong with the file the user named.
        if (unknown == UnknownName::Refuse) {
            return makeError(ErrorKind::Invalid, *file->problem);
        }
    }

    const int weight = weightClass(logFont.lfWeight);
    const bool italic = logFont.lfItalic != 0;
    Key key{logFont.faceName(), weight, italic, pixelSize};

    // fontconfig's own locking has had gaps in older releases; one lock around all our use costs nothing
    // next to the rendering that follows a lookup.
    std::lock_guard lock(s_mutex);
    auto cached = s_cache.find(key);
    if (cached == s_cache.end()) {
        const FreeTypePtr library = openFreeType();
        const int fcWeight = FcWeightFromOpenType(weight);
        std::optional<FontChoice> choice;
        if (!face.empty()) {
            choice = lookUpName(face, fcWeight, italic, pixelSize, library.get());
        }
        if (!choice) {
            choice = chineseFallback(face, fcWeight, italic, pixelSize, library.get());
        }
        if (!choice) {
            return makeError(ErrorKind::Invalid,
                             "找不到可用的字体: " + (face.empty() ? std::string("(默认)") : face));
        }
        cached = s_cache.emplace(std::move(key), *choice).first;
    }
    if (cached->second.match == FontMatch::Fallback && unknown == UnknownName::Refuse) {
        return unknownFontError(face);
    }
    return cached->second;
}

} // namespace

Result<FontChoice> mapFont(const LogFontW& logFont, int pixelSize) {
    return map(logFont, pixelSize, UnknownName::Fallback);
}

Result<FontChoice> mapFontStrictly(const LogFontW& logFont, int pixelSize) {
    return map(logFont, pixelSize, UnknownName::Refuse);
}

Result<FontChoice> mapLibraryFont(const LogFontW& logFont, const std::filesystem::path& libraryFolder) {
    return map(logFont, 0, UnknownName::Fallback,
               libraryFolder.empty() ? std::filesystem::path(".") : libraryFolder);
}

Error fontFileError(const std::filesystem::path& file, int index, int freeTypeError) {
    const std::string where = file.string() + " (字体索引 " + std::to_string(index) + ")";
    if (freeTypeError == FT_Err_Out_Of_Memory) {
        return makeError(ErrorKind::Refused, "内存不足，无法打开字体文件 " + where);
    }
    // FreeType maps the whole file, or reads it whole into memory. When it can do neither it says it cannot
    // open the stream, or, having read nothing, that the file is no font it knows: for a file that is
    // there to read, and whose size no longer fits in the address space, what it lacked was memory.
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (!error && size > 0 && std::filesystem::is_regular_file(file, error) &&
        ::access(file.c_str(), R_OK) == 0) {
        // Address space of the file's size, reserved and given back at once: nothing is touched or read.
        const auto length = static_cast<std::size_t>(std::min<std::uintmax_t>(size, SIZE_MAX));
        void* room = ::mmap(nullptr, length, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        const bool noRoom = room == MAP_FAILED;
        if (!noRoom) {
            ::munmap(room, length);
        }
        if (freeTypeError == FT_Err_Cannot_Open_Stream || noRoom) {
            return makeError(ErrorKind::Refused, "内存不足，无法打开字体文件 " + where);
        }
    }
    // A negative index asks FreeType only how many faces the file holds.
    const FreeTypePtr library = openFreeType();
    if (FacePtr probe = openFace(library.get(), file, -1); probe && index >= probe->num_faces) {
        return makeError(ErrorKind::FileError, "无法打开字体文件 " + where + ": 文件中只有 " +
                                                   std::to_string(probe->num_faces) + " 个字体 (字体索引 0-" +
                                                   std::to_string(probe->num_faces - 1) + ")");
    }
    return makeError(ErrorKind::FileError, "无法打开字体文件 " + where);
}

FaceNames listedFaceNames(const FontChoice& choice) {
    PatternPtr pattern(FcPatternCreate());
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, nullptr);
    if (!pattern || objects == nullptr) {
        if (objects != nullptr) {
            FcObjectSetDestroy(objects);
        }
        return {};
    }
    const std::string file = choice.file.string();
    FcPatternAddString(pattern.get(), FC_FILE, reinterpret_cast<const FcChar8*>(file.c_str()));
    FcPatternAddInteger(pattern.get(), FC_INDEX, choice.faceIndex);
    FcFontSet* fonts = FcFontList(nullptr, pattern.get(), objects);
    FcObjectSetDestroy(objects);
    FaceNames names;
    if (fonts != nullptr && fonts->nfont > 0) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(fonts->fonts[0], FC_FAMILY, 0, &name) == FcResultMatch && name != nullptr) {
            names.family = reinterpret_cast<const char*>(name);
        }
        if (FcPatternGetString(fonts->fonts[0], FC_STYLE, 0, &name) == FcResultMatch && name != nullptr) {
            names.style = reinterpret_cast<const char*>(name);
        }
    }
    if (fonts != nullptr) {
        FcFontSetDestroy(fonts);
    }
    return names;
}

std::string describeFontChoice(const FontChoice& choice) {
    std::string text =
        choice.family + " (" + choice.file.string() + ", 字体索引 " + std::to_string(choice.faceIndex);
    switch (choice.match) {
    case FontMatch::Exact:
        break;
    case FontMatch::FontconfigSubstitute:
        text += ", fontconfig 指定的替代字体";
        break;
    case FontMatch::Table:
        text += ", 替代 Windows 字体";
        break;
    case FontMatch::Fallback:
        text += ", 未找到所选字体, 改用中文后备字体";
        break;
    case FontMatch::File:
        text += ", 字体文件";
        break;
    }
    if (choice.strikePixels > 0) {
        text += ", 点阵 " + std::to_string(choice.strikePixels) + " px";
        if (choice.scale > 1) {
            text += " 放大 " + std::to_string(choice.scale) + " 倍";
        }
    }
    return text + ")";
}

} // namespace quillet
