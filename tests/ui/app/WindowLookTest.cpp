// How the window reads and looks: Qt's own texts in Chinese, the font label fitted into its box with the
// whole font in its tooltip, and the rows of the main window and both pages inside their boxes with
// their whole text shown. Also run at scale 1.5 and at 144 dpi (see CMakeLists.txt).

#include "CMainDlg.h"
#include "CModifyDlg.h"
#include "DialogBuilder.h"
#include "FakePrompter.h"
#include "FontLabel.h"
#include "FontMapper.h"
#include "ResourceIds.h"
#include "ShownMainWindow.h"
#include "Translations.h"
#include "UiTestMain.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTranslator>

using namespace quillet;
using namespace quillet::main_ids;
using quillet::test::FakePrompter;

namespace {

struct Window : test::ShownMainWindow {
    // The main window and its two pages, each with its own controls.
    QList<QWidget*> hosts() const {
        return {&const_cast<CMainDlg&>(dlg), dlg.pageWindow(0), dlg.pageWindow(1)};
    }
};

// Takes the context menu events that reach the object it filters, so that no menu opens.
struct ContextMenuCatcher : QObject {
    bool seen = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::ContextMenu) {
            return false;
        }
        seen = true;
        return true;
    }
};

QList<QWidget*> controlsOf(QWidget* host) {
    return host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
}

} // namespace

class WindowLookTest : public QObject {
    Q_OBJECT
private slots:
    void systemDialogsSpeakChinese();
    void fitFaceName_data();
    void fitFaceName();
    void faceLabelFitsItsBoxAndTheTooltipTellsTheFont_data();
    void faceLabelFitsItsBoxAndTheTooltipTellsTheFont();
    void captionsSitOnTheFrameLineAboveTheirRows();
    void radioButtonsShowTheirWholeText();
    void clipLineShowsWholeBesideItsFitButton_data();
    void clipLineShowsWholeBesideItsFitButton();
    void pagesFillTheirAreaAndTheGridStaysCentred();
};

void WindowLookTest::systemDialogsSpeakChinese() {
    QVERIFY2(installChineseTranslations(*qApp), "qtbase_zh_CN.qm (qt6-translations-l10n) is not installed");
    // The standard buttons of every message box, and the file dialog's own words.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Quillet"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QVERIFY2(box.button(QMessageBox::Yes)->text().contains(QStringLiteral("是")),
             qPrintable(box.button(QMessageBox::Yes)->text()));
    QVERIFY2(box.button(QMessageBox::No)->text().contains(QStringLiteral("否")),
             qPrintable(box.button(QMessageBox::No)->text()));
    QVERIFY2(box.button(QMessageBox::Cancel)->text().contains(QStringLiteral("取消")),
             qPrintable(box.button(QMessageBox::Cancel)->text()));
    const QString saveAs = QCoreApplication::translate("QFileDialog", "Save As");
    QVERIFY2(saveAs != QStringLiteral("Save As"), qPrintable(saveAs));
    for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

void WindowLookTest::fitFaceName_data() {
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("widthInM"); // the box's width in widths of "M"
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<QString>("expected"); // "" : only the rules below are checked

    QTest::newRow("fits as it is") << QStringLiteral("宋体") << 10 << 2 << QStringLiteral("宋体");
    QTest::newRow("broken at the space")
        << QStringLiteral("Noto Sans") << 6 << 2 << QStringLiteral("Noto\nSans");
    QTest::newRow("long name, two lines") << QStringLiteral("WenQuanYi Zen Hei") << 5 << 2 << QString();
    QTest::newRow("one line only") << QStringLiteral("WenQuanYi Zen Hei") << 5 << 1 << QString();
    QTest::newRow("a word longer than the box")
        << QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ") << 4 << 2 << QString();
    QTest::newRow("no room") << QStringLiteral("宋体") << 0 << 2 << QString();
}

