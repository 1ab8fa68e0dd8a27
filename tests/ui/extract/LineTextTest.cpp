/*
 * Checks the line index that LineText keeps over UTF-16 text: where lines start and end, which
 * line a position is in, how the cursor steps and how replace() updates the index. CR LF breaks a
 * line, while a lone CR or LF is content. The edit tests make the same change to a plain string,
 * build a fresh LineText from it and require equal text and equal line starts. withCrLfBreaks(),
 * which turns breaks from outside into CR LF, is checked apart from the class.
 */
#include "LineText.h"
#include "ExtractTests.h"

#include <QTest>

#include <random>

namespace quillet::test {

namespace {

std::u16string units(const QString& text) {
    return text.toStdU16String();
}

QStringList linesOf(const LineText& text) {
    QStringList lines;
    for (std::size_t i = 0; i < text.lineCount(); ++i) {
        const std::u16string_view line = text.line(i);
        // The view carries its length and need not end in a null, so the size goes along; the
        // QString copies the units.
        lines << QString(reinterpret_cast<const QChar*>(line.data()), static_cast<qsizetype>(line.size()));
    }
    return lines;
}

// Once the texts are equal, equal starts mean equal lines, so the edit tests compare the text and
// these numbers.
std::vector<std::size_t> startsOf(const LineText& text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.lineCount(); ++i) {
        starts.push_back(text.lineStart(i));
    }
    return starts;
}

} // namespace

