/*
 * Terminal queries and program arguments where the standard streams already pass bytes unchanged.
 */
#include "platform/Console.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace gobshelf::platform {

bool IsTerminal(std::FILE* stream) {
    return ::isatty(::fileno(stream)) != 0;
}

int TerminalColumns(std::FILE* stream) {
    winsize size{};
    // Zero when the stream is not a terminal or reports no width.
    if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 0;
}

void UseBinaryStandardStreams() {
    // Bytes always pass unchanged here.
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    // argv[0] is left out; an argc of 0 gives an empty list.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

} // namespace gobshelf::platform
