// Writing out, running and removing the archiver the program carries inside itself, and the
// argument vectors of the command lines the program runs it with.
#pragma once

#include "core/AppState.h"
#include "core/Host.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gobshelf {

// Where the archiver is written: DataFolder + "/rar-PID" ("\rar-PID.exe" on Windows), PID
// being this process's id; ProgramFolder when DataFolder is not set.
std::string ArchiverPath(const AppState& state);
// "rar-PID" (with ".exe" on Windows) for the process PID.
std::string ArchiverFileName(int processId);
// The process an archiver file of that name belongs to; nothing for any other name.
std::optional<int> ArchiverProcessOf(std::string_view fileName);
// Writes the carried archiver (state.ArchiverImage) with its run bit: to a temporary file
// first, renamed into place when complete. False on failure; a caller that goes on regardless
// (running the archiver then fails) discards it on purpose. Never throws.
[[nodiscard]] bool WriteArchiver(const AppState& state);
// Deletes the written archiver; failures are ignored; never throws.
void RemoveArchiver(const AppState& state);
// Runs the archiver with arguments (argv without the program), in workingFolder when not
// empty, keeping windows painted through host while it waits. Returns its exit code, or -1
// when it could not be started or did not end normally.
[[nodiscard]] int RunArchiver(const AppState& state, Host& host,
                              const std::vector<std::string>& arguments,
                              const std::string& workingFolder = {});

// Why a run of the archiver that packed files failed, for a player: code is RunArchiver's
// (not 0).
std::string ArchiverFailure(int code);
// Whether the archiver may write the archive at archivePath: it is missing or a regular file
// (on a pipe the archiver would wait for ever; on a folder it would fail).
bool ArchiveWritable(const std::string& archivePath);

// Argument vectors (without the program) of the archiver command lines:
// -o+ -m5 -ep1 a ARCHIVE CONTAINER (pack a dropped container under its bare name) and
// -o+ e ARCHIVE (unpack into the working folder).
std::vector<std::string> PackArguments(const std::string& archivePath,
                                       const std::string& containerPath);
// The same for several files at once (a package and the files that came with it).
std::vector<std::string> PackArguments(const std::string& archivePath,
                                       const std::vector<std::string>& files);
std::vector<std::string> UnpackArguments(const std::string& archivePath);

// How RenderCommandLine writes the arguments after the program.
enum class ArgumentQuoting {
    // The archiver's lines: switches and the command letter bare, every path after the
    // command letter in double quotes.
    PathsAfterCommand,
    // The games' lines: every argument bare. Only for arguments without blanks or quotes,
    // which the caller makes sure of.
    None,
};

// The Windows command line for a program and its arguments, as CreateProcess takes it: the
// program in double quotes, the arguments as quoting says.
std::string RenderCommandLine(const std::string& program, const std::vector<std::string>& arguments,
                              ArgumentQuoting quoting = ArgumentQuoting::PathsAfterCommand);

} // namespace gobshelf
