#include "CColorLabel.h"
#include "CHoverButton.h"
#include "CModifyDlg.h"
#include "DialogBuilder.h"
#include "DotGridView.h"
#include "FakePrompter.h"
#include "ResourceIds.h"
#include "TestFiles.h"
#include "TestLibrary.h"
#include "UiTestMain.h"
#include "UpDownControl.h"

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace quillet;
using namespace quillet::modify_ids;
using quillet::test::FakePrompter;
using quillet::test::TempDir;

namespace {

const QColor kInteriorBlue(108, 197, 249);
const QColor kLineGreen(87, 119, 39);
const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);

const QString kChooseLibrary = QStringLiteral("请选择UNICODE标准字库");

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

    int inkCount() const {
        return page->document().glyph().inkCount();
    }
};

QColor pixel(const QImage& image, QPoint p) {
    return QColor(image.pixel(p));
}

std::filesystem::path writeLibrary(const TempDir& dir, const std::string& name,
                                   const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path path = dir / name;
    test::writeBytes(path, bytes);
    return path;
}

// A record with ink at the given (row, column) dots.
std::vector<std::uint8_t> recordWith(int width, int height, std::initializer_list<std::pair<int, int>> dots) {
    const int bytesPerRow = calcBytesPerRow(width);
    std::vector<std::uint8_t> record(static_cast<std::size_t>(bytesPerRow * height), 0);
    for (auto [row, column] : dots) {
        record[static_cast<std::size_t>(row * bytesPerRow + column / 8)] |=
            static_cast<std::uint8_t>(0x80 >> (column % 8));
    }
    return record;
}

// A 16 × 16 library in which record k has a single dot, at row k % 16 and column (k / 16) % 16, so
// that the dot shown tells which record was loaded.
std::vector<std::uint8_t> markedLibrary() {
    std::vector<std::uint8_t> bytes = test::makeLibrary(16, 16);
    for (std::uint32_t code = 0; code < kGlyphCount; ++code) {
        const int row = static_cast<int>(code % 16);
        const int column = static_cast<int>(code / 16 % 16);
        bytes[kHeaderSize + code * 32 + static_cast<std::size_t>(row * 2 + column / 8)] =
            static_cast<std::uint8_t>(0x80 >> (column % 8));
    }
    return bytes;
}

bool showsMarkOf(const CModifyDlg& page, std::uint16_t code) {
    return page.document().dot(code % 16, code / 16 % 16);
}

// True when a visible control paints over point p of the page. A group box only draws its frame, so
// it covers only the pixels along its edges (a little more at the top, where a caption would go). The
// grid view, under all of them, is what paints the grid.
bool coveredByControl(const QWidget& page, QPoint p) {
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

} // namespace

class ModifyPageTest : public QObject {
    Q_OBJECT
private slots:
    void firstShowing();
    void openingALibraryShowsAnEmptyGridOfItsSize();
    void typedCodeDrawsTheGlyph();
    void codeFields_data();
    void codeFields();
    void modeButtonsOnlySwitchTheFields();
    void walkingThroughTheTextBox();
    void paintEraseAndSave();
    void pressOnGridLinesAndEdges_data();
    void pressOnGridLinesAndEdges();
    void shiftIntoThePaddingAndRefusedShifts();
    void inkInThePaddingIsPaintedBesideTheGrid();
    void tallGridPaintsBelowItsFrame();
    void withoutALibrary();
    void refusedFileAfterAGoodOne();
    void libraryRemovedAfterOpening();
    void gridViewCoversThePageAndTellsOfChangedDots();
};

