// Whole-file reading, atomic writing and copying, built on the primitives of File.h, so every
// system shares them.
#include "platform/File.h"
#include "platform/Platform.h"

#include <vector>

namespace gobshelf::platform {

namespace {

// One piece of a copy: 1 MiB is read and written per step.
constexpr std::size_t kPiece = 1u << 20;

// Returns the last path component. Where the separator is '\', both slashes split; elsewhere only
// '/' does. It names the temporary file "NAME." plus a unique tail.
std::string NameOf(const std::string& path) {
    const auto cut = path.find_last_of(Separator() == '/' ? "/" : "/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Sets the text only when the caller gave a place for it. The result is always false, so callers
// can return it directly.
bool Fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

} // namespace

std::optional<std::string> ReadWholeFile(const std::string& path) {
    ReadFile file;
    // Reads 64 KiB at a time until Read reports 0 bytes. Any read error gives nothing rather than
    // a partial string. The reservation uses the size at open, but reading goes on past it if the
    // file grew.
    if (!file.Open(path, ReadPattern::Sequential)) return std::nullopt;
    std::string data;
    data.reserve(static_cast<std::size_t>(file.Size()));
    char buf[65536];
    for (;;) {
        const std::optional<std::size_t> n = file.Read(buf, sizeof buf);
        if (!n) return std::nullopt;
        if (*n == 0) break;
        data.append(buf, *n);
    }
    return data;
}

bool WriteFileAtomic(const std::string& path, std::string_view data, std::string* error,
                     NewFileKind kind) {
    NewFile out;
    if (!out.Create(FolderOf(path), NameOf(path) + "."))
        return Fail(error, "cannot create a temporary file for " + path + ": " + out.ErrorText());
    // Every early return leaves the NewFile to its destructor, which removes the temporary, so
    // path keeps its old contents.
    if (!out.Write(data.data(), data.size()))
        return Fail(error, "cannot write " + path + ": " + out.ErrorText());
    // Some file systems (FAT drives) keep no permissions; a document is written all the same.
    if (!out.SetPermissions(kind == NewFileKind::Program ? 0755 : 0644) &&
        kind == NewFileKind::Program)
        return Fail(error, "cannot make " + path + " runnable: " + out.ErrorText());
    if (!out.Flush() || !out.Close())
        return Fail(error, "cannot flush " + path + ": " + out.ErrorText());
    if (!out.RenameOver(path))
        return Fail(error, "cannot replace " + path + ": " + out.ErrorText());
    return true;
}

bool CopyWithProgress(const std::string& source, const std::string& target,
                      const CopyProgress& progress, std::string* error) {
    ReadFile in;
    if (!in.Open(source, ReadPattern::Sequential))
        return Fail(error, "cannot open " + source + ": " + in.ErrorText());
    // Only an ordinary file is copied. A folder or device source is refused before any temporary
    // file is made.
    if (!in.Facts().IsRegular) return Fail(error, "cannot copy " + source + ": it is not a file");
    if (KindOfEntry(target) == EntryKind::Folder)
        return Fail(error, "cannot copy to " + target + ": it is a folder");
    // The size at open is the length the copy must match, checked while reading and after the
    // loop.
    const std::uint64_t total = in.Size();

    NewFile out;
    if (!out.Create(FolderOf(target), NameOf(target) + "."))
        return Fail(error, "cannot create a temporary file for " + target + ": " + out.ErrorText());
    const std::string changed =
        source + " changed while it was being copied; " + target + " was left as it was";
    std::vector<char> buffer(kPiece);
    std::uint64_t copied = 0;
    for (;;) {
        const std::optional<std::size_t> n = in.Read(buffer.data(), buffer.size());
        if (!n) return Fail(error, "cannot read " + source + ": " + in.ErrorText());
        if (*n == 0) break;
        // A source that keeps growing is never copied whole: stop at once.
        if (*n > total - copied) return Fail(error, changed);
        if (!out.Write(buffer.data(), *n))
            return Fail(error, "cannot write " + target + ": " + out.ErrorText());
        copied += *n;
        if (progress) progress(copied, total);
    }
    // A source that shrank ends short of total and is refused too. For example, with total 10,
    // reads of 6 and then 0 leave copied at 6, and the target is not replaced.
    if (copied != total) return Fail(error, changed);
    // An empty source never enters the loop body, so progress is told 0 of 0 once here.
    if (total == 0 && progress) progress(0, 0);
    out.SetPermissions(NewFilePermissions()); // FAT drives keep none; the copy is whole anyway
    if (!out.Flush() || !out.Close())
        return Fail(error, "cannot flush " + target + ": " + out.ErrorText());
    if (!out.RenameOver(target))
        return Fail(error, "cannot replace " + target + ": " + out.ErrorText());
    return true;
}

} // namespace gobshelf::platform
