#pragma once

// How the window shows a message: the three forms of its message boxes, and the one table that says
// which form an error takes. The logic only words an error and names its kind; the form is the window's
// business and lives here, so every page shows the same kind of error the same way.

#include "Result.h"

namespace quillet {

// The forms a message box takes in the window.
enum class MessageForm {
    TitleWarning,     // the application's title as caption, warning icon
    TitleNoIcon,      // the application's title as caption, no icon
    InfoError,        // caption "信息", error icon
    TitleInformation, // the application's title as caption, information icon: a success ("保存成功!")
};

// The form of an error's message box. A library refused as not ours is told plainly, without an icon; a
// value that does not fit where it must go (a record beyond the end of the file, a code longer than its
// field) is an error under the caption "信息"; everything else is a warning under the program's title.
// File errors never reach a message box of these forms: they go to the file-error box.
constexpr MessageForm messageFormOf(ErrorKind kind) {
    switch (kind) {
    case ErrorKind::NotALibrary:
        return MessageForm::TitleNoIcon;
    case ErrorKind::FileTooShort:
    case ErrorKind::TooLong:
        return MessageForm::InfoError;
    default:
        return MessageForm::TitleWarning;
    }
}

} // namespace quillet
