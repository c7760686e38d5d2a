/*
 * Carries out the platform's file, folder, path and process queries on Windows, widening UTF-8
 * paths at each system call. Look learns what a path names once links are followed; FileExists,
 * FolderExists, FileSize and KindOfEntry answer from it, and ListFolder calls it for links only.
 * Removal goes through DeleteEntry, which clears a read-only flag and tries again, and
 * RemoveTreeWide walks a folder depth first without entering links. Folder making, temporary
 * folders and the writability probe draw names from UniqueSuffix and retry when a name is taken.
 */
#include "platform/File.h"
#include "platform/Platform.h"
#include "platform/win32/Wide.h"
#include "text/Text.h"

#include <shlobj.h>

namespace gobshelf::platform {

using win32::Handle;
using win32::Narrow;
using win32::Widen;

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// What a path names, links followed: the attributes of the file or folder at the end.
// Nothing when nothing is there.
struct Found {
    bool IsFolder = false;
    bool IsSpecial = false; // a link that leads nowhere, or a device
    std::uint64_t Size = 0;
};

// Ordinary entries are answered from their attributes alone; only a reparse point costs an open,
// because its attributes describe the link, not what it leads to.
std::optional<Found> Look(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    Found found;
    // For a link, the CreateFileW below follows it to the target, and FILE_FLAG_BACKUP_SEMANTICS
    // lets that open succeed for a folder target as well as a file.
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        // Folders get no size; a file's 64-bit length is joined from its two halves, so high 1 and
        // low 0 give 4 GiB.
        found.IsFolder = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        if (!found.IsFolder)
            found.Size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        return found;
    }
    // A link: what it leads to decides.
    Handle target(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    // When the target cannot be opened or described, the entry counts as special, with no size and
    // not a folder.
    if (!target.Valid() || !::GetFileInformationByHandle(target.Get(), &info)) {
        found.IsSpecial = true;
        return found;
    }
    found.IsFolder = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    if (!found.IsFolder)
        found.Size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    // A target that is not a folder and not a disk file, such as a pipe or a character device, is
    // special as well.
    found.IsSpecial = !found.IsFolder && ::GetFileType(target.Get()) != FILE_TYPE_DISK;
    return found;
}

// Removes an entry that may be read-only: Windows refuses to delete those, POSIX does not ask.
bool DeleteEntry(const std::wstring& path, bool folder) {
    // Run once, then a second time only after the read-only flag is cleared.
    const auto remove = [&] {
        return folder ? ::RemoveDirectoryW(path.c_str()) : ::DeleteFileW(path.c_str());
    };
    if (remove()) return true;
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    // A missing entry, or one that is not read-only, fails here with nothing changed.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY))
        return false;
    ::SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    return remove();
}

bool RemoveTreeWide(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    // Only ERROR_FILE_NOT_FOUND counts as already removed, so removing twice succeeds; any other
    // failure to read the attributes fails.
    if (attributes == INVALID_FILE_ATTRIBUTES) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    const bool folder = attributes & FILE_ATTRIBUTE_DIRECTORY;
    // A link (or junction) goes itself; what it leads to is never entered.
    if (!folder || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return DeleteEntry(path, folder);
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileExW((path + L"\\*").c_str(), FindExInfoBasic, &data,
                                     FindExSearchNameMatch, nullptr, 0);
    bool ok = true;
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring_view name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            // Each child is removed even after an earlier one failed: the call comes before && ok
            // so it always runs, and ok remembers any failure.
            ok = RemoveTreeWide(path + L"\\" + data.cFileName) && ok;
        } while (::FindNextFileW(find, &data));
        ::FindClose(find);
    }
    // The folder itself goes last, and is still attempted when it could not be listed; its failure
    // or any child's makes the result false.
    return DeleteEntry(path, true) && ok;
}