void WindowLookTest::fitFaceName() {
    QFETCH(QString, face);
    QFETCH(int, widthInM);
    QFETCH(int, maxLines);
    QFETCH(QString, expected);
    const QFont font = QApplication::font();
    const QFontMetrics metrics(font);
    const int width = widthInM * metrics.horizontalAdvance(QLatin1Char('M'));
    const QString fitted = quillet::fitFaceName(face, font, width, maxLines);
    if (!expected.isEmpty()) {
        QCOMPARE(fitted, expected);
    }
    if (width == 0) {
        QVERIFY(fitted.isEmpty());
        return;
    }
    const QStringList lines = fitted.split(QLatin1Char('\n'));
    QVERIFY(lines.size() <= maxLines);
    for (const QString& line : lines) {
        QVERIFY2(metrics.horizontalAdvance(line) <= width, qPrintable(line));
    }
    // What is shown is the name from its start: whole, or cut at the end with an ellipsis.
    QString shown = fitted;
    shown.remove(QLatin1Char('\n')).remove(QLatin1Char(' '));
    QString whole = face;
    whole.remove(QLatin1Char(' '));
    if (shown.endsWith(QChar(0x2026))) {
        shown.chop(1);
        QVERIFY(shown.size() < whole.size());
    } else {
        QCOMPARE(shown, whole);
    }
    QVERIFY2(whole.startsWith(shown), qPrintable(fitted));
}

void WindowLookTest::faceLabelFitsItsBoxAndTheTooltipTellsTheFont_data() {
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("bold");
    QTest::newRow("short") << QStringLiteral("DejaVu Sans") << false;
    QTest::newRow("long") << QStringLiteral("WenQuanYi Zen Hei") << false;
    QTest::newRow("bold, longer than two lines")
        << QStringLiteral("AR PL UMing CN Extra Long Family Name") << true;
}

void WindowLookTest::faceLabelFitsItsBoxAndTheTooltipTellsTheFont() {
    QFETCH(QString, family);
    QFETCH(bool, bold);
    Window w;
    QFont chosen(family);
    chosen.setPointSize(12);
    chosen.setBold(bold);
    w.prompter.fontAnswers.enqueue(chosen);
    QTest::mouseClick(findControl<QPushButton>(&w.dlg, kIdChooseFont), Qt::LeftButton);
    const LogFontW& logFont = w.dlg.params().logFont;
    const QString face = QString::fromStdU16String(logFont.faceName());

    QLabel* label = findControl<QLabel>(&w.dlg, kIdFaceLabel);
    const QRect box = label->contentsRect();
    const QFontMetrics metrics(label->font());
    const QStringList lines = label->text().split(QLatin1Char('\n'));
    QCOMPARE(lines.front(), QStringLiteral("字体:"));
    QVERIFY2(lines.size() >= 2, qPrintable(label->text()));
    QVERIFY2(lines.size() * metrics.lineSpacing() <= box.height(), qPrintable(label->text()));
    for (const QString& line : lines) {
        QVERIFY2(metrics.horizontalAdvance(line) <= box.width(), qPrintable(line));
    }
    QVERIFY(face.startsWith(lines.at(1).chopped(lines.at(1).endsWith(QChar(0x2026)) ? 1 : 0)));

    // The tooltip (on both labels) has the whole face, its style and size and the file that renders it.
    const QString tip = label->toolTip();
    QCOMPARE(findControl<QLabel>(&w.dlg, kIdSizeLabel)->toolTip(), tip);
    // The pointer over either label finds the label, whose tooltip then shows.
    for (int id : {kIdFaceLabel, kIdSizeLabel}) {
        QWidget* shown = findControl(&w.dlg, id);
        QCOMPARE(w.dlg.childAt(shown->geometry().center()), shown);
        // A right-click on it is passed on to the window, whose context menu holds the About item.
        ContextMenuCatcher catcher;
        w.dlg.installEventFilter(&catcher);
        const QPoint at = shown->rect().center();
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, shown->mapToGlobal(at));
        QApplication::sendEvent(shown, &menu);
        w.dlg.removeEventFilter(&catcher);
        QVERIFY(catcher.seen);
    }
    QVERIFY2(tip.contains(QStringLiteral("字体: ") + face), qPrintable(tip));
    QVERIFY2(tip.contains(bold ? QStringLiteral("样式: 粗体 (700)") : QStringLiteral("样式: 常规 (400)")),
             qPrintable(tip));
    QVERIFY2(tip.contains(QStringLiteral("大小: 12 磅 (16 像素)")), qPrintable(tip));
    const Result<FontChoice> choice = mapFont(logFont);
    QVERIFY(choice.ok());
    QVERIFY2(tip.contains(QStringLiteral("字体文件: ") + QString::fromStdString(describeFontChoice(*choice))),
             qPrintable(tip));
    QVERIFY(tip.contains(QString::fromStdString(choice->file.string())));
}

