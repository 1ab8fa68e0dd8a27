#pragma once

// Texts that several parts of the program show to the user, kept in one place so they cannot drift.

namespace quillet::msg {

inline constexpr const char* kNotALibrary = "字库文件读取失败，请检查是否本软件生成的标准字库!";
inline constexpr const char* kSaveSucceeded = "保存成功!";
inline constexpr const char* kInvalidSave = "无效内容，保存失败!";
inline constexpr const char* kGenerationDone = "字库生成完毕!";

// Extraction.
inline constexpr const char* kSelectLibraryFirst = "请先选择好标准的UNICODE字库!";
inline constexpr const char* kEnterCharacters = "请输入需要转换的字符!";
inline constexpr const char* kConvertFirst = "请先转换好字库!";

} // namespace quillet::msg

// The glyph editor's texts.
namespace quillet::msg {

inline constexpr const char* kChooseLibrary = "请选择UNICODE标准字库";
inline constexpr const char* kCodeTooLong = "长度大于4！";
inline constexpr const char* kIllegalCode = "非法数据!";
// The main window's clipping line: after a sample's report when ideographs are cut, and before a finished
// library's report.
inline constexpr const char* kClipFitHint = "; 右键菜单「适配字形」可避免";
inline constexpr const char* kClipOfLibrary = "生成的字库: ";

} // namespace quillet::msg