void ModifyPageTest::firstShowing() {
    PageUnderTest t;
    QCOMPARE(t.edit(kIdCodeUnicode)->text(), QStringLiteral("0000"));
    QCOMPARE(t.edit(kIdCodeGb2312)->text(), QStringLiteral("0000"));
    QVERIFY(t.edit(kIdCodeUnicode)->isEnabled());
    QVERIFY(t.edit(kIdCodeGb2312)->isEnabled());
    QVERIFY(t.control<QRadioButton>(kIdUnicodeMode)->isChecked());
    QVERIFY(!t.control<QRadioButton>(kIdGb2312Mode)->isChecked());
    QVERIFY(t.control<QPlainTextEdit>(kIdTextBox)->toPlainText().isEmpty());
    QVERIFY(t.edit(kIdCharacterBox)->text().isEmpty());
    QVERIFY(t.control<QLabel>(kIdInfoLabel)->text().isEmpty());
    QCOMPARE(t.edit(kIdShiftXBuddy)->text(), QStringLiteral("0"));
    QCOMPARE(t.edit(kIdShiftYBuddy)->text(), QStringLiteral("0"));
    QVERIFY(t.prompter.calls.isEmpty());

    // 24 × 24 cells of 10 pixels, 8 pixels in from the interior's corner.
    QCOMPARE(t.grid().cellSize(), 10u);
    QCOMPARE(int(t.grid().gridMargin()), 8);
    const QImage image = t.grab();
    const QPoint corner = t.interiorCorner();
    const QPoint origin = corner + QPoint(8, 8);
    QCOMPARE(origin, t.gridOrigin());
    QCOMPARE(pixel(image, corner), kInteriorBlue);
    QCOMPARE(pixel(image, origin - QPoint(1, 1)), kInteriorBlue);
    // The first lines cover the outline's top and left edges; the lines stop short of their end point,
    // so the right and bottom edges stay black.
    QCOMPARE(pixel(image, origin), kLineGreen);
    QCOMPARE(pixel(image, origin + QPoint(239, 0)), kLineGreen);
    QCOMPARE(pixel(image, origin + QPoint(0, 239)), kLineGreen);
    QCOMPARE(pixel(image, origin + QPoint(239, 239)), kBlack);
    QCOMPARE(pixel(image, origin + QPoint(239, 5)), kBlack);
    QCOMPARE(pixel(image, origin + QPoint(5, 239)), kBlack);
    QCOMPARE(pixel(image, origin + QPoint(240, 5)), kInteriorBlue);
    QCOMPARE(pixel(image, origin + QPoint(5, 240)), kInteriorBlue);
    QCOMPARE(pixel(image, origin + QPoint(230, 5)), kLineGreen);
    QCOMPARE(pixel(image, origin + QPoint(5, 230)), kLineGreen);
    for (int row : {0, 11, 23}) {
        for (int column : {0, 12, 23}) {
            QCOMPARE(pixel(image, t.cellCentre(row, column)), kWhite);
        }
    }
    // Only the ink swatch is framed, two pixels wide.
    const QRect black = t.control(kIdBlackSwatch)->geometry();
    const QRect grey = t.control(kIdGreySwatch)->geometry();
    QCOMPARE(pixel(image, black.topLeft() - QPoint(1, 1)), kRed);
    QCOMPARE(pixel(image, black.bottomRight() + QPoint(2, 2)), kRed);
    QVERIFY(pixel(image, black.topLeft() - QPoint(3, 3)) != kRed);
    QVERIFY(pixel(image, grey.topLeft() - QPoint(1, 1)) != kRed);

    const struct {
        int id;
        ColorRef face;
        ColorRef focusFace;
        const char* tip;
    } buttons[] = {
        {kIdOpen, rgb(251, 170, 251), rgb(235, 170, 251), "选择本软件生成好的标准UNICODE字库文件!"},
        {kIdSave, rgb(176, 196, 236), rgb(160, 196, 236), "保存对该字符点阵信息的修改!"},
        {kIdPrev, rgb(176, 196, 236), rgb(160, 196, 236), "取上一个字符!"},
        {kIdNext, rgb(176, 196, 236), rgb(160, 196, 236), "取下一个字符!!"},
    };
    for (const auto& b : buttons) {
        auto* button = t.control<CHoverButton>(b.id);
        QVERIFY(button);
        QCOMPARE(button->stateColor(CHoverButton::NormalFace), b.face);
        QCOMPARE(button->stateColor(CHoverButton::FocusFace), b.focusFace);
        QVERIFY(!button->isFlatLook());
        QCOMPARE(button->hoverTip(), QString::fromUtf8(b.tip));
        QVERIFY(button->isHoverTipActive());
    }
    for (int id : {1067, 1068, 1069, 1070, 1071}) {
        QCOMPARE(t.control<CColorLabel>(id)->foreColor(), rgb(24, 45, 231));
    }
    QCOMPARE(t.control<CColorLabel>(kIdInfoLabel)->foreColor(), rgb(245, 48, 245));
}

