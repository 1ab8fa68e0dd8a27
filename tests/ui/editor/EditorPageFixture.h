#pragma once

// What the editor page's widget tests share: a page with its scripted prompter (PageUnderTest), the same
// page shown, active and editing the glyph of 'A' in a library of its own (EditingPage), the page's
// colours, and libraries and records written on demand.

#include "CColorLabel.h"
#include "CHoverButton.h"
#include "CModifyDlg.h"
#include "DialogBuilder.h"
#include "DotGridView.h"
#include "FakePrompter.h"
#include "Rasteriser.h"
#include "ResourceIds.h"
#include "TestFiles.h"
#include "TestLibrary.h"
#include "UiTestMain.h"
#include "UpDownControl.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>

#include <memory>

namespace quillet::test::page {

using namespace quillet::modify_ids;

inline const QColor kInteriorBlue(108, 197, 249);
inline const QColor kLineGreen(87, 119, 39);
inline const QColor kRed(255, 0, 0);
inline const QColor kBlack(0, 0, 0);
inline const QColor kWhite(255, 255, 255);

inline const QString kChooseLibrary = QStringLiteral("请选择UNICODE标准字库");

// A page with its scripted prompter, shown as a window of its own so that mouse events can also go
// through the window system (and its implicit mouse grab).
struct PageUnderTest {
    FakePrompter prompter;
    std::unique_ptr<CModifyDlg> page = std::make_unique<CModifyDlg>(prompter);

    template <typename T = QWidget> T* control(int id) const { return findControl<T>(page.get(), id); }
    QLineEdit* edit(int id) const { return control<QLineEdit>(id); }
    const editor::DotGrid& grid() const { return page->gridController().grid(); }
    void click(int id) const { control<QPushButton>(id)->click(); }

    void open(const std::filesystem::path& path) {
        prompter.openAnswers.enqueue(QString::fromStdString(path.string()));
        click(kIdOpen);
    }
    void typeUnicode(const QString& code) {
        edit(kIdCodeUnicode)->clear();
        QTest::keyClicks(edit(kIdCodeUnicode), code);
    }

    // The group box interior the grid is anchored in, and the centre of a cell of the current grid.
    QPoint interiorCorner() const {
        const QRect box = control(kIdGridFrame)->geometry();
        return box.topLeft() + QPoint(2, 9);
    }
    QPoint gridOrigin() const {
        const int margin = grid().gridMargin();
        return interiorCorner() + QPoint(margin, margin);
    }
    QPoint cellCentre(int row, int column) const {
        const int cell = static_cast<int>(grid().cellSize());
        return gridOrigin() + QPoint(column * cell + cell / 2, row * cell + cell / 2);
    }

    QImage grab() const { return page->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    int inkCount() const { return page->document().glyph().inkCount(); }
};

inline QColor pixel(const QImage& image, QPoint p) {
    return QColor(image.pixel(p));
}

inline std::filesystem::path writeLibrary(const TempDir& dir, const std::string& name,
                                          const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path path = dir / name;
    test::writeBytes(path, bytes);
    return path;
}

// A record with ink at the given (row, column) dots.
inline std::vector<std::uint8_t> recordWith(int width, int height,
                                            std::initializer_list<std::pair<int, int>> dots) {
    GlyphBitmap glyph(width, height);
    for (auto [row, column] : dots) {
        glyph.setDot(column, row, true);
    }
    return {glyph.bytes().begin(), glyph.bytes().end()};
}

// A 16 × 16 library in which record k has a single dot, at row k % 16 and column (k / 16) % 16, so
// that the dot shown tells which record was loaded.
inline std::vector<std::uint8_t> markedLibrary() {
    std::vector<std::uint8_t> bytes = test::makeLibrary(16, 16);
    for (std::uint32_t code = 0; code < kGlyphCount; ++code) {
        const auto record =
            recordWith(16, 16, {{static_cast<int>(code % 16), static_cast<int>(code / 16 % 16)}});
        std::copy(record.begin(), record.end(),
                  bytes.begin() + static_cast<std::ptrdiff_t>(kHeaderSize + code * 32));
    }
    return bytes;
}

inline bool showsMarkOf(const CModifyDlg& page, std::uint16_t code) {
    return page.document().dot(code % 16, code / 16 % 16);
}

// True when a visible control paints over point p of the page. A group box only draws its frame, so
// it covers only the pixels along its edges (a little more at the top, where a caption would go). The
// grid view, under all of them, is what paints the grid.
inline bool coveredByControl(const QWidget& page, QPoint p) {
    for (QWidget* child : page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<DotGridView*>(child) || !child->isVisibleTo(&page) ||
            !child->geometry().contains(p)) {
            continue;
        }
        if (!qobject_cast<QGroupBox*>(child) || !child->geometry().adjusted(4, 16, -4, -4).contains(p)) {
            return true;
        }
    }
    return false;
}

// A shown, active page with a library of width × height open and the glyph of 'A' loaded.
struct EditingPage : PageUnderTest {
    TempDir dir;
    std::filesystem::path path;
    std::vector<std::uint8_t> bytes;

