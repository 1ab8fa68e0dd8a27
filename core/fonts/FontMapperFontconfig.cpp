#include "FontMapper.h"

#include "FontFiles.h"
#include "FontMapperShared.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <charconv>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <system_error>
#include <tuple>
#include <vector>

namespace quillet {

using namespace font_files;

namespace {

// The character we ask fontconfig to cover when it has to choose on its own: without a Chinese
// character and the language, it answers a Latin face even for a Chinese name.
constexpr FcChar32 kRepresentativeCharacter = 0x5B57; // 字
constexpr const char* kLanguage = "zh-cn";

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

} // namespace

namespace font_system {

// Routes 1 to 3: the family itself, fontconfig's strong substitute, our table.
std::optional<FontChoice> lookUpName(const std::string& face, int weight, bool italic, int pixelSize,
                                     FT_Library library) {
    const int fcWeight = FcWeightFromOpenType(weight);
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

// Route 4: fontconfig's best match for simplified Chinese text.
std::optional<FontChoice> chineseFallback(const std::string& face, int weight, bool italic, int pixelSize,
                                          FT_Library library) {
    auto best = bestMatch(face, FcWeightFromOpenType(weight), italic, ForChineseText::Yes);
    if (!best) {
        return std::nullopt;
    }
    FontChoice choice{best->file, best->faceIndex,
                      best->families.empty() ? std::string() : best->families.front(), FontMatch::Fallback};
    chooseStrike(choice, pixelSize, library);
    return choice;
}

// Every installed family and the Windows names of our table.
std::set<std::string> namesToSuggest() {
    std::set<std::string> pool = installedFamilyNames();
    for (const TableEntry& entry : g_windowsFaces) {
        pool.emplace(entry.windowsName);
    }
    return pool;
}

std::string_view whereFontsAreListed() {
    return "已安装的中文字体可用 fc-list :lang=zh family 列出";
}

} // namespace font_system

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

} // namespace quillet
