#pragma once

// The glyph editor's own texts: the editor's logic words its refusals with them and the editor page
// shows them.

namespace quillet::msg {

inline constexpr const char* kChooseLibrary = "请选择UNICODE标准字库";
inline constexpr const char* kCodeTooLong = "长度大于4！";
inline constexpr const char* kIllegalCode = "非法数据!";

} // namespace quillet::msg
