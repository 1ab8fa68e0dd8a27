#pragma once

// The extraction's own texts, shown by the extraction page and by `quillet extract` alike.

namespace quillet::msg {

inline constexpr const char* kSelectLibraryFirst = "请先选择好标准的UNICODE字库!";
inline constexpr const char* kEnterCharacters = "请输入需要转换的字符!";
inline constexpr const char* kConvertFirst = "请先转换好字库!";

} // namespace quillet::msg
