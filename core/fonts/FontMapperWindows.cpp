// Font lookup on Windows: the system's own font mapper chooses the face for a LOGFONTW, exactly as the
// header's LOGFONT meant it (宋体 → SimSun in simsun.ttc), and GetFontData hands over its bytes, which
// FreeType then draws as on Linux. For a face of a TrueType collection the whole collection is taken
// ('ttcf') and the face within it found by its naming table. A face name that is the path of a font file
// ("path" or "path:index") is that file, as on Linux.

#include "FontMapper.h"

#include "FontFiles.h"
#include "FontMapperShared.h"
#include "Utf.h"

#include <windows.h>

#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <optional>
#include <set>

namespace quillet {

using namespace font_files;

namespace {

constexpr DWORD tableTag(char a, char b, char c, char d) {
    // GetFontData takes the tag in the file's byte order.
    return static_cast<DWORD>(static_cast<unsigned char>(a)) |
           (static_cast<DWORD>(static_cast<unsigned char>(b)) << 8) |
           (static_cast<DWORD>(static_cast<unsigned char>(c)) << 16) |
           (static_cast<DWORD>(static_cast<unsigned char>(d)) << 24);
}
constexpr DWORD kCollectionTag = tableTag('t', 't', 'c', 'f');
constexpr DWORD kNameTag = tableTag('n', 'a', 'm', 'e');

// The Chinese faces every Chinese Windows has: where one is missing (an English Windows without the
// language pack, Wine), the font mapper's stand-in for Chinese text is taken for it, as Linux takes its
// table's face.
constexpr std::string_view kChineseWindowsFaces[] = {
    "宋体",        "SimSun",          "新宋体",      "NSimSun",        "黑体", "SimHei",
    "楷体",        "KaiTi",           "楷体_GB2312", "KaiTi_GB2312",   "仿宋", "FangSong",
    "仿宋_GB2312", "FangSong_GB2312", "微软雅黑",    "Microsoft YaHei"};

bool chineseWindowsFace(std::string_view face) {
    return std::any_of(std::begin(kChineseWindowsFaces), std::end(kChineseWindowsFaces),
                       [&](std::string_view known) { return sameFamily(known, face); });
}

std::wstring wide(const std::u16string& text) {
    return std::wstring(text.begin(), text.end());
}

std::string utf8(const wchar_t* text) {
    const std::wstring_view view(text);
    return utf16ToUtf8(std::u16string(view.begin(), view.end()));
}

// A screen-compatible device context with a font selected, released with it.
class SelectedFont {
public:
    explicit SelectedFont(const LOGFONTW& logFont)
        : m_dc(::CreateCompatibleDC(nullptr)), m_font(::CreateFontIndirectW(&logFont)) {
        if (m_dc != nullptr && m_font != nullptr) {
            m_old = ::SelectObject(m_dc, m_font);
        }
    }
    SelectedFont(const SelectedFont&) = delete;
    SelectedFont& operator=(const SelectedFont&) = delete;
    ~SelectedFont() {
        if (m_old != nullptr) {
            ::SelectObject(m_dc, m_old);
        }
        if (m_font != nullptr) {
            ::DeleteObject(m_font);
        }
        if (m_dc != nullptr) {
            ::DeleteDC(m_dc);
        }
    }
    bool ok() const { return m_old != nullptr; }
    HDC dc() const { return m_dc; }

    // The face name Windows chose for the request.
    std::string faceName() const {
        wchar_t name[LF_FACESIZE] = {};
        return ::GetTextFaceW(m_dc, LF_FACESIZE, name) > 0 ? utf8(name) : std::string();
    }

    std::optional<std::vector<std::uint8_t>> table(DWORD tag) const {
        const DWORD size = ::GetFontData(m_dc, tag, 0, nullptr, 0);
        if (size == GDI_ERROR || size == 0) {
            return std::nullopt;
        }
        std::vector<std::uint8_t> bytes(size);
        if (::GetFontData(m_dc, tag, 0, bytes.data(), size) != size) {
            return std::nullopt;
        }
        return bytes;
    }

private:
    HDC m_dc;
    HFONT m_font;
    HGDIOBJ m_old = nullptr;
};

// The families installed, under every name Windows lists them by.
int CALLBACK collectFamily(const LOGFONTW* logFont, const TEXTMETRICW*, DWORD, LPARAM out) {
    if (logFont->lfFaceName[0] != L'@') { // vertical-writing aliases
        reinterpret_cast<std::set<std::string>*>(out)->insert(utf8(logFont->lfFaceName));
    }
    return 1;
}

std::set<std::string> installedFamilyNames() {
    std::set<std::string> names;
    HDC dc = ::CreateCompatibleDC(nullptr);
    if (dc == nullptr) {
        return names;
    }
    LOGFONTW any{};
    any.lfCharSet = DEFAULT_CHARSET;
    ::EnumFontFamiliesExW(dc, &any, collectFamily, reinterpret_cast<LPARAM>(&names), 0);
    ::DeleteDC(dc);
    return names;
}

bool installed(const std::string& family) {
    const std::set<std::string> names = installedFamilyNames();
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& name) { return sameFamily(name, family); });
}