class LineTextTest : public QObject {
    Q_OBJECT

private slots:
    // The number of lines is the number of breaks plus one: empty text has one empty line, and x
    // CR LF has two. In CR CR LF LF the middle pair is the break, which leaves a CR on the first
    // line and an LF on the second.
    void breaksLinesAtCrLfOnly_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty") << "" << QStringList{""};
        QTest::newRow("one line") << "ab" << QStringList{"ab"};
        QTest::newRow("CR LF") << "a\r\nb" << QStringList{"a", "b"};
        QTest::newRow("lone LF and CR") << "a\nb\rc" << QStringList{"a\nb\rc"};
        QTest::newRow("CR before CR LF, LF after") << "\r\r\n\n" << QStringList{"\r", "\n"};
        QTest::newRow("ends with a break") << "x\r\n" << QStringList{"x", ""};
        QTest::newRow("comment line of a line feed") << "//000a    \n\r\n0x00,\r\n"
                                                     << QStringList{"//000a    \n", "0x00,", ""};
    }
    void breaksLinesAtCrLfOnly() {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        const LineText indexed(units(text));
        QCOMPARE(linesOf(indexed), lines);
        QCOMPARE(indexed.lineEnd(indexed.lineCount() - 1), indexed.size());
    }

    void positionsBelongToTheLineTheyEnd() {
        const LineText text(u"ab\r\ncd");
        const std::size_t expected[] = {0, 0, 0, 0, 1, 1, 1};
        for (std::size_t position = 0; position <= text.size(); ++position) {
            QCOMPARE(text.lineOf(position), expected[position]);
        }
    }

    void replaceKeepsTheIndexExact_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("with");
        QTest::newRow("LF after a lone CR makes a break") << "a\rb" << 2 << 0 << "\n";
        QTest::newRow("CR before a lone LF makes a break") << "a\nb" << 1 << 0 << "\r";
        QTest::newRow("inserting between CR and LF splits the break") << "a\r\nb" << 2 << 0 << "x";
        QTest::newRow("removing the unit between CR and LF joins them") << "a\rx\nb" << 2 << 1 << "";
        QTest::newRow("removing a whole break") << "a\r\nb\r\nc" << 1 << 2 << "";
        QTest::newRow("removing the CR of a break") << "a\r\nb" << 1 << 1 << "";
        QTest::newRow("breaks inserted at the start") << "ab" << 0 << 0 << "\r\n\r\n";
        QTest::newRow("break inserted at the end") << "ab\r\n" << 4 << 0 << "c\r\n";
        // Removes positions 2 to 7, from the LF of the first break to the CR of the third. The
        // text becomes 1 CR x CR LF y LF 4, so one break is left and the lines start at 0 and 5.
        QTest::newRow("across several lines") << "1\r\n2\r\n3\r\n4" << 2 << 6 << "x\r\ny";
        QTest::newRow("everything") << "1\r\n2\r\n3" << 0 << 7 << "";
        QTest::newRow("into empty text") << "" << 0 << 0 << "a\r\nb";
    }
    void replaceKeepsTheIndexExact() {
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(int, count);
        QFETCH(QString, with);
        LineText edited(units(text));
        edited.replace(static_cast<std::size_t>(from), static_cast<std::size_t>(count), units(with));
        // QString::replace knows nothing of lines, so the expected text does not depend on the
        // index under test.
        const std::u16string expected = units(QString(text).replace(from, count, with));
        QCOMPARE(edited.text(), expected);
        QCOMPARE(startsOf(edited), startsOf(LineText(expected)));
    }

    // Many small edits on texts made of CR, LF and one letter reach every way a break forms or goes.
    void randomEditsMatchAFreshIndex() {
        // The constant seed gives the same edits on every run, so a failing round can be repeated.
        std::mt19937 random(8);
        const char16_t alphabet[] = {u'a', u'\r', u'\n'};
        LineText edited;
        for (int round = 0; round < 3000; ++round) {
            const std::size_t size = edited.size();
            // The + 1 lets an edit start at the very end and keeps the modulus above zero while
            // the text is empty.
            const std::size_t from = random() % (size + 1);
            // Up to 4 units go and up to 3 come, so away from the end an edit removes slightly
            // more than it adds on average. The text stays short and its breaks close together.
            const std::size_t count = random() % (std::min<std::size_t>(size - from, 4) + 1);
            std::u16string with(random() % 4, u'a');
            for (char16_t& unit : with) {
                unit = alphabet[random() % 3];
            }
            std::u16string expected = edited.text();
            expected.replace(from, count, with);
            edited.replace(from, count, with);
            QCOMPARE(edited.text(), expected);
            QCOMPARE(startsOf(edited), startsOf(LineText(expected)));
        }
    }

    // A step takes CR LF or a surrogate pair whole and stays put at either end of the text. A
    // position inside such a pair snaps back to its start: 2 in a CR LF b becomes 1.
    void cursorStepsOverPairs_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("next");
        QTest::addColumn<int>("previous");
        QTest::addColumn<int>("snapped");
        QTest::newRow("before CR LF") << "a\r\nb" << 1 << 3 << 0 << 1;
        QTest::newRow("after CR LF") << "a\r\nb" << 3 << 4 << 1 << 3;
        QTest::newRow("inside CR LF") << "a\r\nb" << 2 << 3 << 1 << 1;
        QTest::newRow("lone CR is one step") << "a\rb" << 1 << 2 << 0 << 1;
        QTest::newRow("surrogate pair") << QString::fromUtf16(u"\U0001F600x") << 0 << 2 << 0 << 0;
        QTest::newRow("inside a surrogate pair") << QString::fromUtf16(u"\U0001F600x") << 1 << 2 << 0 << 0;
        QTest::newRow("lone high surrogate") << QString(QChar(0xD800)) + "a" << 0 << 1 << 0 << 0;
        QTest::newRow("at the end") << "ab" << 2 << 2 << 1 << 2;
    }
    void cursorStepsOverPairs() {
        QFETCH(QString, text);
        QFETCH(int, position);
        const LineText indexed(units(text));
        const auto at = static_cast<std::size_t>(position);
        QTEST(static_cast<int>(indexed.nextPosition(at)), "next");
        QTEST(static_cast<int>(indexed.previousPosition(at)), "previous");
        QTEST(static_cast<int>(indexed.snapped(at)), "snapped");
    }

    void outsideLineBreaksBecomeCrLf_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("LF") << "a\nb"
                            << "a\r\nb";
        QTest::newRow("CR") << "a\rb"
                            << "a\r\nb";
        QTest::newRow("CR LF") << "a\r\nb"
                               << "a\r\nb";
        QTest::newRow("two LFs") << "\n\n"
                                 << "\r\n\r\n";
        // The first CR stands alone and the CR LF after it is one break, so two breaks come out,
        // not three.
        QTest::newRow("CR, then CR LF") << "\r\r\n"
                                        << "\r\n\r\n";
        QTest::newRow("no breaks") << "啊A"
                                   << "啊A";
    }
    void outsideLineBreaksBecomeCrLf() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(withCrLfBreaks(units(text)), units(expected));
    }
};

// The caller owns the object and destroys it through QObject, whose destructor is virtual.
std::unique_ptr<QObject> makeLineTextTest() {
    return std::make_unique<LineTextTest>();
}

} // namespace quillet::test

#include "LineTextTest.moc"
