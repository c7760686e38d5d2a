// What a test cannot do on every system, with the reason a skipped test gives, and the few
// differences tests must allow for.
#pragma once

#include <string>

namespace gobshelf::support {

// Reasons for skipping on Windows.
inline constexpr const char* kNoFifos =
    "Windows has no named pipes in folders (FIFOs), which this test leaves in the way";
inline constexpr const char* kNoFileSizeLimit =
    "Windows cannot limit the size of the files a process writes (setrlimit), which stands in "
    "for a full disk here";
inline constexpr const char* kNoFork =
    "the kills need fork, process groups and SIGKILL, and a shell script as the archiver";
inline constexpr const char* kNoUnar =
    "unar, lsar and bsdtar, the independent readers, are not available on Windows";
inline constexpr const char* kNoRecordingGame =
    "the game here is a shell script started through a recording \"wine\" on PATH, as "
    "Gobshelf starts games on Linux; Windows starts the game itself";
inline constexpr const char* kNoWineRunner =
    "starting a game through Wine is what Gobshelf does on Linux; on Windows it starts the game "
    "itself";
inline constexpr const char* kNoColonInNames =
    "a colon cannot be part of a file name on Windows (it names a stream of the file)";

// The separator between the folders of PATH.
#ifdef _WIN32
inline constexpr char kPathListSeparator = ';';
// What a program's file name ends in.
inline constexpr const char* kProgramSuffix = ".exe";
// The variable a child's temporary folder comes from.
inline constexpr const char* kTempVariable = "TMP";
#else
inline constexpr char kPathListSeparator = ':';
inline constexpr const char* kProgramSuffix = "";
inline constexpr const char* kTempVariable = "TMPDIR";
#endif

// Sets an environment variable of this process (and so of the children it starts) while it
// lives, and puts back what was there.
class ScopedVariable {
public:
    ScopedVariable(std::string name, const std::string& value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::string name_, old_;
    bool had_ = false;
};

} // namespace gobshelf::support
