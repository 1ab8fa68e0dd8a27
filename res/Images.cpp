#include "Images.h"

#include <QString>

// The images live in a static library, whose resource initialiser the linker would drop unless something
// refers to it; Q_INIT_RESOURCE must be used outside any namespace.
static void ensureResourcesLoaded() {
    static const bool loaded = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    (void)loaded;
}

namespace quillet::res {

QImage loadBitmap(int id) {
    ensureResourcesLoaded();
    return QImage(QStringLiteral(":/quillet/bitmap%1.png").arg(id));
}

QIcon loadIcon(int id) {
    ensureResourcesLoaded();
    return QIcon(QStringLiteral(":/quillet/icon%1.png").arg(id));
}

} // namespace quillet::res
