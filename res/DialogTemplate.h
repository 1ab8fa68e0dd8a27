#pragma once

// Dialog layouts as data: every window of the program is described by a table of controls with their
// numeric ids (ResourceIds.h), kinds, texts, styles and rectangles in dialog units. A builder
// (uikit/DialogBuilder) turns a table into widgets; code and tests find each control again by its id.

#include "ResourceIds.h"

#include <cstdint>
#include <span>

namespace quillet::res {

enum class ControlKind {
    PushButton,
    DefPushButton,
    Edit,  // single line unless Style::MultiLine
    Label, // static text
    GroupBox,
    UpDown, // arrow pair that writes its position into a buddy edit
    Bitmap, // static picture showing image `imageId` at its own size
    Icon,   // static picture of icon `imageId`
    AutoRadioButton,
    ComboBox,
    TabControl,
    ProgressBar,
    BlackFrame,
    GreyFrame,
};

// Style bits; only those a kind understands have an effect.
namespace Style {
inline constexpr std::uint32_t None = 0;
inline constexpr std::uint32_t Hidden = 1u << 0;
inline constexpr std::uint32_t Disabled = 1u << 1;
inline constexpr std::uint32_t TabStop = 1u << 2;
inline constexpr std::uint32_t Group = 1u << 3;       // starts a radio group
inline constexpr std::uint32_t Number = 1u << 4;      // edit: digits only
inline constexpr std::uint32_t MultiLine = 1u << 5;   // edit
inline constexpr std::uint32_t WantReturn = 1u << 6;  // multi-line edit: Enter inserts a line break
inline constexpr std::uint32_t VScroll = 1u << 7;     // multi-line edit, combo box list
inline constexpr std::uint32_t AutoHScroll = 1u << 8; // edit
inline constexpr std::uint32_t AutoVScroll = 1u << 9; // edit
inline constexpr std::uint32_t Border = 1u << 10;
inline constexpr std::uint32_t StaticEdge = 1u << 11;
inline constexpr std::uint32_t Centered = 1u << 12;    // label, group box title
inline constexpr std::uint32_t Horizontal = 1u << 13;  // up-down
inline constexpr std::uint32_t SetBuddyInt = 1u << 14; // up-down writes its position into the buddy
inline constexpr std::uint32_t ArrowKeys = 1u << 15;   // up-down reacts to the arrow keys in its buddy
inline constexpr std::uint32_t DropDown = 1u << 16;    // combo box with an editable field
inline constexpr std::uint32_t Sort = 1u << 17;        // combo box
inline constexpr std::uint32_t Vertical = 1u << 18;    // progress bar
inline constexpr std::uint32_t Flat = 1u << 19;        // group box
inline constexpr std::uint32_t Notify = 1u << 20;      // picture passes clicks through to the dialog
inline constexpr std::uint32_t Buttons = 1u << 21;     // tab control: items drawn as buttons
inline constexpr std::uint32_t ToolTips = 1u << 22;    // tab control
inline constexpr std::uint32_t Checked = 1u << 23;     // radio button checked at start
inline constexpr std::uint32_t Right = 1u << 24;       // label: text against the right edge
} // namespace Style

inline constexpr int kNoId = -1;

struct ControlTemplate {
    int id;
    ControlKind kind;
    const char* text; // UTF-8
    int x;
    int y;
    int width;
    int height;
    std::uint32_t style = Style::None;
    int imageId = 0; // Bitmap / Icon
};

enum class DialogKind { Popup, Child };

struct DialogTemplate {
    int id;
    DialogKind kind;
    const char* caption;  // UTF-8, empty for a child page
    const char* fontFace; // the face the layout was designed for; the builder uses the program's dialog font
    int pointSize;
    int width; // dialog units
    int height;
    std::span<const ControlTemplate> controls; // template order = tab order
};

// The templates of the program: kAboutDialog, kMainDialog, kPickUpDialog and kModifyDialog
// (ResourceIds.h). Returns nullptr for an unknown id.
const DialogTemplate* findDialogTemplate(int id);

} // namespace quillet::res
