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

#ifdef QUILLET_WINDOW_PROGRAM
#include "FileIo.h"

#include <cerrno>
#include <filesystem>
#include <system_error>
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

#ifdef QUILLET_WINDOW_PROGRAM
// Starts the window program in this process's place: beside this program where it was built, in
// libexec/quillet where it was installed. Both are found from where this program really is, never
// through PATH. Returns only when neither can be started.
int startWindowProgram(char** argv) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        std::cerr << "quillet: 找不到本程序所在的文件夹 (/proc/self/exe: "
                  << quillet::systemErrorText(error.value())
                  << ")，无法打开窗口；请使用命令行：quillet --help\n";
        return quillet::cli::kExitFailed;
    }
    const std::filesystem::path folder = self.parent_path();
    int failure = 0;
    std::filesystem::path tried;
    for (const std::filesystem::path& program :
         {folder / QUILLET_WINDOW_PROGRAM, folder / QUILLET_INSTALLED_WINDOW_PROGRAM}) {
        ::execv(program.c_str(), argv);
        // Not there: the next place. There but not startable: that is the reason to give.
        if (failure == 0 || failure == ENOENT) {
            failure = errno;
            tried = program.lexically_normal();
        }
    }
    std::cerr << "quillet: 无法启动窗口程序 " << tried.string() << " (" << quillet::systemErrorText(failure)
              << ")；请重新安装，或使用命令行：quillet --help\n";
    return quillet::cli::kExitFailed;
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
#elif defined(QUILLET_WINDOW_PROGRAM)
    if (args.empty()) {
        return startWindowProgram(argv);
    }
#endif
    std::ios::sync_with_stdio(false);
    // Standard output through a buffer that keeps the first failed write (see exitWith).
    quillet::cli::DescriptorOutput standardOutput(kStandardOutput);
    std::ostream out(&standardOutput);
    quillet::cli::CommandStreams io{std::cin, out, std::cerr, standardErrorIsTerminal()};
    return quillet::cli::runCommandLine(args, io);
}
