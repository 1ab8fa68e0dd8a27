#include "DialogTemplate.h"

#include "Strings.h"

#include <array>

namespace quillet::res {

namespace {

using K = ControlKind;
namespace S = Style;

constexpr std::uint32_t kNumberEdit = S::Number | S::AutoHScroll | S::Border | S::TabStop;
constexpr std::uint32_t kBuddyUpDown = S::SetBuddyInt | S::ArrowKeys;
constexpr std::uint32_t kPageEdit = S::Border | S::StaticEdge | S::TabStop;
constexpr std::uint32_t kCombo = S::DropDown | S::VScroll | S::Sort | S::TabStop;

constexpr std::array g_aboutControls{
    ControlTemplate{kNoId, K::Icon, "", 11, 17, 20, 20, S::None, kIconMain},
    ControlTemplate{kNoId, K::Label, "Quillet Version 1.2", 40, 10, 119, 8},
    ControlTemplate{1, K::DefPushButton, "确定", 178, 7, 50, 16, S::TabStop | S::Group},
};

constexpr std::array g_mainControls{
    ControlTemplate{1, K::DefPushButton, "确定", 257, 249, 50, 10, S::Hidden | S::TabStop},
    ControlTemplate{kNoId, K::GroupBox, "标准字库生成:", 7, 2, 377, 89, S::Centered},
    ControlTemplate{1001, K::Edit, "", 148, 14, 26, 14, kNumberEdit},
    ControlTemplate{1000, K::Edit, "", 149, 40, 26, 14, kNumberEdit},
    ControlTemplate{1002, K::Edit, "", 214, 14, 26, 14, kNumberEdit},
    ControlTemplate{1003, K::Edit, "", 214, 40, 26, 14, kNumberEdit},
    ControlTemplate{kNoId, K::Label, "字体高:", 121, 17, 24, 8},
    ControlTemplate{kNoId, K::Label, "字体宽:", 121, 44, 24, 8},
    ControlTemplate{kNoId, K::Label, "Y偏移:", 191, 18, 22, 8},
    ControlTemplate{kNoId, K::Label, "X偏移:", 192, 44, 21, 8},
    ControlTemplate{1009, K::UpDown, "", 176, 14, 10, 14, kBuddyUpDown},
    ControlTemplate{1006, K::UpDown, "", 176, 40, 10, 14, kBuddyUpDown},
    ControlTemplate{1008, K::UpDown, "", 243, 14, 10, 14, kBuddyUpDown},
    ControlTemplate{1007, K::UpDown, "", 243, 40, 10, 14, kBuddyUpDown},
    ControlTemplate{1016, K::PushButton, "选择矢量字体", 140, 59, 114, 19, S::TabStop},
    ControlTemplate{1019, K::PushButton, "生成标准字库", 267, 59, 114, 19, S::TabStop},
    ControlTemplate{1018, K::TabControl, "", 7, 92, 377, 17, S::Buttons | S::ToolTips | S::TabStop},
    ControlTemplate{1020, K::GroupBox, "", 10, 6, 73, 72, S::Flat},
    ControlTemplate{kNoId, K::GroupBox, "扫描方式:", 267, 11, 113, 30},
    ControlTemplate{1021, K::AutoRadioButton, "水平方式", 275, 24, 43, 10, S::Group | S::TabStop},
    ControlTemplate{1022, K::AutoRadioButton, "垂直方式", 324, 25, 43, 10, S::Disabled},
    ControlTemplate{1023, K::Label, "", 89, 19, 25, 18},
    ControlTemplate{1024, K::Label, "", 89, 47, 25, 22},
    ControlTemplate{kNoId, K::GreyFrame, "", 85, 11, 33, 66},
    ControlTemplate{1025, K::ProgressBar, "", 10, 81, 244, 7},
    ControlTemplate{1063, K::Label, "", 267, 80, 70, 8},
    ControlTemplate{1027, K::BlackFrame, "", 11, 112, 368, 185},
    ControlTemplate{1028, K::BlackFrame, "", 7, 109, 377, 195},
};

constexpr std::array g_pickUpControls{
    ControlTemplate{1, K::PushButton, "选择标准字库", 2, 184, 85, 16, S::TabStop},
    ControlTemplate{1029, K::Edit, "", 0, 14, 195, 142,
                    S::MultiLine | S::WantReturn | S::AutoVScroll | S::VScroll | S::Border | S::TabStop},
    ControlTemplate{1035, K::ComboBox, "", 134, 186, 64, 168, kCombo},
    ControlTemplate{kNoId, K::Label, "提取方式:", 93, 188, 36, 8},
    ControlTemplate{1036, K::ComboBox, "", 383, 186, 48, 117, kCombo},
    ControlTemplate{kNoId, K::Label, "索引编码:", 347, 188, 36, 8},
    ControlTemplate{1039, K::Edit, "", 247, 14, 184, 164,
                    S::MultiLine | S::AutoVScroll | S::VScroll | S::Border | S::TabStop},
    ControlTemplate{1062, K::Label, "需要转换的汉字输入框:", 3, 1, 84, 8},
    ControlTemplate{1065, K::Label, "点阵信息显示:", 245, 1, 52, 8},
    ControlTemplate{2, K::PushButton, "保存为TXT", 242, 184, 49, 16, S::TabStop},
    ControlTemplate{3, K::PushButton, "保存为BIN", 294, 184, 49, 16, S::TabStop},
    ControlTemplate{1066, K::GroupBox, "当前字体:", 0, 162, 196, 19},
    ControlTemplate{1019, K::PushButton, "生成->", 199, 52, 35, 17, S::TabStop},
    ControlTemplate{1042, K::PushButton, "<-清空->", 199, 91, 35, 17, S::TabStop},
    ControlTemplate{1043, K::Label, "", 46, 169, 137, 8},
    ControlTemplate{1044, K::Label, "", 92, 1, 103, 8},
    ControlTemplate{1045, K::ProgressBar, "", 238, 15, 7, 163, S::Vertical | S::Border},
};

constexpr std::array g_modifyControls{
    ControlTemplate{kNoId, K::Bitmap, "", 84, 157, 83, 19, S::None, kBitmapCodeRow},
    ControlTemplate{kNoId, K::Bitmap, "", 1, 157, 83, 19, S::None, kBitmapCodeRow},
    ControlTemplate{1051, K::AutoRadioButton, "Unicode", 1, 162, 38, 10, S::Group | S::TabStop},
    ControlTemplate{1, K::PushButton, "打开标准字库", 3, 183, 56, 16, S::TabStop},
    ControlTemplate{1057, K::Edit, "", 1, 14, 209, 122,
                    S::MultiLine | S::VScroll | S::AutoVScroll | S::WantReturn | kPageEdit},
    ControlTemplate{1053, K::GroupBox, "", 235, 9, 173, 164},
    ControlTemplate{1047, K::UpDown, "", 411, 15, 11, 51, kBuddyUpDown},
    ControlTemplate{1048, K::UpDown, "", 339, 1, 69, 10, kBuddyUpDown | S::Horizontal},
    ControlTemplate{1055, K::Bitmap, "", 239, 178, 23, 18, S::StaticEdge | S::Notify, kBitmapBlackSwatch},
    ControlTemplate{1054, K::Bitmap, "", 273, 178, 23, 18, S::StaticEdge | S::Notify, kBitmapGreySwatch},
    ControlTemplate{1067, K::Label, "请输入要查看的字符:", 1, 5, 76, 8},
    ControlTemplate{1049, K::PushButton, "上一个", 2, 138, 50, 14, S::TabStop},
    ControlTemplate{1050, K::PushButton, "下一个", 57, 138, 50, 14, S::TabStop},
    ControlTemplate{1058, K::Edit, "", 52, 160, 27, 14, S::AutoHScroll | kPageEdit},
    ControlTemplate{1031, K::Edit, "", 131, 160, 27, 14, S::AutoHScroll | kPageEdit},
    ControlTemplate{1052, K::AutoRadioButton, "GB2312", 82, 162, 39, 10},
    ControlTemplate{kNoId, K::Label, "0X", 42, 163, 9, 8},
    ControlTemplate{kNoId, K::Label, "0X", 122, 163, 9, 8},
    ControlTemplate{kNoId, K::GroupBox, "", 0, 151, 209, 27},
    ControlTemplate{1043, K::Label, "", 65, 187, 132, 8, S::Centered},
    ControlTemplate{kNoId, K::GroupBox, "", 61, 179, 147, 21},
    ControlTemplate{1056, K::PushButton, "保存", 325, 183, 83, 16, S::TabStop},
    ControlTemplate{1032, K::Edit, "", 171, 160, 27, 14, S::AutoHScroll | kPageEdit},
    ControlTemplate{1059, K::Edit, "", 262, 47, 26, 14, S::Hidden},
    ControlTemplate{1060, K::Edit, "", 293, 47, 26, 14, S::Hidden},
    ControlTemplate{1068, K::Label, "X偏移", 280, 3, 21, 8},
    ControlTemplate{1069, K::Label, "Y", 414, 71, 8, 8},
    ControlTemplate{1070, K::Label, "偏", 413, 79, 10, 8},
    ControlTemplate{1071, K::Label, "移", 414, 88, 10, 8},
    ControlTemplate{kNoId, K::GroupBox, "", 235, 171, 65, 28},
};

constexpr std::array g_templates{
    DialogTemplate{kAboutDialog, DialogKind::Popup, "关于 Quillet", "MS Shell Dlg", 9, 235, 55, g_aboutControls},
    DialogTemplate{kMainDialog, DialogKind::Popup, "", "MS Shell Dlg", 9, 391, 311, g_mainControls},
    DialogTemplate{kPickUpDialog, DialogKind::Child, "", "Microsoft Sans Serif", 8, 439, 224, g_pickUpControls},
    DialogTemplate{kModifyDialog, DialogKind::Child, "", "MS Shell Dlg", 8, 429, 210, g_modifyControls},
};

} // namespace

const DialogTemplate* findDialogTemplate(int id) {
    for (const DialogTemplate& t : g_templates) {
        if (t.id == id) {
            return &t;
        }
    }
    return nullptr;
}

} // namespace quillet::res
