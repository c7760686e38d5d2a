#include "catalogue/DownloadImport.h"

#include "catalogue/ArchiveListing.h"
#include "catalogue/ArchiverTool.h"
#include "catalogue/Classify.h"
#include "catalogue/FolderWalk.h"
#include "catalogue/LevelsFolder.h"
#include "catalogue/Temporaries.h"
#include "platform/FsPath.h"
#include "platform/Platform.h"
#include "text/Text.h"

#include <fstream>
#include <map>
#include <memory>
#include <optional>

namespace gobshelf {

namespace {

bool EndsWithNoCase(std::string_view name, std::string_view suffix) {
    return name.size() > suffix.size() &&
           text::IEquals(name.substr(name.size() - suffix.size()), suffix);
}

// The last part of an entry's name.
std::string_view BaseName(std::string_view name) {
    const std::size_t cut = name.find_last_of("/\\");
    return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

// Why an entry's name must not be used at all (it would lead out of any folder it is unpacked
// into); empty when it may. Both slashes count, as Windows takes either.
std::string RefusedName(std::string_view name) {
    if (name.starts_with('/') || name.starts_with('\\') ||
        (name.size() >= 2 && name[1] == ':' &&
         ((name[0] | 0x20) >= 'a' && (name[0] | 0x20) <= 'z')))
        return "an absolute name";
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find_first_of("/\\", start), name.size());
        if (name.substr(start, end - start) == "..") return "a name that leads out of its folder";
        start = end + 1;
    }
    return {};
}

// A name the file system takes for a file that came with a package: control characters (and,
// on Windows, the characters it forbids) become "_".
std::string WritableName(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = '_';
#ifdef _WIN32
        if (std::string_view("<>:\"|?*").find(c) != std::string_view::npos) c = '_';
#endif
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == '.'))
        out.back() = '_'; // Windows drops them, and "." or ".." is no name
    return out;
}

// name, or "stem (n).ext" for the first n that is not taken yet (in any letter case).
std::string UniqueName(const std::string& name, std::vector<std::string>& taken) {
    const auto used = [&](const std::string& candidate) {
        for (const std::string& t : taken)
            if (text::IEquals(t, candidate)) return true;
        return false;
    };
    std::string candidate = name;
    const std::size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string extension = name.substr(stem.size());
    for (int n = 2; used(candidate); ++n)
        candidate = stem + " (" + std::to_string(n) + ")" + extension;
    taken.push_back(candidate);
    return candidate;
}

constexpr const char* kNothingTaken = "; nothing was taken from it";

std::string Megabytes(std::uint64_t bytes) {
    const std::uint64_t tenths = (bytes * 10 + (1 << 20) / 2) / (1 << 20);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MB";
}

// One file of the download to be unpacked: where it goes in the staging folder.
struct PlannedFile {
    std::size_t Index = 0; // the entry's number in the download
    std::string EntryName;
    std::string Target;
    bool Package = false;
    std::optional<std::uint64_t> Size; // from the entry's header
    std::uint64_t Written = 0;
    bool Complete = false;
};

// Writes the planned entries to their targets; stops when an entry holds more than its header
// says or the download as a whole more than the limit allows.
class StagingSink final : public ArchiveSink {
public:
    StagingSink(std::vector<PlannedFile>& files, std::uint64_t limit) : limit_(limit) {
        for (PlannedFile& f : files)
            byIndex_.emplace(f.Index, &f);
    }

    bool Begin(std::size_t index, const ArchiveEntry& entry) override {
        const auto it = byIndex_.find(index);
        if (it == byIndex_.end()) return false;
        current_ = it->second;
        if (entry.Name != current_->EntryName) return Stop("it changed while it was being read");
        out_ = std::make_unique<std::ofstream>(platform::FsPath(current_->Target),
                                               std::ios::binary | std::ios::trunc);
        if (!*out_) return Stop("could not write " + current_->Target);
        return true;
    }
    bool Data(const void* data, std::size_t size) override {
        current_->Written += size;
        total_ += size;
        if (current_->Size && current_->Written > *current_->Size)
            return Stop("its entry \"" + current_->EntryName +
                        "\" holds more data than it says it does (it is damaged)");
        if (total_ > limit_) return Stop("it unpacks to more than it says it does");
        out_->write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        return *out_ || Stop("could not write " + current_->Target);
    }
    bool End() override {
        out_->close();
        if (!*out_) return Stop("could not write " + current_->Target);
        current_->Complete = true;
        return true;
    }

