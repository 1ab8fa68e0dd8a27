#include "FontMapper.h"

#include "Utf.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <vector>

namespace quillet {

namespace {

// The character we ask fontconfig to cover when it has to choose on its own: without a Chinese
// character and the language, it answers a Latin face even for a Chinese name.
constexpr FcChar32 kRepresentativeCharacter = 0x5B57; // 字
constexpr const char* kLanguage = "zh-cn";

// Installed stand-ins for the Windows faces, best first. A family missing here is simply skipped.
constexpr std::string_view kSongFaces[] = {"AR PL UMing CN", "AR PL SungtiL GB", "Noto Serif CJK SC",
                                           "Source Han Serif SC"};
constexpr std::string_view kHeiFaces[] = {"WenQuanYi Zen Hei", "WenQuanYi Micro Hei", "Noto Sans CJK SC",
                                          "Source Han Sans SC"};
// Without a Kai face the Song face is the closer look.
constexpr std::string_view kKaiFaces[] = {"AR PL UKai CN",    "AR PL KaitiM GB",   "AR PL UMing CN",
                                          "AR PL SungtiL GB", "Noto Serif CJK SC", "Source Han Serif SC"};

struct SubstituteEntry {
    std::string_view windowsName;
    std::span<const std::string_view> candidates;
};

constexpr SubstituteEntry g_substitutes[] = {
    {"宋体", kSongFaces},        {"SimSun", kSongFaces},
    {"新宋体", kSongFaces},      {"NSimSun", kSongFaces},
    {"仿宋", kSongFaces},        {"FangSong", kSongFaces},
    {"仿宋_GB2312", kSongFaces}, {"FangSong_GB2312", kSongFaces},
    {"黑体", kHeiFaces},         {"SimHei", kHeiFaces},
    {"微软雅黑", kHeiFaces},     {"Microsoft YaHei", kHeiFaces},
    {"楷体", kKaiFaces},         {"KaiTi", kKaiFaces},
    {"楷体_GB2312", kKaiFaces},  {"KaiTi_GB2312", kKaiFaces},
};

const FcChar8* fcText(std::string_view text, std::string& storage) {
    storage.assign(text);
    return reinterpret_cast<const FcChar8*>(storage.c_str());
}

// Family names compare as fontconfig compares them: ASCII case and blanks do not count.
bool sameFamily(std::string_view a, std::string_view b) {
    auto next = [](std::string_view text, std::size_t& pos) -> int {
        while (pos < text.size() && text[pos] == ' ') {
            ++pos;
        }
        if (pos == text.size()) {
            return -1;
        }
        const auto c = static_cast<unsigned char>(text[pos++]);
        return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
    };
    std::size_t i = 0;
    std::size_t j = 0;
    for (;;) {
        const int ca = next(a, i);
        const int cb = next(b, j);
        if (ca != cb) {
            return false;
        }
        if (ca < 0) {
            return true;
        }
    }
}

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

struct MatchedFont {
    std::filesystem::path file;
    int faceIndex = 0;
    std::vector<std::string> families;
};

enum class ForChineseText { No, Yes };

// fontconfig's best font for the family (empty: none named), weight and slant. For Chinese text the
// language and a Chinese character are part of the request; they outrank the family in fontconfig's
// scoring, so they are left out when we only want to know whether a family is installed.
std::optional<MatchedFont> bestMatch(std::string_view family, int fcWeight, bool italic,
                                     ForChineseText chinese) {
    PatternPtr pattern(FcPatternCreate());
    if (!pattern) {
        return std::nullopt;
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
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(match.get(), FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        found.families.emplace_back(reinterpret_cast<const char*>(name));
    }
    return found;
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

std::optional<FontChoice> lookUp(const std::string& face, int fcWeight, bool italic) {
    if (!face.empty()) {
        if (auto exact = installedFamily(face, fcWeight, italic, FontMatch::Exact)) {
            return exact;
        }
        for (const SubstituteEntry& entry : g_substitutes) {
            if (!sameFamily(entry.windowsName, face)) {
                continue;
            }
            for (std::string_view candidate : entry.candidates) {
                if (auto sub = installedFamily(candidate, fcWeight, italic, FontMatch::Substitute)) {
                    return sub;
                }
            }
            break;
        }
    }
    auto best = bestMatch(face, fcWeight, italic, ForChineseText::Yes);
    if (!best) {
        return std::nullopt;
    }
    std::string family = best->families.empty() ? std::string() : best->families.front();
    return FontChoice{best->file, best->faceIndex, family, FontMatch::Fallback};
}

// lfWeight 0 means "the default weight", which is regular (400).
int weightClass(std::int32_t lfWeight) {
    return lfWeight <= 0 ? 400 : std::min<std::int32_t>(lfWeight, 1000);
}

} // namespace

Result<FontChoice> mapFont(const LogFontW& logFont) {
    using Key = std::tuple<std::u16string, int, bool>;
    static std::mutex s_mutex;
    static std::map<Key, FontChoice> s_cache;

    const int weight = weightClass(logFont.lfWeight);
    const bool italic = logFont.lfItalic != 0;
    Key key{logFont.faceName(), weight, italic};

    // fontconfig's own locking has had gaps in older releases; one lock around all our use costs nothing
    // next to the rendering that follows a lookup.
    std::lock_guard lock(s_mutex);
    if (auto it = s_cache.find(key); it != s_cache.end()) {
        return it->second;
    }
    const std::string face = utf16ToUtf8(logFont.faceName());
    auto choice = lookUp(face, FcWeightFromOpenType(weight), italic);
    if (!choice) {
        return makeError(ErrorKind::Invalid,
                         "找不到可用的字体: " + (face.empty() ? std::string("(默认)") : face));
    }
    s_cache.emplace(std::move(key), *choice);
    return *choice;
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
    return choice.family + " (" + choice.file.string() + ", 字体索引 " + std::to_string(choice.faceIndex) +
           ")";
}

} // namespace quillet