void ModifyPageTest::openingALibraryShowsAnEmptyGridOfItsSize() {
    TempDir dir;
    std::vector<std::uint8_t> bytes = test::makeLibrary(16, 16);
    test::putRecord(bytes, 16, 16, 0, recordWith(16, 16, {{1, 1}}));
    const auto path = writeLibrary(dir, "lib.bin", bytes);
    PageUnderTest t;

    // A cancelled dialog changes nothing.
    t.click(kIdOpen);
    QVERIFY(!t.page->document().libraryOpen());
    QCOMPARE(t.prompter.calls.size(), 1);
    QCOMPARE(t.prompter.calls[0].kind, FakePrompter::Kind::OpenFile);
    QCOMPARE(t.prompter.calls[0].filter, QStringLiteral("字库文件 (*.Bin)|*.bin|所有文件 (*.*)|*.*||"));

    t.open(path);
    QVERIFY(t.prompter.messages().isEmpty());
    QCOMPARE(t.control<QLabel>(kIdInfoLabel)->text(), QStringLiteral("UNICODE:宋体 [宽高:16X16]"));
    QCOMPARE(t.grid().cellSize(), 16u);
    QCOMPARE(int(t.grid().gridMargin()), 0);
    // Opening loads nothing and leaves the code fields and the character box alone.
    QCOMPARE(t.inkCount(), 0);
    QCOMPARE(t.edit(kIdCodeUnicode)->text(), QStringLiteral("0000"));
    QVERIFY(t.edit(kIdCharacterBox)->text().isEmpty());

    const QImage image = t.grab();
    const QPoint origin = t.interiorCorner();
    QCOMPARE(t.gridOrigin(), origin);
    QCOMPARE(pixel(image, origin), kLineGreen);
    QCOMPARE(pixel(image, origin + QPoint(16, 8)), kLineGreen);
    QCOMPARE(pixel(image, origin + QPoint(255, 255)), kBlack);
    // The grid ends with its outline: nothing of it is painted at x = 256.
    QVERIFY(pixel(image, origin + QPoint(256, 100)) != kLineGreen);
    QVERIFY(pixel(image, origin + QPoint(256, 100)) != kBlack);
    QCOMPARE(pixel(image, t.cellCentre(1, 1)), kWhite);
}

void ModifyPageTest::typedCodeDrawsTheGlyph() {
    TempDir dir;
    std::vector<std::uint8_t> bytes = test::makeLibrary(16, 16);
    const std::initializer_list<std::pair<int, int>> ink = {{0, 0},  {0, 15}, {7, 4},
                                                            {7, 11}, {15, 0}, {15, 15}};
    test::putRecord(bytes, 16, 16, 0x41, recordWith(16, 16, ink));
    PageUnderTest t;
    t.open(writeLibrary(dir, "lib.bin", bytes));
    t.typeUnicode(QStringLiteral("41"));
    QVERIFY(t.prompter.messages().isEmpty());
    QCOMPARE(t.edit(kIdCharacterBox)->text(), QStringLiteral("A"));

    const QImage image = t.grab();
    for (int row = 0; row < 16; ++row) {
        for (int column = 0; column < 16; ++column) {
            bool inked = false;
            for (auto [r, c] : ink) {
                inked = inked || (r == row && c == column);
            }
            QCOMPARE(pixel(image, t.cellCentre(row, column)), inked ? kBlack : kWhite);
        }
    }
    // An ink cell keeps its top and left grid lines; in the last column its fill covers the outline.
    const QPoint origin = t.gridOrigin();
    QCOMPARE(pixel(image, origin + QPoint(15 * 16, 8)), kLineGreen);
    QCOMPARE(pixel(image, origin + QPoint(15 * 16 + 8, 0)), kLineGreen);
    QCOMPARE(pixel(image, origin + QPoint(15 * 16 + 1, 1)), kBlack);
    QCOMPARE(pixel(image, origin + QPoint(255, 1)), kBlack);
    QCOMPARE(pixel(image, origin + QPoint(14 * 16 + 1, 1)), kWhite);
}

void ModifyPageTest::codeFields_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("characterBox");
    QTest::addColumn<int>("loadedCode"); // -1: the glyph shown stays
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("form");

    const int none = -1;
    const int titleWarning = static_cast<int>(MessageForm::TitleWarning);
    const int infoError = static_cast<int>(MessageForm::InfoError);
    // clang-format off
    QTest::newRow("unicode 41") << kIdCodeUnicode << "41" << "A" << 0x41 << "" << none;
    QTest::newRow("unicode 0x41") << kIdCodeUnicode << "0x41" << "A" << 0x41 << "" << none;
    QTest::newRow("unicode 4E00") << kIdCodeUnicode << "4E00" << "一" << 0x4E00 << "" << none;
    QTest::newRow("unicode comment") << kIdCodeUnicode << "4#1" << QString(QChar(4)) << 4 << "" << none;
    QTest::newRow("unicode hash alone") << kIdCodeUnicode << "#" << "" << 0 << "" << none;
    QTest::newRow("unicode too long") << kIdCodeUnicode << "12345" << "" << none << "长度大于4！" << infoError;
    QTest::newRow("unicode illegal") << kIdCodeUnicode << "12G" << "" << none << "非法数据!" << titleWarning;
    QTest::newRow("gb2312 A1B0") << kIdCodeGb2312 << "A1B0" << "啊" << 0x554A << "" << none;
    QTest::newRow("gb2312 B0A1") << kIdCodeGb2312 << "B0A1" << "\u201C" << 0x201C << "" << none;
    QTest::newRow("gb2312 two letters") << kIdCodeGb2312 << "4241" << "AB" << 0x41 << "" << none;
    QTest::newRow("gb2312 illegal") << kIdCodeGb2312 << "4@" << "" << none << "非法数据!" << titleWarning;
    // clang-format on
}

