/*
 * Answers console questions on Windows (whether a stream is a console, its visible width), puts
 * stdout and stderr in binary mode and rebuilds the program's arguments from the wide command
 * line.
 */
#include "platform/Console.h"
#include "platform/win32/Wide.h"

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

namespace gobshelf::platform {

namespace {

HANDLE HandleOf(std::FILE* stream) {
    const int fd = ::_fileno(stream);
    return fd < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

} // namespace

bool IsTerminal(std::FILE* stream) {
    // _isatty also answers yes for NUL and other character devices: only a console has a
    // console mode.
    DWORD mode = 0;
    return ::GetConsoleMode(HandleOf(stream), &mode) != 0;
}

int TerminalColumns(std::FILE* stream) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(HandleOf(stream), &info)) return 0;
    // The width of the visible window, not of the whole buffer: Left 0 and Right 79 give 80.
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    return columns > 0 ? columns : 0;
}

// Binary mode stops "\n" being written as "\r\n".
void UseBinaryStandardStreams() {
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    // If the command line cannot be split, argv is used instead, less the program name.
    if (!words) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::vector<std::string> out;
    // Starting at 1 skips the program name, matching the fallback.
    for (int i = 1; i < count; ++i)
        out.push_back(win32::Narrow(words[i]));
    ::LocalFree(words);
    return out;
}

} // namespace gobshelf::platform
