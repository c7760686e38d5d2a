// The program's own standard streams and command line, where systems treat them differently.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace gobshelf::platform {

// Whether stream shows on a terminal (a console window on Windows), not in a file, a pipe or
// a device such as /dev/null or NUL.
bool IsTerminal(std::FILE* stream);
// The width in characters of the terminal stream shows on; 0 when it is none or unknown.
int TerminalColumns(std::FILE* stream);
// Standard output and standard error pass their bytes unchanged: Windows' C runtime would
// otherwise write every LF as CR LF. Called once, early in main, before anything is written.
void UseBinaryStandardStreams();
// The program's arguments after its own name, in the core's encoding (UTF-8 on Windows, read
// from the wide command line, so that names outside the system's code page arrive whole).
std::vector<std::string> ProgramArguments(int argc, char** argv);

} // namespace gobshelf::platform
