/*
 * Names the numbers by which ModifyControls recognises the template's controls while they are
 * built and finds them again on the page, so each value must match the template and belong to one
 * control only.
 */
#pragma once

// The control ids of the editor page's template (130), for the page and for whoever drives it.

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
// Looked up twice: in the template for the design size and on the page for the actual one.
inline constexpr int kIdGridFrame = 1053;
inline constexpr int kIdGreySwatch = 1054;
inline constexpr int kIdBlackSwatch = 1055;
inline constexpr int kIdSave = 1056;
inline constexpr int kIdTextBox = 1057;
inline constexpr int kIdCodeUnicode = 1058;
inline constexpr int kIdShiftXBuddy = 1059;
inline constexpr int kIdShiftYBuddy = 1060;
inline constexpr int kIdInputPrompt = 1067;
// A caption's id is used both in make and in bind's colouring loop.
inline constexpr int kIdShiftXCaption = 1068;
inline constexpr int kIdShiftYCaption1 = 1069;
inline constexpr int kIdShiftYCaption2 = 1070;
inline constexpr int kIdShiftYCaption3 = 1071;

} // namespace quillet::modify_ids