    explicit EditingPage(int width = 16, int height = 16) {
        bytes = test::makeLibrary(width, height);
        path = dir / "lib.bin";
        test::writeBytes(path, bytes);
        page->show();
        page->activateWindow();
        if (!QTest::qWaitForWindowActive(page.get())) {
            qFatal("the page did not become active");
        }
        prompter.openAnswers.enqueue(QString::fromStdString(path.string()));
        findControl<QPushButton>(page.get(), kIdOpen)->click();
        QLineEdit* code = findControl<QLineEdit>(page.get(), kIdCodeUnicode);
        code->clear();
        QTest::keyClicks(code, QStringLiteral("41"));
        prompter.clear();
    }

    const editor::GlyphDocument& doc() const { return page->document(); }
    QWindow* window() const { return page->windowHandle(); }
    QString saveCaption() const { return findControl<QPushButton>(page.get(), kIdSave)->text(); }

    // A click on the grid: paints with the ink tool and gives the grid the focus.
    void clickCell(int row, int column) const {
        QTest::mouseClick(window(), Qt::LeftButton, {}, cellCentre(row, column));
    }
    void key(int key, Qt::KeyboardModifiers modifiers = {}) const {
        QTest::keyClick(page.get(), static_cast<Qt::Key>(key), modifiers);
    }
    // Opens the grid's context menu at a point of the page and triggers one of its actions.
    QMenu* openMenuAt(QPoint at) const {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, page->mapToGlobal(at));
        QApplication::sendEvent(page.get(), &event);
        return page->gridMenu()->isVisible() ? page->gridMenu() : nullptr;
    }
    QAction* menuAction(const char* name) const {
        return page->gridMenu()->findChild<QAction*>(QString::fromLatin1(name));
    }
    bool triggerFromMenu(const char* name) const {
        QMenu* menu = openMenuAt(cellCentre(1, 1));
        QAction* action = menuAction(name);
        if (menu == nullptr || action == nullptr || !action->isEnabled()) {
            if (menu != nullptr) {
                menu->close();
            }
            return false;
        }
        action->trigger();
        menu->close();
        return true;
    }
    std::string drawing() const {
        const GlyphBitmap& glyph = doc().glyph();
        std::string text;
        for (int r = 0; r < glyph.height(); ++r) {
            text += drawingRow(glyph, r) + '\n';
        }
        return text;
    }
};

inline void sendCtrlWheel(QWidget* to, QPoint at, int delta) {
    QWheelEvent event(at, to->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(to, &event);
}

inline void saveScreenshot(const QImage& image, const char* name) {
    const QByteArray dir = qgetenv("QUILLET_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QVERIFY(image.save(QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromLatin1(name))));
    }
}

} // namespace quillet::test::page
