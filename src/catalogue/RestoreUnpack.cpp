#include "catalogue/RestoreUnpack.h"

#include "catalogue/ArchiveListing.h"
#include "catalogue/ArchiverTool.h"
#include "catalogue/Classify.h"
#include "catalogue/FolderWalk.h"
#include "catalogue/LevelsFolder.h"
#include "catalogue/Temporaries.h"
#include "platform/File.h"
#include "platform/FsPath.h"
#include "platform/Platform.h"
#include "text/Text.h"

#include <array>
#include <fstream>
#include <map>
#include <optional>

namespace gobshelf {

namespace {

bool SameBytes(const std::string& a, const std::string& b) {
    const auto sizeA = platform::FileSize(a);
    if (!sizeA || sizeA != platform::FileSize(b)) return false;
    std::ifstream fa(platform::FsPath(a), std::ios::binary),
        fb(platform::FsPath(b), std::ios::binary);
    std::array<char, 65536> bufA{}, bufB{};
    while (fa && fb) {
        fa.read(bufA.data(), bufA.size());
        fb.read(bufB.data(), bufB.size());
        if (fa.gcount() != fb.gcount() ||
            !std::equal(bufA.begin(), bufA.begin() + fa.gcount(), bufB.begin()))
            return false;
    }
    return fa.eof() && fb.eof();
}

// Asked of the files themselves: a path compared as text misses links and, on Windows, case.
// Only files are opened (opening a pipe would wait for a writer).
bool SameEntry(const std::string& a, const std::string& b) {
    if (platform::KindOfEntry(a) != platform::EntryKind::RegularFile ||
        platform::KindOfEntry(b) != platform::EntryKind::RegularFile)
        return false;
    platform::ReadFile fa, fb;
    return fa.Open(a) && fb.Open(b) && fa.Facts().Volume == fb.Facts().Volume &&
           fa.Facts().Id == fb.Facts().Id;
}

// The unpacked contents of the archives the restored packages are compared with, each
// unpacked at most once; removed with the object.
class UnpackedArchives {
public:
    UnpackedArchives(const AppState& state, Host& host) : state_(state), host_(host) {}
    ~UnpackedArchives() {
        for (const auto& [archive, folder] : folders_)
            if (folder) (void)platform::RemoveTree(*folder); // best effort, as above
    }
    UnpackedArchives(const UnpackedArchives&) = delete;
    UnpackedArchives& operator=(const UnpackedArchives&) = delete;

