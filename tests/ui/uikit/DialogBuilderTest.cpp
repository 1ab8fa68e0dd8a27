/*
 * Checks how dialog templates become Qt widgets, then how an up-down control drives its line edit
 * and how filter strings become Qt name filters. The dialog tests build real templates into a
 * fresh host widget and look the controls up again by id, so they cover buildDialog and
 * findControl together. Hosts are never shown, so the checks rest on geometry, attributes and
 * properties rather than on anything painted. Each test makes its own widgets, and no state passes
 * from one to the next.
 */
#include "DialogBuilder.h"
#include "FakePrompter.h"
#include "QtPrompter.h"
#include "ResourceIds.h"
#include "UiTestMain.h"
#include "UpDownControl.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace quillet;

class DialogBuilderTest : public QObject {
    Q_OBJECT
private slots:
    void convertsDialogUnitsLikeTheClassicRule();
    void everyControlIsFoundByItsId();
    void staticsLetClicksThroughAndStayBehind();
    void factoryMakesCustomControls();
    void stretchedDialogFillsItsAreaInProportion();
    void upDownStepsFromTheBuddyAndStopsAtTheRange();
    void upDownArrowKeysInTheBuddy();
    void fileFiltersKeepTheirDisplayText();
};

void DialogBuilderTest::convertsDialogUnitsLikeTheClassicRule() {
    DialogUnits units{6, 13};
    QCOMPARE(units.toPixelsX(4), 6);
    QCOMPARE(units.toPixelsY(8), 13);
    QCOMPARE(units.toPixelsX(391), 587); // 391 × 6 / 4 = 586.5, rounded up
    // Each value is rounded by itself: y is 6 × 13 / 8 = 9.75, giving 10, and the width is 73 × 6
    // / 4 = 109.5, giving 110.
    QCOMPARE(units.toPixels(10, 6, 73, 72), QRect(15, 10, 110, 117));
    const DialogUnits fromFont = dialogUnitsFor(dialogFont(9));
    // Only the relation is checked, since the measured pixels depend on the fonts installed.
    QVERIFY(fromFont.baseX > 0 && fromFont.baseY > fromFont.baseX);
}

void DialogBuilderTest::everyControlIsFoundByItsId() {
    for (int id : {res::kAboutDialog, res::kMainDialog, res::kPickUpDialog, res::kModifyDialog}) {
        const res::DialogTemplate* dialog = res::findDialogTemplate(id);
        QVERIFY(dialog);
        QWidget host;
        const BuiltDialog built = buildDialog(*dialog, &host);
        QCOMPARE(host.size(), built.size);
        for (const res::ControlTemplate& c : dialog->controls) {
            // Controls without an id all carry the same value, so a lookup cannot tell them apart.
            if (c.id == res::kNoId) {
                continue;
            }
            QWidget* control = findControl(&host, c.id);
            QVERIFY2(control, qPrintable(QStringLiteral("template %1 control %2").arg(id).arg(c.id)));
            QCOMPARE(controlId(control), c.id);
            // The host is never shown, so isVisible() would be false for every control;
            // isVisibleTo tells whether the control would appear with its host.
            QCOMPARE(control->isVisibleTo(&host), (c.style & res::Style::Hidden) == 0);
        }
    }
    QVERIFY(!res::findDialogTemplate(1));
}

void DialogBuilderTest::staticsLetClicksThroughAndStayBehind() {
    QWidget host;
    buildDialog(*res::findDialogTemplate(res::kModifyDialog), &host);
    auto* frame = findControl<QGroupBox>(&host, modify_ids::kIdGridFrame);
    QVERIFY(frame);
    QVERIFY(frame->testAttribute(Qt::WA_TransparentForMouseEvents));
    auto* swatch = findControl<QLabel>(&host, modify_ids::kIdBlackSwatch);
    QVERIFY(swatch);
    QCOMPARE(swatch->size(), QSize(33 + 2, 28 + 2)); // the picture's own size plus its edge
    // The code-row group box comes after the radio button in the template, yet must not cover it.
    auto* radio = findControl(&host, modify_ids::kIdUnicodeMode);
    // buildDialog lowers the statics only after every control exists, so a later group box still
    // ends up behind the button.
    QCOMPARE(host.childAt(radio->geometry().center()), radio);
}

void DialogBuilderTest::factoryMakesCustomControls() {
    QWidget host;
    buildDialog(*res::findDialogTemplate(res::kMainDialog), &host,
                [](const res::ControlTemplate& c, QWidget* parent) -> QWidget* {
                    if (c.id == main_ids::kIdChooseFont) {
                        auto* label = new QLabel(QStringLiteral("custom"), parent);
                        return label;
                    }
                    // Null hands the control back to buildDialog, which then makes the standard
                    // widget for its kind.
                    return nullptr;
                });
    // The factory sets no id itself; buildDialog stamps it on whatever widget it gets back, so the
    // lookup works for custom controls too.
    auto* custom = findControl<QLabel>(&host, main_ids::kIdChooseFont);
    QVERIFY(custom);
    QCOMPARE(custom->text(), QStringLiteral("custom"));
    QVERIFY(findControl<QPushButton>(&host, main_ids::kIdGenerate));
}

