#include "Commands.h"
#include "StandardStreams.h"

#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include "Utf.h"

#include <windows.h>

#include <io.h>
#include <shellapi.h>
#else
#include <unistd.h>
#endif

#ifdef QUILLET_HAS_WINDOW
#include "WindowMain.h"
#endif

namespace {

#ifdef _WIN32
// The arguments as UTF-8 from the UTF-16 command line: argv holds them in the system's code page, which
// cannot spell every file name.
std::vector<std::string> commandLineArguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) {
        return std::vector<std::string>(argv + 1, argv + argc);
    }
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i) {
        const std::wstring_view arg(wide[i]);
        args.push_back(quillet::utf16ToUtf8(std::u16string(arg.begin(), arg.end())));
    }
    ::LocalFree(wide);
    return args;
}
constexpr int kStandardOutput = 1;
bool standardErrorIsTerminal() {
    return ::_isatty(2) != 0;
}
#else
std::vector<std::string> commandLineArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}
constexpr int kStandardOutput = STDOUT_FILENO;
bool standardErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}
#endif

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args = commandLineArguments(argc, argv);
    quillet::cli::reserveStandardDescriptors();
#ifdef QUILLET_HAS_WINDOW
    if (args.empty()) {
        return quillet::runWindow(argc, argv);
    }
#endif
    std::ios::sync_with_stdio(false);
    // Standard output through a buffer that keeps the first failed write (see exitWith).
    quillet::cli::DescriptorOutput standardOutput(kStandardOutput);
    std::ostream out(&standardOutput);
    quillet::cli::CommandStreams io{std::cin, out, std::cerr, standardErrorIsTerminal()};
    return quillet::cli::runCommandLine(args, io);
}
