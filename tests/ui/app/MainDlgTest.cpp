#include "CAboutDlg.h"
#include "CMainApp.h"
#include "CMainDlg.h"
#include "CPercentProgress.h"
#include "DialogBuilder.h"
#include "FakePrompter.h"
#include "FontDialogMapping.h"
#include "LibraryFile.h"
#include "PreviewGeometry.h"
#include "Rasteriser.h"
#include "ResourceIds.h"
#include "ShownMainWindow.h"
#include "TestFiles.h"
#include "UiTestMain.h"
#include "UpDownControl.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <condition_variable>
#include <functional>
#include <mutex>

using namespace quillet;
using namespace quillet::main_ids;
using quillet::test::FakePrompter;
using quillet::test::TempDir;

namespace {

constexpr int kGenerationTimeoutMs = 600000;

// The main window shown and ready, with ways to reach and work its controls.
struct Window : test::ShownMainWindow {
    QLineEdit* edit(int id) const { return findControl<QLineEdit>(&dlg, id); }
    QLabel* label(int id) const { return findControl<QLabel>(&dlg, id); }
    QPushButton* button(int id) const { return findControl<QPushButton>(&dlg, id); }
    CPercentProgress* progress() const { return findControl<CPercentProgress>(&dlg, kIdProgress); }
    QTabBar* tabs() const { return findControl<QTabBar>(&dlg, kIdTabs); }

    // Replaces the field's text as a user would: select all, then type (or delete).
    void type(int id, const QString& text) const {
        QLineEdit* field = edit(id);
        field->setFocus();
        field->selectAll();
        if (text.isEmpty()) {
            QTest::keyClick(field, Qt::Key_Backspace);
        } else {
            QTest::keyClicks(field, text);
        }
    }

    QImage image() { return dlg.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // Counts the pixels of the preview square that are ink (white) and background (black).
    std::pair<int, int> previewInkAndBackground() {
        const QImage shot = image();
        const QRect at = dlg.previewRect();
        int ink = 0;
        int background = 0;
        for (int y = at.top(); y <= at.bottom(); ++y) {
            for (int x = at.left(); x <= at.right(); ++x) {
                const QRgb pixel = shot.pixel(x, y);
                ink += pixel == qRgb(255, 255, 255);
                background += pixel == qRgb(0, 0, 0);
            }
        }
        return {ink, background};
    }

    // Every pixel of the preview frame's interior outside the glyph is the frame's light blue.
    bool frameInteriorIsLightBlueAroundTheGlyph() {
        const QImage shot = image();
        const QRect interior = previewFrameInterior(findControl(&dlg, kIdPreviewFrame)->geometry());
        for (int y = interior.top(); y <= interior.bottom(); ++y) {
            for (int x = interior.left(); x <= interior.right(); ++x) {
                if (!dlg.previewRect().contains(x, y) && shot.pixel(x, y) != kPreviewFrameColor) {
                    return false;
                }
            }
        }
        return true;
    }

    bool waitForGenerationEnd() const {
        return QTest::qWaitFor([this] { return !dlg.isGenerating(); }, kGenerationTimeoutMs);
    }
};

// Holds the window's next generation run once it has written its first glyphs, until open() or the end
// of the scope (which comes before the window's end), so that a test acts during a run at a known point.
class RunGate {
public:
    static constexpr std::uint32_t kHoldAt = 256;

    explicit RunGate(GenerationRun& run) : m_state(std::make_shared<State>()) {
        run.setProgressObserver([state = m_state](std::uint32_t done) {
            if (done == kHoldAt) {
                std::unique_lock lock(state->mutex);
                state->opened.wait(lock, [&] { return state->open; });
            }
        });
    }
    ~RunGate() { open(); }
    RunGate(const RunGate&) = delete;
    RunGate& operator=(const RunGate&) = delete;