    // The folder archivePath was unpacked into; nothing when that failed.
    const std::optional<std::string>& Folder(const std::string& archivePath) {
        auto it = folders_.find(archivePath);
        if (it != folders_.end()) return it->second;
        std::optional<std::string> folder;
        const std::string made = MakeRestoreFolder(state_.LevelsFolder);
        if (!made.empty()) {
            if (RunArchiver(state_, host_, UnpackArguments(platform::AbsolutePath(archivePath)),
                            made) == 0)
                folder = made;
            else
                (void)platform::RemoveTree(made); // best effort, as above
        }
        return folders_.emplace(archivePath, std::move(folder)).first->second;
    }

private:
    const AppState& state_;
    Host& host_;
    std::map<std::string, std::optional<std::string>> folders_;
};

enum class Holding { Nothing, Same, Different };

// What the stored archive holds under the restored file's name, compared with the file.
Holding ArchiveHolding(const AppState& state, Host& host, UnpackedArchives& unpacked,
                       const std::string& archivePath, const std::string& restored,
                       const std::string& name) {
    switch (platform::KindOfEntry(archivePath)) {
    case platform::EntryKind::Missing:
        return Holding::Nothing;
    case platform::EntryKind::RegularFile:
        break;
    default:
        return Holding::Different; // not an archive to file into: keep the package aside
    }
    const auto listing = ListArchive(state, host, archivePath);
    if (!listing) return Holding::Different; // cannot tell: never risk replacing it
    // An archiver stores a name that is no UTF-8 as its Windows-1252 reading in UTF-8.
    const std::string utf8 = text::ToDisplayUtf8(name);
    const ArchivedFile* held = nullptr;
    for (const ArchivedFile& f : *listing)
        if (f.Name == name || f.Name == utf8) held = &f;
    if (!held) return Holding::Nothing;
    if (held->Size != platform::FileSize(restored)) return Holding::Different;
    const auto& folder = unpacked.Folder(archivePath);
    if (!folder) return Holding::Different;
    return SameBytes(restored, platform::JoinPath(*folder, held->Name)) ? Holding::Same
                                                                        : Holding::Different;
}

// name with " (n)" before its extension.
std::string NumberedName(std::string_view name, int n) {
    const std::size_t dot = name.rfind('.');
    const std::string_view stem = dot == std::string_view::npos ? name : name.substr(0, dot);
    const std::string_view extension = dot == std::string_view::npos ? "" : name.substr(dot);
    return std::string(stem) + " (" + std::to_string(n) + ")" + std::string(extension);
}

// Moves the restored file into the "Restored" folder, under its name or a numbered one; a
// copy with the same bytes kept there before serves instead. The path it is kept at, or
// nothing when it could not be kept (the archive still holds it).
std::optional<std::string> SetAside(const std::string& levels, const std::string& restored,
                                    const std::string& name) {
    const std::string folder = platform::JoinPath(levels, kRestoredFolderName);
    if (!platform::MakeFolder(folder)) return std::nullopt;
    for (int n = 1; n <= 1000; ++n) {
        const std::string target =
            platform::JoinPath(folder, n == 1 ? name : NumberedName(name, n));
        switch (platform::KindOfEntry(target)) {
        case platform::EntryKind::Missing:
            if (platform::RenameReplacing(restored, target)) return target;
            return std::nullopt;
        case platform::EntryKind::RegularFile:
            if (SameBytes(restored, target)) return target;
            break;
        default:
            break;
        }
    }
    return std::nullopt;
}

} // namespace

UnpackOutcome UnpackForRefiling(const AppState& state, Host& host, const std::string& archivePath,
                                const NameSet& listed) {
    UnpackOutcome outcome;
    const std::string& levels = state.LevelsFolder;
    const std::string folder = MakeRestoreFolder(levels);
    if (folder.empty()) return outcome;
    // The archiver runs inside the restore folder, where a relative path would lead elsewhere.
    outcome.Unpacked =
        RunArchiver(state, host, UnpackArguments(platform::AbsolutePath(archivePath)), folder) == 0;

    const std::string shownArchive = ShownInLevelsFolder(levels, archivePath);
    UnpackedArchives unpacked(state, host);
    for (const platform::FolderEntry& e : SortedFolderEntries(folder)) {
        if (e.IsFolder || e.IsSpecial) continue;
        const std::string restored = platform::JoinPath(folder, e.Name);
        // What cannot be filed stays in the archive only.
        const Classification classified = ClassifyPackage(restored);
        if (!classified.Package) continue;
        const PackageClass& package = *classified.Package;
        const std::string storedIn = ArchivePath(levels, package.Game, package.Entry.ArchiveName);

        std::string differentIn; // where a different file of the same name lies
        // The archive being unpacked holds the same bytes, of course.
        if (!SameEntry(storedIn, archivePath)) {
            const Holding holding =
                ArchiveHolding(state, host, unpacked, storedIn, restored, e.Name);
            // Filed and listed already: nothing to do.
            if (holding == Holding::Same && listed.contains(package.Entry.ArchiveName)) continue;
            if (holding == Holding::Different) differentIn = ShownInLevelsFolder(levels, storedIn);
        }

        const std::string dropped = platform::JoinPath(levels, e.Name);
        if (differentIn.empty()) {
            switch (platform::KindOfEntry(dropped)) {
            case platform::EntryKind::Missing:
                (void)platform::RenameReplacing(restored, dropped); // failing, the archive keeps it
                continue;
            case platform::EntryKind::RegularFile:
                if (SameBytes(restored, dropped)) continue; // filed from there already
                break;
            default:
                break;
            }
            differentIn = "the levels folder";
        }
        if (const auto kept = SetAside(levels, restored, e.Name))
            outcome.SetAside.push_back(
                {*kept, "unpacked from " + shownArchive + ", which no catalogue entry names; " +
                            differentIn + " already holds a different " + e.Name +
                            ", so both were kept (to file this one in place of the other, move it "
                            "into the levels folder)"});
    }
    (void)platform::RemoveTree(folder); // best effort: a leftover is removed by the next pass
    return outcome;
}

} // namespace gobshelf
