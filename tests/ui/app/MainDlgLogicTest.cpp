/*
 * Checks the conversions behind the main window's fields, labels, font dialog and progress
 * display, and the message for a missing display, by calling free functions directly with no
 * dialog created. Qt Test runs each private slot; a slot with a matching _data slot runs once per
 * row of that table, fetching its columns by name. Font checks pass through LogFontW in both
 * directions, with the dpi handed in so that the expected numbers do not depend on the screen. The
 * display check alone touches process-wide state, the environment, and restores it at the end of
 * each scope.
 */
#include "FontDialogMapping.h"
#include "GlyphDefaults.h"
#include "ParamFields.h"
#include "UiTestMain.h"
#include "WindowMain.h"

#include <QTest>

#include <climits>

using namespace quillet;

namespace {

// Sets or clears environment variables for one scope and puts the old values back afterwards.
class EnvOverride {
public:
    // Saves the present state before changing it, so a call must come before any other change to
    // that variable in the scope. A null value unsets the variable, while an empty string would
    // leave it set but empty.
    void set(const char* name, const char* value) {
        m_saved.append({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        if (value) {
            qputenv(name, value);
        } else {
            qunsetenv(name);
        }
    }
    // Undoes the changes newest first. DISPLAY set twice in one scope has two entries: the later
    // one restores the intermediate state, then the earlier one restores the original. Going
    // forwards would leave the intermediate state behind.
    ~EnvOverride() {
        for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
            if (it->wasSet) {
                qputenv(it->name, it->value);
            } else {
                qunsetenv(it->name);
            }
        }
    }

private:
    struct Saved {
        // Only the pointer is kept, so the name must outlive the object; string literals do.
        const char* name;
        // Needed because qgetenv returns an empty array both for an unset variable and for an
        // empty one.
        bool wasSet;
        QByteArray value;
    };
    QList<Saved> m_saved;
};

} // namespace

class MainDlgLogicTest : public QObject {
    Q_OBJECT
private slots:
    void readsFieldsLikeAtoi_data();
    void readsFieldsLikeAtoi();
    void pointSizeLabel_data();
    void pointSizeLabel();
    void defaultFontIsSongAtSixteenPoints();
    void dialogChoiceBecomesLogFont();
    void dialogOpensWithTheLogFont();
    void generationCounterAndBar_data();
    void generationCounterAndBar();
    void missingDisplayIsReportedInOneLine();
};

void MainDlgLogicTest::readsFieldsLikeAtoi_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("digits") << QStringLiteral("24") << 24;
    // Leading blanks are skipped and reading stops at the first non-digit, so the 9 after the x is
    // not counted.
    QTest::newRow("leading space, trailing junk") << QStringLiteral(" \t7x9") << 7;
    QTest::newRow("negative") << QStringLiteral("-6") << -6;
    QTest::newRow("plus") << QStringLiteral("+5") << 5;
    QTest::newRow("no digits") << QStringLiteral("abc") << 0;
    QTest::newRow("sign only") << QStringLiteral("-") << 0;
    // Values beyond int are clamped to its limits and do not wrap round.
    QTest::newRow("too large saturates") << QStringLiteral("99999999999999999999") << INT_MAX;
    QTest::newRow("too small saturates") << QStringLiteral("-99999999999999999999") << INT_MIN;
}

void MainDlgLogicTest::readsFieldsLikeAtoi() {
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(readFieldValue(text), value);
}

void MainDlgLogicTest::pointSizeLabel_data() {
    QTest::addColumn<int>("lfHeight");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("points");
    // Points are |lfHeight| * 72 / dpi, rounded: 21 * 72 / 96 = 15.75, shown as 16.
    QTest::newRow("default cell height") << 21 << 96 << 16;
    QTest::newRow("character height of 12 pt") << -16 << 96 << 12;
    QTest::newRow("24 pixels are 18 pt") << -24 << 96 << 18;
    QTest::newRow("24 pixels at 144 dpi") << -24 << 144 << 12;
    // The label never goes below 1 here, although the formula gives 0.
    QTest::newRow("zero height") << 0 << 96 << 1;
    // 16 * 72 / 120 = 9.6, so cutting off the fraction would give 9.
    QTest::newRow("120 dpi rounds") << -16 << 120 << 10;
    QTest::newRow("a half rounds up") << -2 << 96 << 2;
    // The magnitude 2147483648 does not fit in a 32-bit int, so neither negation nor the product
    // with 72 may be done in int. The result, 2147483648 * 72 / 96, fits again.
    QTest::newRow("most negative height") << INT_MIN << 96 << 1610612736;
}

void MainDlgLogicTest::pointSizeLabel() {
    QFETCH(int, lfHeight);
    QFETCH(int, dpi);
    QFETCH(int, points);
    LogFontW logFont;
    logFont.lfHeight = lfHeight;
    QCOMPARE(labelPointSize(logFont, dpi), points);
    QCOMPARE(sizeLabelText(logFont, dpi), QStringLiteral("大小:\n%1").arg(points));
}

void MainDlgLogicTest::defaultFontIsSongAtSixteenPoints() {
    const LogFontW logFont = defaultLogFont(96);
    // 16 * 96 / 72 = 21.33, rounded to 21. The height is positive here, whereas a font chosen in
    // the dialog gives a negative one.
    QCOMPARE(logFont.lfHeight, 21);
    QVERIFY(logFont.faceName() == u"宋体");
    LogFontW expected;
    expected.lfHeight = 21;
    expected.setFaceName(u"宋体");
    QVERIFY(logFont == expected);               // every other field 0
    QCOMPARE(defaultLogFont(120).lfHeight, 27); // 26.67 rounded
    QCOMPARE(faceLabelText(logFont), QStringLiteral("字体:\n宋体"));
}