// Example: "C:\games\\" becomes "C:\games"; "C:\" stays, being three characters with a colon at
// index 1, and "\" stays, being one character.
std::string WithoutTrailingSeparator(std::string path) {
    // A root ("C:\", "\") keeps its separator.
    while (path.size() > 1 && IsSeparator(path.back()) && !(path.size() == 3 && path[1] == ':'))
        path.pop_back();
    return path;
}

} // namespace

// The find data carries every file's length, so ListingDetail makes no difference here.
std::vector<FolderEntry> ListFolder(const std::string& folder, ListingDetail /*detail*/) {
    std::vector<FolderEntry> out;
    // An empty folder name lists the current folder.
    const std::wstring base = Widen(folder.empty() ? "." : folder);
    // A separator is added only when base lacks one: "C:\" gives "C:\*", "games" gives "games\*".
    const std::wstring pattern =
        base + (base.back() == L'\\' || base.back() == L'/' ? L"*" : L"\\*");
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                     nullptr, FIND_FIRST_EX_LARGE_FETCH);
    // A folder that cannot be opened yields an empty list, just as an empty folder does.
    if (find == INVALID_HANDLE_VALUE) return out;
    do {
        const std::wstring_view name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        FolderEntry& e = out.emplace_back();
        e.Name = Narrow(name);
        if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            // A link: described by what it leads to, like on every other system.
            const std::optional<Found> found =
                Look(base + (base.back() == L'\\' ? L"" : L"\\") + data.cFileName);
            // An unreadable target is special, neither folder nor sized; a folder target gets size
            // 0; only a file target carries its size.
            e.IsSpecial = !found || found->IsSpecial;
            e.IsFolder = found && found->IsFolder && !e.IsSpecial;
            e.Size = found && !e.IsFolder && !e.IsSpecial ? found->Size : 0;
            continue;
        }
        e.IsFolder = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        if (!e.IsFolder)
            e.Size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    return out;
}

bool FileExists(const std::string& path) {
    if (path.empty()) return false;
    const std::optional<Found> found = Look(Widen(path));
    // Only IsFolder is checked, so a special entry such as a device also counts as a file.
    return found && !found->IsFolder;
}

bool FolderExists(const std::string& path) {
    if (path.empty()) return false;
    const std::optional<Found> found = Look(Widen(path));
    return found && found->IsFolder;
}

std::optional<std::uint64_t> FileSize(const std::string& path) {
    if (path.empty()) return std::nullopt;
    const std::optional<Found> found = Look(Widen(path));
    // An unreadable link target gives size 0 here rather than nothing.
    if (!found || found->IsFolder) return std::nullopt;
    return found->Size;
}

EntryKind KindOfEntry(const std::string& path) {
    if (path.empty()) return EntryKind::Missing;
    const std::optional<Found> found = Look(Widen(path));
    if (!found) return EntryKind::Missing;
    if (found->IsSpecial) return EntryKind::Special;
    return found->IsFolder ? EntryKind::Folder : EntryKind::RegularFile;
}

// Windows file names match in any case, so callers compare names ignoring case.
bool FileNamesIgnoreCase() {
    return true;
}

char Separator() {
    return '\\';
}

// A backslash is added unless folder is empty or already ends in either separator: ("C:\", "a")
// gives "C:\a", ("", "a") gives "a".
std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string out(folder);
    if (!out.empty() && !IsSeparator(out.back())) out += '\\';
    out += name;
    return out;
}

// Examples: "a.txt" gives ".", "C:a.txt" gives "C:", "C:\a.txt" gives "C:\", "\a" gives "\",
// "C:\x\a.txt" gives "C:\x".
std::string FolderOf(std::string_view path) {
    const bool drive = path.size() >= 2 && path[1] == ':';
    const auto cut = path.find_last_of("/\\");
    if (cut == std::string_view::npos) return drive ? std::string(path.substr(0, 2)) : ".";
    // The root itself for an entry of a root: "\", "C:\".
    if (cut == 0 || (drive && cut == 2)) return std::string(path.substr(0, cut + 1));
    return std::string(path.substr(0, cut));
}

