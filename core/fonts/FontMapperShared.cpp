#include "FontMapperShared.h"

#include "FontMapper.h"
#include "Utf.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>

namespace quillet {

using namespace font_files;
namespace sys = font_system;

namespace {

Error unknownFontError(const std::string& face) {
    std::string message = "找不到字体 \"" + face + "\"";
    const std::vector<std::string> close = closeNamesAmong(face, sys::namesToSuggest());
    if (close.empty()) {
        message += ", 也没有名称相近的已安装字体";
    } else {
        message += "; 相近的字体:";
        for (std::size_t i = 0; i < close.size(); ++i) {
            message += (i == 0 ? " " : ", ") + close[i];
        }
    }
    return makeError(ErrorKind::Invalid, message + " (" + std::string(sys::whereFontsAreListed()) + ")");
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

    // The system's lookup is used under one lock (fontconfig's own locking has had gaps in older
    // releases); it costs nothing next to the rendering that follows a lookup.
    std::lock_guard lock(s_mutex);
    auto cached = s_cache.find(key);
    if (cached == s_cache.end()) {
        const FreeTypePtr library = openFreeType();
        std::optional<FontChoice> choice;
        if (!face.empty()) {
            choice = sys::lookUpName(face, weight, italic, pixelSize, library.get());
        }
        if (!choice) {
            choice = sys::chineseFallback(face, weight, italic, pixelSize, library.get());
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

} // namespace quillet