void MainDlgLogicTest::dialogChoiceBecomesLogFont() {
    QFont font(QStringLiteral("AR PL UMing CN"));
    font.setPointSize(12);
    font.setWeight(QFont::Bold);
    font.setItalic(true);
    font.setUnderline(true);
    font.setStrikeOut(true);
    const LogFontW logFont = logFontFromDialog(font, 96);
    QCOMPARE(logFont.lfHeight, -16);
    QCOMPARE(logFont.lfWeight, 700);
    QCOMPARE(int(logFont.lfItalic), 1);
    QCOMPARE(int(logFont.lfUnderline), 1);
    QCOMPARE(int(logFont.lfStrikeOut), 1);
    QCOMPARE(QString::fromStdU16String(logFont.faceName()), QStringLiteral("AR PL UMing CN"));
    QCOMPARE(logFont.lfWidth, 0);
    QCOMPARE(int(logFont.lfCharSet), 0);

    QFont plain(QStringLiteral("DejaVu Sans"));
    plain.setPointSizeF(10.5);
    const LogFontW rounded = logFontFromDialog(plain, 96);
    // 10.5 * 96 / 72 = 14 exactly, so the half point must survive the conversion; 10 or 11 whole
    // points would give 13 or 15.
    QCOMPARE(rounded.lfHeight, -14);
    QCOMPARE(rounded.lfWeight, 400);
    QCOMPARE(int(rounded.lfItalic), 0);

    // A face name keeps at most 31 UTF-16 units, so its terminating NUL always fits.
    QFont longName(QString(40, QChar(u'字')));
    longName.setPointSize(9);
    QCOMPARE(logFontFromDialog(longName, 96).faceName().size(), std::size_t(31));
}

void MainDlgLogicTest::dialogOpensWithTheLogFont() {
    const QFont font = fontForDialog(defaultLogFont(96), 96);
    QCOMPARE(font.family(), QStringLiteral("宋体"));
    // The dialog gets the exact 21 * 72 / 96, not the 16 that the size label shows.
    QCOMPARE(font.pointSizeF(), 15.75);
    QCOMPARE(font.weight(), QFont::Normal);
    QVERIFY(!font.italic() && !font.underline() && !font.strikeOut());

    LogFontW chosen;
    chosen.lfHeight = -16;
    chosen.lfWeight = 700;
    chosen.lfItalic = 1;
    chosen.setFaceName(u"DejaVu Sans");
    const QFont reopened = fontForDialog(chosen, 96);
    QCOMPARE(reopened.pointSizeF(), 12.0);
    QVERIFY(reopened.italic());
    // Opening the dialog and confirming it unchanged gives the same description back.
    QVERIFY(logFontFromDialog(reopened, 96) == chosen);
}

void MainDlgLogicTest::generationCounterAndBar_data() {
    QTest::addColumn<unsigned>("done");
    QTest::addColumn<int>("position");
    QTest::newRow("none") << 0u << 0;
    // The percentage is cut, not rounded: 655 * 100 / 65536 is 0.9995 and stays 0, while 656 gives
    // 1.001. Hence 65535 still shows 99, and 100 appears only when all 65536 glyphs are done.
    QTest::newRow("655") << 655u << 0;
    QTest::newRow("656") << 656u << 1;
    QTest::newRow("half") << 32768u << 50;
    QTest::newRow("last but one") << 65535u << 99;
    QTest::newRow("all") << 65536u << 100;
}

void MainDlgLogicTest::generationCounterAndBar() {
    QFETCH(unsigned, done);
    QFETCH(int, position);
    QCOMPARE(generationPercent(done), position);
    QCOMPARE(generationCounterText(done), QStringLiteral("矢量字库生成(%1)").arg(done));
}

void MainDlgLogicTest::missingDisplayIsReportedInOneLine() {
    {
        EnvOverride env;
        env.set("QT_QPA_PLATFORM", nullptr);
        env.set("WAYLAND_DISPLAY", nullptr);
        env.set("DISPLAY", nullptr);
        const std::optional<std::string> reason = missingDisplayReason();
        // QVERIFY leaves the function on failure, so the dereferences below are reached only with
        // a value; env still restores the variables on that early return.
        QVERIFY(reason);
        // A newline at the very end would fail too, so the text carries no line ending of its own.
        QVERIFY(reason->find('\n') == std::string::npos);
        QVERIFY(QString::fromStdString(*reason).contains(QStringLiteral("quillet --help")));

        // A display that does not answer is no display either.
        env.set("DISPLAY", ":4711");
        const std::optional<std::string> unreachable = missingDisplayReason();
        QVERIFY(unreachable);
        QVERIFY(QString::fromStdString(*unreachable).contains(QStringLiteral(":4711")));
    }
    {
        // A platform the user chose is the user's affair.
        EnvOverride env;
        env.set("DISPLAY", nullptr);
        env.set("QT_QPA_PLATFORM", "offscreen");
        // An empty optional means there is nothing to report, even with DISPLAY unset.
        QVERIFY(!missingDisplayReason());
    }
}

QUILLET_TEST_CLASS(MainDlgLogicTest);

#include "MainDlgLogicTest.moc"
