#pragma once

// The interface is Chinese whatever the user's locale says, so the toolkit's own texts (the buttons of
// message boxes, the file and font dialogs) are loaded in Chinese too, from Qt's translations
// (Debian: qt6-translations-l10n).

class QCoreApplication;

namespace quillet {

// Installs Qt's simplified Chinese translations into app. Returns false, changing nothing, when they
// are not installed; the dialogs then stay in the toolkit's English.
bool installChineseTranslations(QCoreApplication& app);

} // namespace quillet
