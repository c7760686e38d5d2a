#include "catalogue/DownloadImport.h"

#include "catalogue/ArchiveListing.h"
#include "catalogue/ArchiverTool.h"
#include "catalogue/Classify.h"
#include "catalogue/Episode.h"
#include "catalogue/FolderWalk.h"
#include "catalogue/LevelsFolder.h"
#include "catalogue/Temporaries.h"
#include "platform/FsPath.h"
#include "platform/Platform.h"
#include "text/Text.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <unordered_set>

namespace gobshelf {

namespace {

bool EndsWithNoCase(std::string_view name, std::string_view suffix) {
    return name.size() > suffix.size() &&
           text::IEquals(name.substr(name.size() - suffix.size()), suffix);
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
#ifdef _WIN32
    // A device's name (CON, NUL, COM1, also with an extension) would open the device.
    const std::string stem = text::UpperAscii(std::string_view(out).substr(0, out.find('.')));
    static constexpr std::string_view kDevices[] = {"CON", "PRN",    "AUX",
                                                    "NUL", "CONIN$", "CONOUT$"};
    const bool numbered = stem.size() == 4 &&
                          (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '0' &&
                          stem[3] <= '9';
    if (numbered || std::find(std::begin(kDevices), std::end(kDevices), stem) != std::end(kDevices))
        out.insert(0, "_");
#endif
    return out;
}

// Names already given, without regard to the case of a-z.
class TakenNames {
public:
    void Add(std::string_view name) { upper_.insert(text::UpperAscii(name)); }
    bool Has(std::string_view name) const { return upper_.contains(text::UpperAscii(name)); }

private:
    std::unordered_set<std::string> upper_;
};

// name, or "stem (n).ext" for the first n that is not taken yet; taken then holds it too.
std::string UniqueName(const std::string& name, TakenNames& taken) {
    std::string candidate = name;
    const std::size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string extension = name.substr(stem.size());
    for (int n = 2; taken.Has(candidate); ++n)
        candidate = stem + " (" + std::to_string(n) + ")" + extension;
    taken.Add(candidate);
    return candidate;
}

constexpr const char* kNothingTaken = "; nothing was taken from it";

std::string Megabytes(std::uint64_t bytes) {
    const std::uint64_t tenths =
        bytes / (1 << 20) * 10 + (bytes % (1 << 20) * 10 + (1 << 19)) / (1 << 20);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MB";
}

// 10000 as "10,000".
std::string Thousands(std::size_t n) {
    std::string digits = std::to_string(n);
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits;
}

// Why a download the player stopped the pass in is left as it was.
constexpr char kCancelledReason[] = "not filed: the refresh was cancelled before it was";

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
    StagingSink(std::vector<PlannedFile>& files, std::uint64_t limit, Host& host)
        : limit_(limit), host_(host) {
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
        // Only copies in the staging folder are written here: stopping leaves the download.
        if (host_.CancelRequested()) return Stop(kCancelledReason);
        current_->Written += size;
        total_ += size;
        if (current_->Size && current_->Written > *current_->Size)
            return Stop("its entry \"" + current_->EntryName +
                        "\" holds more data than it says it does (it is damaged)");
        if (total_ > limit_)
            return Stop("it unpacks to more than it says it does, or than there is room for");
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
    Host& host_;
    std::uint64_t total_ = 0;
    std::string error_;
};

// What the download holds and where each file goes; Refusal set when nothing may be taken.
struct DownloadPlan {
    std::vector<PlannedFile> Files;
    std::vector<std::string> Nested; // archives inside the download, stored but not opened
    std::uint64_t Total = 0;         // of the sizes the entries' headers give
    bool UnknownSizes = false;       // some entry gives none
    std::string Refusal;
};

DownloadPlan PlanDownload(const ArchiveContents& contents, const std::string& staging) {
    DownloadPlan plan;
    TakenNames otherNames;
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
        const std::string_view base = text::LastNamePart(e.Name);
        if (base.empty()) continue; // a folder written as a file entry
        PlannedFile file;
        file.Index = i;
        file.EntryName = e.Name;
        if (e.SizeKnown) file.Size = e.Size;
        // Sizes are the headers' claims: a sum that would wrap round is too large.
        constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
        plan.Total = e.Size > kMost - plan.Total ? kMost : plan.Total + e.Size;
        plan.UnknownSizes = plan.UnknownSizes || !e.SizeKnown;
        file.Package = GameOfContainer(base).has_value();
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

// Room for the files' paths on one archiver command line, well within Windows' 32,767
// characters.
constexpr std::size_t kCommandLineRoom = 16000;

// Compares one entry of an archive with a file, byte by byte.
class EntryComparison final : public ArchiveSink {
public:
    EntryComparison(std::string name, const std::string& file)
        : name_(std::move(name)), in_(platform::FsPath(file), std::ios::binary) {}

    bool Begin(std::size_t, const ArchiveEntry& entry) override {
        if (entry.Name != name_ || entry.Type != ArchiveEntryType::File) return false;
        seen_ = true;
        same_ = static_cast<bool>(in_);
        return true;
    }
    bool Data(const void* data, std::size_t size) override {
        buffer_.resize(size);
        in_.read(buffer_.data(), static_cast<std::streamsize>(size));
        same_ = same_ && static_cast<std::size_t>(in_.gcount()) == size &&
                std::equal(buffer_.begin(), buffer_.end(), static_cast<const char*>(data));
        return same_;
    }
    bool End() override {
        same_ = same_ && in_.peek() == std::char_traits<char>::eof();
        return false; // one entry is all that was asked
    }
    bool Same() const { return seen_ && same_; }

private:
    std::string name_;
    std::ifstream in_;
    std::vector<char> buffer_;
    bool seen_ = false;
    bool same_ = false;
};

// Whether the archive's entry entryName holds exactly the bytes of file.
bool ArchiveEntryHoldsFile(const ArchiveReader& reader, const std::string& archivePath,
                           const std::string& entryName, const std::string& file) {
    EntryComparison comparison(entryName, file);
    (void)reader.Read(archivePath, comparison); // a failed read leaves Same() false
    return comparison.Same();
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
        if (contents.Entries.size() > kMaxDownloadEntries)
            return Leave(path, "holds " + Thousands(contents.Entries.size()) +
                                   " files and folders, more than the " +
                                   Thousands(kMaxDownloadEntries) +
                                   " Gobshelf unpacks from one download" + kNothingTaken);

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

        // What the headers claim, or, where an entry claims nothing, what may be unpacked at all.
        std::uint64_t limit = std::min(plan.Total, kMaxDownloadUnpackedBytes);
        if (plan.UnknownSizes) limit = std::min(kMaxDownloadUnpackedBytes, free.value_or(limit));
        StagingSink sink(plan.Files, limit, host_);
        const std::string readError = reader.Read(path, sink);
        if (sink.Error() == kCancelledReason || host_.CancelRequested())
            return Leave(path, kCancelledReason);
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
        const std::string shownName(text::LastNamePart(package.EntryName));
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
        if (!ArchiveWritable(archivePath))
            return shownName + ": " + archiveShown + ", its archive, is not a regular file";
        if (!archiverWritten_) {
            (void)WriteArchiver(state_); // a failure shows below: the archiver cannot be started
            archiverWritten_ = true;
        }
        std::vector<std::string> files{package.Target};
        const auto kept = KeepBeside(archivePath, others);
        if (!kept) return shownName + ": " + archiveShown + " could not be read";
        files.insert(files.end(), kept->begin(), kept->end());
        // A few files per run: the command line of a download of thousands of files would be
        // longer than Windows takes.
        std::size_t next = 0;
        while (next < files.size()) {
            std::vector<std::string> batch;
            std::size_t length = 0;
            for (; next < files.size() && (batch.empty() || length < kCommandLineRoom); ++next) {
                length += files[next].size() + 3;
                batch.push_back(files[next]);
            }
            const int code = RunArchiver(state_, host_, PackArguments(archivePath, batch));
            if (code != 0) return shownName + ": " + ArchiverFailure(code);
        }
        const auto listing = ListArchive(state_, host_, archivePath);
        bool held = listing.has_value();
        for (const std::string& file : files) {
            const auto size = platform::FileSize(file);
            const std::string fileName(text::LastNamePart(file));
            held = held && size && HoldsStoredFile(*listing, fileName, *size);
        }
        if (!held) return shownName + ": " + archiveShown + " could not be shown to hold it";
        state_.Catalogue[GameIndex(game)].push_back(std::move(classified.Package->Entry));
        return {};
    }

    // The download's other files as they go into archivePath: a file whose name the archive
    // already holds with other bytes (the readme of another download of a package of the same
    // title) goes in under a free name instead of replacing it. Nothing when the archive
    // cannot be read.
    std::optional<std::vector<std::string>> KeepBeside(const std::string& archivePath,
                                                       const std::vector<std::string>& others) {
        if (others.empty() || platform::KindOfEntry(archivePath) == platform::EntryKind::Missing)
            return others;
        const ArchiveContents contents = state_.Archives->List(archivePath);
        if (!contents.Error.empty()) return std::nullopt;
        TakenNames taken;
        for (const ArchiveEntry& e : contents.Entries)
            taken.Add(text::LastNamePart(e.Name));
        for (const std::string& other : others)
            taken.Add(text::LastNamePart(other));
        std::vector<std::string> files;
        for (const std::string& other : others) {
            const std::string name(text::LastNamePart(other));
            const auto held = std::find_if(
                contents.Entries.begin(), contents.Entries.end(), [&](const ArchiveEntry& e) {
                    return SameFileName(text::LastNamePart(e.Name), name);
                });
            if (held == contents.Entries.end() ||
                ArchiveEntryHoldsFile(*state_.Archives, archivePath, held->Name, other)) {
                files.push_back(other);
                continue;
            }
            const std::string folder =
                platform::JoinPath(platform::FolderOf(platform::FolderOf(other)),
                                   "renamed" + std::to_string(++renamed_));
            const std::string copy = platform::JoinPath(folder, UniqueName(name, taken));
            std::error_code error;
            if (!platform::MakeFolder(folder) ||
                !std::filesystem::copy_file(platform::FsPath(other), platform::FsPath(copy), error))
                return std::nullopt;
            files.push_back(copy);
        }
        return files;
    }

    AppState& state_;
    Host& host_;
    DownloadImportResult& result_;
    int renamed_ = 0;
    bool archiverWritten_ = false;
    // Per download: where each package went (archive and name), and its unpacked file.
    std::map<std::string, std::string> placed_;
};

} // namespace

bool IsDownloadName(std::string_view name) {
    return EndsWithNoCase(name, ".zip") || EndsWithNoCase(name, ".7z") ||
           EndsWithNoCase(name, ".rar");
}

DownloadImportResult ImportDownloads(AppState& state, Host& host) {
    DownloadImportResult result;
    std::vector<platform::FolderEntry> downloads;
    for (platform::FolderEntry& e : SortedFolderEntries(state.LevelsFolder))
        if (!e.IsFolder && IsDownloadName(e.Name)) downloads.push_back(std::move(e));
    if (downloads.empty()) return result;

    DownloadImporter importer(state, host, result);
    for (std::size_t i = 0; i < downloads.size(); ++i) {
        // The downloads not opened yet stay as they are for the next refresh.
        if (host.CancelRequested()) break;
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