    void open() {
        {
            std::lock_guard lock(m_state->mutex);
            m_state->open = true;
        }
        m_state->opened.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
    };
    std::shared_ptr<State> m_state;
};

// Runs `check` on the next modal dialog that opens, then closes it.
void onNextModal(std::function<void(QWidget*)> check) {
    QTimer::singleShot(0, [check = std::move(check)] {
        QWidget* modal = QApplication::activeModalWidget();
        check(modal);
        if (modal) {
            modal->close();
        }
    });
}

} // namespace

class MainDlgTest : public QObject {
    Q_OBJECT
private slots:
    void startState();
    void sizeFields_data();
    void sizeFields();
    void emptyWidthShowsAnEmptyFrame();
    void offsetBeyondTheGlyphShowsABlackSquare();
    void offsetUpDownStopsAtItsRange();
    void cancelledFontDialogChangesNothing();
    void chosenFontIsShownAndPreviewed();
    void firstClipLineFollowsTheFirstPaint();
    void fitFromTheContextMenuSetsHeightAndOffsets();
    void fitKeepsTheChosenGapFree();
    void fittedLibraryIsTheSameAsOneDrawnAfresh();
    void generatesALibraryWhileTheWindowStaysUsable();
    void generationWithoutConfirmedNameDoesNothing();
    void generationFailureIsReportedAndTheButtonComesBack();
    void closingDuringGenerationKeepsTheOldFile();
    void switchingTabs();
    void aTabClickLeavesTheKeyboardOnThePage();
    void enterKeepsTheWindowOpenAndEscapeCloses();
    void aboutBoxFromTheContextMenu();
    void closingTheWindowEndsWithStatusZero();
    void withoutADisplayTheProgramSaysSoInOneLine();
};

void MainDlgTest::startState() {
    Window w;
    QCOMPARE(w.dlg.windowTitle(), QStringLiteral("QuilletV1.2..."));
    QCOMPARE(w.edit(kIdHeightEdit)->text(), QStringLiteral("24"));
    QCOMPARE(w.edit(kIdWidthEdit)->text(), QStringLiteral("24"));
    QCOMPARE(w.edit(kIdYOffsetEdit)->text(), QStringLiteral("0"));
    QCOMPARE(w.edit(kIdXOffsetEdit)->text(), QStringLiteral("0"));
    const GlyphParams& params = w.dlg.params();
    QCOMPARE(params.width, 24);
    QCOMPARE(params.height, 24);
    QCOMPARE(params.bytesPerRow, 3u);
    QCOMPARE(params.glyphSize, 72u);
    QCOMPARE(params.scanMode, 0);

    QCOMPARE(w.dlg.fontDpi(), 96);
    QCOMPARE(params.logFont.lfHeight, 21);
    QCOMPARE(w.label(kIdFaceLabel)->text(), QStringLiteral("字体:\n宋体"));
    QCOMPARE(w.label(kIdSizeLabel)->text(), QStringLiteral("大小:\n16"));
    QVERIFY(w.label(kIdCounterLabel)->text().isEmpty());
    QCOMPARE(w.progress()->position(), 0);
    QVERIFY(findControl<QRadioButton>(&w.dlg, kIdHorizontalScan)->isChecked());
    QVERIFY(!findControl<QRadioButton>(&w.dlg, kIdVerticalScan)->isEnabled());

    QCOMPARE(w.tabs()->count(), 2);
    QCOMPARE(w.tabs()->tabText(0), QStringLiteral(" 提取字库 "));
    QCOMPARE(w.tabs()->tabText(1), QStringLiteral(" 字库修改 "));
    QCOMPARE(w.tabs()->currentIndex(), 0);
    QCOMPARE(w.dlg.currentTab(), 0);
    QVERIFY(w.dlg.pageWindow(0)->isVisible());
    QVERIFY(!w.dlg.pageWindow(1)->isVisible());
    const QRect area = findControl(&w.dlg, kIdPageArea)->geometry();
    QCOMPARE(w.dlg.pageWindow(0)->geometry(), area);
    QCOMPARE(w.dlg.pageWindow(1)->geometry(), area);

    // The skin bitmap has no key-coloured pixel: the window region is its whole rectangle, which
    // covers the window and so leaves it unshaped.
    QVERIFY(w.dlg.windowRegion());
    QCOMPARE(*w.dlg.windowRegion(), QRegion(0, 0, 782, 654));
    QVERIFY(w.dlg.mask().isEmpty());

    // "字" at 24 × 24: white ink on a black square, centred in the light blue frame.
    QCOMPARE(w.dlg.previewRect().size(), QSize(24, 24));
    const auto [ink, background] = w.previewInkAndBackground();
    QVERIFY2(ink > 20, qPrintable(QString::number(ink)));
    QCOMPARE(ink + background, 24 * 24);
    QVERIFY(w.frameInteriorIsLightBlueAroundTheGlyph());
}

void MainDlgTest::sizeFields_data() {
    QTest::addColumn<QString>("widthTyped");
    QTest::addColumn<QString>("heightTyped");
    QTest::addColumn<QString>("widthShown");
    QTest::addColumn<QString>("heightShown");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<unsigned>("bytesPerRow");
    QTest::addColumn<unsigned>("glyphSize");
    QTest::newRow("width 99 is cut to 64") << "99"
                                           << "24"
                                           << "64"
                                           << "24" << 64 << 24 << 8u << 192u;
    QTest::newRow("height 100 is cut to 64") << "24"
                                             << "100"
                                             << "24"
                                             << "64" << 24 << 64 << 3u << 192u;
    QTest::newRow("empty width") << ""
                                 << "24"
                                 << ""
                                 << "24" << 0 << 24 << 0u << 0u;
    QTest::newRow("17 x 20") << "17"
                             << "20"
                             << "17"
                             << "20" << 17 << 20 << 3u << 60u;
}

void MainDlgTest::sizeFields() {
    QFETCH(QString, widthTyped);
    QFETCH(QString, heightTyped);
    Window w;
    w.type(kIdWidthEdit, widthTyped);
    w.type(kIdHeightEdit, heightTyped);
    QTEST(w.edit(kIdWidthEdit)->text(), "widthShown");
    QTEST(w.edit(kIdHeightEdit)->text(), "heightShown");
    const GlyphParams& params = w.dlg.params();
    QTEST(int(params.width), "width");
    QTEST(int(params.height), "height");
    QTEST(unsigned(params.bytesPerRow), "bytesPerRow");
    QTEST(unsigned(params.glyphSize), "glyphSize");
    QCOMPARE(w.dlg.previewRect().size(), QSize(params.width, params.height));
}

void MainDlgTest::emptyWidthShowsAnEmptyFrame() {
    Window w;
    w.type(kIdWidthEdit, QString());
    QCOMPARE(w.dlg.params().width, 0);
    QVERIFY(w.dlg.previewRect().isEmpty());
    QVERIFY(w.frameInteriorIsLightBlueAroundTheGlyph());
}

void MainDlgTest::offsetBeyondTheGlyphShowsABlackSquare() {
    Window w;
    w.type(kIdXOffsetEdit, QStringLiteral("24"));
    QCOMPARE(w.dlg.params().xOffset, 24);
    const auto [ink, background] = w.previewInkAndBackground();
    QCOMPARE(ink, 0);
    QCOMPARE(background, 24 * 24);
    QVERIFY(w.frameInteriorIsLightBlueAroundTheGlyph());
}

void MainDlgTest::offsetUpDownStopsAtItsRange() {
    Window w;
    auto* spin = findControl<UpDownControl>(&w.dlg, kIdXOffsetSpin);
    for (int i = 0; i < 70; ++i) {
        QTest::mouseClick(spin->decreaseButton(), Qt::LeftButton);
    }
    QCOMPARE(w.edit(kIdXOffsetEdit)->text(), QStringLiteral("-64"));
    QCOMPARE(w.dlg.params().xOffset, -64);
    spin->SetPos(63);
    QTest::mouseClick(spin->increaseButton(), Qt::LeftButton);
    QTest::mouseClick(spin->increaseButton(), Qt::LeftButton);
    QCOMPARE(w.edit(kIdXOffsetEdit)->text(), QStringLiteral("64"));
    QCOMPARE(w.dlg.params().xOffset, 64);
    // Typing allows two digits only, and digits only.
    w.type(kIdYOffsetEdit, QStringLiteral("-123"));
    QCOMPARE(w.edit(kIdYOffsetEdit)->text(), QStringLiteral("12"));
    QCOMPARE(w.dlg.params().yOffset, 12);
    w.type(kIdYOffsetEdit, QStringLiteral("99"));
    QCOMPARE(w.dlg.params().yOffset, 99);
}

void MainDlgTest::cancelledFontDialogChangesNothing() {
    Window w;
    const LogFontW before = w.dlg.params().logFont;
    const QImage previewBefore = w.image().copy(w.dlg.previewRect());
    QTest::mouseClick(w.button(kIdChooseFont), Qt::LeftButton);
    QCOMPARE(w.prompter.calls.size(), 1);
    const FakePrompter::Call& call = w.prompter.calls.front();
    QCOMPARE(call.kind, FakePrompter::Kind::Font);
    // The dialog opens on the face the preview is rendered with; it lists no family named 宋体.
    QCOMPARE(call.font.family(), installedFaceFor(before).family);
    QCOMPARE(call.font.pointSizeF(), 15.75);
    QVERIFY(w.dlg.params().logFont == before);
    QCOMPARE(w.label(kIdFaceLabel)->text(), QStringLiteral("字体:\n宋体"));
    QCOMPARE(w.label(kIdSizeLabel)->text(), QStringLiteral("大小:\n16"));
    QCOMPARE(w.image().copy(w.dlg.previewRect()), previewBefore);
}

void MainDlgTest::chosenFontIsShownAndPreviewed() {
    Window w;
    const QImage previewBefore = w.image().copy(w.dlg.previewRect());
    QFont chosen(QStringLiteral("WenQuanYi Zen Hei"));
    chosen.setPointSize(12);
    w.prompter.fontAnswers.enqueue(chosen);
    QTest::mouseClick(w.button(kIdChooseFont), Qt::LeftButton);
    const LogFontW& logFont = w.dlg.params().logFont;
    QCOMPARE(logFont.lfHeight, -16);
    QCOMPARE(logFont.lfWeight, 400);
    // The size chosen is the size shown.
    // The name is longer than its box holds: the label shows its start, the tooltip the whole of it.
    QVERIFY2(w.label(kIdFaceLabel)->text().startsWith(QStringLiteral("字体:\nWenQ")),
             qPrintable(w.label(kIdFaceLabel)->text()));
    QVERIFY(w.label(kIdFaceLabel)->toolTip().contains(QStringLiteral("WenQuanYi Zen Hei")));
    QCOMPARE(w.label(kIdSizeLabel)->text(), QStringLiteral("大小:\n12"));
    // Size and offsets stay; the character is drawn anew in the other font.
    QCOMPARE(w.dlg.params().width, 24);
    QCOMPARE(w.dlg.previewRect().size(), QSize(24, 24));
    QVERIFY(w.image().copy(w.dlg.previewRect()) != previewBefore);
}

// The clipping line of the start-up parameters comes by itself once the window has been painted; a
// window never shown has not sampled anything.
void MainDlgTest::firstClipLineFollowsTheFirstPaint() {
    FakePrompter prompter;
    CMainDlg hidden(prompter);
    QTest::qWait(400);
    QVERIFY2(hidden.clipLine().isEmpty(), qPrintable(hidden.clipLine()));

    Window w;
    QTRY_VERIFY2(w.dlg.clipLine().startsWith(QStringLiteral("抽样 ")), qPrintable(w.dlg.clipLine()));
}

namespace {
// WenQuanYi Zen Hei chosen in the font dialog, and a 16 × 16 cell typed in.
void chooseZenHei16(Window& w) {
    QFont chosen(QStringLiteral("WenQuanYi Zen Hei"));
    chosen.setPointSize(12);
    w.prompter.fontAnswers.enqueue(chosen);
    QTest::mouseClick(w.button(kIdChooseFont), Qt::LeftButton);
    w.type(kIdHeightEdit, QStringLiteral("16"));
    w.type(kIdWidthEdit, QStringLiteral("16"));
}
} // namespace

// The glyph fit, next to the font choice in the context menu: a Noto-like tall font needs a negative
// offset, Zen Hei at 16 × 16 one row up; the fields show what the parameters hold and the preview changes.
void MainDlgTest::fitFromTheContextMenuSetsHeightAndOffsets() {
    Window w;
    chooseZenHei16(w);
    QCOMPARE(w.dlg.params().logFont.lfClipPrecision, 0);
    // A moment after the fields stop changing, the line beside the tabs says what the cell cuts (Zen Hei
    // at 16 pixels per em sits on the cell's bottom edge) and where the fit is found.
    QTRY_VERIFY2(w.dlg.clipLine().contains(QStringLiteral("被裁切")), qPrintable(w.dlg.clipLine()));
    QVERIFY2(w.dlg.clipLine().contains(QStringLiteral("底部")), qPrintable(w.dlg.clipLine()));
    QVERIFY(w.dlg.clipLine().startsWith(QStringLiteral("抽样 1,406 个字形: ")));
    QVERIFY(w.dlg.clipLine().endsWith(QStringLiteral("按「适配」可避免")));
    // The tooltip is the whole report: the line where no ASCII or punctuation is cut, else the same counts
    // with those characters named.
    const QString tip = findControl<QLabel>(&w.dlg, kIdClipLabel)->toolTip();
    if (w.dlg.clipLine().contains(QStringLiteral("ASCII 与标点"))) {
        QVERIFY2(tip.contains(QStringLiteral(" 个: ")) && tip.endsWith(QStringLiteral("按「适配」可避免")),
                 qPrintable(tip));
        QVERIFY(tip.startsWith(QStringLiteral("抽样 1,406 个字形: ")));
    } else {
        QCOMPARE(tip, w.dlg.clipLine());
    }
    const QImage previewBefore = w.image().copy(w.dlg.previewRect());
    QVERIFY(w.dlg.actions().contains(w.dlg.fitAction()));
    QCOMPARE(w.dlg.fitAction()->text(), QStringLiteral("适配字形(&F)"));
    w.dlg.fitAction()->trigger();
    const GlyphParams& p = w.dlg.params();
    QCOMPARE(p.logFont.lfClipPrecision, std::uint8_t{1});
    QVERIFY(p.logFont.lfHeight < 0);
    QCOMPARE(w.edit(kIdXOffsetEdit)->text(), QString::number(p.xOffset));
    QCOMPARE(w.edit(kIdYOffsetEdit)->text(), QString::number(p.yOffset));
    QVERIFY(p.yOffset < 0);
    QCOMPARE(p.width, 16);
    QCOMPARE(p.height, 16);
    QVERIFY(w.image().copy(w.dlg.previewRect()) != previewBefore);
    for (const FakePrompter::Call& call : w.prompter.calls) {
        QVERIFY(call.kind != FakePrompter::Kind::Message && call.kind != FakePrompter::Kind::FileError);
    }
    // No ideograph is cut any more, and the line no longer points at the fit.
    w.dlg.updateClipLine();
    const QString fitted = w.dlg.clipLine();
    QVERIFY2(fitted == QStringLiteral("抽样 1,406 个字形: 没有字形被裁切") ||
                 fitted.endsWith(QStringLiteral("其中表意文字 0 个")),
             qPrintable(fitted));

    // A change by hand leaves the fit: the default clipping comes back until the fit runs again.
    const std::function<void()> changes[] = {
        [&] { w.type(kIdYOffsetEdit, QString::number(p.yOffset + 1)); },
        [&] { w.type(kIdXOffsetEdit, QString::number(p.xOffset + 1)); },
        [&] { w.type(kIdHeightEdit, QStringLiteral("17")); },
        [&] {
            QFont other(QStringLiteral("WenQuanYi Zen Hei"));
            other.setPointSize(14);
            w.prompter.fontAnswers.enqueue(other);
            QTest::mouseClick(w.button(kIdChooseFont), Qt::LeftButton);
        },
    };
    for (const auto& change : changes) {
        w.dlg.fitAction()->trigger();
        QCOMPARE(p.logFont.lfClipPrecision, std::uint8_t{1});
        change();
        QCOMPARE(p.logFont.lfClipPrecision, std::uint8_t{0});
    }
}

// The window offers the fit's gap as the command line does: checked, the fitted glyphs leave the cell's
// last column and row free.
void MainDlgTest::fitKeepsTheChosenGapFree() {
    Window w;
    chooseZenHei16(w);
    QAction* gap = nullptr;
    for (QAction* action : w.dlg.actions()) {
        gap = action->text().startsWith(QStringLiteral("适配时右侧和底部留 1 点空白")) ? action : gap;
    }
    QVERIFY(gap != nullptr && gap->isCheckable());
    gap->setChecked(true);
    w.dlg.fitAction()->trigger();
    const GlyphParams& p = w.dlg.params();
    QCOMPARE(p.logFont.lfClipPrecision, std::uint8_t{1});
    Rasteriser rasteriser;
    for (const char16_t code : std::u16string_view(u"國圖龜鬱中田")) {
        const GlyphBitmap glyph = rasteriser.renderGlyph(code, p);
        for (int i = 0; i < 16; ++i) {
            QVERIFY2(!glyph.dot(15, i) && !glyph.dot(i, 15), qPrintable(QString(QChar(code))));
        }
    }
}

// After the fit the library places the glyphs the fit drew instead of drawing them again: the file is the
// one a run drawing every glyph itself writes with the same parameters, to the byte.
void MainDlgTest::fittedLibraryIsTheSameAsOneDrawnAfresh() {
    Window w;
    chooseZenHei16(w);
    w.dlg.fitAction()->trigger();
    QCOMPARE(w.dlg.params().logFont.lfClipPrecision, std::uint8_t{1});
    TempDir dir;
    const std::filesystem::path fromWindow = dir / "window.bin";
    w.prompter.saveAnswers.enqueue(QString::fromStdString(fromWindow.string()));
    QTest::mouseClick(w.button(kIdGenerate), Qt::LeftButton);
    QVERIFY(w.waitForGenerationEnd());

    GenerationJob afresh;
    afresh.params = w.dlg.generationRun().params();
    afresh.target = dir / "afresh.bin";
    QVERIFY(generateLibrary(afresh).ok());
    QVERIFY(quillet::test::readBytes(fromWindow) == quillet::test::readBytes(afresh.target));
}

void MainDlgTest::generatesALibraryWhileTheWindowStaysUsable() {
    Window w;
    RunGate gate(w.dlg.generationRun());
    TempDir dir;
    const std::filesystem::path target = dir / "library.bin";
    w.prompter.saveAnswers.enqueue(QString::fromStdString(target.string()));
    QTest::mouseClick(w.button(kIdGenerate), Qt::LeftButton);

    QCOMPARE(w.prompter.calls.size(), 1);
    const FakePrompter::Call& save = w.prompter.calls.front();
    QCOMPARE(save.kind, FakePrompter::Kind::SaveFile);
    QCOMPARE(save.text, QStringLiteral("宋体24x24UNICODE.bin"));
    QCOMPARE(save.filter, QStringLiteral("字库文件 (*.Bin)|*.bin|所有文件 (*.*)|*.*||"));
    QVERIFY(w.dlg.isGenerating());
    QVERIFY(!w.button(kIdGenerate)->isEnabled());

    // Held after its first 256 glyphs, the run shows its count; the bar is not yet at 1 %.
    QTRY_COMPARE(w.label(kIdCounterLabel)->text(), QStringLiteral("矢量字库生成(256)"));
    QCOMPARE(w.progress()->position(), 0);
    // The preview follows the run: it shows the last glyph written, U+00FF.
    Rasteriser rasteriser;
    const GlyphBitmap latest = rasteriser.renderGlyph(u'\u00FF', w.dlg.params());
    QVERIFY(!latest.isBlank());
    QTRY_COMPARE(w.image().copy(w.dlg.previewRect()), glyphImage(latest));
    // The window works during the run; what changes now does not reach the file.
    w.type(kIdWidthEdit, QStringLiteral("17"));
    QCOMPARE(w.dlg.params().width, 17);
    QCOMPARE(w.dlg.previewRect().width(), 17);
    w.tabs()->setCurrentIndex(1);
    QVERIFY(w.dlg.pageWindow(1)->isVisible());
    QVERIFY(w.dlg.isGenerating());
    gate.open();

    QVERIFY(w.waitForGenerationEnd());
    QCOMPARE(std::filesystem::file_size(target), std::uintmax_t(4'718'732));
    auto header = readLibraryHeader(target);
    QVERIFY(header.ok());
    QCOMPARE(header->params.width, 24);
    QVERIFY(header->params.logFont.faceName() == u"宋体");
    QCOMPARE(w.label(kIdCounterLabel)->text(), QStringLiteral("矢量字库生成(65536)"));
    QCOMPARE(w.progress()->position(), 100);
    // The clipping line now counts every glyph of the library, as `generate` reports them.
    QVERIFY(w.dlg.clipLine().startsWith(QStringLiteral("生成的字库: ")));
    QVERIFY(w.dlg.clipLine().contains(QStringLiteral("裁切")));
    QVERIFY(w.button(kIdGenerate)->isEnabled());
    const FakePrompter::Call* done = w.prompter.lastMessage();
    QVERIFY(done);
    QCOMPARE(done->text, QStringLiteral("字库生成完毕!"));
    QCOMPARE(done->form, MessageForm::TitleNoIcon);
    // With the run over the preview shows "字" at the window's own size again.
    const auto [ink, background] = w.previewInkAndBackground();
    QVERIFY(ink > 0);
    QCOMPARE(ink + background, 17 * 24);
}

void MainDlgTest::generationWithoutConfirmedNameDoesNothing() {
    Window w;
    QTest::mouseClick(w.button(kIdGenerate), Qt::LeftButton);
    QCOMPARE(w.prompter.calls.size(), 1);
    QVERIFY(!w.dlg.isGenerating());
    QVERIFY(w.button(kIdGenerate)->isEnabled());
    QVERIFY(w.label(kIdCounterLabel)->text().isEmpty());
}

void MainDlgTest::generationFailureIsReportedAndTheButtonComesBack() {
    Window w;
    TempDir dir;
    w.prompter.saveAnswers.enqueue(QString::fromStdString((dir / "missing" / "library.bin").string()));
    QTest::mouseClick(w.button(kIdGenerate), Qt::LeftButton);
    QVERIFY(w.waitForGenerationEnd());
    QTRY_VERIFY(w.button(kIdGenerate)->isEnabled());
    const FakePrompter::Call* error = w.prompter.lastMessage();
    QVERIFY(error);
    QCOMPARE(error->kind, FakePrompter::Kind::FileError);
    QVERIFY2(error->text.contains(QStringLiteral("library.bin")), qPrintable(error->text));
    QVERIFY(dir.entries().empty());
    // No library was written, and the counter does not count one.
    QCOMPARE(w.label(kIdCounterLabel)->text(), QStringLiteral("矢量字库生成失败"));
    QCOMPARE(w.progress()->position(), 0);
}

void MainDlgTest::closingDuringGenerationKeepsTheOldFile() {
    Window w;
    TempDir dir;
    const std::filesystem::path target = dir / "old.bin";
    const std::vector<std::uint8_t> old{'o', 'l', 'd'};
    quillet::test::writeBytes(target, old);
    RunGate gate(w.dlg.generationRun());
    w.prompter.saveAnswers.enqueue(QString::fromStdString(target.string()));
    QTest::mouseClick(w.button(kIdGenerate), Qt::LeftButton);
    // Close while the run is under way, with part of the new library written.
    QTRY_COMPARE(w.label(kIdCounterLabel)->text(), QStringLiteral("矢量字库生成(256)"));
    QVERIFY(w.dlg.isGenerating());
    gate.open();

    w.dlg.close();
    QVERIFY(!w.dlg.isVisible());
    QVERIFY(!w.dlg.isGenerating());
    QCOMPARE(w.dlg.result(), int(QDialog::Rejected));
    QCOMPARE(quillet::test::readBytes(target), old);
    QCOMPARE(dir.entries(), std::vector<std::string>{"old.bin"});
    QTest::qWait(100);
    QVERIFY(w.prompter.messages().isEmpty());
}

void MainDlgTest::switchingTabs() {
    Window w;
    QWidget* pickUp = w.dlg.pageWindow(0);
    QWidget* modify = w.dlg.pageWindow(1);
    QTest::mouseClick(w.tabs(), Qt::LeftButton, {}, w.tabs()->tabRect(1).center());
    QCOMPARE(w.dlg.currentTab(), 1);
    QVERIFY(!pickUp->isVisible());
    QVERIFY(modify->isVisible());
    QCOMPARE(modify->geometry(), pickUp->geometry());
    // Choosing the chosen tab again changes nothing.
    QTest::mouseClick(w.tabs(), Qt::LeftButton, {}, w.tabs()->tabRect(1).center());
    QCOMPARE(w.dlg.currentTab(), 1);
    QVERIFY(modify->isVisible());
    QTest::mouseClick(w.tabs(), Qt::LeftButton, {}, w.tabs()->tabRect(0).center());
    QCOMPARE(w.dlg.currentTab(), 0);
    QVERIFY(pickUp->isVisible());
    QVERIFY(!modify->isVisible());
}

// A digit typed after a tab click must not land in the glyph height: the keyboard goes to the page shown.
void MainDlgTest::aTabClickLeavesTheKeyboardOnThePage() {
    Window w;
    w.dlg.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.dlg));
    QLineEdit* height = findControl<QLineEdit>(&w.dlg, kIdHeightEdit);
    const QString heightText = height->text();
    for (int tab : {1, 0, 1}) {
        // The keyboard starts inside the page about to be hidden.
        QWidget* field = w.dlg.pageWindow(1 - tab)->findChild<QLineEdit*>();
        QVERIFY(field != nullptr);
        field->setFocus();
        QTest::mouseClick(w.tabs(), Qt::LeftButton, {}, w.tabs()->tabRect(tab).center());
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus != nullptr);
        QVERIFY(focus == w.dlg.pageWindow(tab) || w.dlg.pageWindow(tab)->isAncestorOf(focus));
        QTest::keyClick(focus, Qt::Key_7);
        QCOMPARE(height->text(), heightText);
    }
}

