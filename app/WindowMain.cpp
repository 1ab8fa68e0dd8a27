#include "WindowMain.h"

#include "CMainApp.h"
#include "Images.h"
#include "QtPrompter.h"
#include "ResourceIds.h"
#include "Strings.h"
#include "Translations.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

#ifdef QUILLET_HAS_XCB
#include <xcb/xcb.h>
#endif
#ifdef _WIN32
#include <windows.h>
#endif

namespace quillet {

namespace {

constexpr int kExitNoDisplay = 1;

bool envSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// The toolkit aborts the process when it cannot reach the display, so the display is tried first.
bool canConnectToX() {
#ifdef QUILLET_HAS_XCB
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool ok = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return ok;
#else
    return envSet("DISPLAY");
#endif
}

} // namespace

std::optional<std::string> missingDisplayReason() {
#ifdef _WIN32
    // Windows always has its desktop.
    return std::nullopt;
#endif
    if (envSet("QT_QPA_PLATFORM") || envSet("WAYLAND_DISPLAY")) {
        return std::nullopt;
    }
    if (!envSet("DISPLAY")) {
        return "quillet: 没有图形显示（未设置 DISPLAY），无法打开窗口；请使用命令行：quillet --help";
    }
    if (!canConnectToX()) {
        return "quillet: 无法连接到图形显示 " + std::string(std::getenv("DISPLAY")) +
               "，无法打开窗口；请使用命令行：quillet --help";
    }
    return std::nullopt;
}

int runWindow(int argc, char** argv) {
    if (const std::optional<std::string> reason = missingDisplayReason()) {
        std::fprintf(stderr, "%s\n", reason->c_str());
        return kExitNoDisplay;
    }
#ifdef _WIN32
    // Started from Explorer, the console Windows opened for the program holds no one else: it goes, and
    // the window stands alone. Started from a console, that console stays.
    DWORD processes[2];
    if (::GetConsoleProcessList(processes, 2) == 1) {
        ::FreeConsole();
    }
#endif
    int qtArgc = argc;
    QApplication app(qtArgc, argv);
    // Without them the system dialogs speak English; the window itself is Chinese either way.
    (void)installChineseTranslations(app);
    QApplication::setApplicationName(QString::fromUtf8(res::kAppTitle));
    QApplication::setWindowIcon(res::loadIcon(res::kIconMain));
    QtPrompter prompter;
    return CMainApp().InitInstance(prompter);
}

} // namespace quillet