void ModifyPageTest::codeFields() {
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(QString, characterBox);
    QFETCH(int, loadedCode);
    QFETCH(QString, message);
    QFETCH(int, form);

    TempDir dir;
    PageUnderTest t;
    t.open(writeLibrary(dir, "marked.bin", markedLibrary()));
    t.prompter.clear();

    QLineEdit* edit = t.edit(field);
    edit->clear();
    QTest::keyClicks(edit, typed);
    if (message.isEmpty()) {
        QVERIFY(t.prompter.messages().isEmpty());
        QCOMPARE(t.edit(kIdCharacterBox)->text(), characterBox);
        QVERIFY(showsMarkOf(*t.page, static_cast<std::uint16_t>(loadedCode)));
        QCOMPARE(t.inkCount(), 1);
    } else {
        // Typing runs the handler at every key; only the last text is refused.
        QCOMPARE(t.prompter.messages(), QStringList{message});
        QCOMPARE(static_cast<int>(t.prompter.lastMessage()->form), form);
        QCOMPARE(edit->text(), typed);
    }
}

void ModifyPageTest::modeButtonsOnlySwitchTheFields() {
    PageUnderTest t;
    t.edit(kIdCodeUnicode)->setText(QStringLiteral("41"));
    QTest::mouseClick(t.control(kIdGb2312Mode), Qt::LeftButton);
    QVERIFY(t.control<QRadioButton>(kIdGb2312Mode)->isChecked());
    QVERIFY(!t.edit(kIdCodeUnicode)->isEnabled());
    QVERIFY(t.edit(kIdCodeGb2312)->isEnabled());
    QTest::mouseClick(t.control(kIdUnicodeMode), Qt::LeftButton);
    QVERIFY(t.edit(kIdCodeUnicode)->isEnabled());
    QVERIFY(!t.edit(kIdCodeGb2312)->isEnabled());
    QCOMPARE(t.edit(kIdCodeUnicode)->text(), QStringLiteral("41"));
    QCOMPARE(t.edit(kIdCodeGb2312)->text(), QStringLiteral("0000"));
    QCOMPARE(t.edit(kIdCharacterBox)->text(), QStringLiteral("A"));
}

void ModifyPageTest::walkingThroughTheTextBox() {
    TempDir dir;
    PageUnderTest t;
    t.page->show();
    QVERIFY(QTest::qWaitForWindowExposed(t.page.get()));
    t.open(writeLibrary(dir, "marked.bin", markedLibrary()));
    auto* box = t.control<QPlainTextEdit>(kIdTextBox);
    QTest::keyClicks(box, QStringLiteral("ab"));
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClicks(box, QStringLiteral("c"));
    QCOMPARE(box->toPlainText(), QStringLiteral("ab\nc"));
    QTextCursor cursor = box->textCursor();
    cursor.setPosition(0);
    box->setTextCursor(cursor);
    QTest::mouseClick(t.control(kIdGb2312Mode), Qt::LeftButton);

    const struct {
        int button;
        QChar character; // a null character: the press changes nothing
        int anchor;
        int caret;
    } steps[] = {
        {kIdPrev, QChar(), 0, 0}, {kIdNext, u'a', 0, 1},    {kIdNext, u'b', 1, 2},    {kIdNext, u'\n', 2, 3},
        {kIdNext, u'c', 3, 4},    {kIdNext, QChar(), 3, 4}, {kIdPrev, u'c', 4, 3},    {kIdPrev, u'\n', 3, 2},
        {kIdPrev, u'b', 2, 1},    {kIdPrev, u'a', 1, 0},    {kIdPrev, QChar(), 1, 0},
    };
    QChar shown;
    for (const auto& step : steps) {
        t.click(step.button);
        QCOMPARE(t.page->focusWidget(), box);
        if (!step.character.isNull()) {
            shown = step.character;
        }
        if (shown.isNull()) {
            QVERIFY(t.edit(kIdCharacterBox)->text().isEmpty());
            QVERIFY(t.edit(kIdCodeGb2312)->isEnabled());
            continue;
        }
        QCOMPARE(t.edit(kIdCharacterBox)->text(), QString(shown));
        QCOMPARE(t.edit(kIdCodeUnicode)->text(),
                 QStringLiteral("%1").arg(shown.unicode(), 4, 16, QLatin1Char('0')));
        QVERIFY(showsMarkOf(*t.page, shown.unicode()));
        QCOMPARE(box->textCursor().anchor(), step.anchor);
        QCOMPARE(box->textCursor().position(), step.caret);
        // A walk addresses by Unicode but leaves the mode buttons as they are.
        QVERIFY(t.edit(kIdCodeUnicode)->isEnabled());
        QVERIFY(!t.edit(kIdCodeGb2312)->isEnabled());
        QVERIFY(t.control<QRadioButton>(kIdGb2312Mode)->isChecked());
    }
    QVERIFY(t.prompter.messages().isEmpty());
    QTest::mouseClick(t.control(kIdGb2312Mode), Qt::LeftButton);
    QVERIFY(t.edit(kIdCodeGb2312)->isEnabled());
}

