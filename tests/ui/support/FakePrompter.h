#pragma once

// A scripted stand-in for the real dialogs. Every call is recorded in order; dialogs answer from queues
// the test fills beforehand, and a dialog with no scripted answer counts as cancelled, so no test ever
// blocks waiting for a person.

#include "Prompter.h"

#include <QList>
#include <QQueue>

#include <optional>

namespace quillet::test {

class FakePrompter final : public Prompter {
public:
    enum class Kind { Message, FileError, OpenFile, SaveFile, Font, AskToSave };

    struct Call {
        Kind kind;
        QString text; // message text, or the initial file name of a save dialog
        MessageForm form = MessageForm::TitleWarning;
        QString filter;
        QFont font; // the font a font dialog was opened with
    };

    QQueue<std::optional<QString>> openAnswers;
    QQueue<std::optional<QString>> saveAnswers;
    QQueue<std::optional<QFont>> fontAnswers;
    // Unanswered, a question about unsaved work is cancelled.
    QQueue<SaveChoice> saveChoiceAnswers;
    QList<Call> calls;

    void showMessage(QWidget*, const QString& text, MessageForm form) override {
        calls.append({Kind::Message, text, form, {}, {}});
    }
    void showFileError(QWidget*, const QString& text) override {
        calls.append({Kind::FileError, text, MessageForm::TitleWarning, {}, {}});
    }
    std::optional<QString> getOpenFileName(QWidget*, const QString& filter) override {
        calls.append({Kind::OpenFile, {}, MessageForm::TitleWarning, filter, {}});
        return openAnswers.isEmpty() ? std::nullopt : openAnswers.dequeue();
    }
    std::optional<QString> getSaveFileName(QWidget*, const QString& initialName,
                                           const QString& filter) override {
        calls.append({Kind::SaveFile, initialName, MessageForm::TitleWarning, filter, {}});
        return saveAnswers.isEmpty() ? std::nullopt : saveAnswers.dequeue();
    }
    SaveChoice askToSave(QWidget*, const QString& text) override {
        calls.append({Kind::AskToSave, text, MessageForm::TitleWarning, {}, {}});
        return saveChoiceAnswers.isEmpty() ? SaveChoice::Cancel : saveChoiceAnswers.dequeue();
    }
    // The questions asked so far, in order.
    QStringList questions() const {
        QStringList texts;
        for (const Call& call : calls) {
            if (call.kind == Kind::AskToSave) {
                texts << call.text;
            }
        }
        return texts;
    }
    std::optional<QFont> getFont(QWidget*, const QFont& initial) override {
        calls.append({Kind::Font, {}, MessageForm::TitleWarning, {}, initial});
        return fontAnswers.isEmpty() ? std::nullopt : fontAnswers.dequeue();
    }

    // The texts of the message boxes shown so far (file errors included), in order.
    QStringList messages() const {
        QStringList texts;
        for (const Call& call : calls) {
            if (call.kind == Kind::Message || call.kind == Kind::FileError) {
                texts << call.text;
            }
        }
        return texts;
    }
    const Call* lastMessage() const {
        for (auto it = calls.crbegin(); it != calls.crend(); ++it) {
            if (it->kind == Kind::Message || it->kind == Kind::FileError) {
                return &*it;
            }
        }
        return nullptr;
    }
    void clear() { calls.clear(); }
};

} // namespace quillet::test