void WindowLookTest::captionsSitOnTheFrameLineAboveTheirRows() {
    Window w;
    int captioned = 0;
    for (QWidget* host : w.hosts()) {
        for (QWidget* control : controlsOf(host)) {
            auto* box = qobject_cast<QGroupBox*>(control);
            if (!box || box->title().isEmpty() || !box->isVisible()) {
                continue;
            }
            ++captioned;
            // The frame's top edge runs through the middle of the caption: the left edge starts there.
            const int line = box->fontMetrics().height() / 2;
            const QImage image = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QRgb dark = box->palette().color(QPalette::Dark).rgb();
            const auto at = [&](int y) { return image.pixel(0, qRound(y * image.devicePixelRatio())); };
            QVERIFY2(at(line) == dark && at(line - 2) != dark, qPrintable(box->title()));
            // Whatever lies on the box lies below that line, inside it.
            const QRect frame = box->geometry().adjusted(0, line, 0, 0);
            for (QWidget* other : controlsOf(host)) {
                const QRect r = other->geometry();
                if (other == box || !other->isVisible() || !r.intersects(box->geometry()) ||
                    r.contains(box->geometry())) {
                    continue;
                }
                QVERIFY2(frame.adjusted(1, 1, -1, -1).contains(r),
                         qPrintable(QStringLiteral("%1: control %2 crosses its frame")
                                        .arg(box->title())
                                        .arg(controlId(other))));
            }
        }
    }
    QCOMPARE(captioned, 3); // 标准字库生成:, 扫描方式:, 当前字体:
}

void WindowLookTest::radioButtonsShowTheirWholeText() {
    Window w;
    int radios = 0;
    for (QWidget* host : w.hosts()) {
        for (QWidget* control : controlsOf(host)) {
            if (auto* radio = qobject_cast<QRadioButton*>(control)) {
                ++radios;
                QVERIFY2(radio->sizeHint().width() <= radio->width(),
                         qPrintable(QStringLiteral("%1 needs %2 pixels, has %3")
                                        .arg(radio->text())
                                        .arg(radio->sizeHint().width())
                                        .arg(radio->width())));
            }
        }
    }
    QCOMPARE(radios, 4);
}

void WindowLookTest::pagesFillTheirAreaAndTheGridStaysCentred() {
    Window w;
    for (int index : {0, 1}) {
        QWidget* page = w.dlg.pageWindow(index);
        QRect used;
        for (QWidget* control : controlsOf(page)) {
            if (controlId(control) != res::kNoId || qobject_cast<QGroupBox*>(control)) {
                used |= control->geometry();
            }
        }
        // The page's controls reach across the whole area: no band free at the right or the bottom
        // beyond the margins the template itself keeps.
        const int spareRight = page->width() - used.right();
        const int spareBottom = page->height() - used.bottom();
        QVERIFY2(spareRight < page->width() / 30 && spareBottom < page->height() / 15,
                 qPrintable(QStringLiteral("page %1: %2 px free at the right, %3 at the bottom")
                                .arg(index)
                                .arg(spareRight)
                                .arg(spareBottom)));
    }
    // The grid keeps its size and sits in the middle of its enlarged frame.
    const auto* editor = static_cast<CModifyDlg*>(w.dlg.pageWindow(1));
    const editor::DotGrid& grid = editor->gridController().grid();
    const editor::GridRect interior = grid.interior();
    const editor::GridRect cells = grid.gridRect();
    QVERIFY(interior.left < cells.left && cells.right < interior.right);
    QVERIFY(qAbs((cells.left - interior.left) - (interior.right - cells.right)) <= 2);
    QVERIFY(qAbs((cells.top - interior.top) - (interior.bottom - cells.bottom)) <= 2);
}

