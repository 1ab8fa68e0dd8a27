#include "QtPrompter.h"
#include "UiTestMain.h"

#include <QComboBox>
#include <QFileDialog>
#include <QRegularExpression>
#include <QTest>

using namespace quillet;

namespace {

// The patterns a file dialog takes from a filter: the space-separated list in its last parentheses.
QStringList patternsOf(const QString& qtFilter) {
    static const QRegularExpression list(QStringLiteral("\\(([^()]*)\\)$"));
    const QRegularExpressionMatch match = list.match(qtFilter);
    return match.hasMatch() ? match.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts) : QStringList();
}

} // namespace

// The filters reach the dialog with patterns for every usual case of an extension, since native dialogs
// match names exactly, while the text users read stays as it was.
class FileFilterTest : public QObject {
    Q_OBJECT

private slots:
    void patternsCoverEveryCase_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("qtFilters");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("library files")
            << QStringLiteral("字库文件 (*.Bin)|*.bin|所有文件 (*.*)|*.*||")
            << QStringList{QStringLiteral("字库文件 (*.bin *.Bin *.BIN)"), QStringLiteral("所有文件 (*.*)")}
            << QStringList{QStringLiteral("字库文件 (*.Bin)"), QStringLiteral("所有文件 (*.*)")};
        QTest::newRow("text files") << QStringLiteral("点阵文件 (*.Txt)|*.txt|所有文件 (*.*)|*.*||")
                                    << QStringList{QStringLiteral("点阵文件 (*.txt *.Txt *.TXT)"),
                                                   QStringLiteral("所有文件 (*.*)")}
                                    << QStringList{QStringLiteral("点阵文件 (*.Txt)"),
                                                   QStringLiteral("所有文件 (*.*)")};
        QTest::newRow("name without patterns, two patterns")
            << QStringLiteral("字体|*.ttf;*.TTC||")
            << QStringList{QStringLiteral("字体 (*.ttf *.Ttf *.TTF *.TTC *.ttc *.Ttc)")}
            << QStringList{QStringLiteral("字体 (*.ttf;*.TTC)")};
    }
    void patternsCoverEveryCase() {
        QFETCH(QString, filter);
        QFETCH(QStringList, qtFilters);
        QFETCH(QStringList, shown);
        QCOMPARE(toQtNameFilters(filter), qtFilters);
        QCOMPARE(toQtFileFilters(filter), shown);
        for (const QString& name :
             {QStringLiteral("a.bin"), QStringLiteral("b.Bin"), QStringLiteral("c.BIN")}) {
            // Matched case-sensitively, as GTK's dialog does.
            bool matched = false;
            for (const QString& pattern : patternsOf(qtFilters.front())) {
                const QRegularExpression glob(QRegularExpression::wildcardToRegularExpression(pattern));
                matched = matched || glob.match(name).hasMatch();
            }
            QCOMPARE(matched, filter.startsWith(QStringLiteral("字库文件")));
        }
    }

    // Qt's own dialog (the one here, without a platform theme) gets the patterns and shows the text.
    void dialogGetsThePatternsAndShowsTheText() {
        const QString filter = QStringLiteral("字库文件 (*.Bin)|*.bin|所有文件 (*.*)|*.*||");
        QFileDialog dialog;
        setUpFileFilters(dialog, filter);
        QCOMPARE(dialog.nameFilters(), toQtNameFilters(filter));
        auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types);
        QCOMPARE(types->count(), 2);
        QCOMPARE(types->itemText(0), QStringLiteral("字库文件 (*.Bin)"));
        QCOMPARE(types->itemText(1), QStringLiteral("所有文件 (*.*)"));
    }
};

QUILLET_TEST_CLASS(FileFilterTest);

#include "FileFilterTest.moc"
