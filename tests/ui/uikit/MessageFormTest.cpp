// The one table from an error's kind to the box that shows it: the file-error box for file errors, else a
// message box in the form of messageFormOf. Every page reports through it, so each kind looks the same
// wherever it comes from.

#include "FakePrompter.h"
#include "UiTestMain.h"

#include <QTest>

using namespace quillet;
using quillet::test::FakePrompter;

Q_DECLARE_METATYPE(quillet::ErrorKind)
Q_DECLARE_METATYPE(quillet::MessageForm)
Q_DECLARE_METATYPE(quillet::test::FakePrompter::Kind)

class MessageFormTest : public QObject {
    Q_OBJECT

private slots:
    void eachKindHasItsBox_data() {
        QTest::addColumn<ErrorKind>("kind");
        QTest::addColumn<FakePrompter::Kind>("box");
        QTest::addColumn<MessageForm>("form");
        using Box = FakePrompter::Kind;
        // A file error's form is the file-error box's own; the fake records it as TitleWarning.
        QTest::newRow("file error") << ErrorKind::FileError << Box::FileError << MessageForm::TitleWarning;
        QTest::newRow("not a library") << ErrorKind::NotALibrary << Box::Message << MessageForm::TitleNoIcon;
        QTest::newRow("file too short") << ErrorKind::FileTooShort << Box::Message << MessageForm::InfoError;
        QTest::newRow("too long") << ErrorKind::TooLong << Box::Message << MessageForm::InfoError;
        QTest::newRow("invalid") << ErrorKind::Invalid << Box::Message << MessageForm::TitleWarning;
        QTest::newRow("cancelled") << ErrorKind::Cancelled << Box::Message << MessageForm::TitleWarning;
        QTest::newRow("refused") << ErrorKind::Refused << Box::Message << MessageForm::TitleWarning;
    }
    void eachKindHasItsBox() {
        QFETCH(ErrorKind, kind);
        QFETCH(FakePrompter::Kind, box);
        QFETCH(MessageForm, form);
        FakePrompter prompter;
        prompter.report(nullptr, makeError(kind, "无法完成: 原因"));
        QCOMPARE(prompter.calls.size(), 1);
        QCOMPARE(prompter.calls[0].kind, box);
        QCOMPARE(prompter.calls[0].text, QStringLiteral("无法完成: 原因"));
        QCOMPARE(prompter.calls[0].form, form);
        if (box == FakePrompter::Kind::Message) {
            QCOMPARE(messageFormOf(kind), form);
        }
    }
};

QUILLET_TEST_CLASS(MessageFormTest);

#include "MessageFormTest.moc"
