#pragma once

// The editor page's ways of addressing a glyph: the Unicode and GB2312 code fields with their mode
// buttons, the walk through the text box (上一个/下一个, PageUp/PageDown) and, past the text, the step to
// the code before or after. It reads those controls, asks CodeFields.h what they mean and shows the
// answer in the character box and the fields; the page says whether the glyph on the grid may be left and
// loads the one named.

#include "CodeFields.h"
#include "ModifyControls.h"

#include <cstdint>
#include <functional>

namespace quillet {

class Prompter;

class CodeAddressing {
public:
    // What a new code asks of the page: whether the glyph on the grid may be left (false keeps it, and
    // nothing here changes), and loading the glyph of a code (false when nothing was read).
    struct Page {
        QWidget& widget; // the parent of the prompter's boxes and the context of the connections
        Prompter& prompter;
        std::function<bool()> confirmLeave;
        std::function<bool(std::uint16_t)> load;
    };

    enum class Direction { Previous, Next };

    // Binds the handlers of the controls; ui must be bound already (ModifyControls::bind).
    CodeAddressing(const ModifyControls& ui, Page page);

    // The fields as a fresh page shows them. Setting them runs their handlers, which with no library
    // open load nothing and leave the character box empty.
    void start();

    // The code of the character box's character; 0 when the box is empty.
    std::uint16_t currentCode() const;
    // One step of the walk through the text box; false when there was none to take.
    bool walk(Direction direction);
    // The code before or after the one shown, addressed by Unicode.
    void step(Direction direction);
    // After a glyph was loaded: the GB2312 field shows its code, unless the field itself asked for it.
    void showLoadedCode(std::uint16_t code);

private:
    enum class Field { Unicode, Gb2312 };

    void enableField(Field field);
    void OnUnicodeCodeChange();
    void OnGb2312CodeChange();
    void showCodeField(const Result<editor::CodeField>& field);
    void showWalkStep(const editor::WalkStep& step);

    ModifyControls m_ui;
    Page m_page;
    bool m_typingGb2312 = false; // a load the GB2312 field asked for leaves the field's text alone
};

} // namespace quillet
