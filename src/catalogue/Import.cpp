/*
 * Files the packages dropped into the levels folder. Each container that classifies as a package
 * is packed into its game's archive by the archiver. Only after a listing of that archive shows a
 * stored file of the same name and size is the entry added to the catalogue and the container
 * deleted. Every container left in place gets a reason in the returned list. CountNewPackages
 * walks the same sorted listing with the same filter, so its count is the total the import's
 * progress is measured against.
 */
#include "catalogue/Import.h"

#include "catalogue/ArchiveListing.h"
#include "catalogue/ArchiverTool.h"
#include "catalogue/CatalogueProgress.h"
#include "catalogue/Classify.h"
#include "catalogue/DownloadImport.h"
#include "catalogue/FolderWalk.h"
#include "catalogue/LevelsFolder.h"
#include "platform/Platform.h"
#include "text/Text.h"

#include <map>

namespace gobshelf {

namespace {

// The pattern matches .gob and .goo drops; the extension taken in PaintImportProgress relies on
// every match having a dot.
constexpr std::string_view kDropPattern = "*.go*";

// A file the import takes for a dropped package; a download ("x.gob.zip") is the download
// import's.
bool IsDrop(std::string_view name) {
    return text::MatchesPattern(name, kDropPattern) && !IsDownloadName(name);
}

// A container handed to the archiver that reported success; deleted once verified.
struct Archived {
    std::string ContainerPath;
    std::string FileName;
    std::string ArchivePath;
    GameKind Game;
    PackageEntry Entry;
};

void PaintImportProgress(const AppState& state, Host& host, int count, int handled,
                         const platform::FolderEntry& file) {
    const std::string_view name = file.Name;
    const std::string_view extension = name.substr(name.rfind('.'));
    // The import fills half the bar's share: with 4 files, the second (handled 1) paints at
    // ProgressBase + 0.125.
    const double share = count > 0 ? static_cast<double>(handled) / (2.0 * count) : 0.0;
    // The colour values come from the name's length, the size and the extension's fourth
    // character, each kept below 255.
    const int blue = extension.size() >= 4 ? static_cast<unsigned char>(extension[3]) % 255 : 0;
    host.PaintProgress(state.ProgressBase + share, static_cast<int>(name.size() % 255),
                       static_cast<int>(file.Size % 255), blue,
                       "Processing " + std::to_string(handled + 1) + "/" + std::to_string(count) +
                           " files");
}

} // namespace

void CountNewPackages(const AppState& state, Host& host, PassCounters& counters) {
    counters.NewPackageCount = 0;
    for (const platform::FolderEntry& e : SortedFolderEntries(state.LevelsFolder)) {
        if (!IsDrop(e.Name)) continue;
        if (e.IsFolder)
            host.ProcessPendingEvents();
        else
            ++counters.NewPackageCount;
    }
}

LeftFileList ImportNewPackages(AppState& state, Host& host, const PassCounters& counters) {
    LeftFileList left;
    std::vector<Archived> archived;
    // Written before the first container that needs it, not on every pass: it is megabytes.
    bool archiverWritten = false;

    int handled = 0;
    bool cancelled = false;
    for (const platform::FolderEntry& file : SortedFolderEntries(state.LevelsFolder)) {
        if (!IsDrop(file.Name)) continue;
        // Between two packages nothing is half filed: the rest stay for the next refresh.
        if (host.CancelRequested()) {
            cancelled = true;
            break;
        }
        if (file.IsFolder) {
            host.ProcessPendingEvents();
            continue;
        }
        PaintImportProgress(state, host, counters.NewPackageCount, handled, file);
        ++handled;
        const std::string path = platform::JoinPath(state.LevelsFolder, file.Name);

        Classification classified = ClassifyPackage(path);
        if (!classified.Package) {
            left.push_back({path, std::move(classified.Problem)});
            continue;
        }
        const GameKind game = classified.Package->Game;
        PackageEntry& entry = classified.Package->Entry;
        const std::string archivePath = ArchivePath(state.LevelsFolder, game, entry.ArchiveName);
        // When ArchiveWritable refuses the archive path, the container stays, with the reason
        // given in the left list.
        if (!ArchiveWritable(archivePath)) {
            left.push_back({path, ShownInLevelsFolder(state.LevelsFolder, archivePath) +
                                      ", its archive, is not a regular file"});
            continue;
        }
        if (!archiverWritten) {
            // A failure shows below: the archiver then cannot be started.
            (void)WriteArchiver(state);
            archiverWritten = true;
        }
        // A nonzero exit code leaves the container in place, described by ArchiverFailure.
        const int code = RunArchiver(state, host, PackArguments(archivePath, path));
        if (code != 0) {
            left.push_back({path, ArchiverFailure(code)});
            continue;
        }
        // The entry moves into the Archived record; it reaches the catalogue only after
        // verification.
        archived.push_back({path, file.Name, archivePath, game, std::move(entry)});
    }

    // The two walks can disagree when the folder changes in between; a shortfall without a cancel
    // is shown as handled/counted.
    if (!cancelled && handled < counters.NewPackageCount)
        host.ShowMessage(std::to_string(handled) + "/" + std::to_string(counters.NewPackageCount),
                         "WHY!?");

    // Listed once per archive: several containers may have gone into one.
    std::map<std::string, std::optional<std::vector<ArchivedFile>>> listings;
    const int count = counters.NewPackageCount;
    // Every verification step paints at the point the import reached, for example 0.5 above
    // ProgressBase when every counted file was handled; only the colour advances with k.
    const double fraction =
        state.ProgressBase + (count > 0 ? static_cast<double>(handled) / (2.0 * count) : 0.0);
    for (std::size_t k = 0; k < archived.size(); ++k) {
        Archived& a = archived[k];
        // The bar has reached the end of the import's share; the caption (short enough for the
        // loading window) shows the archives being checked.
        host.PaintProgress(
            fraction, static_cast<int>(a.FileName.size() % 255),
            RoundToInt(255.0 * static_cast<double>(k) / static_cast<double>(archived.size())), 255,
            "Verifying " + std::to_string(k + 1) + "/" + std::to_string(archived.size()));
        auto it = listings.find(a.ArchivePath);
        if (it == listings.end())
            it = listings.emplace(a.ArchivePath, ListArchive(state, host, a.ArchivePath)).first;
        const std::optional<std::uint64_t> size = platform::FileSize(a.ContainerPath);
        const std::string archiveShown = ShownInLevelsFolder(state.LevelsFolder, a.ArchivePath);
        // The container must still have a size, and the listing must hold a stored file of its
        // name and that size.
        const bool held = it->second && size && HoldsStoredFile(*it->second, a.FileName, *size);
        if (!held) {
            left.push_back({a.ContainerPath,
                            "kept, because " + archiveShown + " could not be shown to hold it"});
            continue;
        }
        state.Catalogue[GameIndex(a.Game)].push_back(std::move(a.Entry));
        // Once verified, the entry stays in the catalogue even if the container cannot be deleted.
        if (!platform::RemoveFile(a.ContainerPath))
            left.push_back(
                {a.ContainerPath, "stored in " + archiveShown + ", but could not be removed"});
    }

    // The archiver is removed only when this pass wrote it.
    if (archiverWritten) RemoveArchiver(state);
    return left;
}

} // namespace gobshelf
