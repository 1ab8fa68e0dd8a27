/*
 * Checks CHoverButton by its painted pixels and by how it handles focus, mouse and tooltip events.
 * A test builds a button with makeButton, brings it into a state through setters or sent events,
 * grabs it into an image and compares single pixels or the bounding box of one colour with values
 * worked out by hand. Tests that depend on the active focus show their dialog with showActive
 * first, since a widget has the application's focus only in an active window. The pixel values
 * hold only under the probe palette and the unsmoothed font set before the tests run.
 */
#include "CHoverButton.h"
#include "PixelProbe.h"
#include "TipText.h"
#include "UiTestMain.h"

#include <QDialog>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

namespace quillet::test {

namespace {

// The two blues differ only in red, 176 against 160, which is enough because the pixels are
// compared exactly.
constexpr ColorRef kNormalFace = rgb(176, 196, 236);
constexpr ColorRef kFocusFace = rgb(160, 196, 236);
constexpr ColorRef kHotFace = rgb(250, 250, 0);
constexpr ColorRef kHotText = rgb(200, 0, 0);
constexpr ColorRef kNormalText = rgb(0, 0, 200);
constexpr ColorRef kBlack = rgb(0, 0, 0);

// A button with the pages' setup (3-D look, blue pair) unless flat is asked for, and caption colours
// that can be told apart from everything else.
CHoverButton* makeButton(QWidget* parent, const QRect& geometry, const QString& caption = QString(),
                         bool flat = false) {
    // A parent given here owns the button. With a null parent the caller owns it, so those tests
    // put the result in a unique_ptr.
    auto* button = new CHoverButton(parent);
    button->setGeometry(geometry);
    button->setText(caption);
    button->SetStateColor(CHoverButton::HotFace, kHotFace, true);
    button->SetStateColor(CHoverButton::HotText, kHotText, true);
    button->SetStateColor(CHoverButton::NormalFace, kNormalFace, true);
    button->SetStateColor(CHoverButton::NormalText, kNormalText, true);
    // FocusText is the one slot left alone here. It keeps the palette's text colour, which
    // colourSlots expects in its last slot.
    button->SetStateColor(CHoverButton::FocusFace, kFocusFace, true);
    button->EnableFlatLook(flat, true);
    return button;
}

// Returns false when the window does not become active in time. The result is handed back rather
// than checked here because a failed QVERIFY returns only from the function it stands in, and the
// test would carry on.
bool showActive(QWidget& window) {
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

// Drops the two outer pixels on each side, where the raised edge is drawn. Without this a search
// for kShadow or kHighlight would find the edge instead of the caption: an 80 by 30 image leaves
// the 76 by 26 area that starts at (2, 2).
QRect inner(const QImage& image) {
    return image.rect().adjusted(2, 2, -2, -2);
}

// Sends the event straight to the widget, so the real pointer does not matter and pos may lie
// outside the widget. The argument buttons holds what is still down after the event, and button is
// the one that caused it: a left release passes NoButton and then LeftButton, a plain move
// NoButton for both.
void sendMouse(QWidget& widget, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons,
               Qt::MouseButton button = Qt::NoButton) {
    QMouseEvent event(type, pos, widget.mapTo(widget.window(), pos), widget.mapToGlobal(pos), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

} // namespace

// No slot keeps a widget for another: dialogs live on the stack and own their children, and
// parentless buttons sit on the stack or in a unique_ptr.
class HoverButtonTest : public QObject {
    Q_OBJECT

private slots:
    void colourSlots() {
        QDialog dialog;
        dialog.resize(200, 100);
        CHoverButton* button = makeButton(&dialog, QRect(10, 10, 80, 30), QStringLiteral("确定"));
        QVERIFY(showActive(dialog));
        button->setFocus();
        // Taken with the focus on the button, so that a later change of FocusText would show up in
        // the comparison if it were drawn.
        const QImage before = grabImage(*button);

        // Slots run from 0 to 5. A number on either side of that range returns 3 and must leave
        // all six colours as they were, which the loop below checks; an accepted slot returns 0.
        QCOMPARE(button->SetStateColor(6, rgb(1, 2, 3), true), 3);
        QCOMPARE(button->SetStateColor(255, rgb(1, 2, 3), true), 3);
        QCOMPARE(button->SetStateColor(-1, rgb(1, 2, 3), true), 3);
        const ColorRef expected[] = {kHotFace, kHotText, kNormalFace, kNormalText, kFocusFace, kText};
        for (int slot = 0; slot < 6; ++slot) {
            QCOMPARE(button->stateColor(slot), expected[slot]);
        }
        // FocusText is kept but not drawn, not even on the focused button.
        QCOMPARE(button->SetStateColor(CHoverButton::FocusText, rgb(1, 2, 3), true), 0);
        QCOMPARE(button->stateColor(CHoverButton::FocusText), rgb(1, 2, 3));
        QCOMPARE(grabImage(*button), before);
        // Without this, two images with no caption at all would also have compared equal. It also
        // shows that the focused button draws its caption in the NormalText colour.
        QVERIFY(!boxOf(before, kNormalText, inner(before)).isEmpty());
    }

    void slotDefaultsComeFromThePalette() {
        CHoverButton button;
        const ColorRef expected[] = {kFace, kText, kFace, kText, kFace, kText};
        for (int slot = 0; slot < 6; ++slot) {
            QCOMPARE(button.stateColor(slot), expected[slot]);
        }
        // Flat is the state a new button starts in, so makeButton has to switch it off to get the
        // 3-D look.
        QVERIFY(button.isFlatLook());
    }

    void raisedEdges_data() {
        QTest::addColumn<bool>("framed");
        QTest::addColumn<QPoint>("pixel");
        // The rows cast their colours to quint32 because QFETCH must read a column back with the
        // type it was declared with.
        QTest::addColumn<quint32>("color");
        // Unframed: L, T = 0 and R, B = 40, 20. Framed: the same one pixel further in.
        for (bool framed : {false, true}) {
            // The offset o is the width of the black frame, and r and b lie one past the last
            // pixel of the body. Framed gives o = 1, r = 39 and b = 19, so the top-right pixel is
            // (38, 1) and the last face pixel is (36, 16); unframed they are (39, 0) and (37, 17).
            const int o = framed ? 1 : 0;
            const int r = 40 - o;
            const int b = 20 - o;
            const char* look = framed ? "framed" : "plain";
            QTest::addRow("%s top-left", look) << framed << QPoint(o, o) << quint32(kHighlight);
            QTest::addRow("%s left", look) << framed << QPoint(o, 8) << quint32(kHighlight);
            QTest::addRow("%s top", look) << framed << QPoint(20, o) << quint32(kHighlight);
            QTest::addRow("%s top row ends at R-2", look)
                << framed << QPoint(r - 2, o) << quint32(kHighlight);
            // The top-right and bottom-left corners belong to the dark sides, so the light row
            // ends one pixel earlier. The inner edge shares its corners out in the same way.
            QTest::addRow("%s top-right", look) << framed << QPoint(r - 1, o) << quint32(kDarkShadow);
            QTest::addRow("%s bottom-left", look) << framed << QPoint(o, b - 1) << quint32(kDarkShadow);
            QTest::addRow("%s bottom-right", look) << framed << QPoint(r - 1, b - 1) << quint32(kDarkShadow);
            QTest::addRow("%s inner top-left", look) << framed << QPoint(o + 1, o + 1) << quint32(kLight);
            QTest::addRow("%s inner left", look) << framed << QPoint(o + 1, 8) << quint32(kLight);
            QTest::addRow("%s inner top", look) << framed << QPoint(20, o + 1) << quint32(kLight);
            QTest::addRow("%s inner top-right", look) << framed << QPoint(r - 2, o + 1) << quint32(kShadow);
            QTest::addRow("%s inner bottom-left", look) << framed << QPoint(o + 1, b - 2) << quint32(kShadow);
            QTest::addRow("%s inner bottom", look) << framed << QPoint(20, b - 2) << quint32(kShadow);
            QTest::addRow("%s inner right", look) << framed << QPoint(r - 2, 8) << quint32(kShadow);
            QTest::addRow("%s face", look) << framed << QPoint(o + 2, o + 2) << quint32(kNormalFace);
            QTest::addRow("%s face bottom-right", look)
                << framed << QPoint(r - 3, b - 3) << quint32(kNormalFace);
            if (framed) {
                QTest::addRow("frame top-left") << framed << QPoint(0, 0) << quint32(kBlack);
                QTest::addRow("frame bottom-right") << framed << QPoint(39, 19) << quint32(kBlack);
                QTest::addRow("frame right") << framed << QPoint(39, 8) << quint32(kBlack);
            }
        }
    }
    void raisedEdges() {
        QFETCH(bool, framed);
        QFETCH(QPoint, pixel);
        QFETCH(quint32, color);
        // The button has no parent and never gets the focus, so a black frame can come only from
        // its default status.
        std::unique_ptr<CHoverButton> button(makeButton(nullptr, QRect(0, 0, 40, 20)));
        // Outside a dialog the default status stays where it is put.
        button->setDefault(framed);
        QCOMPARE(colorAt(grabImage(*button), pixel.x(), pixel.y()), color);
    }

    void focusedButtonShowsFrameFaceAndDottedRectangle() {
        QDialog dialog;
        dialog.resize(200, 100);
        CHoverButton* button = makeButton(&dialog, QRect(10, 10, 60, 24));
        QVERIFY(showActive(dialog));
        button->setFocus();
        QVERIFY(button->hasFocus());
        const QImage image = grabImage(*button);
        QCOMPARE(colorAt(image, 0, 0), kBlack);
        QCOMPARE(colorAt(image, 30, 12), kFocusFace);
        // The dotted rectangle lies 3 pixels inside the framed body (1, 1)-(59, 23): (4, 4)-(56, 20).
        QCOMPARE(colorAt(image, 4, 4), inverted(kFocusFace));
        // On the outline a pixel is inverted when x + y is even: (4, 4) and (6, 4) are, (5, 4) is
        // not. At the far corner (55, 19) adds up to 74 and is inverted, while (55, 18) adds up to
        // 73 and is plain.
        QCOMPARE(colorAt(image, 5, 4), kFocusFace);
        QCOMPARE(colorAt(image, 6, 4), inverted(kFocusFace));
        QCOMPARE(colorAt(image, 4, 5), kFocusFace);
        QCOMPARE(colorAt(image, 4, 6), inverted(kFocusFace));
        QCOMPARE(colorAt(image, 55, 19), inverted(kFocusFace));
        QCOMPARE(colorAt(image, 55, 18), kFocusFace);
        QCOMPARE(colorAt(image, 3, 3), kFocusFace);
        // The right and bottom bounds are exclusive, so (56, 20) is already outside the dotted
        // rectangle. The next pixel, (5, 5), has an even sum but lies inside the outline, where
        // nothing is dotted.
        QCOMPARE(colorAt(image, 56, 20), kFocusFace);
        QCOMPARE(colorAt(image, 5, 5), kFocusFace);
    }

    void frameFollowsTheFocusLikeTheDefaultButton() {
        QDialog dialog;
        dialog.resize(300, 100);
        auto* edit = new QLineEdit(&dialog);
        edit->setGeometry(10, 10, 80, 24);
        CHoverButton* first = makeButton(&dialog, QRect(100, 10, 60, 24));
        CHoverButton* second = makeButton(&dialog, QRect(170, 10, 60, 24));
        first->setDefault(true);
        QVERIFY(showActive(dialog));
        // The corner pixel tells the two states apart: black with the frame, the highlight of the
        // raised edge without it.
        const auto framed = [](CHoverButton* button) { return colorAt(grabImage(*button), 0, 0) == kBlack; };

        edit->setFocus();
        QVERIFY(framed(first));
        QVERIFY(!framed(second));
        second->setFocus();
        QVERIFY(!framed(first));
        QVERIFY(framed(second));
        first->setFocus();
        QVERIFY(framed(first));
        QVERIFY(!framed(second));
        // From the second button the focus now goes straight to the edit. The frame must return to
        // the default button instead of staying with the button that had the focus last.
        second->setFocus();
        edit->setFocus();
        QVERIFY(framed(first));
        QVERIFY(!framed(second));
    }

    void pressedLook_data() {
        QTest::addColumn<bool>("flat");
        QTest::addColumn<bool>("toggle");
        QTest::newRow("3-D push button") << false << false;
        QTest::newRow("3-D toggle") << false << true;
        QTest::newRow("flat push button") << true << false;
    }
    void pressedLook() {
        QFETCH(bool, flat);
        QFETCH(bool, toggle);
        QDialog dialog;
        dialog.resize(200, 100);
        CHoverButton* button = makeButton(&dialog, QRect(10, 10, 80, 30), QStringLiteral("Go"), flat);
        button->setCheckable(toggle);
        QVERIFY(showActive(dialog));
        button->setFocus();
        // The caption's box before pressing is measured in the normal text colour. Pressing
        // changes the colour to HotText, so the box afterwards is searched for in that one.
        const QRect released = boxOf(grabImage(*button), kNormalText, QRect(0, 0, 80, 30));
        QVERIFY(!released.isEmpty());

        if (toggle) {
            button->setChecked(true);
        } else {
            button->setDown(true);
        }
        const QImage image = grabImage(*button);
        const QRect pressed = boxOf(image, kHotText, QRect(0, 0, 80, 30));
        QVERIFY(boxOf(image, kNormalText, QRect(0, 0, 80, 30)).isEmpty());
        // A pushed button moves its caption one pixel right and down, but a checked toggle leaves
        // it in place.
        QCOMPARE(pressed, toggle ? released : released.translated(1, 1));
        if (flat) {
            // Sunken edge on the whole button, no frame, no focus rectangle.
            QCOMPARE(colorAt(image, 0, 0), kShadow);
            QCOMPARE(colorAt(image, 78, 0), kShadow);
            // The corner belongs to the light right side, so the shadow row on top ends at x = 78.
            // The edge is one pixel wide, which puts the face at (1, 1).
            QCOMPARE(colorAt(image, 79, 0), kHighlight);
            QCOMPARE(colorAt(image, 79, 29), kHighlight);
            QCOMPARE(colorAt(image, 1, 1), kHotFace);
            QCOMPARE(colorAt(image, 4, 4), kHotFace);
        } else {
            // Black frame for the focus, then only a shadow-coloured frame around the face.
            QCOMPARE(colorAt(image, 0, 0), kBlack);
            for (QPoint p : {QPoint(1, 1), QPoint(78, 1), QPoint(1, 28), QPoint(78, 28), QPoint(40, 1)}) {
                QCOMPARE(colorAt(image, p.x(), p.y()), kShadow);
            }
            QCOMPARE(colorAt(image, 2, 2), kHotFace);
            QCOMPARE(colorAt(image, 77, 27), kHotFace);
            // The dotted rectangle stays where it is while the button is pressed and inverts the
            // hot face. The flat case reads the same pixel to show that it has no dots.
            QCOMPARE(colorAt(image, 4, 4), inverted(kHotFace));
        }
    }

    void disabledCaptionIsEmbossed() {
        std::unique_ptr<CHoverButton> button(
            makeButton(nullptr, QRect(0, 0, 80, 30), QStringLiteral("生成")));
        button->setEnabled(false);
        const QImage image = grabImage(*button);
        QVERIFY(boxOf(image, kNormalText, image.rect()).isEmpty());
        QVERIFY(boxOf(image, kHotText, image.rect()).isEmpty());
        // The raised edge uses these two colours as well, so only the inside of the button is
        // searched.
        const QRect shadow = boxOf(image, kShadow, inner(image));
        const QRect light = boxOf(image, kHighlight, inner(image));
        QVERIFY(!shadow.isEmpty());
        QVERIFY(!light.isEmpty());
        // The light copy of the caption lies one pixel right of and below the shadow copy, so its
        // last row and column stick out by exactly one. On the left only the order is checked,
        // since the overlapping copies can hide some of each other's pixels.
        QCOMPARE(light.bottomRight(), shadow.bottomRight() + QPoint(1, 1));
        QVERIFY(light.left() > shadow.left());
    }

    void captionIsCentredAsABlock() {
        std::unique_ptr<CHoverButton> wide(
            makeButton(nullptr, QRect(0, 0, 120, 40), QStringLiteral("保存为TXT")));
        const QRect line = boxOf(grabImage(*wide), kNormalText, QRect(0, 0, 120, 40));
        QVERIFY(!line.isEmpty());
        QVERIFY(qAbs(line.center().x() - 60) <= 1);
        // The box covers the inked pixels, not the full line height, so the vertical centre gets
        // more room than the horizontal one.
        QVERIFY(qAbs(line.center().y() - 20) <= 3);

        // Too wide for one line: wraps at the spaces, the block stays centred.
        const QString caption = QStringLiteral("Save the file");
        std::unique_ptr<CHoverButton> oneLine(makeButton(nullptr, QRect(0, 0, 200, 80), caption));
        std::unique_ptr<CHoverButton> narrow(makeButton(nullptr, QRect(0, 0, 60, 80), caption));
        const QRect single = boxOf(grabImage(*oneLine), kNormalText, QRect(0, 0, 200, 80));
        const QRect block = boxOf(grabImage(*narrow), kNormalText, QRect(0, 0, 60, 80));
        // Makes sure the caption really is too wide for the 60 pixel button, or the wrapping below
        // would not be tested.
        QVERIFY(single.width() > 60);
        QVERIFY(block.width() <= 60);
        QVERIFY(block.height() >= single.height() + QFontMetrics(narrow->font()).lineSpacing() - 2);
        QVERIFY(qAbs(block.center().x() - 30) <= 2);
        QVERIFY(qAbs(block.center().y() - 40) <= 3);
    }

    void ampersandUnderlinesInsteadOfShowing() {
        std::unique_ptr<CHoverButton> plain(
            makeButton(nullptr, QRect(0, 0, 100, 30), QStringLiteral("Save")));
        std::unique_ptr<CHoverButton> marked(
            makeButton(nullptr, QRect(0, 0, 100, 30), QStringLiteral("&Save")));
        const QRect plainBox = boxOf(grabImage(*plain), kNormalText, QRect(0, 0, 100, 30));
        const QRect markedBox = boxOf(grabImage(*marked), kNormalText, QRect(0, 0, 100, 30));
        QVERIFY(qAbs(markedBox.width() - plainBox.width()) <= 2);
        // No letter in Save reaches below the baseline, so a lower bottom edge means the underline
        // was drawn. An ampersand shown as a character would have failed the width check instead.
        QVERIFY(markedBox.bottom() > plainBox.bottom());
    }

    void emptyCaptionDrawsNoText() {
        std::unique_ptr<CHoverButton> button(makeButton(nullptr, QRect(0, 0, 40, 20)));
        const QImage image = grabImage(*button);
        QVERIFY(boxOf(image, kNormalText, image.rect()).isEmpty());
        QCOMPARE(colorAt(image, 0, 0), kHighlight);
        QCOMPARE(colorAt(image, 39, 19), kDarkShadow);
        // The two-pixel edge takes 4 from each dimension, so a 40 by 20 button leaves a face of 36
        // by 16.
        QCOMPARE(boxOf(image, kNormalFace, image.rect()), QRect(2, 2, 36, 16));
    }

    // Tab order: before, button, skipped widgets, after; the focus goes to the next tab stop after the
    // button within its parent, wherever it was.
    void disablingMovesTheFocusPastTheButton() {
        QDialog dialog;
        dialog.resize(400, 200);
        auto* before = new QLineEdit(&dialog);
        CHoverButton* button = makeButton(&dialog, QRect(0, 30, 60, 24));
        auto* disabled = new QLineEdit(&dialog);
        disabled->setEnabled(false);
        auto* hidden = new QLineEdit(&dialog);
        hidden->hide();
        auto* label = new QLabel(QStringLiteral("label"), &dialog);
        auto* after = new QLineEdit(&dialog);
        after->move(0, 60);
        QVERIFY(showActive(dialog));
        Q_UNUSED(label);

        before->setFocus();
        // The focus is on before, not on the button, and still moves to the tab stop that follows
        // the button. The disabled edit, the hidden edit and the label, which takes no focus by
        // default, are passed over.
        button->setEnabled(false);
        QCOMPARE(QApplication::focusWidget(), after);

        button->setEnabled(true);
        button->setFocus();
        button->setEnabled(false);
        QCOMPARE(QApplication::focusWidget(), after);

        // Past the last tab stop the search wraps to the first.
        button->setEnabled(true);
        // The focus is still on after from the last step. Disabling it makes Qt move the focus
        // away, so after no longer holds it when it stops being a tab stop.
        after->setEnabled(false);
        after->setEnabled(true);
        after->setFocusPolicy(Qt::NoFocus);
        button->setEnabled(false);
        QCOMPARE(QApplication::focusWidget(), before);
    }

    void focusStaysInTheButtonsParent() {
        QDialog dialog;
        dialog.resize(400, 200);
        auto* outside = new QLineEdit(&dialog);
        auto* page = new QWidget(&dialog);
        page->setGeometry(0, 40, 300, 100);
        auto* pageEdit = new QLineEdit(page);
        CHoverButton* button = makeButton(page, QRect(0, 30, 60, 24));
        auto* outsideAfter = new QLineEdit(&dialog);
        outsideAfter->move(0, 150);
        QVERIFY(showActive(dialog));

        outside->setFocus();
        button->setEnabled(false);
        // The search covers only the page, where the button comes last, so it wraps round to
        // pageEdit. The next edit in the dialog, outsideAfter, must not get the focus.
        QCOMPARE(QApplication::focusWidget(), pageEdit);

        // No other tab stop in the parent: the parent itself takes the focus.
        button->setEnabled(true);
        pageEdit->setEnabled(false);
        outsideAfter->setFocus();
        button->setEnabled(false);
        // A plain QWidget is no tab stop, but setFocus works whatever the focus policy is, so the
        // page can still take the focus.
        QCOMPARE(dialog.focusWidget(), page);
    }

    void disablingBeforeTheWindowShowsKeepsTheFocus() {
        QDialog dialog;
        auto* first = new QLineEdit(&dialog);
        CHoverButton* button = makeButton(&dialog, QRect(0, 30, 60, 24));
        // This edit follows the button in the tab order. It would be the one to get the focus if
        // disabling moved it before the window is shown.
        new QLineEdit(&dialog);
        first->setFocus();
        button->setEnabled(false);
        // Before the window is active no widget has the application's focus, so the dialog's own
        // record is read.
        QCOMPARE(dialog.focusWidget(), first);
    }

    void clicksTakeTheFocusAndDoubleClicksCountTwice() {
        QDialog dialog;
        dialog.resize(200, 100);
        auto* edit = new QLineEdit(&dialog);
        CHoverButton* button = makeButton(&dialog, QRect(10, 40, 60, 24), QStringLiteral("下一个"));
        QVERIFY(showActive(dialog));
        edit->setFocus();
        QSignalSpy clicks(button, &QAbstractButton::clicked);
        bool focusedWhenClicked = false;
        // The focus is recorded while the signal is being delivered, because handlers must already
        // find it on the button. It starts on the edit, and click() on a plain Qt button would not
        // move it.
        connect(button, &QAbstractButton::clicked, &dialog, [&] { focusedWhenClicked = button->hasFocus(); });

        button->click();
        QCOMPARE(clicks.count(), 1);
        QVERIFY(focusedWhenClicked);

        const QPoint centre = button->rect().center();
        sendMouse(*button, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
        sendMouse(*button, QEvent::MouseButtonRelease, centre, Qt::NoButton, Qt::LeftButton);
        // Qt replaces the second press of a double click with this event. It has to count as a
        // press of its own: one click() call, one press and release and one double click with its
        // release make 3.
        sendMouse(*button, QEvent::MouseButtonDblClick, centre, Qt::LeftButton, Qt::LeftButton);
        sendMouse(*button, QEvent::MouseButtonRelease, centre, Qt::NoButton, Qt::LeftButton);
        QCOMPARE(clicks.count(), 3);
    }

    void hoverTip() {
        QDialog dialog;
        dialog.resize(200, 100);
        CHoverButton* button = makeButton(&dialog, QRect(10, 10, 60, 24), QStringLiteral("保存"));
        QVERIFY(showActive(dialog));

        // An empty text does not fix the tip's rectangle, so the next call with a text still can.
        button->SetHoverTip(QString(), true);
        QVERIFY(button->hoverTipRect().isNull());
        QVERIFY(!button->isHoverTipActive());

        button->SetHoverTip(QStringLiteral("把修改写回字库"), true);
        QCOMPARE(button->hoverTipRect(), QRect(0, 0, 60, 24));
        // The rectangle is taken from the button's size at the first call with a text, 60 by 24.
        // Neither the new size nor the second text changes it, although the text itself is
        // replaced.
        button->resize(100, 40);
        button->SetHoverTip(QStringLiteral("保存当前字模"), true);
        QCOMPARE(button->hoverTipRect(), QRect(0, 0, 60, 24));
        QCOMPARE(button->hoverTip(), QStringLiteral("保存当前字模"));

        QHelpEvent inside(QEvent::ToolTip, QPoint(5, 5), button->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(button, &inside);
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("保存当前字模"));
        QToolTip::hideText();
        // hideText closes the tip after a short delay, so the test waits; otherwise the old tip
        // could be taken for a new one below. The point (80, 30) used next is inside the resized
        // 100 by 40 button but outside the 60 by 24 rectangle.
        QTRY_VERIFY(!QToolTip::isVisible());

        // Outside the rectangle fixed at the first call, or switched off: no tip.
        QHelpEvent outside(QEvent::ToolTip, QPoint(80, 30), button->mapToGlobal(QPoint(80, 30)));
        QApplication::sendEvent(button, &outside);
        QVERIFY(!QToolTip::isVisible());
        button->SetHoverTip(QStringLiteral("保存当前字模"), false);
        QApplication::sendEvent(button, &inside);
        QVERIFY(!QToolTip::isVisible());
    }

    void tipTextWrapsAt400Pixels() {
        const QFont font = QToolTip::font();
        const QFontMetrics metrics(font);
        const QString shortTip = QStringLiteral("打开字库文件");
        QCOMPARE(wrapTipText(shortTip, font), shortTip);

        const QString longTip = QStringLiteral("选择一个标准字库文件，程序只检查文件开头的两个字节，"
                                               "然后按输入框中的字符依次读出每个字符的字模并显示为数组文本");
        QVERIFY(metrics.horizontalAdvance(longTip) > 400);
        const QStringList lines = wrapTipText(longTip, font).split(QLatin1Char('\n'));
        QVERIFY(lines.size() >= 2);
        // Chinese text is broken between characters and loses nothing, so joining the lines
        // directly gives back the original. In the English text below the line break takes the
        // place of a space, so those lines are joined with one.
        QCOMPARE(lines.join(QString()), longTip);
        for (const QString& line : lines) {
            QVERIFY(metrics.horizontalAdvance(line) <= 400);
        }

        const QString words = QStringLiteral("Writes the glyph back into the library file at its own place, "
                                             "leaving every other record as it was");
        const QStringList wordLines = wrapTipText(words, font).split(QLatin1Char('\n'));
        QVERIFY(wordLines.size() >= 2);
        QCOMPARE(wordLines.join(QLatin1Char(' ')), words);
    }

    void flatLookHotState() {
        QDialog dialog;
        dialog.resize(200, 100);
        CHoverButton* button = makeButton(&dialog, QRect(10, 10, 60, 24), QString(), true);
        auto* edit = new QLineEdit(&dialog);
        edit->move(10, 50);
        QVERIFY(showActive(dialog));
        const QPoint centre = button->rect().center();
        const auto makeHot = [&] { sendMouse(*button, QEvent::MouseMove, centre, Qt::NoButton); };

        edit->setFocus();
        QImage image = grabImage(*button);
        // A flat button that is not hot has no edge, so the face reaches the corner. When hot it
        // gets a raised edge one pixel wide, light at the top left and shadow on the right.
        QCOMPARE(colorAt(image, 0, 0), kNormalFace);
        makeHot();
        QVERIFY(button->isHot());
        image = grabImage(*button);
        QCOMPARE(colorAt(image, 0, 0), kHighlight);
        QCOMPARE(colorAt(image, 59, 0), kShadow);
        QCOMPARE(colorAt(image, 59, 23), kShadow);
        QCOMPARE(colorAt(image, 1, 1), kHotFace);

        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button, &leave);
        QVERIFY(!button->isHot());

        makeHot();
        // A move to a point outside the button ends the hot state too, without any Leave event.
        sendMouse(*button, QEvent::MouseMove, QPoint(-5, 5), Qt::NoButton);
        QVERIFY(!button->isHot());

        // A drag that began elsewhere does not light it up.
        sendMouse(*button, QEvent::MouseMove, centre, Qt::LeftButton);
        QVERIFY(!button->isHot());

        makeHot();
        // Gives the button the focus only to take it away again, since losing the focus must end
        // the hot state.
        button->setFocus();
        edit->setFocus();
        QVERIFY(!button->isHot());

        makeHot();
        button->setEnabled(false);
        QVERIFY(!button->isHot());
        button->setEnabled(true);

        makeHot();
        QWidget other;
        // Another window becoming active must also end the hot state, with no mouse event reaching
        // the button.
        QVERIFY(showActive(other));
        QVERIFY(!button->isHot());
    }

    void threeDLookNeverTurnsHot() {
        std::unique_ptr<CHoverButton> button(makeButton(nullptr, QRect(0, 0, 60, 24)));
        sendMouse(*button, QEvent::MouseMove, QPoint(10, 10), Qt::NoButton);
        QVERIFY(!button->isHot());
        button->EnableFlatLook(true, true);
        sendMouse(*button, QEvent::MouseMove, QPoint(10, 10), Qt::NoButton);
        QVERIFY(button->isHot());
        button->EnableFlatLook(false, true);
        // Going back to the 3-D look must drop the hot state at once, as that look ignores moves
        // and nothing is sent here to clear it. The pixel (2, 2) below is the first one inside the
        // two-pixel edge and shows the normal face again.
        QVERIFY(!button->isHot());
        QCOMPARE(colorAt(grabImage(*button), 2, 2), kNormalFace);
    }
};

QUILLET_TEST_CLASS(HoverButtonTest);

} // namespace quillet::test

#include "HoverButtonTest.moc"
