#pragma once

// Texts that the window and the command line both show, kept in one place so they cannot drift. A text
// only one part of the program shows lives with that part (ExtractMessages.h, EditorMessages.h,
// MainMessages.h).

namespace quillet::msg {

inline constexpr const char* kNotALibrary = "字库文件读取失败，请检查是否本软件生成的标准字库!";
inline constexpr const char* kSaveSucceeded = "保存成功!";
inline constexpr const char* kInvalidSave = "无效内容，保存失败!";
inline constexpr const char* kSaveFailed = "保存失败!";
inline constexpr const char* kReadFailed = "读取失败!";
inline constexpr const char* kLibraryReopened = "已重新打开";
inline constexpr const char* kGenerationDone = "字库生成完毕!";

} // namespace quillet::msg