void ModifyPageTest::paintEraseAndSave() {
    TempDir dir;
    std::vector<std::uint8_t> bytes = test::makeLibrary(16, 16);
    for (std::size_t i = kHeaderSize; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    }
    test::putRecord(bytes, 16, 16, 0x41, std::vector<std::uint8_t>(32, 0));
    const auto path = writeLibrary(dir, "lib.bin", bytes);
    PageUnderTest t;
    t.page->show();
    QVERIFY(QTest::qWaitForWindowExposed(t.page.get()));
    QWindow* window = t.page->windowHandle();
    t.open(path);
    t.typeUnicode(QStringLiteral("41"));
    QCOMPARE(t.inkCount(), 0);

    // Through the window system: the press makes the page the receiver of every move until the
    // release, so a drag that leaves the grid (over another control) and comes back still paints.
    const QPoint overTextBox = t.control(kIdTextBox)->geometry().center();
    QTest::mousePress(window, Qt::LeftButton, {}, t.cellCentre(2, 3));
    QTest::mouseMove(window, t.cellCentre(2, 4));
    QTest::mouseMove(window, t.cellCentre(2, 5));
    QTest::mouseMove(window, t.cellCentre(2, 5) + QPoint(3, 3));
    QTest::mouseMove(window, overTextBox);
    QTest::mouseMove(window, t.cellCentre(4, 5));
    QTest::mouseRelease(window, Qt::LeftButton, {}, t.cellCentre(4, 5));
    QTest::mouseMove(window, t.cellCentre(6, 6));
    const auto& doc = t.page->document();
    QVERIFY(doc.dot(2, 3) && doc.dot(2, 4) && doc.dot(2, 5) && doc.dot(4, 5));
    QCOMPARE(t.inkCount(), 4);
    QVERIFY(!t.grid().dragging());
    QImage image = t.grab();
    QCOMPARE(pixel(image, t.cellCentre(2, 4)), kBlack);
    QCOMPARE(pixel(image, t.cellCentre(4, 5)), kBlack);
    QCOMPARE(pixel(image, t.cellCentre(3, 5)), kWhite);

    // The grey swatch erases; the click frames it red and the ink swatch black.
    const QRect grey = t.control(kIdGreySwatch)->geometry();
    const QRect black = t.control(kIdBlackSwatch)->geometry();
    QTest::mouseClick(window, Qt::LeftButton, {}, grey.center());
    QVERIFY(t.grid().eraseTool());
    image = t.grab();
    QCOMPARE(pixel(image, grey.topLeft() - QPoint(2, 2)), kRed);
    QCOMPARE(pixel(image, black.topLeft() - QPoint(2, 2)), kBlack);
    QTest::mousePress(window, Qt::LeftButton, {}, t.cellCentre(2, 4));
    QTest::mouseMove(window, t.cellCentre(3, 4));
    QTest::mouseRelease(window, Qt::LeftButton, {}, t.cellCentre(3, 4));
    QVERIFY(!doc.dot(2, 4));
    QCOMPARE(t.inkCount(), 3);
    QCOMPARE(pixel(t.grab(), t.cellCentre(2, 4)), kWhite);

    // Back to ink: the grey swatch keeps the white frame its click gave it.
    QTest::mouseClick(window, Qt::LeftButton, {}, black.center());
    QVERIFY(!t.grid().eraseTool());
    image = t.grab();
    QCOMPARE(pixel(image, black.topLeft() - QPoint(2, 2)), kRed);
    QCOMPARE(pixel(image, grey.topLeft() - QPoint(2, 2)), kWhite);

    t.click(kIdSave);
    QCOMPARE(t.prompter.messages(), QStringList{QStringLiteral("保存成功!")});
    QCOMPARE(t.prompter.lastMessage()->form, MessageForm::TitleWarning);
    std::vector<std::uint8_t> expected = bytes;
    test::putRecord(expected, 16, 16, 0x41, recordWith(16, 16, {{2, 3}, {2, 5}, {4, 5}}));
    QVERIFY(test::readBytes(path) == expected);
    // The glyph stays on screen after the save.
    QCOMPARE(t.inkCount(), 3);

    // Shown again (another tab was chosen meanwhile), the page paints afresh: only the selected swatch
    // is framed.
    t.page->hide();
    t.page->show();
    image = t.grab();
    QCOMPARE(pixel(image, black.topLeft() - QPoint(2, 2)), kRed);
    QCOMPARE(pixel(image, grey.topLeft() - QPoint(2, 2)), t.page->palette().color(QPalette::Window));
}

