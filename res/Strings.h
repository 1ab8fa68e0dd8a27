#pragma once

// The string table and image ids of the program.

namespace quillet::res {

// The application's title: the caption of its message boxes.
inline constexpr const char* kAppTitle = "Quillet";
// String 101: the About item appended to the window menu.
inline constexpr const char* kAboutMenuText = "关于 Quillet(&A)...";
inline constexpr int kAboutCommandId = 0x0010;

inline constexpr int kIconMain = 128;
inline constexpr int kBitmapGreySwatch = 132;
inline constexpr int kBitmapBlackSwatch = 133;
inline constexpr int kBitmapCodeRow = 137;
inline constexpr int kBitmapSkin = 145;

} // namespace quillet::res
