#include "platform/Platform.h"
#include "text/Text.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace gobshelf::platform {

namespace {

bool StatPath(const std::string& path, struct stat& st) {
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace

std::vector<FolderEntry> ListFolder(const std::string& folder, ListingDetail detail) {
    std::vector<FolderEntry> out;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return out;
    // Entries are looked at relative to the open folder: a full path would be looked up from
    // the root again for every entry, which costs more than the listing itself.
    const int dirFd = ::dirfd(dir);
    const bool sizes = detail == ListingDetail::KindsAndSizes;
    while (dirent* d = ::readdir(dir)) {
        const std::string_view name = d->d_name;
        if (name == "." || name == "..") continue;
        FolderEntry& e = out.emplace_back();
        e.Name = name;
        // The listing's own type is enough for what is not a link: a folder's size is never
        // given, a pipe, socket or device has none, and a regular file is looked at only for
        // its length. Links and types the file system does not report are followed to what
        // they name.
        switch (d->d_type) {
        case DT_DIR:
            e.IsFolder = true;
            continue;
        case DT_FIFO:
        case DT_SOCK:
        case DT_CHR:
        case DT_BLK:
            e.IsSpecial = true;
            continue;
        case DT_REG:
            if (!sizes) continue;
            break;
        default: // DT_LNK, DT_UNKNOWN
            break;
        }
        struct stat st {};
        if (::fstatat(dirFd, d->d_name, &st, 0) == 0) {
            e.IsFolder = S_ISDIR(st.st_mode);
            e.IsSpecial = !e.IsFolder && !S_ISREG(st.st_mode);
            e.Size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
        } else {
            e.IsSpecial = true; // a link that leads nowhere
        }
    }
    ::closedir(dir);
    return out;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && StatPath(path, st) && !S_ISDIR(st.st_mode);
}

bool FolderExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && StatPath(path, st) && S_ISDIR(st.st_mode);
}

std::optional<std::uint64_t> FileSize(const std::string& path) {
    struct stat st {};
    if (!StatPath(path, st) || S_ISDIR(st.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

EntryKind KindOfEntry(const std::string& path) {
    struct stat st {};
    if (path.empty()) return EntryKind::Missing;
    if (StatPath(path, st)) {
        if (S_ISDIR(st.st_mode)) return EntryKind::Folder;
        return S_ISREG(st.st_mode) ? EntryKind::RegularFile : EntryKind::Special;
    }
    // A link whose target is missing is still there.
    return ::lstat(path.c_str(), &st) == 0 ? EntryKind::Special : EntryKind::Missing;
}

bool FileNamesIgnoreCase() {
    return false;
}

char Separator() {
    return '/';
}

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string out(folder);
    if (!out.empty() && out.back() != '/') out += '/';
    out += name;
    return out;
}

std::string FolderOf(std::string_view path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string_view::npos) return ".";
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

std::string AbsolutePath(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.string();
}

std::string NativeRelative(std::string_view storedName) {
    std::string out(storedName);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

std::optional<std::string> FindChildNoCase(const std::string& folder, std::string_view name) {
    const std::string exact = JoinPath(folder, name);
    struct stat st {};
    if (StatPath(exact, st)) return exact;
    for (const FolderEntry& e : ListFolder(folder, ListingDetail::KindsOnly))
        if (text::IEquals(e.Name, name)) return JoinPath(folder, e.Name);
    return std::nullopt;
}

std::string ProgramFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path(ec).string();
    return exe.parent_path().string();
}

std::string UserDataFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return JoinPath(xdg, "gobshelf");
    if (const char* home = std::getenv("HOME"); home && *home)
        return JoinPath(JoinPath(home, ".local/share"), "gobshelf");
    return "/tmp/gobshelf-" + std::to_string(::getuid());
}

bool IsSystemProgramFolder(const std::string& folder) {
    return folder == "/usr" || folder.starts_with("/usr/");
}

namespace {

// Whether anyone but this user and the system may add, rename or remove the entries of folder.
bool OthersMayWriteInto(const std::string& folder) {
    struct stat st;
    if (!StatPath(folder, st)) return false;
    return (st.st_mode & S_IWOTH) != 0 || (st.st_uid != ::getuid() && st.st_uid != 0);
}

} // namespace

OwnFolder MakeOwnFolder(const std::string& folder, std::string* why) {
    const std::string parent = FolderOf(folder);
    if (!OthersMayWriteInto(parent))
        return MakeFolder(folder) ? OwnFolder::Ready : OwnFolder::CannotMake;
    // Made by anyone first, it is someone else's: what it holds would be read as settings and
    // the archiver written there would be run.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return OwnFolder::CannotMake;
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0) return OwnFolder::CannotMake;
    const char* problem = nullptr;
    if (S_ISLNK(st.st_mode))
        problem = "it is a link";
    else if (!S_ISDIR(st.st_mode))
        problem = "it is not a folder";
    else if (st.st_uid != ::getuid())
        problem = "it belongs to another user";
    else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        problem = "other users may write into it";
    if (!problem) return OwnFolder::Ready;
    if (why) *why = problem;
    return OwnFolder::Refused;
}

std::string TempFolder() {
    std::error_code ec;
    const auto folder = std::filesystem::temp_directory_path(ec);
    return ec || folder.empty() ? std::string("/tmp") : folder.string();
}

bool IsFolderWritable(const std::string& folder) {
    return FolderExists(folder) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

bool MakeFolder(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return FolderExists(path);
}

std::optional<std::string> MakeTempFolder(const std::string& parent, std::string_view prefix,
                                          std::string* error) {
    const std::string in = parent.empty() ? TempFolder() : parent;
    std::string pattern = JoinPath(in, std::string(prefix) + "XXXXXX");
    if (!::mkdtemp(pattern.data())) {
        if (error) *error = "cannot create a folder in " + in + ": " + std::strerror(errno);
        return std::nullopt;
    }
    return pattern;
}

bool RemoveFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

bool RemoveTree(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    return !ec;
}

bool RenameReplacing(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

int CurrentProcessId() {
    return static_cast<int>(::getpid());
}

bool ProcessIsRunning(int processId) {
    // EPERM: it runs, under another user.
    return processId > 0 && (::kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM);
}

std::string ShortPath(const std::string& path) {
    return path;
}

} // namespace gobshelf::platform
