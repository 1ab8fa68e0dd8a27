#pragma once

// Every resource number of the program: the dialog templates, the controls in them, the icon and the
// bitmaps, and the About command. The templates (DialogTemplates.cpp) are written with these names and
// the windows find their controls again by them, so each number is written once. Ids are unique within
// a template only; 1 is the default button's id wherever a template has one.

namespace quillet::res {

inline constexpr int kAboutDialog = 100;
inline constexpr int kMainDialog = 102;
inline constexpr int kPickUpDialog = 129;
inline constexpr int kModifyDialog = 130;

inline constexpr int kIconMain = 128;
inline constexpr int kBitmapGreySwatch = 132;
inline constexpr int kBitmapBlackSwatch = 133;
inline constexpr int kBitmapCodeRow = 137;
inline constexpr int kBitmapSkin = 145;

// The About item of the main window's menu.
inline constexpr int kAboutCommandId = 0x0010;

} // namespace quillet::res

// Template 100, the About box.
namespace quillet::about_ids {

inline constexpr int kIdOk = 1;

} // namespace quillet::about_ids

// Template 102, the main window.
namespace quillet::main_ids {

inline constexpr int kIdOk = 1; // hidden: what Enter would press
inline constexpr int kIdWidthEdit = 1000;
inline constexpr int kIdHeightEdit = 1001;
inline constexpr int kIdYOffsetEdit = 1002;
inline constexpr int kIdXOffsetEdit = 1003;
inline constexpr int kIdWidthSpin = 1006;
inline constexpr int kIdXOffsetSpin = 1007;
inline constexpr int kIdYOffsetSpin = 1008;
inline constexpr int kIdHeightSpin = 1009;
inline constexpr int kIdChooseFont = 1016;
inline constexpr int kIdTabs = 1018;
inline constexpr int kIdGenerate = 1019;
inline constexpr int kIdPreviewFrame = 1020;
inline constexpr int kIdHorizontalScan = 1021;
inline constexpr int kIdVerticalScan = 1022;
inline constexpr int kIdFaceLabel = 1023;
inline constexpr int kIdSizeLabel = 1024;
inline constexpr int kIdProgress = 1025;
inline constexpr int kIdPageArea = 1027;
inline constexpr int kIdPageFrame = 1028;
inline constexpr int kIdCounterLabel = 1063;
inline constexpr int kIdClipLabel = 1064; // what the current parameters cut, in the tab row's free end
inline constexpr int kIdFitButton = 1090; // "适配": the glyph fit, beside the clipping line

} // namespace quillet::main_ids

// Template 129, the extraction page.
namespace quillet::pickup_ids {

inline constexpr int kIdSelectLibrary = 1;
inline constexpr int kIdSaveTxt = 2;
inline constexpr int kIdSaveBin = 3;
inline constexpr int kIdGenerate = 1019;
inline constexpr int kIdInputBox = 1029;
inline constexpr int kIdSourceCombo = 1035;
inline constexpr int kIdIndexCombo = 1036;
inline constexpr int kIdDisplayBox = 1039;
inline constexpr int kIdClear = 1042;
inline constexpr int kIdFontLabel = 1043;
inline constexpr int kIdCountLabel = 1044;
inline constexpr int kIdProgress = 1045;
inline constexpr int kIdInputCaption = 1062;
inline constexpr int kIdDisplayCaption = 1065;
inline constexpr int kIdFontGroup = 1066;
inline constexpr int kIdSavePicture = 1073;
// The output layout row along the bottom of the page, and "保存为C".
inline constexpr int kIdScanCombo = 1171;
inline constexpr int kIdBitOrderCombo = 1172;
inline constexpr int kIdInkCombo = 1173;
inline constexpr int kIdOrderCombo = 1174;
inline constexpr int kIdSaveC = 1175;
inline constexpr int kIdScanCaption = 1176;
inline constexpr int kIdBitOrderCaption = 1177;
inline constexpr int kIdInkCaption = 1178;
inline constexpr int kIdOrderCaption = 1179;
inline constexpr int kIdFormatCombo =
    1180; // the format "保存" beside it writes: every row of the formats table

} // namespace quillet::pickup_ids

// Template 130, the editor page.
namespace quillet::modify_ids {

inline constexpr int kIdOpen = 1;
inline constexpr int kIdCodeGb2312 = 1031;
inline constexpr int kIdCharacterBox = 1032;
inline constexpr int kIdInfoLabel = 1043;
inline constexpr int kIdShiftY = 1047;
inline constexpr int kIdShiftX = 1048;
inline constexpr int kIdPrev = 1049;
inline constexpr int kIdNext = 1050;
inline constexpr int kIdUnicodeMode = 1051;
inline constexpr int kIdGb2312Mode = 1052;
inline constexpr int kIdGridFrame = 1053;
inline constexpr int kIdGreySwatch = 1054;
inline constexpr int kIdBlackSwatch = 1055;
inline constexpr int kIdSave = 1056;
inline constexpr int kIdTextBox = 1057;
inline constexpr int kIdCodeUnicode = 1058;
inline constexpr int kIdShiftXBuddy = 1059;
inline constexpr int kIdShiftYBuddy = 1060;
inline constexpr int kIdInputPrompt = 1067;
inline constexpr int kIdShiftXCaption = 1068;
inline constexpr int kIdShiftYCaption1 = 1069;
inline constexpr int kIdShiftYCaption2 = 1070;
inline constexpr int kIdShiftYCaption3 = 1071;
inline constexpr int kIdSavePicture = 1072;

} // namespace quillet::modify_ids
