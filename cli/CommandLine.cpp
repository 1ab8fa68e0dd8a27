/*
 * Looks a command up by name in a table, runs it and turns its result into messages and an exit
 * status. runCommandLine answers the general help itself and hands other arguments to the
 * command's function, whose result goes to exitWith. There the error is printed first and the
 * output flushed last, so that a failed write can still change the status. The helpers at the end
 * give commands their standard input and output behind the same interface as files.
 */
#include "Arguments.h"
#include "Commands.h"
#include "FileIo.h"
#include "StandardStreams.h"
#include "Version.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <istream>
#include <new>
#include <ostream>

namespace quillet::cli {

namespace {

// One row of the command table. The defaults of the last two fields let a plain row stop after its
// summary.
struct CommandEntry {
    std::string_view name;
    CommandFunction run;
    std::string_view usage;
    std::string_view summary;
    int failed = kExitFailed;           // the status of an error that is no usage error
    std::string (*usageOf)() = nullptr; // a usage made from a table, in place of `usage`
};

// Rows with usageOf leave `usage` empty, so the text has to be read through here and not from the
// field.
std::string usageText(const CommandEntry& command) {
    return command.usageOf != nullptr ? command.usageOf() : std::string(command.usage);
}

// The help lists the commands in this order. diff sets its failure status to 2, because 1 already
// means that the libraries differ.
constexpr std::array g_commands{
    CommandEntry{
        "generate", generateCommand,
        "quillet generate [--font FACE|FILE] [--size WxH] [--fit | --offset X,Y] [--point-size P | "
        "--font-height N]\n"
        "                 [--weight N | --bold] [--italic] [--underline] [--strikeout] [--jobs N] [-o FILE]",
        "生成标准字库 (默认: 宋体24x24UNICODE.bin)"},
    CommandEntry{"render", renderCommand,
                 "quillet render [--font FACE|FILE] [--size WxH] [--fit | --offset X,Y] [--point-size P | "
                 "--font-height N]\n"
                 "               [--weight N | --bold] [--italic] [--underline] [--strikeout] TEXT",
                 "以 #/. 点阵显示文字在字库中的样子"},
    CommandEntry{"info", infoCommand, "quillet info LIBRARY", "显示字库文件头"},
    CommandEntry{"extract", extractCommand, "",
                 "提取字符点阵, 写成固件用的字库文件 (格式见 quillet extract --help)", kExitFailed,
                 extractUsage},
    CommandEntry{"show", showCommand, "quillet show LIBRARY (CODE | --gb2312 XXXX)...",
                 "以 #/. 点阵显示字库中的字形"},
    CommandEntry{"put", putCommand, "quillet put LIBRARY CODE [FILE]", "把 #/. 点阵写回字库 (原位修改)"},
    CommandEntry{"export", exportCommand, "", "导出为 BDF 点阵字体 (范围如 0020-007E,4E00-9FFF)", kExitFailed,
                 exportUsage},
    CommandEntry{"import", importCommand,
                 "quillet import FILE.hex --size WxH [--offset X,Y] [--rows N] -o LIBRARY",
                 "把 GNU Unifont .hex 点阵导入为标准字库"},
    CommandEntry{"sheet", sheetCommand,
                 "quillet sheet LIBRARY [--range R | --text TEXT] [--scale N] [--columns C] -o FILE.png",
                 "把字形画成 PNG 图片 (带十六进制码的字形表, 或一行文字)"},
    CommandEntry{"diff", diffCommand, "quillet diff A B [--range R] [--all]",
                 "比较两个字库 (退出码: 0 相同, 1 不同, 2 出错)", kExitUsage},
};

void printHelp(std::ostream& out) {
    out << "Quillet " << kQuilletVersion << " — 点阵字库生成、提取与修改\n\n用法:\n";
    for (const CommandEntry& c : g_commands) {
        out << "  " << usageText(c) << "\n      " << c.summary << "\n";
    }
    out << "\n不带参数运行 quillet 打开主窗口。\n";
}

// The pointer leads into the static table and stays valid for the whole run; an unknown name gives
// null.
const CommandEntry* findCommand(std::string_view name) {
    auto it = std::find_if(g_commands.begin(), g_commands.end(),
                           [&](const CommandEntry& c) { return c.name == name; });
    return it == g_commands.end() ? nullptr : &*it;
}

// "quillet <command>: <message>" and the command's usage line; "--help" asks for the usage alone.
int reportUsage(CommandStreams& io, const CommandEntry& command, std::string_view message) {
    // parseArguments reports a request for help as a usage error with exactly this text, so it is
    // told apart here by its message. It was asked for, so it goes to out and counts as success.
    if (message == kHelpRequested) {
        io.out << "用法: " << usageText(command) << "\n";
        return kExitOk;
    }
    io.err << "quillet " << command.name << ": " << message << "\n"
           << "用法: " << usageText(command) << "\n";
    return kExitUsage;
}

// Flushes the output; when any write to it failed (a full disk, /dev/full, a closed standard output),
// says "无法写入标准输出：…" and returns failed instead of status.
int finishOutput(CommandStreams& io, int status, int failed) {
    // Buffered bytes may fail only when they are pushed out, so the flush has to come before the
    // check.
    io.out.flush();
    int error = 0;
    // DescriptorOutput can name the cause of a failure through finish. A stream with another
    // buffer offers only its state, so EIO stands for whatever went wrong.
    if (auto* descriptor = dynamic_cast<DescriptorOutput*>(io.out.rdbuf())) {
        error = descriptor->finish();
    } else if (!io.out.good()) {
        error = EIO;
    }
    if (error != 0) {
        io.err << "无法写入标准输出：" << systemErrorText(error) << "\n";
        return failed;
    }
    return status;
}

} // namespace

int exitWith(CommandStreams& io, std::string_view command, const Result<Summary>& result) {
    // The name must be one from the table, as a null result is not checked for.
    const CommandEntry& entry = *findCommand(command);
    int status = kExitOk;
    if (result) {
        status = result->status;
    } else if (result.error().kind == ErrorKind::Usage) {
        status = reportUsage(io, entry, result.error().message);
    } else {
        io.err << result.error().message << "\n";
        status = entry.failed;
    }
    // Runs after errors too, and a failed write replaces any earlier status: a diff that found
    // differences (1) ends with 2 when its output cannot be written.
    return finishOutput(io, status, entry.failed);
}

int runCommandLine(std::span<const std::string> args, CommandStreams& io) {
    // The empty test has to stand first, as the others read args[0].
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        printHelp(io.out);
        return finishOutput(io, kExitOk, kExitFailed);
    }
    const CommandEntry* command = findCommand(args[0]);
    if (command == nullptr) {
        io.err << "quillet: 未知命令 " << args[0] << "\n";
        printHelp(io.err);
        return kExitUsage;
    }
    // "--help" is answered by each command's parser, where it stands as an option (not as the value of
    // one, nor after "--").
    Result<Summary> result = Summary{};
    try {
        result = command->run(args.subspan(1), io);
    } catch (const std::bad_alloc&) {
        // Sizes known in advance are checked before the work starts; this is what is left: the system
        // refused memory somewhere in the middle. Nothing has been committed.
        result = makeError(ErrorKind::Refused, "内存不足, 无法完成 " + args[0]);
    }
    return exitWith(io, command->name, result);
}

// The sink keeps a reference to io, so the streams must outlive it.
StandardOutputSink standardOutputSink(CommandStreams& io) {
    return [&io](std::span<const std::uint8_t> bytes) -> Result<void> {
        io.out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return {};
    };
}

Result<std::vector<std::uint8_t>> readInputFile(CommandStreams& io, const std::filesystem::path& path,
                                                std::uint64_t maxBytes) {
    if (path != "-") {
        return readWholeFile(path, maxBytes);
    }
    std::vector<std::uint8_t> bytes;
    char buffer[65536];
    // The last block usually comes short: read then fails, but gcount still tells how much
    // arrived. With 70000 bytes the first pass takes 65536, the second 4464, and the third gets
    // nothing and ends the loop.
    while (io.in.read(buffer, sizeof buffer) || io.in.gcount() > 0) {
        bytes.insert(bytes.end(), buffer, buffer + io.in.gcount());
        // Checked after each block, so an endless pipe is stopped at most one buffer past the
        // limit.
        if (bytes.size() > maxBytes) {
            return fileError(FileAction::Read, "标准输入", EFBIG);
        }
    }
    return bytes;
}

} // namespace quillet::cli
