#pragma once

// The program's icon and bitmaps, addressed by their resource numbers (see ResourceIds.h).

#include <QIcon>
#include <QImage>

namespace quillet::res {

// A null image for an unknown id.
QImage loadBitmap(int id);
QIcon loadIcon(int id);

} // namespace quillet::res
