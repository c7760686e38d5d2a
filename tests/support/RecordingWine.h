// A stand-in for wine (or a native game) in tests: a small shell script that records how it was
// started: its working folder, its arguments and, for the value after "-path" (in its Z: form or
// as a plain path), the entries of that folder as they are while the "game" runs, and on its
// first start a copy of that whole folder.
#pragma once

#include "support/Portability.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace gobshelf::support {

struct GameRecord {
    bool Ran = false;
    std::string WorkingFolder;
    std::vector<std::string> Arguments;  // argv[1..]
    std::vector<std::string> ModFiles;   // files in the -path folder, sorted
    std::vector<std::string> ModFolders; // folders in it, sorted
    std::string CommandLine;             // as Windows handed it over (a game started directly)
    std::string WinePrefix;              // WINEPREFIX as the program found it; empty when unset
};

// Writes a script called name (e.g. "wine") into folder that appends its record to recordFile.
// Returns the script's path.
std::string WriteRecordingProgram(const std::string& folder, const std::string& name,
                                  const std::string& recordFile);

// The record of the first start, or Ran false when there was none.
GameRecord ReadGameRecord(const std::string& recordFile);
// Where the first start copied the -path folder to (it exists only after such a start).
std::string ModFolderCopy(const std::string& recordFile);
// How many times the recorder was started.
int CountGameStarts(const std::string& recordFile);

// Puts folder first on this process's PATH (or makes PATH exactly folder), and restores the
// old PATH when it goes out of scope.
class ScopedPath {
public:
    enum class Mode { Prepend, Only };
    explicit ScopedPath(const std::string& folder, Mode mode = Mode::Prepend);
    ~ScopedPath();
    ScopedPath(const ScopedPath&) = delete;
    ScopedPath& operator=(const ScopedPath&) = delete;

private:
    std::optional<ScopedVariable> variable_; // puts the old PATH back
};

// A Windows program's first bytes followed by filler: what the launch code takes for JK.EXE.
std::string FakeWindowsProgram();

// A game at exePath that records its starts in recordFile: elsewhere FakeWindowsProgram's bytes,
// started through the recording wine this writes into binFolder (which the test puts first on
// PATH); on Windows, which starts the game itself, the test child copied there, recording the
// same (with the command line as Windows handed it over) while this lives.
class RecordedGame {
public:
    RecordedGame(const std::string& exePath, const std::string& binFolder,
                 const std::string& recordFile);

private:
    std::optional<ScopedVariable> record_;
};

} // namespace gobshelf::support
