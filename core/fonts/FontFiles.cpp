#include "FontFiles.h"

#include "FileIo.h"
#include "Utf.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <memory>
#include <system_error>
#include <tuple>

#ifndef _WIN32
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace quillet {

namespace font_files {

namespace {

// How many close names an unknown name's error lists.
constexpr std::size_t kCloseNameCount = 6;

} // namespace

FreeTypePtr openFreeType() {
    FT_Library library = nullptr;
    return FreeTypePtr(FT_Init_FreeType(&library) == 0 ? library : nullptr);
}

FT_Error openFaceFrom(FT_Library library, const std::filesystem::path& file, const FontBytes* bytes,
                      int index, FT_Face* face) {
    *face = nullptr;
    // Without a FreeType library nothing was read: its initialisation fails only for want of memory.
    if (library == nullptr) {
        return FT_Err_Out_Of_Memory;
    }
    if (bytes == nullptr) {
#ifdef _WIN32
        // FreeType opens files by narrow names in the system's code page, which cannot spell every
        // name: the file is read through the file module (UTF-16 names) and handed over in memory.
        auto read = readWholeFile(file, std::numeric_limits<std::uint32_t>::max());
        if (!read) {
            return FT_Err_Cannot_Open_Resource;
        }
        auto held = std::make_shared<const std::vector<std::uint8_t>>(std::move(*read));
        return openFaceFrom(library, file, &held, index, face);
#else
        return FT_New_Face(library, file.c_str(), index, face);
#endif
    }
    const auto& data = **bytes;
    const FT_Error opened =
        FT_New_Memory_Face(library, data.data(), static_cast<FT_Long>(data.size()), index, face);
    if (opened != 0) {
        *face = nullptr;
        return opened;
    }
    // The bytes live as long as the face: a copy of the shared pointer goes with it.
    (*face)->generic.data = new FontBytes(*bytes);
    (*face)->generic.finalizer = [](void* object) {
        auto* face = static_cast<FT_Face>(object);
        delete static_cast<FontBytes*>(face->generic.data);
        face->generic.data = nullptr;
    };
    return 0;
}

FacePtr openFace(FT_Library library, const std::filesystem::path& file, int index, FT_Error* error) {
    FT_Face face = nullptr;
    const FT_Error opened = openFaceFrom(library, file, nullptr, index, &face);
    if (error != nullptr) {
        *error = opened;
    }
    return opened == 0 ? FacePtr(face) : nullptr;
}

FaceStrikes strikesOf(FT_Face face) {
    FaceStrikes out;
    out.scalable = FT_IS_SCALABLE(face);
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
        out.pixels.push_back(static_cast<int>((face->available_sizes[i].y_ppem + 32) / 64));
    }
    return out;
}

std::optional<FaceStrikes> strikesOf(FT_Library library, const std::filesystem::path& file, int index) {
    FacePtr face = openFace(library, file, index, nullptr);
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

// What keeps the thing at path from being a font file; nothing for a regular file, nullopt when nothing
// is there at all.
std::optional<std::optional<std::string>> fileProblem(const std::string& path) {
    std::error_code error;
    const auto status = std::filesystem::status(nativePath(std::filesystem::path(path)), error);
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
        return folder.empty() || path.starts_with('/') || std::filesystem::path(path).is_absolute()
                   ? path
                   : displayPath(folder / path);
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

void takeStrike(FontChoice& choice, const FaceStrikes& strikes, int pixelSize) {
    choice.scalable = strikes.scalable;
    if (pixelSize > 0) {
        if (hasStrike(strikes, pixelSize)) {
            choice.strikePixels = pixelSize;
        } else if (!strikes.scalable) {
            choice.strikePixels = nearestStrike(strikes, pixelSize);
            enlargeIfFar(choice, strikes, pixelSize);
        }
    }
}

Result<FontChoice> openFontFile(const std::filesystem::path& file, int index, int pixelSize) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(nativePath(file), error);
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
    takeStrike(choice, strikes, pixelSize);
    return choice;
}

// Edit distance over UTF-16 code units: Chinese names are compared character by character, not byte by
// byte (every CJK ideograph is a single unit).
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
// of the mapper's table count, since they work as they are.
std::vector<std::string> closeNamesAmong(const std::string& face, const std::set<std::string>& pool) {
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

// lfWeight 0 means "the default weight", which is regular (400).
int weightClass(std::int32_t lfWeight) {
    return lfWeight <= 0 ? 400 : std::min<std::int32_t>(lfWeight, 1000);
}

} // namespace font_files

using namespace font_files;

FT_Error openChosenFace(FT_Library library, const FontChoice& choice, FT_Face* face) {
    return openFaceFrom(library, choice.file, choice.bytes ? &choice.bytes : nullptr, choice.faceIndex, face);
}

Error fontFileError(const std::filesystem::path& file, int index, int freeTypeError) {
    const std::string where = displayPath(file) + " (字体索引 " + std::to_string(index) + ")";
    if (freeTypeError == FT_Err_Out_Of_Memory) {
        return makeError(ErrorKind::Refused, "内存不足，无法打开字体文件 " + where);
    }
    // FreeType maps the whole file, or reads it whole into memory. When it can do neither it says it cannot
    // open the stream, or, having read nothing, that the file is no font it knows: for a file that is
    // there to read, and whose size no longer fits in the address space, what it lacked was memory.
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
#ifndef _WIN32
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
#else
    (void)size;
#endif
    // A negative index asks FreeType only how many faces the file holds.
    const FreeTypePtr library = openFreeType();
    if (FacePtr probe = openFace(library.get(), file, -1, nullptr); probe && index >= probe->num_faces) {
        return makeError(ErrorKind::FileError, "无法打开字体文件 " + where + ": 文件中只有 " +
                                                   std::to_string(probe->num_faces) + " 个字体 (字体索引 0-" +
                                                   std::to_string(probe->num_faces - 1) + ")");
    }
    return makeError(ErrorKind::FileError, "无法打开字体文件 " + where);
}

std::string describeFontChoice(const FontChoice& choice) {
    std::string text =
        choice.family + " (" + displayPath(choice.file) + ", 字体索引 " + std::to_string(choice.faceIndex);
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

} // namespace quillet