    const std::string& Error() const { return error_; }

private:
    bool Stop(std::string why) {
        error_ = std::move(why);
        if (out_) out_->close();
        return false;
    }

    std::map<std::size_t, PlannedFile*> byIndex_;
    PlannedFile* current_ = nullptr;
    std::unique_ptr<std::ofstream> out_;
    std::uint64_t limit_;
    std::uint64_t total_ = 0;
    std::string error_;
};

// What the download holds and where each file goes; Refusal set when nothing may be taken.
struct DownloadPlan {
    std::vector<PlannedFile> Files;
    std::vector<std::string> Nested; // archives inside the download, stored but not opened
    std::uint64_t Total = 0;
    std::string Refusal;
};

DownloadPlan PlanDownload(const ArchiveContents& contents, const std::string& staging) {
    DownloadPlan plan;
    std::vector<std::string> otherNames;
    int packages = 0;
    for (std::size_t i = 0; i < contents.Entries.size(); ++i) {
        const ArchiveEntry& e = contents.Entries[i];
        const std::string quoted = "\"" + e.Name + "\"";
        if (const std::string why = RefusedName(e.Name); !why.empty()) {
            plan.Refusal = "its entry " + quoted + " has " + why + kNothingTaken;
            return plan;
        }
        if (e.Type == ArchiveEntryType::Folder) continue;
        if (e.Type == ArchiveEntryType::Link) {
            plan.Refusal =
                "it holds a link (" + quoted + "), which Gobshelf does not follow" + kNothingTaken;
            return plan;
        }
        if (e.Type == ArchiveEntryType::Other) {
            plan.Refusal = "it holds " + quoted + ", which is not a file" + kNothingTaken;
            return plan;
        }
        if (e.Encrypted) {
            plan.Refusal = "it is password-protected (" + quoted + ")" + kNothingTaken;
            return plan;
        }
        const std::string_view base = BaseName(e.Name);
        if (base.empty()) continue; // a folder written as a file entry
        PlannedFile file;
        file.Index = i;
        file.EntryName = e.Name;
        if (e.SizeKnown) file.Size = e.Size;
        plan.Total += e.Size;
        file.Package = IsPackageName(base);
        if (file.Package) {
            if (base == "." || base == ".." || base.find(':') != std::string_view::npos ||
                WritableName(base) != base) {
                plan.Refusal = "the name of its package " + quoted + " cannot be used for a file" +
                               kNothingTaken;
                return plan;
            }
            const std::string folder =
                platform::JoinPath(staging, "package" + std::to_string(++packages));
            file.Target = platform::JoinPath(folder, base);
        } else {
            if (IsDownloadName(base)) plan.Nested.emplace_back(base);
            file.Target = platform::JoinPath(platform::JoinPath(staging, "notes"),
                                             UniqueName(WritableName(base), otherNames));
        }
        plan.Files.push_back(std::move(file));
    }
    if (packages == 0) plan.Refusal = "holds no level package (no .gob or .goo file)";
    return plan;
}

bool MakeFolders(const DownloadPlan& plan) {
    for (const PlannedFile& f : plan.Files)
        if (!platform::MakeFolder(platform::FolderOf(f.Target))) return false;
    return true;
}

// Whether the listing holds name with size (an archiver stores a name that is no UTF-8 as its
// Windows-1252 reading in UTF-8).
bool Holds(const std::vector<ArchivedFile>& listing, const std::string& name, std::uint64_t size) {
    return HoldsFile(listing, name, size) || HoldsFile(listing, text::ToDisplayUtf8(name), size);
}

