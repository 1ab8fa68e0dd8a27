// The editor page never writes a glyph where it does not belong: a library replaced on disk while the
// page holds it, another library opened over a loaded code, and every move away from an unsaved glyph.
// Each walk ends by comparing the file on disk byte for byte.

#include "EditorPageFixture.h"

using namespace quillet;
using namespace quillet::test::page;
using quillet::test::FakePrompter;
using quillet::test::TempDir;
using SaveChoice = Prompter::SaveChoice;

namespace {

const QString kAskToSave = QStringLiteral("字形已修改，是否保存?");

// A library replaced as a new one is written: complete beside it, then renamed over it.
void replaceFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path fresh = path.parent_path() / "fresh.bin";
    test::writeBytes(fresh, bytes);
    std::filesystem::rename(fresh, path);
}

} // namespace

class EditorPageLibraryChangeTest : public QObject {
    Q_OBJECT
private slots:
    void saveIntoALibraryOfAnotherSizeIsRefused_data();
    void saveIntoALibraryOfAnotherSizeIsRefused();
    void theNextLoadTakesTheNewSize();
    void anotherLibraryLoadsTheCodeShown();
    void everyMoveAwayAsksFirst_data();
    void everyMoveAwayAsksFirst();
    void pageKeysStepCodesPastTheText();
};

void EditorPageLibraryChangeTest::saveIntoALibraryOfAnotherSizeIsRefused_data() {
    QTest::addColumn<bool>("renamed");
    QTest::newRow("replaced by a rename") << true;
    QTest::newRow("rewritten in place") << false;
}

// A 24 × 24 library is regenerated as 16 × 16 while 'A' is being edited: Ctrl+S writes nothing, says
// why, and the edit stays on the grid.
void EditorPageLibraryChangeTest::saveIntoALibraryOfAnotherSizeIsRefused() {
    QFETCH(bool, renamed);
    EditingPage t(24, 24);
    t.clickCell(2, 3);
    QVERIFY(t.doc().modified());
    const std::vector<std::uint8_t> smaller = test::makeLibrary(16, 16);
    if (renamed) {
        replaceFile(t.path, smaller);
    } else {
        test::writeBytes(t.path, smaller);
    }

    t.key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(t.prompter.messages(),
             QStringList{QStringLiteral("字库文件已被修改 (宽高 24×24 → 16×16), 已重新打开")});
    QCOMPARE(test::readBytes(t.path), smaller);
    QVERIFY(t.doc().modified());
    QCOMPARE(t.doc().width(), 24);
    QVERIFY(t.doc().dot(2, 3));
    QCOMPARE(t.control<QLabel>(kIdInfoLabel)->text().contains(QStringLiteral("16X16")), true);
    // Asked again, the save is still refused and the file stays as it is.
    t.click(kIdSave);
    QCOMPARE(t.prompter.messages().size(), 2);
    QCOMPARE(test::readBytes(t.path), smaller);
}

// After the refusal the user moves on without saving: the next glyph comes from the new library at its
// size, and a save then writes that glyph's record.
void EditorPageLibraryChangeTest::theNextLoadTakesTheNewSize() {
    EditingPage t(24, 24);
    t.clickCell(0, 0);
    std::vector<std::uint8_t> smaller = test::makeLibrary(16, 16);
    test::putRecord(smaller, 16, 16, 0x42, recordWith(16, 16, {{4, 4}}));
    replaceFile(t.path, smaller);

    t.prompter.saveChoiceAnswers.enqueue(SaveChoice::Discard);
    t.typeUnicode(QStringLiteral("42"));
    QCOMPARE(t.prompter.questions().first(), kAskToSave);
    QCOMPARE(t.doc().width(), 16);
    QVERIFY(t.doc().dot(4, 4));
    QVERIFY(!t.doc().modified());
    QCOMPARE(t.prompter.messages(),
             QStringList{QStringLiteral("字库文件已被修改 (宽高 24×24 → 16×16), 已重新打开")});

    t.clickCell(1, 1);
    t.click(kIdSave);
    test::putRecord(smaller, 16, 16, 0x42, recordWith(16, 16, {{4, 4}, {1, 1}}));
    QCOMPARE(test::readBytes(t.path), smaller);
}

// Code 0042 is loaded, then another library is opened: the grid shows that library's 'B', and a save
// writes exactly what was there.
void EditorPageLibraryChangeTest::anotherLibraryLoadsTheCodeShown() {
    TempDir dir;
    const auto first = writeLibrary(dir, "first.bin", markedLibrary());
    std::vector<std::uint8_t> second = test::makeLibrary(16, 16);
    test::putRecord(second, 16, 16, 0x42, recordWith(16, 16, {{7, 9}}));
    const auto secondPath = writeLibrary(dir, "second.bin", second);
    PageUnderTest t;
    t.open(first);
    t.typeUnicode(QStringLiteral("42"));
    QVERIFY(showsMarkOf(*t.page, 0x42));

    t.open(secondPath);
    QCOMPARE(t.edit(kIdCharacterBox)->text(), QStringLiteral("B"));
    QVERIFY(t.page->document().dot(7, 9));
    QCOMPARE(t.page->document().glyph().inkCount(), 1);
    t.click(kIdSave);
    QCOMPARE(test::readBytes(secondPath), second);
}

