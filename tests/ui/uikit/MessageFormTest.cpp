// The one table from an error's kind to the box that shows it: the file-error box for file errors, else a
// message box in the form of messageFormOf. Every page reports through it, so each kind looks the same
// wherever it comes from.

#include "FakePrompter.h"
#include "QtPrompter.h"
#include "UiTestMain.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using namespace quillet;
using quillet::test::FakePrompter;

Q_DECLARE_METATYPE(quillet::ErrorKind)
Q_DECLARE_METATYPE(quillet::MessageForm)
Q_DECLARE_METATYPE(quillet::test::FakePrompter::Kind)

namespace {

// What the real box showed: its caption, icon and text, read while it is open; the box is then closed.
struct ShownBox {
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
    bool seen = false;
};

template <typename Show> ShownBox showAndRead(Show show) {
    ShownBox shown;
    QTimer::singleShot(0, [&shown] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = {box->windowTitle(), box->icon(), box->text(), true};
            box->close();
        }
    });
    show();
    return shown;
}

} // namespace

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

    // Each form as the real message box shows it.
    void realBoxesShowTheirForm_data() {
        QTest::addColumn<MessageForm>("form");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QMessageBox::Icon>("icon");
        QTest::newRow("title, warning") << MessageForm::TitleWarning << "Quillet" << QMessageBox::Warning;
        QTest::newRow("title, no icon") << MessageForm::TitleNoIcon << "Quillet" << QMessageBox::NoIcon;
        QTest::newRow("信息, error") << MessageForm::InfoError << "信息" << QMessageBox::Critical;
        QTest::newRow("title, information")
            << MessageForm::TitleInformation << "Quillet" << QMessageBox::Information;
    }
    void realBoxesShowTheirForm() {
        QFETCH(MessageForm, form);
        QFETCH(QString, caption);
        QFETCH(QMessageBox::Icon, icon);
        QtPrompter prompter;
        const ShownBox shown =
            showAndRead([&] { prompter.showMessage(nullptr, QStringLiteral("长度大于4！"), form); });
        QVERIFY(shown.seen);
        QCOMPARE(shown.caption, caption);
        QCOMPARE(shown.icon, icon);
        QCOMPARE(shown.text, QStringLiteral("长度大于4！"));
    }

    // The file-error box: the program's title and the error icon.
    void realFileErrorBox() {
        QtPrompter prompter;
        const ShownBox shown = showAndRead([&] {
            prompter.report(nullptr, makeError(ErrorKind::FileError, "无法打开文件 a.bin: 权限不够"));
        });
        QVERIFY(shown.seen);
        QCOMPARE(shown.caption, QStringLiteral("Quillet"));
        QCOMPARE(shown.icon, QMessageBox::Critical);
        QCOMPARE(shown.text, QStringLiteral("无法打开文件 a.bin: 权限不够"));
    }
};

QUILLET_TEST_CLASS(MessageFormTest);

#include "MessageFormTest.moc"
