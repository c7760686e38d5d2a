/*
 * Runs the catalogue refresh in rounds. Each round empties the lists, imports downloads and new
 * packages, and walks the levels tree once. It then reads .listing back, sorts both games' lists,
 * drops entries whose archives are gone, rewrites .listing when its text changed, and restores
 * archives that no entry names. RunCataloguePass holds the busy guard and repeats rounds until the
 * counters report a complete catalogue, the player cancels, or kMaxCatalogueRounds is reached. It
 * then rebuilds the installed episodes and tells the player everything in one message.
 * state.ProgressBase steps from 0.5 to 0.9 through a round's later stages.
 */
#include "catalogue/CataloguePass.h"

#include "catalogue/CatalogueFile.h"
#include "catalogue/CatalogueProgress.h"
#include "catalogue/CatalogueSort.h"
#include "catalogue/DownloadImport.h"
#include "catalogue/ExistenceCheck.h"
#include "catalogue/FolderWalk.h"
#include "catalogue/GameIndexes.h"
#include "catalogue/Import.h"
#include "catalogue/LevelsFolder.h"
#include "catalogue/RestoreWalk.h"
#include "catalogue/Temporaries.h"
#include "core/BusyGuard.h"
#include "platform/Platform.h"

#include <algorithm>

namespace gobshelf {

namespace {

// What one round hands back: the files it left, failures in the player's words, and plain notes.
struct RoundResult {
    LeftFileList Left;
    std::vector<std::string> Problems;
    std::vector<std::string> Notes;
};

// sizeHint: the length the text is likely to have (that of the file it replaces).
std::string ListingText(AppState& state, Host& host, std::size_t sizeHint) {
    // Built once and shared by every call.
    static const std::string caption = "Writing List";
    std::string text;
    text.reserve(sizeHint);
    text += kListingHeader;
    text += "\r\n";
    // Jedi Knight's lines paint from 0.8 and Mysteries of the Sith's from 0.9, each spanning a
    // tenth through PaintListProgress.
    state.ProgressBase = 0.8;
    for (GameKind game : kAllGames) {
        if (game == GameKind::MotS) state.ProgressBase = 0.9;
        const auto& list = state.Catalogue[GameIndex(game)];
        for (std::size_t i = 0; i < list.size(); ++i) {
            PaintListProgress(host, caption, game, state.ProgressBase, i, list.size(),
                              list[i].ArchiveName);
            AppendCatalogueLine(text, game, list[i]);
        }
    }
    return text;
}

// One round: import, merge, sort, check, rewrite and restore. The caller repeats it while
// archives were restored.
RoundResult RunRound(AppState& state, Host& host, PassCounters& counters, bool mayUnpack,
                     RestoreLog& restoreLog) {
    RoundResult result;
    const std::string& levels = state.LevelsFolder;
    PrepareLevelsFolder(levels, result.Problems);

    const std::string listingPath = ListingPath(levels);
    const platform::EntryKind listingKind = platform::KindOfEntry(listingPath);
    std::string error;
    // A missing .listing is created holding only the header. If that fails, the problem is
    // recorded and the round goes on.
    if (listingKind == platform::EntryKind::Missing &&
        !platform::WriteFileAtomic(listingPath, std::string(kListingHeader) + "\r\n", &error))
        result.Problems.push_back("Could not create .listing (" + error + ").");
    // Reading a pipe would wait for a writer for ever.
    const bool listingRefused = listingKind == platform::EntryKind::Special;
    if (listingRefused)
        result.Problems.push_back(
            ".listing is not a regular file (a pipe, a device or a link that leads nowhere); it "
            "was neither read nor rewritten, and no archive was restored. Remove it, and the "
            "catalogue is rebuilt from the archives.");

    // Imports fill the cleared lists before .listing is read, so the stable sort keeps an imported
    // entry over a same-named one from the file.
    for (auto& list : state.Catalogue)
        list.clear();
    // Counters start fresh each round; the caller reads CatalogueComplete from the last one.
    counters = PassCounters{};
    DownloadImportResult downloads = ImportDownloads(state, host);
    CountNewPackages(state, host, counters);
    result.Left = ImportNewPackages(state, host, counters);
    // Left files from downloads come after those from new packages.
    result.Left.insert(result.Left.end(), downloads.Left.begin(), downloads.Left.end());
    result.Notes = std::move(downloads.Notes);

    // One walk of the levels tree serves the archive count, the existence check and the
    // restore.
    const FolderTree tree = WalkTree(levels, host, RemoveIfArchiverTemporary);
    CountArchives(counters, tree);

    state.ProgressBase = 0.5;
    std::optional<std::string> listing;
    if (!listingRefused) listing = platform::ReadWholeFile(listingPath);
    // Unreadable only when the read failed yet the file exists. A file that is still missing
    // counts as an empty catalogue.
    const bool listingUnreadable = !listingRefused && !listing && platform::FileExists(listingPath);
    if (listingUnreadable)
        result.Problems.push_back(
            "Could not read .listing; it was left as it is and no archive was restored.");
    // With no text, ReadCatalogueFile adds nothing and the lists hold only the imports.
    ReadCatalogueFile(listing ? *listing : std::string(), state.Catalogue, host);

    state.ProgressBase = 0.6;
    host.PaintProgress(0.6, 255, 127, 0, "Bubble Sort");
    // Each game's list is sorted separately, with a differently coloured paint before each.
    SortCatalogueList(state.Catalogue[GameIndex(GameKind::JK)]);
    host.PaintProgress(0.6, 127, 0, 255, "Bubble Sort");
    SortCatalogueList(state.Catalogue[GameIndex(GameKind::MotS)]);

    const ExistingFiles existing(tree);
    // The bases 0.6 and 0.7 give each game's check its own tenth of the bar.
    DropMissingArchives(state.Catalogue[GameIndex(GameKind::JK)], GameKind::JK, existing, 0.6,
                        host);
    state.ProgressBase = 0.7;
    DropMissingArchives(state.Catalogue[GameIndex(GameKind::MotS)], GameKind::MotS, existing, 0.7,
                        host);

    // Built even when it is not written, so the writing progress is always painted. The old file's
    // size serves as the size hint.
    const std::string text = ListingText(state, host, listing ? listing->size() : 0);
    // Without the old catalogue every archive would look unnamed: leave both alone.
    if (listingUnreadable || listingRefused) return result;
    // An unchanged catalogue is not written again: nothing to gain, and a flush to wait for.
    if ((!listing || *listing != text) && !platform::WriteFileAtomic(listingPath, text, &error))
        result.Problems.push_back("Could not write .listing (" + error + ").");

    // Restoring unpacks whole archives; cancelled, the next refresh does it.
    if (host.CancelRequested()) return result;
    // One set of listed names, built from the sorted lists, serves the restore for both games.
    const auto listed = ListedFileNames(state.Catalogue);
    for (GameKind game : kAllGames)
        RestoreUnlistedArchives(state, host, counters, tree, listed, GameFolderName(game),
                                mayUnpack, restoreLog, result.Left);
    return result;
}

void TellPlayer(const AppState& state, const CataloguePassReport& report, Host& host) {
    // With nothing to report, no message is shown.
    if (report.LeftFiles.empty() && report.Problems.empty() && report.Notes.empty() &&
        !report.Cancelled)
        return;
    std::string text;
    if (report.Cancelled)
        text += "The refresh was cancelled. What it had filed is in the lists; what it had not "
                "stays in the levels folder for the next refresh.\n";
    for (const std::string& problem : report.Problems)
        text += problem + "\n";
    for (const std::string& note : report.Notes)
        text += note + "\n";
    if (!report.LeftFiles.empty()) {
        // A blank line separates the list of files from earlier text.
        if (!text.empty()) text += "\n";
        text += "These files were left where they are in the levels folder:\n";
        for (const LeftFile& f : report.LeftFiles)
            text += "  " + ShownInLevelsFolder(state.LevelsFolder, f.Path) + ": " + f.Reason + "\n";
    }
    host.ShowMessage(text, "Gobshelf");
}

} // namespace

CataloguePassReport RunCataloguePass(AppState& state, Host& host) {
    CataloguePassReport report;
    // Converts to false when another long operation already holds the guard.
    const BusyGuard busy(state);
    if (!busy) {
        report.Refused = true;
        return report;
    }
    RestoreLog restoreLog;
    PassCounters counters;
    // Stale temporaries are removed once before the rounds, and only when the levels folder
    // exists.
    if (platform::FolderExists(state.LevelsFolder)) RemoveStaleTemporaries(state);
    // A missing levels folder gives zero rounds; the episode scan and the message still run.
    while (platform::FolderExists(state.LevelsFolder) && report.Rounds < kMaxCatalogueRounds) {
        ++report.Rounds;
        RoundResult round =
            RunRound(state, host, counters, report.Rounds < kMaxCatalogueRounds, restoreLog);
        // Each round meets again whatever an earlier one left, so the last one tells all; what
        // the restore set aside is not met again and is told as well.
        report.LeftFiles = std::move(round.Left);
        // Set-aside files are added only when no left file has the exact same path.
        for (const LeftFile& kept : restoreLog.SetAside)
            if (std::none_of(report.LeftFiles.begin(), report.LeftFiles.end(),
                             [&](const LeftFile& f) { return f.Path == kept.Path; }))
                report.LeftFiles.push_back(kept);
        // Sorting by path orders the files in the player's message.
        std::sort(report.LeftFiles.begin(), report.LeftFiles.end(),
                  [](const LeftFile& a, const LeftFile& b) { return a.Path < b.Path; });
        report.Problems = std::move(round.Problems);
        report.Notes = std::move(round.Notes);
        if (host.CancelRequested()) {
            report.Cancelled = true;
            break;
        }
        if (counters.CatalogueComplete) break;
        // The next round's progress starts from zero again.
        state.ProgressBase = 0.0;
    }
    // Also runs after a cancel or after the last allowed round.
    ScanInstalledEpisodes(state, host);
    TellPlayer(state, report, host);
    return report;
}

} // namespace gobshelf