void ModifyPageTest::pressOnGridLinesAndEdges_data() {
    QTest::addColumn<QPoint>("offset"); // from the grid's top-left corner; cells of 16 pixels
    QTest::addColumn<int>("row");       // -1: no dot
    QTest::addColumn<int>("column");
    QTest::newRow("inside the first cell") << QPoint(1, 1) << 0 << 0;
    QTest::newRow("on a vertical line") << QPoint(32, 8) << 0 << 1;
    QTest::newRow("on a horizontal line") << QPoint(8, 48) << 2 << 0;
    QTest::newRow("on a crossing") << QPoint(16, 16) << 0 << 0;
    QTest::newRow("last pixel") << QPoint(255, 255) << 15 << 15;
    QTest::newRow("left edge") << QPoint(0, 8) << -1 << -1;
    QTest::newRow("top edge") << QPoint(8, 0) << -1 << -1;
    QTest::newRow("right edge") << QPoint(256, 8) << -1 << -1;
    QTest::newRow("bottom edge") << QPoint(8, 256) << -1 << -1;
}

void ModifyPageTest::pressOnGridLinesAndEdges() {
    QFETCH(QPoint, offset);
    QFETCH(int, row);
    QFETCH(int, column);
    TempDir dir;
    PageUnderTest t;
    t.open(writeLibrary(dir, "lib.bin", test::makeLibrary(16, 16)));
    const QPoint p = t.gridOrigin() + offset;
    QTest::mousePress(t.page.get(), Qt::LeftButton, {}, p);
    QTest::mouseRelease(t.page.get(), Qt::LeftButton, {}, p);
    QVERIFY(t.prompter.messages().isEmpty());
    if (row < 0) {
        QCOMPARE(t.inkCount(), 0);
    } else {
        QCOMPARE(t.inkCount(), 1);
        QVERIFY(t.page->document().dot(row, column));
        QCOMPARE(pixel(t.grab(), t.cellCentre(row, column)), kBlack);
    }
}

void ModifyPageTest::shiftIntoThePaddingAndRefusedShifts() {
    TempDir dir;
    std::vector<std::uint8_t> bytes = test::makeLibrary(12, 12);
    test::putRecord(bytes, 12, 12, 0x41, recordWith(12, 12, {{8, 11}}));
    test::putRecord(bytes, 12, 12, 0x42, recordWith(12, 12, {{0, 0}}));
    PageUnderTest t;
    t.open(writeLibrary(dir, "lib.bin", bytes));
    QCOMPARE(t.grid().cellSize(), 21u);
    QCOMPARE(int(t.grid().gridMargin()), 2);
    t.typeUnicode(QStringLiteral("41"));
    auto* shiftX = t.control<UpDownControl>(kIdShiftX);
    auto* shiftY = t.control<UpDownControl>(kIdShiftY);
    QLineEdit* buddyX = t.edit(kIdShiftXBuddy);
    QLineEdit* buddyY = t.edit(kIdShiftYBuddy);
    const auto& doc = t.page->document();

    // Four steps right move the ink through the padding to the last stored column, painted beside
    // the grid; every accepted step puts the control back to 0.
    for (int i = 0; i < 4; ++i) {
        shiftX->increaseButton()->click();
        QCOMPARE(buddyX->text(), QStringLiteral("0"));
    }
    QVERIFY(doc.dot(8, 15));
    QCOMPARE(t.inkCount(), 1);

    // The fifth is refused and leaves the control at 1; the same arrow then does nothing until the
    // other arrow has brought it back to 0, which only repaints.
    shiftX->increaseButton()->click();
    QCOMPARE(buddyX->text(), QStringLiteral("1"));
    QCOMPARE(shiftX->GetPos(), 1);
    shiftX->increaseButton()->click();
    QCOMPARE(buddyX->text(), QStringLiteral("1"));
    shiftX->decreaseButton()->click();
    QCOMPARE(buddyX->text(), QStringLiteral("0"));
    QVERIFY(doc.dot(8, 15));
    shiftX->increaseButton()->click();
    QCOMPARE(buddyX->text(), QStringLiteral("1"));
    QVERIFY(doc.dot(8, 15));
    shiftX->decreaseButton()->click();
    shiftX->decreaseButton()->click();
    QVERIFY(doc.dot(8, 14));
    QCOMPARE(buddyX->text(), QStringLiteral("0"));

    // Up with ink in row 0 is refused; down once only brings the control back, down again moves.
    t.typeUnicode(QStringLiteral("42"));
    shiftY->increaseButton()->click();
    QCOMPARE(buddyY->text(), QStringLiteral("1"));
    QVERIFY(doc.dot(0, 0));
    shiftY->decreaseButton()->click();
    QCOMPARE(buddyY->text(), QStringLiteral("0"));
    QVERIFY(doc.dot(0, 0));
    shiftY->decreaseButton()->click();
    QCOMPARE(buddyY->text(), QStringLiteral("0"));
    QVERIFY(doc.dot(1, 0));
    QCOMPARE(t.inkCount(), 1);
    QCOMPARE(pixel(t.grab(), t.cellCentre(1, 0)), kBlack);
    QVERIFY(t.prompter.messages().isEmpty());
}

