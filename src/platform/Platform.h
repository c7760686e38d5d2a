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
    // Neither a folder nor a regular file (a pipe, a socket, a device) or a link that leads
    // nowhere: such an entry is never opened, since opening a pipe waits for a writer.
    bool IsSpecial = false;
};

// Every entry of a folder, hidden and system entries included, in the order the file system
// gives them. An unreadable or missing folder gives an empty list.
std::vector<FolderEntry> ListFolder(const std::string& folder);

bool FileExists(const std::string& path);   // an existing entry that is not a folder
bool FolderExists(const std::string& path); // an existing folder
std::optional<std::uint64_t> FileSize(const std::string& path);

// What a path names, links followed. Special: a pipe, a socket, a device, or a link that leads
// nowhere (anything that is there but must not be opened as a file).
enum class EntryKind { Missing, RegularFile, Folder, Special };
EntryKind KindOfEntry(const std::string& path);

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

bool MakeFolder(const std::string& path); // true when it exists afterwards
bool RemoveFile(const std::string& path);
bool RemoveTree(const std::string& path);
bool RenameReplacing(const std::string& from, const std::string& to);

std::optional<std::string> ReadWholeFile(const std::string& path);
// Writes data to a temporary file beside path, flushes it to disk and renames it over path.
// On failure path is untouched, no temporary file is left, and error (if given) says why.
bool WriteFileAtomic(const std::string& path, std::string_view data, std::string* error = nullptr);
// Whether name is that of a temporary file WriteFileAtomic makes for the file targetName in the
// same folder: what a run that was killed while writing leaves behind.
bool IsAtomicWriteTemporary(std::string_view name, std::string_view targetName);

// Starts argv[0] with the arguments argv[1..] (no shell), in workingFolder when not empty,
// and waits for it, calling whileWaiting now and then. Returns the exit code, or -1 when
// the program could not be started or did not end normally.
int RunProcess(const std::vector<std::string>& argv, const std::string& workingFolder,
               const std::function<void()>& whileWaiting = {});
// The same, collecting what the program writes to its standard output (at most outputLimit
// bytes; the rest is read and discarded so the program never blocks on a full pipe).
int RunProcessCapture(const std::vector<std::string>& argv, const std::string& workingFolder,
                      std::string& output, const std::function<void()>& whileWaiting = {},
                      std::size_t outputLimit = 16u << 20);

// This process's id, and whether a process of that id is running now.
int CurrentProcessId();
bool ProcessIsRunning(int processId);

// The short (8.3) form of a path where the system has one; the path itself elsewhere.
std::string ShortPath(const std::string& path);

} // namespace gobshelf::platform
