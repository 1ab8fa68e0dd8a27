#pragma once

// What the editor page tells the user: a fixed text and the form of its message box. The logic decides
// both; the page only maps the form onto its prompter.

#include <string>

namespace quillet::editor {

// The three message boxes the page uses, each with an OK button only.
enum class MessageForm {
    TitleWarning, // the application's title as caption, warning icon
    TitlePlain,   // the application's title as caption, no icon
    InfoError,    // caption "信息", error icon
};

inline constexpr const char* kInfoCaption = "信息";

struct EditorMessage {
    std::string text; // UTF-8, shown as it stands
    MessageForm form = MessageForm::TitleWarning;
    // A file could not be opened, read or written: the text names the file and the reason, and the
    // page shows it in its standard file error box rather than as one of the forms above.
    bool fileError = false;

    bool operator==(const EditorMessage&) const = default;
};

namespace msg {
inline constexpr const char* kChooseLibrary = "请选择UNICODE标准字库";
inline constexpr const char* kCodeTooLong = "长度大于4！";
inline constexpr const char* kIllegalCode = "非法数据!";
} // namespace msg

} // namespace quillet::editor