void ModifyPageTest::inkInThePaddingIsPaintedBesideTheGrid() {
    // A 9 × 9 glyph has cells of 28 pixels and a row stride of 16: the first padding column lies just
    // right of the grid, inside the page.
    TempDir dir;
    std::vector<std::uint8_t> bytes = test::makeLibrary(9, 9);
    test::putRecord(bytes, 9, 9, 0x41, recordWith(9, 9, {{7, 8}}));
    PageUnderTest t;
    t.open(writeLibrary(dir, "lib.bin", bytes));
    t.typeUnicode(QStringLiteral("41"));
    t.control<UpDownControl>(kIdShiftX)->increaseButton()->click();
    QVERIFY(t.page->document().dot(7, 9));
    const QPoint padding = t.cellCentre(7, 9);
    QVERIFY(t.page->rect().contains(padding));
    QVERIFY(!coveredByControl(*t.page, padding));
    QCOMPARE(pixel(t.grab(), padding), kBlack);
}

void ModifyPageTest::tallGridPaintsBelowItsFrame() {
    TempDir dir;
    std::vector<std::uint8_t> bytes = test::makeLibrary(16, 32);
    test::putRecord(bytes, 16, 32, 0x41, std::vector<std::uint8_t>(64, 0xFF));
    PageUnderTest t;
    t.open(writeLibrary(dir, "lib.bin", bytes));
    t.typeUnicode(QStringLiteral("41"));
    QCOMPARE(t.grid().cellSize(), 16u);
    QCOMPARE(t.grid().gridRect().width(), 256);
    QCOMPARE(t.grid().gridRect().height(), 512);

    const QImage image = t.grab();
    const int frameBottom = t.control(kIdGridFrame)->geometry().bottom();
    const QRect blackSwatchFrame = t.control(kIdBlackSwatch)->geometry().adjusted(-2, -2, 2, 2);
    int checked = 0;
    for (int row = 0; row < 32; ++row) {
        for (int column = 0; column < 16; ++column) {
            const QPoint p = t.cellCentre(row, column);
            // The frame of the selected swatch is painted after the dots, over the grid.
            const bool underSwatchFrame = blackSwatchFrame.contains(p);
            if (p.y() > frameBottom && p.y() < t.page->height() && !coveredByControl(*t.page, p) &&
                !underSwatchFrame) {
                QCOMPARE(pixel(image, p), kBlack);
                ++checked;
            }
        }
    }
    QVERIFY(checked > 0);
}

void ModifyPageTest::withoutALibrary() {
    PageUnderTest t;
    t.click(kIdSave);
    QCOMPARE(t.prompter.messages(), QStringList{kChooseLibrary});
    QCOMPARE(t.prompter.lastMessage()->form, MessageForm::TitleWarning);

    // The whole column band of the grid answers, above the grid included; beside it nothing does.
    t.prompter.clear();
    const QPoint origin = t.gridOrigin();
    for (QPoint p : {t.cellCentre(5, 5), QPoint(origin.x() + 50, origin.y() - 3)}) {
        QTest::mouseClick(t.page.get(), Qt::LeftButton, {}, p);
    }
    QCOMPARE(t.prompter.messages(), (QStringList{kChooseLibrary, kChooseLibrary}));
    t.prompter.clear();
    QTest::mouseClick(t.page.get(), Qt::LeftButton, {}, QPoint(origin.x() - 3, origin.y() + 50));
    QVERIFY(t.prompter.messages().isEmpty());
    QCOMPARE(t.inkCount(), 0);

    // Without a library a step does nothing and the control stays where the press left it.
    t.control<UpDownControl>(kIdShiftX)->increaseButton()->click();
    QCOMPARE(t.edit(kIdShiftXBuddy)->text(), QStringLiteral("1"));
    QVERIFY(t.prompter.messages().isEmpty());
}