// The line beside the tabs says what the cell cuts. In its longer common forms (two sides cut, and the
// numbers of a whole library) it is shown whole, on up to two lines, clear of the tabs and of the "适配"
// button beside it; its tooltip holds the same text and shows, since the label takes the mouse; the
// button runs the glyph fit as the context menu does.
void WindowLookTest::clipLineShowsWholeBesideItsFitButton_data() {
    QTest::addColumn<QString>("line");
    QTest::newRow("as measured") << QString();
    QTest::newRow("a sample, two sides") << QStringLiteral(
        "抽样 1,406 个字形被裁切 (底部 1,180, 右侧 1,180), 其中表意文字 1,100 个; 按「适配」可避免");
    QTest::newRow("a library, two sides") << QStringLiteral(
        "生成的字库: 65,535 个字形被裁切 (底部 21,000, 右侧 20,992), 其中表意文字 20,992 个");
}

void WindowLookTest::clipLineShowsWholeBesideItsFitButton() {
    QFETCH(QString, line);
    Window w;
    auto* label = findControl<QLabel>(&w.dlg, kIdClipLabel);
    auto* fit = findControl<QPushButton>(&w.dlg, kIdFitButton);
    if (line.isEmpty()) {
        // A narrow cell with the character low in it: ideographs cut at the bottom and on the right.
        findControl<QLineEdit>(&w.dlg, kIdWidthEdit)->setText(QStringLiteral("12"));
        findControl<QLineEdit>(&w.dlg, kIdYOffsetEdit)->setText(QStringLiteral("6"));
        w.dlg.updateClipLine();
        line = w.dlg.clipLine();
        QVERIFY2(line.endsWith(QStringLiteral("; 按「适配」可避免")), qPrintable(line));
        // The tooltip is the whole report; it names the cut ASCII and punctuation the line only counts.
        if (line.contains(QStringLiteral("ASCII 与标点"))) {
            QVERIFY2(label->toolTip().contains(QStringLiteral(" 个: ")), qPrintable(label->toolTip()));
            QVERIFY(label->toolTip().endsWith(QStringLiteral("; 按「适配」可避免")));
        } else {
            QCOMPARE(label->toolTip(), line);
        }
    } else {
        label->setText(line);
    }
    const QRect box = label->contentsRect();
    const QRect needed =
        label->fontMetrics().boundingRect(box, static_cast<int>(label->alignment()) | Qt::TextWordWrap, line);
    QVERIFY2(box.contains(needed), qPrintable(QStringLiteral("%1 needs %2×%3 in %4×%5")
                                                  .arg(line)
                                                  .arg(needed.width())
                                                  .arg(needed.height())
                                                  .arg(box.width())
                                                  .arg(box.height())));
    auto* tabs = findControl<QTabBar>(&w.dlg, kIdTabs);
    for (int i = 0; i < tabs->count(); ++i) {
        const QRect tab(tabs->mapTo(&w.dlg, tabs->tabRect(i).topLeft()), tabs->tabRect(i).size());
        QVERIFY(!label->geometry().intersects(tab));
    }
    QVERIFY(!label->geometry().intersects(fit->geometry()));
    QVERIFY(fit->isVisible());
    QVERIFY(w.dlg.rect().contains(fit->geometry()));
    // The pointer over the line is over the label itself, which then gets the tooltip's event.
    QCOMPARE(w.dlg.childAt(label->geometry().center()), label);

    fit->click();
    QCOMPARE(w.dlg.params().logFont.lfClipPrecision, std::uint8_t{1});
}

QUILLET_TEST_CLASS(WindowLookTest);

#include "WindowLookTest.moc"