// Every route that puts another glyph on the grid, with an edit not saved: cancel keeps the edit and
// the file; save writes the edit into its own record first; discard leaves the file as it was.
void EditorPageLibraryChangeTest::everyMoveAwayAsksFirst_data() {
    QTest::addColumn<QString>("route");
    QTest::addColumn<SaveChoice>("choice");
    for (const char* route : {"code", "next", "previous", "page down", "open"}) {
        for (auto [name, choice] :
             {std::pair{"cancel", SaveChoice::Cancel}, std::pair{"save", SaveChoice::Save},
              std::pair{"discard", SaveChoice::Discard}}) {
            QTest::newRow(QStringLiteral("%1, %2").arg(QLatin1String(route), QLatin1String(name)).toUtf8())
                << QString::fromLatin1(route) << choice;
        }
    }
}

void EditorPageLibraryChangeTest::everyMoveAwayAsksFirst() {
    QFETCH(QString, route);
    QFETCH(SaveChoice, choice);
    EditingPage t;
    {
        // The text box holds "AB" with the caret between them, as after a step onto 'A'.
        auto* box = t.control<QPlainTextEdit>(kIdTextBox);
        box->setPlainText(QStringLiteral("AB"));
        QTextCursor cursor = box->textCursor();
        cursor.setPosition(1);
        box->setTextCursor(cursor);
    }
    t.clickCell(3, 3);
    QVERIFY(t.doc().modified());
    const std::vector<std::uint8_t> before = test::readBytes(t.path);
    t.prompter.clear();
    t.prompter.saveChoiceAnswers.enqueue(choice);
    t.prompter.openAnswers.enqueue(QString::fromStdString(t.path.string()));

    if (route == QLatin1String("code")) {
        t.edit(kIdCodeUnicode)->setText(QStringLiteral("42"));
    } else if (route == QLatin1String("next")) {
        t.click(kIdNext);
    } else if (route == QLatin1String("previous")) {
        t.click(kIdPrev);
    } else if (route == QLatin1String("page down")) {
        t.page->setFocus();
        t.key(Qt::Key_PageDown);
    } else {
        t.click(kIdOpen);
    }
    QCOMPARE(t.prompter.questions(), QStringList{kAskToSave});

    std::vector<std::uint8_t> saved = before;
    test::putRecord(saved, 16, 16, 0x41, recordWith(16, 16, {{3, 3}}));
    switch (choice) {
    case SaveChoice::Cancel:
        QVERIFY(t.doc().modified());
        QVERIFY(t.doc().dot(3, 3));
        QCOMPARE(t.edit(kIdCharacterBox)->text(), QStringLiteral("A"));
        QCOMPARE(test::readBytes(t.path), before);
        break;
    case SaveChoice::Save:
        QCOMPARE(test::readBytes(t.path), saved);
        QVERIFY(!t.doc().modified());
        break;
    case SaveChoice::Discard:
        QCOMPARE(test::readBytes(t.path), before);
        QVERIFY(!t.doc().modified());
        QVERIFY(!t.doc().dot(3, 3));
        break;
    }
}

// PageUp and PageDown walk the text box; without text, or past its end, they step to the code before or
// after the one shown.
void EditorPageLibraryChangeTest::pageKeysStepCodesPastTheText() {
    TempDir dir;
    const auto path = writeLibrary(dir, "lib.bin", markedLibrary());
    EditingPage t;
    t.open(path);
    t.typeUnicode(QStringLiteral("41"));
    t.page->setFocus();
    QVERIFY(!t.doc().modified());
    t.key(Qt::Key_PageDown);
    QCOMPARE(t.edit(kIdCharacterBox)->text(), QStringLiteral("B"));
    QCOMPARE(t.edit(kIdCodeUnicode)->text(), QStringLiteral("0042"));
    QVERIFY(showsMarkOf(*t.page, 0x42));
    t.key(Qt::Key_PageUp);
    t.key(Qt::Key_PageUp);
    QCOMPARE(t.edit(kIdCharacterBox)->text(), QStringLiteral("@"));
    QVERIFY(showsMarkOf(*t.page, 0x40));
    QVERIFY(t.page->hasFocus());
}

QUILLET_TEST_CLASS(EditorPageLibraryChangeTest);

#include "EditorPageLibraryChangeTest.moc"
