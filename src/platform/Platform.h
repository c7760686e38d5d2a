// The few operating-system services the core needs, behind one header.
// POSIX and Win32 each implement it in their own folder.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gobshelf::platform {

struct FolderEntry {
    std::string Name; // the entry's own name, never "." or ".."
    bool IsFolder = false;
    std::uint64_t Size = 0;
};

// Every entry of a folder, hidden and system entries included, in the order the file system
// gives them. An unreadable or missing folder gives an empty list.
std::vector<FolderEntry> ListFolder(const std::string& folder);

bool FileExists(const std::string& path);   // an existing entry that is not a folder
bool FolderExists(const std::string& path); // an existing folder
std::optional<std::uint64_t> FileSize(const std::string& path);

char Separator(); // '/' on POSIX, '\\' on Windows
std::string JoinPath(std::string_view folder, std::string_view name);
// The path made absolute against the current folder (unchanged when already absolute).
std::string AbsolutePath(const std::string& path);
// A name stored with backslashes ("Mods\x.rar") in the native form of this system.
std::string NativeRelative(std::string_view storedName);
// The child of folder whose name equals name without regard to case (exact match first).
std::optional<std::string> FindChildNoCase(const std::string& folder, std::string_view name);

std::string ProgramFolder();  // the folder holding the running program, no trailing separator
std::string UserDataFolder(); // the per-user application data folder for Gobshelf
bool IsFolderWritable(const std::string& folder);

[[nodiscard]] bool MakeFolder(const std::string& path); // true when it exists afterwards
[[nodiscard]] bool RemoveFile(const std::string& path);
[[nodiscard]] bool RemoveTree(const std::string& path);
[[nodiscard]] bool RenameReplacing(const std::string& from, const std::string& to);

[[nodiscard]] std::optional<std::string> ReadWholeFile(const std::string& path);
// Writes data to a temporary file beside path, flushes it to disk and renames it over path.
// On failure path is untouched, no temporary file is left, and error (if given) says why.
[[nodiscard]] bool WriteFileAtomic(const std::string& path, std::string_view data,
                                   std::string* error = nullptr);

// Starts argv[0] with the arguments argv[1..] (no shell), in workingFolder when not empty,
// and waits for it, calling whileWaiting now and then. Returns the exit code, or -1 when
// the program could not be started or did not end normally.
[[nodiscard]] int RunProcess(const std::vector<std::string>& argv, const std::string& workingFolder,
                             const std::function<void()>& whileWaiting = {});
// The same, collecting what the program writes to its standard output (at most outputLimit
// bytes; the rest is read and discarded so the program never blocks on a full pipe).
[[nodiscard]] int RunProcessCapture(const std::vector<std::string>& argv,
                                    const std::string& workingFolder, std::string& output,
                                    const std::function<void()>& whileWaiting = {},
                                    std::size_t outputLimit = 16u << 20);

// The short (8.3) form of a path where the system has one; the path itself elsewhere.
std::string ShortPath(const std::string& path);

} // namespace gobshelf::platform
