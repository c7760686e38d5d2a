// The few operating-system services the core needs, behind one header (files read at any
// position and new files made beside their final name are in File.h, other programs in
// Process.h). POSIX and Win32 each implement them in their own folder; no type of either system
// appears here.
//
// Letter case in file names: names compare exactly as the file system stores them where
// FileNamesIgnoreCase() is false (POSIX), and without regard to the case of a-z where it is true
// (Windows, where the file system ignores case). Code that keys or compares names of files it
// found asks FileNamesIgnoreCase() instead of guessing from the system. Where a name must be
// found without regard to case on every system (a game's "Episode" or "Resource" folder),
// FindChildNoCase does it.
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
    // A regular file's length (0 for anything else); see ListingDetail::KindsOnly.
    std::uint64_t Size = 0;
    // Neither a folder nor a regular file (a pipe, a socket, a device) or a link that leads
    // nowhere: such an entry is never opened, since opening a pipe waits for a writer.
    bool IsSpecial = false;
};

// What a listing finds out besides each entry's name and kind (links followed). Where the
// system's listing does not carry the lengths of files (POSIX), each costs a look at the file.
enum class ListingDetail {
    KindsAndSizes,
    // Size may be 0 for a regular file: it is filled only where the listing gave it for free
    // (always on Windows; on POSIX only for entries that had to be looked at anyway, links and
    // entries of a type the listing did not tell).
    KindsOnly,
};

// Every entry of a folder, hidden and system entries included, in the order the file system
// gives them. An unreadable or missing folder gives an empty list.
std::vector<FolderEntry> ListFolder(const std::string& folder,
                                    ListingDetail detail = ListingDetail::KindsAndSizes);

bool FileExists(const std::string& path);   // an existing entry that is not a folder
bool FolderExists(const std::string& path); // an existing folder
std::optional<std::uint64_t> FileSize(const std::string& path);

// What a path names, links followed. Special: a pipe, a socket, a device, or a link that leads
// nowhere (anything that is there but must not be opened as a file).
enum class EntryKind { Missing, RegularFile, Folder, Special };
EntryKind KindOfEntry(const std::string& path);

// True where the file system takes names that differ only in the case of a-z as one name.
bool FileNamesIgnoreCase();

char Separator(); // '/' on POSIX, '\\' on Windows
std::string JoinPath(std::string_view folder, std::string_view name);
// The folder part of a path: "." when it has none, the root itself for an entry of the root.
std::string FolderOf(std::string_view path);
// The path made absolute against the current folder (unchanged when already absolute).
std::string AbsolutePath(const std::string& path);
// A name stored with backslashes ("Mods\x.rar") in the native form of this system.
std::string NativeRelative(std::string_view storedName);
// The child of folder whose name equals name without regard to case (exact match first).
std::optional<std::string> FindChildNoCase(const std::string& folder, std::string_view name);

std::string ProgramFolder(); // the folder holding the running program, no trailing separator
// The per-user application data folder for Gobshelf. A user without a home folder gets one in
// the system's shared temporary folder, where anyone may have made it first (see
// MakeOwnFolder).
std::string UserDataFolder();
std::string TempFolder(); // the system's folder for temporary files
bool IsFolderWritable(const std::string& folder);
// Where the system's package manager installs programs (below /usr on POSIX): a folder there
// belongs to the system, even where this user (root) may write into it. Never on Windows.
bool IsSystemProgramFolder(const std::string& folder);

enum class OwnFolder {
    Ready,      // it exists and is this user's own
    CannotMake, // it is missing and could not be made
    Refused,    // it is there, but someone else may change what it holds
};
// Makes folder (and the folders above it) when missing, for a folder the program will keep its
// files in and run its archiver from. Where others may write into the folder that holds it (a
// shared temporary folder), it is made for this user alone (mode 0700) and must be this user's
// own: owned by this user, not a link, and writable by no one else; otherwise it is Refused and
// why (if given) says what is wrong with it ("it belongs to another user"). Nothing is written
// into it here.
[[nodiscard]] OwnFolder MakeOwnFolder(const std::string& folder, std::string* why = nullptr);

[[nodiscard]] bool MakeFolder(const std::string& path); // true when it exists afterwards
// A new, empty folder named prefix followed by characters that make it unique, made inside
// parent (the system's temporary folder when parent is empty). Its full path, or nothing when
// it cannot be made; error (if given) then says why.
[[nodiscard]] std::optional<std::string>
MakeTempFolder(const std::string& parent, std::string_view prefix, std::string* error = nullptr);
[[nodiscard]] bool RemoveFile(const std::string& path);
// Removes path and everything below it, never following links out of it. True when it is gone.
[[nodiscard]] bool RemoveTree(const std::string& path);
[[nodiscard]] bool RenameReplacing(const std::string& from, const std::string& to);

[[nodiscard]] std::optional<std::string> ReadWholeFile(const std::string& path);

enum class NewFileKind {
    Document, // read and written by its owner, read by everyone
    Program,  // the same, and runnable by everyone
};
// Writes data to a temporary file beside path, flushes it to disk and renames it over path.
// On failure path is untouched, no temporary file is left, and error (if given) says why.
[[nodiscard]] bool WriteFileAtomic(const std::string& path, std::string_view data,
                                   std::string* error = nullptr,
                                   NewFileKind kind = NewFileKind::Document);
// Whether name is that of a temporary file WriteFileAtomic makes for the file targetName in the
// same folder: what a run that was killed while writing leaves behind.
bool IsAtomicWriteTemporary(std::string_view name, std::string_view targetName);

// Called with the bytes copied so far and the source's length.
using CopyProgress = std::function<void(std::uint64_t copied, std::uint64_t total)>;
// Copies source to target through a temporary file beside target, flushed and renamed over it,
// calling progress after every piece. True only when target is complete with the source's
// length (a source that changes length while it is copied fails the copy). On failure target
// is as it was, no temporary file is left, and error (if given) says why. The copy gets the
// permissions of a new file.
[[nodiscard]] bool CopyWithProgress(const std::string& source, const std::string& target,
                                    const CopyProgress& progress = {},
                                    std::string* error = nullptr);

// The bytes free for this user on the volume holding path; nothing when it cannot be told.
std::optional<std::uint64_t> FreeSpace(const std::string& path);

// This process's id, and whether a process of that id is running now.
int CurrentProcessId();
bool ProcessIsRunning(int processId);

// The short (8.3) form of a path where the system has one; the path itself elsewhere.
std::string ShortPath(const std::string& path);

} // namespace gobshelf::platform
