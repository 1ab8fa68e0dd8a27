/*
 * Holds the layouts of the program's four dialogs as compile-time tables and finds them by id.
 * There is one array of controls per dialog, and g_templates ties each array to its dialog's id,
 * kind, font and size through a span. findDialogTemplate searches that list and hands out a
 * pointer into it. All of it is constant data with static storage, so the pointers and spans stay
 * valid for the whole run and nobody frees them.
 */
#include "DialogTemplate.h"

#include "ResourceIds.h"
#include "Version.h"

#include <array>

namespace quillet::res {

namespace {

using K = ControlKind;
namespace S = Style;

constexpr std::uint32_t kNumberEdit = S::Number | S::AutoHScroll | S::Border | S::TabStop;
// A control row has no field for the buddy edit, so the pairing has to be made outside these
// tables.
constexpr std::uint32_t kBuddyUpDown = S::SetBuddyInt | S::ArrowKeys;
// Shared by the editor page's visible edits; the rows add AutoHScroll for a single line or
// MultiLine for the text box.
constexpr std::uint32_t kPageEdit = S::Border | S::StaticEdge | S::TabStop;
// Gives an editable field and a sorted list. The four layout combos of the extraction page leave
// this out and spell their style themselves, so their items are not sorted and cannot be typed
// over.
constexpr std::uint32_t kCombo = S::DropDown | S::VScroll | S::Sort | S::TabStop;

// The array's length is deduced from its rows, so adding a control needs no count changed. Rows
// with kNoId cannot be looked up by id. imageId is the last field, which is why the icon row
// spells out S::None before it. QUILLET_VERSION must be a string literal, since it is joined to
// the text at compile time.
constexpr std::array g_aboutControls{
    ControlTemplate{kNoId, K::Icon, "", 11, 17, 20, 20, S::None, kIconMain},
    ControlTemplate{kNoId, K::Label, "Quillet Version " QUILLET_VERSION, 40, 10, 119, 8},
    ControlTemplate{about_ids::kIdOk, K::DefPushButton, "确定", 178, 7, 50, 16, S::TabStop | S::Group},
};

// Row order is the tab order: height, width, Y offset, X offset, then the buttons. Each up-down
// stands just right of its edit with the same y and height (the height edit ends at 148 + 26 =
// 174, its arrows start at 176), so the two must be moved together. Neither scan radio button is
// marked Checked, so the table leaves the choice open. The clipping label and the fit button lie
// within the tab control's rectangle, x 7 to 384; tab items reaching past x = 150 would meet the
// label.
constexpr std::array g_mainControls{
    ControlTemplate{main_ids::kIdOk, K::DefPushButton, "确定", 257, 249, 50, 10, S::Hidden | S::TabStop},
    ControlTemplate{kNoId, K::GroupBox, "标准字库生成:", 7, 2, 377, 89, S::Centered},
    ControlTemplate{main_ids::kIdHeightEdit, K::Edit, "", 148, 14, 26, 14, kNumberEdit},
    ControlTemplate{main_ids::kIdWidthEdit, K::Edit, "", 149, 40, 26, 14, kNumberEdit},
    ControlTemplate{main_ids::kIdYOffsetEdit, K::Edit, "", 214, 14, 26, 14, kNumberEdit},
    ControlTemplate{main_ids::kIdXOffsetEdit, K::Edit, "", 214, 40, 26, 14, kNumberEdit},
    ControlTemplate{kNoId, K::Label, "字体高:", 121, 17, 24, 8},
    ControlTemplate{kNoId, K::Label, "字体宽:", 121, 44, 24, 8},
    ControlTemplate{kNoId, K::Label, "Y偏移:", 191, 18, 22, 8},
    ControlTemplate{kNoId, K::Label, "X偏移:", 192, 44, 21, 8},
    ControlTemplate{main_ids::kIdHeightSpin, K::UpDown, "", 176, 14, 10, 14, kBuddyUpDown},
    ControlTemplate{main_ids::kIdWidthSpin, K::UpDown, "", 176, 40, 10, 14, kBuddyUpDown},
    ControlTemplate{main_ids::kIdYOffsetSpin, K::UpDown, "", 243, 14, 10, 14, kBuddyUpDown},
    ControlTemplate{main_ids::kIdXOffsetSpin, K::UpDown, "", 243, 40, 10, 14, kBuddyUpDown},
    ControlTemplate{main_ids::kIdChooseFont, K::PushButton, "选择矢量字体", 140, 59, 114, 19, S::TabStop},
    ControlTemplate{main_ids::kIdGenerate, K::PushButton, "生成标准字库", 267, 59, 114, 19, S::TabStop},
    ControlTemplate{main_ids::kIdTabs, K::TabControl, "", 7, 92, 377, 17,
                    S::Buttons | S::ToolTips | S::TabStop},
    ControlTemplate{main_ids::kIdPreviewFrame, K::GroupBox, "", 10, 10, 73, 68, S::Flat},
    ControlTemplate{kNoId, K::GroupBox, "扫描方式:", 267, 11, 113, 30},
    ControlTemplate{main_ids::kIdHorizontalScan, K::AutoRadioButton, "水平方式", 275, 24, 43, 10,
                    S::Group | S::TabStop},
    ControlTemplate{main_ids::kIdVerticalScan, K::AutoRadioButton, "垂直方式", 324, 25, 43, 10, S::Disabled},
    ControlTemplate{main_ids::kIdFaceLabel, K::Label, "", 88, 16, 29, 28},
    ControlTemplate{main_ids::kIdSizeLabel, K::Label, "", 89, 47, 25, 22},
    ControlTemplate{kNoId, K::GreyFrame, "", 85, 10, 33, 68},
    ControlTemplate{main_ids::kIdProgress, K::ProgressBar, "", 10, 81, 244, 7},
    ControlTemplate{main_ids::kIdCounterLabel, K::Label, "", 267, 80, 70, 8},
    ControlTemplate{main_ids::kIdClipLabel, K::Label, "", 150, 92, 199, 17, S::Right},
    ControlTemplate{main_ids::kIdFitButton, K::PushButton, "适配", 352, 94, 29, 12, S::TabStop},
    ControlTemplate{main_ids::kIdPageArea, K::BlackFrame, "", 11, 112, 368, 185},
    ControlTemplate{main_ids::kIdPageFrame, K::BlackFrame, "", 7, 109, 377, 195},
};

// Combo box heights include the opened list, as in Windows dialog templates: the source combo runs
// to 186 + 168 = 354 although the page is 224 high. Only the input box has WantReturn; the display
// box does without. The upright progress bar fills the gap between the middle buttons, which end
// at 234, and the display box at 247. In the bottom band the controls follow one another within a
// few units, so widening one means shifting those to its right.
constexpr std::array g_pickUpControls{
    ControlTemplate{pickup_ids::kIdSelectLibrary, K::PushButton, "选择标准字库", 2, 184, 85, 16, S::TabStop},
    ControlTemplate{pickup_ids::kIdInputBox, K::Edit, "", 0, 14, 195, 142,
                    S::MultiLine | S::WantReturn | S::AutoVScroll | S::VScroll | S::Border | S::TabStop},
    ControlTemplate{pickup_ids::kIdSourceCombo, K::ComboBox, "", 134, 186, 64, 168, kCombo},
    ControlTemplate{kNoId, K::Label, "提取方式:", 93, 188, 36, 8},
    ControlTemplate{pickup_ids::kIdIndexCombo, K::ComboBox, "", 383, 186, 48, 117, kCombo},
    ControlTemplate{kNoId, K::Label, "索引编码:", 347, 188, 36, 8},
    ControlTemplate{pickup_ids::kIdDisplayBox, K::Edit, "", 247, 14, 184, 164,
                    S::MultiLine | S::AutoVScroll | S::VScroll | S::Border | S::TabStop},
    ControlTemplate{pickup_ids::kIdInputCaption, K::Label, "需要转换的汉字输入框:", 3, 1, 84, 8},
    ControlTemplate{pickup_ids::kIdDisplayCaption, K::Label, "点阵信息显示:", 245, 1, 52, 8},
    ControlTemplate{pickup_ids::kIdSaveTxt, K::PushButton, "保存为TXT", 242, 184, 49, 16, S::TabStop},
    ControlTemplate{pickup_ids::kIdSaveBin, K::PushButton, "保存为BIN", 294, 184, 49, 16, S::TabStop},
    ControlTemplate{pickup_ids::kIdFontGroup, K::GroupBox, "当前字体:", 0, 162, 196, 19},
    ControlTemplate{pickup_ids::kIdGenerate, K::PushButton, "生成->", 199, 52, 35, 17, S::TabStop},
    ControlTemplate{pickup_ids::kIdClear, K::PushButton, "<-清空->", 199, 91, 35, 17, S::TabStop},
    ControlTemplate{pickup_ids::kIdFontLabel, K::Label, "", 46, 169, 137, 8},
    ControlTemplate{pickup_ids::kIdCountLabel, K::Label, "", 92, 1, 103, 8},
    ControlTemplate{pickup_ids::kIdProgress, K::ProgressBar, "", 238, 15, 7, 163, S::Vertical | S::Border},
    ControlTemplate{pickup_ids::kIdSavePicture, K::PushButton, "保存为图片", 382, 0, 49, 13, S::TabStop},
    // How the outputs lay the glyphs out, in the band below the buttons.
    ControlTemplate{pickup_ids::kIdScanCaption, K::Label, "扫描:", 2, 208, 20, 8},
    ControlTemplate{pickup_ids::kIdScanCombo, K::ComboBox, "", 23, 206, 58, 60, S::VScroll | S::TabStop},
    ControlTemplate{pickup_ids::kIdBitOrderCaption, K::Label, "位序:", 86, 208, 20, 8},
    ControlTemplate{pickup_ids::kIdBitOrderCombo, K::ComboBox, "", 107, 206, 52, 60, S::VScroll | S::TabStop},
    ControlTemplate{pickup_ids::kIdInkCaption, K::Label, "墨点:", 164, 208, 20, 8},
    ControlTemplate{pickup_ids::kIdInkCombo, K::ComboBox, "", 185, 206, 36, 60, S::VScroll | S::TabStop},
    ControlTemplate{pickup_ids::kIdOrderCaption, K::Label, "顺序:", 226, 208, 20, 8},
    ControlTemplate{pickup_ids::kIdOrderCombo, K::ComboBox, "", 247, 206, 62, 60, S::VScroll | S::TabStop},
    ControlTemplate{pickup_ids::kIdFormatCombo, K::ComboBox, "", 313, 206, 66, 120, kCombo},
    ControlTemplate{pickup_ids::kIdSaveC, K::PushButton, "保存", 382, 204, 49, 16, S::TabStop},
};

// The two code row pictures lie side by side, x 1 to 84 and 84 to 167, behind the mode buttons,
// "0X" labels and code edits. The Unicode and GB2312 buttons form one radio group although many
// rows stand between them; a row with S::Group in that stretch would split the pair. The shift
// buddies are hidden, so their numbers are not seen. The vertical caption is three labels of one
// character each, stacked below the arrows, because label text runs horizontally.
constexpr std::array g_modifyControls{
    ControlTemplate{kNoId, K::Bitmap, "", 84, 157, 83, 19, S::None, kBitmapCodeRow},
    ControlTemplate{kNoId, K::Bitmap, "", 1, 157, 83, 19, S::None, kBitmapCodeRow},
    ControlTemplate{modify_ids::kIdUnicodeMode, K::AutoRadioButton, "Unicode", 1, 162, 43, 10,
                    S::Group | S::TabStop},
    ControlTemplate{modify_ids::kIdOpen, K::PushButton, "打开标准字库", 3, 183, 56, 16, S::TabStop},
    ControlTemplate{modify_ids::kIdTextBox, K::Edit, "", 1, 14, 209, 122,
                    S::MultiLine | S::VScroll | S::AutoVScroll | S::WantReturn | kPageEdit},
    ControlTemplate{modify_ids::kIdGridFrame, K::GroupBox, "", 235, 9, 173, 164},
    ControlTemplate{modify_ids::kIdShiftY, K::UpDown, "", 411, 15, 11, 51, kBuddyUpDown},
    ControlTemplate{modify_ids::kIdShiftX, K::UpDown, "", 339, 1, 69, 10, kBuddyUpDown | S::Horizontal},
    ControlTemplate{modify_ids::kIdBlackSwatch, K::Bitmap, "", 239, 178, 23, 18, S::StaticEdge | S::Notify,
                    kBitmapBlackSwatch},
    ControlTemplate{modify_ids::kIdGreySwatch, K::Bitmap, "", 273, 178, 23, 18, S::StaticEdge | S::Notify,
                    kBitmapGreySwatch},
    ControlTemplate{modify_ids::kIdInputPrompt, K::Label, "请输入要查看的字符:", 1, 5, 76, 8},
    ControlTemplate{modify_ids::kIdPrev, K::PushButton, "上一个", 2, 138, 50, 14, S::TabStop},
    ControlTemplate{modify_ids::kIdNext, K::PushButton, "下一个", 57, 138, 50, 14, S::TabStop},
    ControlTemplate{modify_ids::kIdCodeUnicode, K::Edit, "", 55, 160, 27, 14, S::AutoHScroll | kPageEdit},
    ControlTemplate{modify_ids::kIdCodeGb2312, K::Edit, "", 140, 160, 27, 14, S::AutoHScroll | kPageEdit},
    ControlTemplate{modify_ids::kIdGb2312Mode, K::AutoRadioButton, "GB2312", 85, 162, 44, 10},
    ControlTemplate{kNoId, K::Label, "0X", 45, 163, 9, 8},
    ControlTemplate{kNoId, K::Label, "0X", 130, 163, 9, 8},
    ControlTemplate{kNoId, K::GroupBox, "", 0, 151, 209, 27},
    ControlTemplate{modify_ids::kIdInfoLabel, K::Label, "", 65, 187, 132, 8, S::Centered},
    ControlTemplate{kNoId, K::GroupBox, "", 61, 179, 147, 21},
    ControlTemplate{modify_ids::kIdSave, K::PushButton, "保存", 325, 183, 83, 16, S::TabStop},
    ControlTemplate{modify_ids::kIdCharacterBox, K::Edit, "", 171, 160, 27, 14, S::AutoHScroll | kPageEdit},
    ControlTemplate{modify_ids::kIdShiftXBuddy, K::Edit, "", 262, 47, 26, 14, S::Hidden},
    ControlTemplate{modify_ids::kIdShiftYBuddy, K::Edit, "", 293, 47, 26, 14, S::Hidden},
    ControlTemplate{modify_ids::kIdShiftXCaption, K::Label, "X偏移", 280, 3, 21, 8},
    ControlTemplate{modify_ids::kIdShiftYCaption1, K::Label, "Y", 414, 71, 8, 8},
    ControlTemplate{modify_ids::kIdShiftYCaption2, K::Label, "偏", 413, 79, 10, 8},
    ControlTemplate{modify_ids::kIdShiftYCaption3, K::Label, "移", 414, 88, 10, 8},
    ControlTemplate{kNoId, K::GroupBox, "", 235, 171, 65, 28},
    ControlTemplate{modify_ids::kIdSavePicture, K::PushButton, "保存为图片", 150, 0, 59, 13, S::TabStop},
};

// Sizes are written by hand, not derived from the controls, so a control placed further out needs
// its dialog enlarged here: the main window's page frame ends at 384 × 304 inside 391 × 311.
// Dialog units follow the font, so the 8-point pages cannot be measured directly against the
// 9-point main window.
constexpr std::array g_templates{
    DialogTemplate{kAboutDialog, DialogKind::Popup, "关于 Quillet", "MS Shell Dlg", 9, 235, 55,
                   g_aboutControls},
    DialogTemplate{kMainDialog, DialogKind::Popup, "", "MS Shell Dlg", 9, 391, 311, g_mainControls},
    DialogTemplate{kPickUpDialog, DialogKind::Child, "", "Microsoft Sans Serif", 8, 439, 224,
                   g_pickUpControls},
    DialogTemplate{kModifyDialog, DialogKind::Child, "", "MS Shell Dlg", 8, 429, 210, g_modifyControls},
};

} // namespace

const DialogTemplate* findDialogTemplate(int id) {
    // Iterating by reference matters: the address returned must be that of the table's entry, not
    // of a loop copy. The four ids differ, so the order of the entries has no effect.
    for (const DialogTemplate& t : g_templates) {
        if (t.id == id) {
            return &t;
        }
    }
    return nullptr;
}

} // namespace quillet::res