class DownloadImporter {
public:
    DownloadImporter(AppState& state, Host& host, DownloadImportResult& result)
        : state_(state), host_(host), result_(result) {}
    ~DownloadImporter() {
        if (archiverWritten_) RemoveArchiver(state_);
    }
    DownloadImporter(const DownloadImporter&) = delete;
    DownloadImporter& operator=(const DownloadImporter&) = delete;

    void File(const std::string& path, const std::string& name) {
        const ArchiveReader& reader = *state_.Archives;
        const ArchiveContents contents = reader.List(path);
        if (!contents.Error.empty()) return Leave(path, "could not be opened: " + contents.Error);

        std::string error;
        const auto staging =
            platform::MakeTempFolder(state_.LevelsFolder, kDownloadStagingPrefix, &error);
        if (!staging) return Leave(path, "could not be unpacked: " + error);
        struct RemoveStaging {
            const std::string& Folder;
            // A folder left behind holds only copies; the next pass removes it.
            ~RemoveStaging() { (void)platform::RemoveTree(Folder); }
        } removeStaging{*staging};

        DownloadPlan plan = PlanDownload(contents, *staging);
        if (!plan.Refusal.empty()) return Leave(path, plan.Refusal);
        const std::optional<std::uint64_t> free = platform::FreeSpace(state_.LevelsFolder);
        if (plan.Total > kMaxDownloadUnpackedBytes)
            return Leave(path, "would unpack to " + Megabytes(plan.Total) +
                                   ", more than the 4 GiB Gobshelf unpacks from one download");
        if (free && plan.Total > *free)
            return Leave(path, "would unpack to " + Megabytes(plan.Total) + ", but only " +
                                   Megabytes(*free) + " are free for the levels folder");
        if (!MakeFolders(plan)) return Leave(path, "could not be unpacked: no folder for it");

        StagingSink sink(plan.Files, std::min(plan.Total, kMaxDownloadUnpackedBytes));
        const std::string readError = reader.Read(path, sink);
        if (!readError.empty() || !sink.Error().empty())
            return Leave(path, "could not be unpacked: " +
                                   (sink.Error().empty() ? readError : sink.Error()));
        for (const PlannedFile& f : plan.Files)
            if (!f.Complete || (f.Size && f.Written != *f.Size))
                return Leave(path, "could not be unpacked: its entry \"" + f.EntryName +
                                       "\" was not read whole (it is damaged)");

        placed_.clear();
        std::vector<std::string> others;
        for (const PlannedFile& f : plan.Files)
            if (!f.Package) others.push_back(f.Target);
        std::vector<std::string> failures;
        for (const PlannedFile& f : plan.Files)
            if (f.Package)
                if (std::string why = FilePackage(f, others); !why.empty())
                    failures.push_back(std::move(why));
        if (!failures.empty()) {
            std::string reason = "kept, because not all of it was filed: ";
            for (std::size_t i = 0; i < failures.size(); ++i)
                reason += (i ? "; " : "") + failures[i];
            return Leave(path, reason);
        }
        for (const std::string& nested : plan.Nested)
            result_.Notes.push_back(name + ": " + nested +
                                    " inside it was stored beside its packages as it is; "
                                    "Gobshelf does not open an archive inside a download.");
        if (!platform::RemoveFile(path)) Leave(path, "filed, but it could not be removed");
    }

private:
    void Leave(const std::string& path, std::string reason) {
        result_.Left.push_back({path, std::move(reason)});
    }

