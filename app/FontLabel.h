#pragma once

// What the main window's font labels show: the face name fitted into its small box, and a tooltip with
// the whole story (face, style, size and the font file that actually renders the glyphs).

#include "LibraryHeader.h"

#include <QFont>
#include <QString>

namespace quillet {

// face broken into at most maxLines lines of at most width pixels in font: at word boundaries where it
// can, anywhere where it must; what does not fit ends the last line with "…". Lines joined by '\n'.
QString fitFaceName(const QString& face, const QFont& font, int width, int maxLines);

// "常规", "粗体", "斜体" or "粗斜体", with the weight: "粗体 (700)".
QString fontStyleText(const LogFontW& logFont);

// Several lines: 字体, 样式, 大小 (points at dpi and the height in pixels) and 字体文件 (the mapped
// font's family, file and face index, or why none was found).
QString fontToolTip(const LogFontW& logFont, int dpi);

} // namespace quillet