void MainDlgTest::enterKeepsTheWindowOpenAndEscapeCloses() {
    Window w;
    for (int id : {kIdWidthEdit, kIdHeightEdit, kIdYOffsetEdit, kIdXOffsetEdit}) {
        w.edit(id)->setFocus();
        QTest::keyClick(w.edit(id), Qt::Key_Return);
        QTest::keyClick(w.edit(id), Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(w.dlg.isVisible());
    }
    QTest::keyClick(w.edit(kIdWidthEdit), Qt::Key_Escape);
    QVERIFY(!w.dlg.isVisible());
    QCOMPARE(w.dlg.result(), int(QDialog::Rejected));
}

void MainDlgTest::aboutBoxFromTheContextMenu() {
    Window w;
    QCOMPARE(w.dlg.contextMenuPolicy(), Qt::ActionsContextMenu);
    QVERIFY(w.dlg.actions().contains(w.dlg.aboutAction()));
    QCOMPARE(w.dlg.aboutAction()->text(), QStringLiteral("关于 Quillet(&A)..."));
    bool seen = false;
    onNextModal([&](QWidget* modal) {
        auto* about = qobject_cast<CAboutDlg*>(modal);
        QVERIFY(about);
        seen = true;
        QCOMPARE(about->windowTitle(), QStringLiteral("关于 Quillet"));
        bool versionShown = false;
        for (QLabel* label : about->findChildren<QLabel*>()) {
            versionShown |= label->text() == QStringLiteral("Quillet Version 1.2");
        }
        QVERIFY(versionShown);
        QTest::mouseClick(findControl<QPushButton>(about, about_ids::kIdOk), Qt::LeftButton);
    });
    w.dlg.aboutAction()->trigger();
    QVERIFY(seen);
    QVERIFY(w.dlg.isVisible());
}

void MainDlgTest::closingTheWindowEndsWithStatusZero() {
    FakePrompter prompter;
    bool closed = false;
    onNextModal([&](QWidget* modal) { closed = qobject_cast<CMainDlg*>(modal) != nullptr; });
    QCOMPARE(CMainApp().InitInstance(prompter), 0);
    QVERIFY(closed);
}

void MainDlgTest::withoutADisplayTheProgramSaysSoInOneLine() {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("DISPLAY"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(QUILLET_BINARY), {});
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY(program.exitCode() != 0);
    const QString err = QString::fromUtf8(program.readAllStandardError());
    QCOMPARE(err.count(QLatin1Char('\n')), 1);
    QVERIFY2(err.contains(QStringLiteral("quillet --help")), qPrintable(err));
    QVERIFY(program.readAllStandardOutput().isEmpty());
}

QUILLET_TEST_CLASS(MainDlgTest);

#include "MainDlgTest.moc"