std::string AbsolutePath(const std::string& path) {
    const std::wstring wide = Widen(path);
    // The first call reports the length needed, counting the closing null; the second fills the
    // buffer and returns the length without it, so success has written below n. Any failure
    // returns the path unchanged.
    const DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::wstring out(n, L'\0');
    const DWORD written = ::GetFullPathNameW(wide.c_str(), n, out.data(), nullptr);
    if (written == 0 || written >= n) return path;
    out.resize(written);
    return Narrow(out);
}

// Every forward slash becomes a backslash: "maps/e1m1.wad" becomes "maps\e1m1.wad".
std::string NativeRelative(std::string_view storedName) {
    std::string out(storedName);
    for (char& c : out)
        if (c == '/') c = '\\';
    return out;
}

std::optional<std::string> FindChildNoCase(const std::string& folder, std::string_view name) {
    // The file system finds the name in any case; the answer spells it as the folder does.
    if (!name.empty() && name.find_first_of("*?") == std::string_view::npos) {
        WIN32_FIND_DATAW data;
        HANDLE find = ::FindFirstFileExW(Widen(JoinPath(folder, name)).c_str(), FindExInfoBasic,
                                         &data, FindExSearchNameMatch, nullptr, 0);
        if (find != INVALID_HANDLE_VALUE) {
            ::FindClose(find);
            // cFileName spells the name as stored, so asking for "README.TXT" can return
            // "readme.txt".
            return JoinPath(folder, Narrow(data.cFileName));
        }
    }
    // Reached when the direct lookup found nothing; every listed name is compared with IEquals.
    for (const FolderEntry& e : ListFolder(folder))
        if (text::IEquals(e.Name, name)) return JoinPath(folder, e.Name);
    return std::nullopt;
}

std::string ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        // GetModuleFileNameW returns the full buffer size when the path was cut short, so the
        // buffer doubles from MAX_PATH until the length returned is below it.
        const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return ".";
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    // Only the folder is kept: "C:\x\app.exe" gives "C:\x".
    return FolderOf(Narrow(path));
}

// On Windows no folder is ever taken for a system program folder.
bool IsSystemProgramFolder(const std::string&) {
    return false;
}

// %LOCALAPPDATA% is the user's own: no one else makes or changes folders there.
OwnFolder MakeOwnFolder(const std::string& folder, std::string*) {
    return MakeFolder(folder) ? OwnFolder::Ready : OwnFolder::CannotMake;
}

std::string UserDataFolder() {
    PWSTR known = nullptr;
    std::string base;
    // The known-folder call comes first, then the LOCALAPPDATA variable, then the temp folder;
    // known is freed whatever the outcome, and CoTaskMemFree accepts null.
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &known)) && known)
        base = Narrow(known);
    ::CoTaskMemFree(known);
    if (base.empty()) {
        if (const wchar_t* env = ::_wgetenv(L"LOCALAPPDATA"); env && *env) base = Narrow(env);
    }
    if (base.empty()) base = TempFolder();
    return JoinPath(base, "Gobshelf");
}

std::string TempFolder() {
    wchar_t buffer[MAX_PATH + 2];
    // The buffer holds MAX_PATH + 1 characters plus the null; a larger n is the length a longer
    // path would need, and 0 is failure, so both fall back to the current folder.
    const DWORD n = ::GetTempPathW(MAX_PATH + 2, buffer);
    if (n == 0 || n > MAX_PATH + 1) return ".";
    // GetTempPathW ends its answer with a backslash, dropped here so the folder joins like any
    // other.
    return WithoutTrailingSeparator(Narrow(std::wstring_view(buffer, n)));
}

