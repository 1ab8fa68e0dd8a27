#pragma once

// The editor page's controls: the ones template 130 leaves to the page (hover buttons, colour labels,
// group boxes), found again by id once built, with the skin's colours and tips. The page wires them.

#include "GridController.h"

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

namespace quillet {

class CColorLabel;
class CHoverButton;
class UpDownControl;
struct BuiltDialog;
namespace res {
struct ControlTemplate;
struct DialogTemplate;
} // namespace res

struct ModifyControls {
    QPlainTextEdit* textBox = nullptr;
    QLineEdit* unicodeField = nullptr;
    QLineEdit* gb2312Field = nullptr;
    QLineEdit* characterBox = nullptr;
    QLineEdit* shiftXBuddy = nullptr;
    QLineEdit* shiftYBuddy = nullptr;
    UpDownControl* shiftX = nullptr;
    UpDownControl* shiftY = nullptr;
    QRadioButton* unicodeMode = nullptr;
    QRadioButton* gb2312Mode = nullptr;
    CHoverButton* btnPrev = nullptr;
    CHoverButton* btnNext = nullptr;
    CHoverButton* btnOpen = nullptr;
    CHoverButton* btnSave = nullptr;
    CHoverButton* btnSavePicture = nullptr;
    CColorLabel* inputPrompt = nullptr;
    CColorLabel* infoLabel = nullptr;

    // The control buildDialog asks the page for, or nullptr for one the toolkit makes itself.
    static QWidget* make(const res::ControlTemplate& control, QWidget* page);
    // Finds the built controls on the page and gives them their colours and tips; nothing that runs a
    // handler (texts, buddies, ranges) is set here.
    static ModifyControls bind(QWidget* page);

    // Where the grid's group box and the swatches stand, in page pixels. The grid is anchored in the
    // group box and keeps its size when the page is stretched; inset moves it to the middle of what its
    // box gained over the template's size.
    struct GridPlaces {
        editor::GridRect groupBox;
        editor::GridRect greySwatch;
        editor::GridRect blackSwatch;
        editor::GridPoint inset;
    };
    static GridPlaces gridPlaces(const QWidget* page, const res::DialogTemplate& dialog,
                                 const BuiltDialog& built);
};

} // namespace quillet
