// Writing out, running and removing the archiver the program carries inside itself, and the
// argument vectors of the command lines the program runs it with.
#pragma once

#include "app/AppState.h"
#include "app/Host.h"

#include <string>
#include <vector>

namespace gobshelf {

// Where the archiver is written: DataFolder + "/rar" ("\rar.exe" on Windows).
std::string ArchiverPath(const AppState& state);
// Writes the carried archiver with its run bit. False on failure (which callers may ignore).
bool WriteArchiver(const AppState& state);
// Deletes the written archiver; failures are ignored.
void RemoveArchiver(const AppState& state);
// Runs the archiver with arguments (argv without the program), in workingFolder when not
// empty, keeping windows painted through host while it waits. Returns its exit code, or -1
// when it could not be started.
int RunArchiver(const AppState& state, Host& host, const std::vector<std::string>& arguments,
                const std::string& workingFolder = {});

// Argument vectors (without the program) of the archiver command lines.
std::vector<std::string> PackArguments(const std::string& archivePath, const std::string& containerPath);
std::vector<std::string> UnpackArguments(const std::string& archivePath);

// The Windows command line for a program and its arguments, as CreateProcess takes it: every
// piece in double quotes where it must be, the switches bare.
std::string RenderCommandLine(const std::string& program, const std::vector<std::string>& arguments);

} // namespace gobshelf