bool IsFolderWritable(const std::string& folder) {
    if (!FolderExists(folder)) return false;
    // Rights on Windows come from access lists, read-only flags and policies: only trying
    // tells. The probe is gone when its handle closes.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::wstring probe =
            Widen(JoinPath(folder, ".gobshelf-probe-" + win32::UniqueSuffix()));
        // CREATE_NEW fails instead of opening an existing file, so another file is never touched,
        // and FILE_FLAG_DELETE_ON_CLOSE deletes the probe when h is destroyed.
        Handle h(::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
        if (h.Valid()) return true;
        if (::GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    return false;
}

bool MakeFolder(const std::string& path) {
    if (path.empty()) return false;
    if (FolderExists(path)) return true;
    // Parents are made first, recursively: with only "C:\a" present, "C:\a\b" is made before
    // "C:\a\b\c". Dropping the trailing separator first makes "C:\a\b\" find parent "C:\a" rather
    // than itself, and the recursion stops at a root or ".".
    const std::string parent = FolderOf(WithoutTrailingSeparator(path));
    if (parent != path && parent != "." && !FolderExists(parent) && !MakeFolder(parent))
        return false;
    ::CreateDirectoryW(Widen(path).c_str(), nullptr);
    return FolderExists(path);
}

std::optional<std::string> MakeTempFolder(const std::string& parent, std::string_view prefix,
                                          std::string* error) {
    // An empty parent means the system temp folder.
    const std::string in = parent.empty() ? TempFolder() : parent;
    DWORD code = ERROR_ALREADY_EXISTS;
    // Up to 100 names are tried, moving on only while the failure is ERROR_ALREADY_EXISTS; any
    // other error stops at once and its system text goes into error.
    for (int attempt = 0; attempt < 100 && code == ERROR_ALREADY_EXISTS; ++attempt) {
        const std::string path = JoinPath(in, std::string(prefix) + win32::UniqueSuffix());
        if (::CreateDirectoryW(Widen(path).c_str(), nullptr)) return path;
        code = ::GetLastError();
    }
    if (error) *error = "cannot create a folder in " + in + ": " + SystemErrorText(int(code));
    return std::nullopt;
}

bool RemoveFile(const std::string& path) {
    // Goes through DeleteEntry, so a read-only file is removed too.
    return DeleteEntry(Widen(path), false);
}

bool RemoveTree(const std::string& path) {
    return RemoveTreeWide(Widen(path));
}

bool RenameReplacing(const std::string& from, const std::string& to) {
    // MOVEFILE_REPLACE_EXISTING overwrites the destination; MOVEFILE_WRITE_THROUGH returns only
    // once the move is flushed to disk.
    return ::MoveFileExW(Widen(from).c_str(), Widen(to).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

int CurrentProcessId() {
    return static_cast<int>(::GetCurrentProcessId());
}

bool ProcessIsRunning(int processId) {
    // Zero and negative ids are answered false without asking the system.
    if (processId <= 0) return false;
    Handle process(::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                                 static_cast<DWORD>(processId)));
    // Denied: it runs, under another user.
    if (!process.Valid()) return ::GetLastError() == ERROR_ACCESS_DENIED;
    // A zero wait times out only while the process still runs; once it ends its handle is
    // signalled.
    return ::WaitForSingleObject(process.Get(), 0) == WAIT_TIMEOUT;
}

std::string ShortPath(const std::string& path) {
    const std::wstring wide = Widen(path);
    // Same two-call pattern as AbsolutePath: any failure, or a name that grew between the calls,
    // returns the path unchanged.
    const DWORD n = ::GetShortPathNameW(wide.c_str(), nullptr, 0);
    if (n == 0) return path;
    std::wstring out(n, L'\0');
    const DWORD written = ::GetShortPathNameW(wide.c_str(), out.data(), n);
    if (written == 0 || written >= n) return path;
    out.resize(written);
    return Narrow(out);
}

} // namespace gobshelf::platform