void ModifyPageTest::refusedFileAfterAGoodOne() {
    TempDir dir;
    const auto good = writeLibrary(dir, "good.bin", test::makeLibrary(16, 16));
    const auto tiny = writeLibrary(dir, "tiny.bin", {'U'});
    const auto foreign = writeLibrary(dir, "foreign.bin", std::vector<std::uint8_t>(200, 'X'));
    std::vector<std::uint8_t> zeroWidth = test::makeLibrary(16, 16, 1);
    zeroWidth[4] = 0; // width 0, and the sizes no longer match it
    const auto zero = writeLibrary(dir, "zero.bin", zeroWidth);

    const QString refused = QStringLiteral("字库文件读取失败，请检查是否本软件生成的标准字库!");
    for (const auto& bad : {tiny, foreign, zero}) {
        PageUnderTest t;
        t.open(good);
        t.typeUnicode(QStringLiteral("41"));
        QTest::mouseClick(t.page.get(), Qt::LeftButton, {}, t.cellCentre(3, 3));
        QCOMPARE(t.inkCount(), 1);
        t.open(bad);
        QCOMPARE(t.prompter.messages(), QStringList{refused});
        QCOMPARE(t.prompter.lastMessage()->form, MessageForm::TitleNoIcon);
        QVERIFY(!t.page->document().libraryOpen());
        // The dots and the grid stay as they were, but nothing can be edited or saved any more.
        QCOMPARE(t.inkCount(), 1);
        QCOMPARE(pixel(t.grab(), t.cellCentre(3, 3)), kBlack);
        t.prompter.clear();
        QTest::mouseClick(t.page.get(), Qt::LeftButton, {}, t.cellCentre(4, 4));
        t.click(kIdSave);
        QCOMPARE(t.prompter.messages(), (QStringList{kChooseLibrary, kChooseLibrary}));
        QCOMPARE(t.inkCount(), 1);
        QVERIFY(test::readBytes(good) == test::makeLibrary(16, 16));
    }

    // A file that cannot be read at all gets the file error box.
    PageUnderTest t;
    t.open(good);
    t.open(dir / "missing.bin");
    QCOMPARE(t.prompter.calls.last().kind, FakePrompter::Kind::FileError);
    QVERIFY(!t.page->document().libraryOpen());
}

void ModifyPageTest::libraryRemovedAfterOpening() {
    TempDir dir;
    std::vector<std::uint8_t> bytes = test::makeLibrary(16, 16);
    test::putRecord(bytes, 16, 16, 0x41, recordWith(16, 16, {{5, 5}}));
    const auto path = writeLibrary(dir, "lib.bin", bytes);
    PageUnderTest t;
    t.open(path);
    t.typeUnicode(QStringLiteral("41"));
    std::filesystem::remove(path);
    t.prompter.clear();

    // Each failed load or save is told once as a file error; the glyph shown stays.
    t.edit(kIdCodeUnicode)->setText(QStringLiteral("42"));
    QCOMPARE(t.prompter.calls.size(), 1);
    QCOMPARE(t.prompter.calls[0].kind, FakePrompter::Kind::FileError);
    QVERIFY(t.page->document().dot(5, 5));
    t.click(kIdSave);
    QCOMPARE(t.prompter.calls.size(), 2);
    QCOMPARE(t.prompter.calls[1].kind, FakePrompter::Kind::FileError);
    QVERIFY(!std::filesystem::exists(path));
}

void ModifyPageTest::gridViewCoversThePageAndTellsOfChangedDots() {
    TempDir dir;
    std::vector<std::uint8_t> bytes = test::makeLibrary(16, 32);
    test::putRecord(bytes, 16, 32, 0x41, recordWith(16, 32, {{0, 0}}));
    PageUnderTest t;
    DotGridView* view = t.page->gridView();
    QCOMPARE(view->geometry(), t.page->rect());
    QSignalSpy changed(view, &DotGridView::dotsChanged);

    t.open(writeLibrary(dir, "lib.bin", bytes));
    QCOMPARE(changed.count(), 1);
    // The size hint reaches the bottom of the 512-pixel grid.
    QCOMPARE(view->sizeHint().height(), t.grid().gridRect().bottom);
    t.typeUnicode(QStringLiteral("41"));
    const int afterLoad = changed.count();
    QVERIFY(afterLoad > 1);
    QTest::mouseClick(t.page.get(), Qt::LeftButton, {}, t.cellCentre(2, 2));
    QCOMPARE(changed.count(), afterLoad + 1);
    // A press beside the grid changes nothing.
    QTest::mouseClick(t.page.get(), Qt::LeftButton, {}, t.gridOrigin() - QPoint(3, -20));
    QCOMPARE(changed.count(), afterLoad + 1);
    t.page->resize(t.page->width() + 10, t.page->height());
    QCOMPARE(view->geometry(), t.page->rect());
}

QUILLET_TEST_CLASS(ModifyPageTest);

#include "ModifyPageTest.moc"
