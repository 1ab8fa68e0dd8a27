#pragma once

// The main window's own texts.

namespace quillet::msg {

// The main window's clipping line: after a sample's report when ideographs are cut, and before a finished
// library's report.
inline constexpr const char* kClipFitHint = "; 按「适配」可避免";
inline constexpr const char* kClipOfLibrary = "生成的字库: ";

} // namespace quillet::msg