void DialogBuilderTest::stretchedDialogFillsItsAreaInProportion() {
    const res::DialogTemplate& dialog = *res::findDialogTemplate(res::kModifyDialog);
    QWidget plain;
    const BuiltDialog design = buildDialog(dialog, &plain);
    QWidget stretched;
    const QSize area(design.size.width() * 3 / 2, design.size.height() * 5 / 4);
    const BuiltDialog built = buildDialog(dialog, &stretched, {}, area);
    QCOMPARE(built.size, area);
    QCOMPARE(stretched.size(), area);
    // The font's own units stay unstretched in designUnits; picture sizes are scaled by the ratio
    // of the two.
    QCOMPARE(built.designUnits.baseX, design.units.baseX);
    // Every control keeps its place relative to the dialog: 1.5 times as far right, 1.25 times as far down.
    for (const res::ControlTemplate& c : dialog.controls) {
        if (c.id == res::kNoId || c.kind == res::ControlKind::Bitmap) {
            continue;
        }
        const QRect before = findControl(&plain, c.id)->geometry();
        const QRect after = findControl(&stretched, c.id)->geometry();
        // One pixel of slack covers separate rounding: a left edge of 5 gives 7 here by integer
        // division, while 7.5 rounds to 8.
        QVERIFY2(qAbs(after.left() - before.left() * 3 / 2) <= 1 &&
                     qAbs(after.top() - before.top() * 5 / 4) <= 1,
                 qPrintable(QString::number(c.id)));
    }
    // Pictures stretch with the dialog rather than keep their image's size.
    auto* swatch = findControl<QLabel>(&stretched, modify_ids::kIdBlackSwatch);
    QVERIFY(swatch->hasScaledContents());
    // Only the image stretches, not its edge: 49.5 rounds to 50, plus 2 makes 52.
    QCOMPARE(swatch->width(), qRound(33 * 1.5) + 2);
    // An area no larger than the template changes nothing.
    QWidget small;
    // Each axis stretches only when the area exceeds the design size there, so half the size
    // leaves both units alone.
    QCOMPARE(buildDialog(dialog, &small, {}, design.size / 2).size, design.size);
}

void DialogBuilderTest::upDownStepsFromTheBuddyAndStopsAtTheRange() {
    QLineEdit buddy;
    UpDownControl upDown(UpDownControl::Orientation::Vertical);
    QSignalSpy texts(&buddy, &QLineEdit::textChanged);
    upDown.SetBuddy(&buddy);
    upDown.SetRange(-6, 64);
    upDown.SetPos(0);
    QCOMPARE(buddy.text(), QStringLiteral("0"));
    // Typed text bypasses SetPos, so the step must start from the buddy's 63; counting on from the
    // last set position, 0, would give 1.
    buddy.setText(QStringLiteral("63"));
    upDown.step(+1);
    QCOMPARE(buddy.text(), QStringLiteral("64"));
    const int changes = texts.count();
    upDown.step(+1); // at the end of the range: nothing is written
    QCOMPARE(texts.count(), changes);
    QCOMPARE(upDown.GetPos(), 64);
    QTest::mouseClick(upDown.decreaseButton(), Qt::LeftButton);
    QCOMPARE(buddy.text(), QStringLiteral("63"));
}

void DialogBuilderTest::upDownArrowKeysInTheBuddy() {
    QLineEdit buddy;
    UpDownControl upDown(UpDownControl::Orientation::Horizontal);
    upDown.SetBuddy(&buddy);
    upDown.SetRange(-1, 1);
    upDown.SetPos(0);
    // The keys go to the line edit, not to the control, which has to pick them up from its buddy.
    // The value runs 0, 1, 0, -1 and ends on the lower limit.
    QTest::keyClick(&buddy, Qt::Key_Right);
    QCOMPARE(buddy.text(), QStringLiteral("1"));
    QTest::keyClick(&buddy, Qt::Key_Left);
    QTest::keyClick(&buddy, Qt::Key_Left);
    QCOMPARE(buddy.text(), QStringLiteral("-1"));
}

void DialogBuilderTest::fileFiltersKeepTheirDisplayText() {
    // The text already shows a pattern in parentheses, so it stays as written, capital B included,
    // though the pattern after the bar is lower case.
    QCOMPARE(toQtFileFilters(QStringLiteral("字库文件 (*.Bin)|*.bin|所有文件 (*.*)|*.*||")),
             QStringList({QStringLiteral("字库文件 (*.Bin)"), QStringLiteral("所有文件 (*.*)")}));
    // A name without parentheses gets its pattern appended.
    QCOMPARE(toQtFileFilters(QStringLiteral("点阵|*.txt||")), QStringList({QStringLiteral("点阵 (*.txt)")}));
}

QUILLET_TEST_CLASS(DialogBuilderTest);

#include "DialogBuilderTest.moc"
