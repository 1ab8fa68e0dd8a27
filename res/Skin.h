#pragma once

// The program's look where several windows share it: the button and caption colours, the key colour of
// the skin bitmap, and the strings that go with a look (the library file filter, the tip of the buttons
// that open a library).

#include "ColorRef.h"

namespace quillet::skin {

// A hover button's face colours: normal, and while it has the focus.
struct ButtonColors {
    ColorRef face;
    ColorRef focusFace;
};

// The buttons that open a library are pink; every other button is blue.
inline constexpr ButtonColors kOpenLibraryButton{rgb(251, 170, 251), rgb(235, 170, 251)};
inline constexpr ButtonColors kButton{rgb(176, 196, 236), rgb(160, 196, 236)};

// The captions above the pages' text boxes, and the labels that name the open library.
inline constexpr ColorRef kCaptionText = rgb(24, 45, 231);
inline constexpr ColorRef kLibraryLabelText = rgb(245, 48, 245);

// The colour the skin bitmap marks as outside the window.
inline constexpr ColorRef kSkinKey = rgb(0, 255, 0);

// The open and save dialogs' filter for a font library.
inline constexpr const char* kLibraryFilter = "字库文件 (*.Bin)|*.bin|所有文件 (*.*)|*.*||";
// The tip of a button that opens a library.
inline constexpr const char* kOpenLibraryTip = "选择本软件生成好的标准UNICODE字库文件!";

} // namespace quillet::skin
