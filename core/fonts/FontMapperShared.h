#pragma once

// The font mapper's seam. FontMapperShared.cpp holds the outline of a lookup, the same on every system: a
// face name that names a font file is that file, looked at every time; any other name is looked up once
// and remembered, first as a name, then, where that gives nothing, as a request for Chinese text; the
// command line refuses a name that only the fallback matched. FontMapperFontconfig.cpp and
// FontMapperWindows.cpp (the Windows font mapper) define the lookups below. Only core/ includes this.

#include "FontFiles.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace quillet::font_system {

// The installed face a name (never empty) stands for, with its strike for pixelSize (0: not known): the
// family itself, or a stand-in the system or our table names for it. Nothing when the name gives none.
// `weight` is an OpenType weight class.
std::optional<FontChoice> lookUpName(const std::string& face, int weight, bool italic, int pixelSize,
                                     FT_Library library);
// The system's best face for Chinese text, for a name that gave nothing (also an empty one). Nothing
// when there is no usable face at all.
std::optional<FontChoice> chineseFallback(const std::string& face, int weight, bool italic, int pixelSize,
                                          FT_Library library);
// The names a name that matched nothing is compared with, to suggest the ones meant.
std::set<std::string> namesToSuggest();
// Where the user finds the installed fonts, for the message that refuses an unknown name.
std::string_view whereFontsAreListed();

} // namespace quillet::font_system
