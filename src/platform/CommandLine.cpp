// The one Windows command line a child gets, which it splits into its words again. Rendered the
// same way on every system, so tests can compare it with the line it must be.
#include "platform/Process.h"

namespace gobshelf::platform {

std::string QuoteArgument(std::string_view argument, bool always) {
    if (!always && !argument.empty() &&
        argument.find_first_of(" \t\n\v\"") == std::string_view::npos)
        return std::string(argument);
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');
    out += '"';
    return out;
}

} // namespace gobshelf::platform
