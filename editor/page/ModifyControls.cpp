/*
 * Serves the page at three moments of its construction. While the dialog is being built, make
 * supplies the controls that need the program's own classes; afterwards bind finds the controls by
 * id and styles them, and gridPlaces measures where the grid and swatches ended up. The ids and
 * classes chosen in make have to agree with the types bind asks for, because bind uses the
 * pointers it finds without testing them.
 */
#include "ModifyControls.h"

#include "CColorLabel.h"
#include "CHoverButton.h"
#include "DialogBuilder.h"
#include "EtchedGroupBox.h"
#include "LineBreakKeys.h"
#include "ResourceIds.h"
#include "Skin.h"
#include "UpDownControl.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace quillet {

using namespace modify_ids;

namespace {

// The right and bottom edges are exclusive: left 10 and width 5 give right 15, where
// QRect::right() would say 14.
editor::GridRect toGridRect(const QRect& r) {
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// The grid frame's size at the dialog font's own units, the size the grid was laid out for.
QSize designFrameSize(const res::DialogTemplate& dialog, const BuiltDialog& built) {
    // Works from the template, not the built widget, so the result stays the same when the page is
    // stretched.
    for (const res::ControlTemplate& c : dialog.controls) {
        if (c.id == kIdGridFrame) {
            return built.designUnits.toPixels(c.x, c.y, c.width, c.height).size();
        }
    }
    return {};
}

} // namespace

// Group boxes are chosen by kind, whatever their id, and the rest by id. Each new control gets the
// page as its parent, which therefore owns it.
QWidget* ModifyControls::make(const res::ControlTemplate& c, QWidget* page) {
    if (c.kind == res::ControlKind::GroupBox) {
        return new EtchedGroupBox(page);
    }
    switch (c.id) {
    case kIdOpen:
    case kIdSave:
    case kIdSavePicture:
    case kIdPrev:
    case kIdNext: {
        auto* button = new CHoverButton(page);
        button->setText(QString::fromUtf8(c.text));
        return button;
    }
    case kIdInputPrompt:
    case kIdInfoLabel:
    case kIdShiftXCaption:
    case kIdShiftYCaption1:
    case kIdShiftYCaption2:
    case kIdShiftYCaption3: {
        auto* label = new CColorLabel(page);
        // Plain text keeps Qt from guessing that a caption is rich text and reading its characters
        // as markup.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        // The template's style decides only the horizontal alignment; the text starts at the top
        // either way.
        const bool centred = (c.style & res::Style::Centered) != 0;
        label->setAlignment((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
        label->setText(QString::fromUtf8(c.text));
        return label;
    }
    default:
        return nullptr;
    }
}

// Call this only once the dialog is built. The returned struct holds plain pointers to widgets
// that belong to the page, so it can be copied freely but must not be used after the page is gone.
ModifyControls ModifyControls::bind(QWidget* page) {
    ModifyControls c;
    c.textBox = findControl<QPlainTextEdit>(page, kIdTextBox);
    treatShiftEnterAsEnter(c.textBox);
    c.unicodeField = findControl<QLineEdit>(page, kIdCodeUnicode);
    c.gb2312Field = findControl<QLineEdit>(page, kIdCodeGb2312);
    c.characterBox = findControl<QLineEdit>(page, kIdCharacterBox);
    c.shiftX = findControl<UpDownControl>(page, kIdShiftX);
    c.shiftY = findControl<UpDownControl>(page, kIdShiftY);
    c.btnPrev = findControl<CHoverButton>(page, kIdPrev);
    c.btnNext = findControl<CHoverButton>(page, kIdNext);
    c.btnOpen = findControl<CHoverButton>(page, kIdOpen);
    c.btnSave = findControl<CHoverButton>(page, kIdSave);
    c.btnSavePicture = findControl<CHoverButton>(page, kIdSavePicture);
    c.shiftXBuddy = findControl<QLineEdit>(page, kIdShiftXBuddy);
    c.shiftYBuddy = findControl<QLineEdit>(page, kIdShiftYBuddy);
    c.unicodeMode = findControl<QRadioButton>(page, kIdUnicodeMode);
    c.gb2312Mode = findControl<QRadioButton>(page, kIdGb2312Mode);
    c.inputPrompt = findControl<CColorLabel>(page, kIdInputPrompt);
    c.infoLabel = findControl<CColorLabel>(page, kIdInfoLabel);
    // One row for each hover button, so that all get the same treatment; only the open button has
    // colours of its own. A further hover button needs a case in make, a lookup above and a row
    // here.
    const struct {
        CHoverButton* button;
        skin::ButtonColors colors;
        const char* tip;
    } buttons[] = {
        {c.btnOpen, skin::kOpenLibraryButton, skin::kOpenLibraryTip},
        {c.btnSave, skin::kButton, "保存对该字符点阵信息的修改!"},
        {c.btnPrev, skin::kButton, "取上一个字符!"},
        {c.btnNext, skin::kButton, "取下一个字符!!"},
        {c.btnSavePicture, skin::kButton, "把当前字符所在的256个字符保存为PNG图片!"},
    };
    for (const auto& b : buttons) {
        b.button->SetStateColor(CHoverButton::NormalFace, b.colors.face, true);
        b.button->SetStateColor(CHoverButton::FocusFace, b.colors.focusFace, true);
        b.button->EnableFlatLook(false, true);
        b.button->SetHoverTip(QString::fromUtf8(b.tip), true);
    }
    c.inputPrompt->SetForeColor(skin::kCaptionText);
    c.infoLabel->SetForeColor(skin::kLibraryLabelText);
    // The shift captions have no members in the struct: they are looked up just to be coloured.
    for (int id : {kIdShiftYCaption1, kIdShiftYCaption2, kIdShiftYCaption3, kIdShiftXCaption}) {
        findControl<CColorLabel>(page, id)->SetForeColor(skin::kCaptionText);
    }
    return c;
}

// The result is a snapshot of the current geometry, so it has to be taken again after the page's
// layout changes.
ModifyControls::GridPlaces ModifyControls::gridPlaces(const QWidget* page, const res::DialogTemplate& dialog,
                                                      const BuiltDialog& built) {
    const QRect frame = findControl(page, kIdGridFrame)->geometry();
    const QSize designFrame = designFrameSize(dialog, built);
    // The inset is half of what the frame gained: 300 wide against a design width of 260 gives 20.
    // A frame smaller than its design size gives 0, not a negative shift.
    return {toGridRect(frame),
            toGridRect(findControl(page, kIdGreySwatch)->geometry()),
            toGridRect(findControl(page, kIdBlackSwatch)->geometry()),
            {std::max(0, (frame.width() - designFrame.width()) / 2),
             std::max(0, (frame.height() - designFrame.height()) / 2)}};
}

} // namespace quillet