    // Files one package of the download with the download's other files; empty when it is
    // filed and its archive shown to hold all of them, else why not.
    std::string FilePackage(const PlannedFile& package, const std::vector<std::string>& others) {
        const std::string shownName(BaseName(package.EntryName));
        Classification classified = ClassifyPackage(package.Target);
        if (!classified.Package) return shownName + ": " + classified.Problem;
        const GameKind game = classified.Package->Game;
        const std::string archivePath =
            ArchivePath(state_.LevelsFolder, game, classified.Package->Entry.ArchiveName);
        const std::string archiveShown = ShownInLevelsFolder(state_.LevelsFolder, archivePath);
        // Two packages of one name going into one archive: the second would replace the first.
        const std::string key = FileSystemKey(archivePath) + '\n' + FileSystemKey(shownName);
        if (const auto earlier = placed_.find(key); earlier != placed_.end())
            return platform::ReadWholeFile(earlier->second) ==
                           platform::ReadWholeFile(package.Target)
                       ? std::string() // the same package twice: filed once
                       : shownName + ": another " + shownName +
                             " of this download, with other contents, goes into " + archiveShown +
                             " too, and only one of them could be kept there";
        placed_.emplace(key, package.Target);
        if (const auto kind = platform::KindOfEntry(archivePath);
            kind != platform::EntryKind::Missing && kind != platform::EntryKind::RegularFile)
            return shownName + ": " + archiveShown + ", its archive, is not a regular file";
        if (!archiverWritten_) {
            (void)WriteArchiver(state_); // a failure shows below: the archiver cannot be started
            archiverWritten_ = true;
        }
        std::vector<std::string> files{package.Target};
        files.insert(files.end(), others.begin(), others.end());
        const int code = RunArchiver(state_, host_, PackArguments(archivePath, files));
        if (code != 0)
            return shownName + ": " +
                   (code < 0 ? std::string("the archiver could not be started, or was stopped")
                             : "the archiver failed to store it (exit code " +
                                   std::to_string(code) + ")");
        const auto listing = ListArchive(state_, host_, archivePath);
        bool held = listing.has_value();
        for (const std::string& file : files) {
            const auto size = platform::FileSize(file);
            const std::string fileName(BaseName(file));
            held = held && size && Holds(*listing, fileName, *size);
        }
        if (!held) return shownName + ": " + archiveShown + " could not be shown to hold it";
        state_.Catalogue[GameIndex(game)].push_back(std::move(classified.Package->Entry));
        return {};
    }

    AppState& state_;
    Host& host_;
    DownloadImportResult& result_;
    bool archiverWritten_ = false;
    // Per download: where each package went (archive and name), and its unpacked file.
    std::map<std::string, std::string> placed_;
};

} // namespace

bool IsDownloadName(std::string_view name) {
    return EndsWithNoCase(name, ".zip") || EndsWithNoCase(name, ".7z") ||
           EndsWithNoCase(name, ".rar");
}

bool IsPackageName(std::string_view name) {
    return EndsWithNoCase(name, ".gob") || EndsWithNoCase(name, ".goo");
}

DownloadImportResult ImportDownloads(AppState& state, Host& host) {
    DownloadImportResult result;
    std::vector<platform::FolderEntry> downloads;
    for (platform::FolderEntry& e : SortedFolderEntries(state.LevelsFolder))
        if (!e.IsFolder && IsDownloadName(e.Name)) downloads.push_back(std::move(e));
    if (downloads.empty()) return result;

    DownloadImporter importer(state, host, result);
    for (std::size_t i = 0; i < downloads.size(); ++i) {
        const platform::FolderEntry& d = downloads[i];
        const std::string path = platform::JoinPath(state.LevelsFolder, d.Name);
        host.PaintProgress(state.ProgressBase, static_cast<int>(d.Name.size() % 255),
                           static_cast<int>(d.Size % 255), 255,
                           "Opening download " + std::to_string(i + 1) + "/" +
                               std::to_string(downloads.size()));
        host.ProcessPendingEvents();
        if (d.IsSpecial)
            result.Left.push_back({path, "not a regular file (a pipe, a device or a link that "
                                         "leads nowhere); it was not opened"});
        else if (!state.Archives)
            result.Left.push_back({path, "this build of Gobshelf cannot open downloads"});
        else
            importer.File(path, d.Name);
    }
    return result;
}

} // namespace gobshelf
