#pragma once

// The string table of the program. Resource numbers are in ResourceIds.h.

namespace quillet::res {

// The application's title: the caption of its message boxes.
inline constexpr const char* kAppTitle = "Quillet";
// String 101: the About item appended to the window menu.
inline constexpr const char* kAboutMenuText = "关于 Quillet(&A)...";
inline constexpr const char* kFitMenuText = "适配字形(&F)";

} // namespace quillet::res