// The face of a collection whose naming table is `name`; 0 when none matches (the first face).
int faceInCollection(FT_Library library, const FontBytes& bytes, const std::vector<std::uint8_t>& name) {
    FT_Face probe = nullptr;
    if (openFaceFrom(library, {}, &bytes, -1, &probe) != 0) {
        return 0;
    }
    const FT_Long faces = probe->num_faces;
    FT_Done_Face(probe);
    for (FT_Long index = 0; index < faces; ++index) {
        FT_Face face = nullptr;
        if (openFaceFrom(library, {}, &bytes, static_cast<int>(index), &face) != 0) {
            continue;
        }
        FT_ULong length = 0;
        bool same = false;
        if (FT_Load_Sfnt_Table(face, TTAG_name, 0, nullptr, &length) == 0 && length == name.size()) {
            std::vector<std::uint8_t> table(length);
            same = FT_Load_Sfnt_Table(face, TTAG_name, 0, table.data(), &length) == 0 && table == name;
        }
        FT_Done_Face(face);
        if (same) {
            return static_cast<int>(index);
        }
    }
    return 0;
}

// The face Windows maps the request to, with its bytes; nothing when it is no TrueType or OpenType face
// (raster and vector .fon fonts give no data).
std::optional<FontChoice> systemFace(const LOGFONTW& request, int pixelSize, FontMatch match,
                                     FT_Library library) {
    const SelectedFont selected(request);
    if (!selected.ok()) {
        return std::nullopt;
    }
    FontChoice choice;
    choice.family = selected.faceName();
    choice.match = match;
    if (auto collection = selected.table(kCollectionTag)) {
        choice.bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(*collection));
        const auto name = selected.table(kNameTag);
        choice.faceIndex = name ? faceInCollection(library, choice.bytes, *name) : 0;
    } else if (auto whole = selected.table(0)) {
        choice.bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(*whole));
    } else {
        return std::nullopt;
    }
    // What messages call it: the family, as the system font it is.
    choice.file = std::filesystem::path(choice.family + " (Windows 字体)");
    FT_Face face = nullptr;
    if (openFaceFrom(library, choice.file, &choice.bytes, choice.faceIndex, &face) != 0) {
        return std::nullopt;
    }
    const FaceStrikes strikes = strikesOf(face);
    FT_Done_Face(face);
    takeStrike(choice, strikes, pixelSize);
    return choice;
}

LOGFONTW requestFor(const std::string& face, int weight, bool italic, BYTE charset) {
    LOGFONTW request{};
    request.lfWeight = weight;
    request.lfItalic = italic ? TRUE : FALSE;
    request.lfCharSet = charset;
    request.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    request.lfQuality = ANTIALIASED_QUALITY;
    const std::wstring name = wide(utf8ToUtf16(face));
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), LF_FACESIZE - 1), request.lfFaceName);
    return request;
}

} // namespace

namespace font_system {

// The named family where it is installed, as the font mapper gives it.
std::optional<FontChoice> lookUpName(const std::string& face, int weight, bool italic, int pixelSize,
                                     FT_Library library) {
    if (!installed(face)) {
        return std::nullopt;
    }
    return systemFace(requestFor(face, weight, italic, DEFAULT_CHARSET), pixelSize, FontMatch::Exact,
                      library);
}

// The mapper's choice for Chinese text; for one of the Chinese Windows faces that is its stand-in.
std::optional<FontChoice> chineseFallback(const std::string& face, int weight, bool italic, int pixelSize,
                                          FT_Library library) {
    return systemFace(requestFor(face, weight, italic, GB2312_CHARSET), pixelSize,
                      chineseWindowsFace(face) ? FontMatch::Table : FontMatch::Fallback, library);
}

std::set<std::string> namesToSuggest() {
    return installedFamilyNames();
}

std::string_view whereFontsAreListed() {
    return "已安装的字体见 Windows 设置的“字体”页";
}

} // namespace font_system

FaceNames listedFaceNames(const FontChoice& choice) {
    // The toolkit's font database on Windows lists faces by the names the system gives them.
    FaceNames names;
    if (choice.bytes) {
        names.family = choice.family;
        return names;
    }
    const FreeTypePtr library = openFreeType();
    if (FacePtr face = openFace(library.get(), choice.file, choice.faceIndex, nullptr)) {
        names.family = face->family_name != nullptr ? face->family_name : "";
        names.style = face->style_name != nullptr ? face->style_name : "";
    }
    return names;
}

} // namespace quillet
