/*
 * Implements the details command, which prints what the desktop details window shows for one
 * installed episode. It takes a game and a file name, fills a minimal ShellState with the
 * executables and scans the installed episodes to find the file in any case. It then reads the
 * package into memory, and only then builds the resource index and detects raised limits. The
 * episode scan and each level's inspection follow. Every line is gathered in a string stream and
 * written once, so each failure leaves standard output empty.
 */
#include "app/ExecutableChecks.h"
#include "catalogue/GameIndexes.h"
#include "catalogue/GobReader.h"
#include "cli/Cli.h"
#include "cli/CliCatalogue.h"
#include "cli/CliOutput.h"
#include "core/AppState.h"
#include "details/EpisodeScan.h"
#include "details/LevelCut.h"
#include "details/LevelInspection.h"
#include "platform/Platform.h"
#include "text/Text.h"

#include <sstream>

namespace gobshelf::cli {

namespace {

constexpr std::string_view kTryHelp = "; try \"gobshelf-cli details --help\".";

// "-" when the offer is disabled; an enabled offer with Limit 640 prints "640".
std::string OfferField(const ThingLimitOffer& offer) {
    return offer.Enabled ? std::to_string(offer.Limit) : "-";
}

int RunDetails(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Exactly two operands and nothing besides the three path options.
    const auto parsed = ParseCommandArguments(
        "details", args, {.Switches = {}, .ValueOptions = {}, .Operands = 2}, err);
    if (!parsed) return kExitError;
    const CatalogueOptions* options = &parsed->Paths;
    const std::vector<std::string>& operands = parsed->Operands;
    GameKind game;
    // Compared without case, so "jk" and "MOTS" are accepted; any other word is an argument error.
    if (text::IEquals(operands[0], "JK"))
        game = GameKind::JK;
    else if (text::IEquals(operands[0], "MotS"))
        game = GameKind::MotS;
    else {
        ReportError(err, "details: the game is JK or MotS, not \"" + EscapeField(operands[0]) +
                             "\"" + std::string(kTryHelp));
        return kExitError;
    }
    // Only the chosen game's executable is required; the other may be empty.
    const std::string& exe = game == GameKind::JK ? options->JKExe : options->MotSExe;
    if (exe.empty()) {
        ReportError(err, std::string("details: give the game's executable with ") +
                             (game == GameKind::JK ? "--jk EXE" : "--mots EXE") +
                             std::string(kTryHelp));
        return kExitError;
    }

    // Only what looking at an installed episode needs: the games' paths and what is in their
    // folders.
    ShellState shell;
    shell.JKExePath = options->JKExe;
    shell.MotSExePath = options->MotSExe;
    CatalogueState games;
    NullHost quiet;
    // Fills games.InstalledEpisodes from the shell's paths, so it must come before the lookup
    // below.
    ScanInstalledEpisodes(shell, games, quiet);
    const std::string& wanted = operands[1];
    const InstalledEpisode* episode = nullptr;
    // The first case-insensitive match is taken.
    for (const InstalledEpisode& e : games.InstalledEpisodes[GameIndex(game)])
        if (text::IEquals(e.FileName, wanted)) {
            episode = &e;
            break;
        }
    const auto episodeFolder = platform::FindChildNoCase(GameDataFolder(exe, game), "Episode");
    // Tested before the "not installed" report, so a missing executable gets its own sentence.
    if (!platform::FileExists(exe)) {
        ReportError(err, "details: the game's executable " + EscapeField(exe) +
                             " does not exist, so no episode is installed beside it.");
        return kExitSomeFailed;
    }
    // Fails both when the file is not in the installed list and when no Episode folder (any case)
    // exists beside the game.
    if (!episode || !episodeFolder) {
        ReportError(err, "details: " + EscapeField(wanted) + " is not an episode installed in " +
                             EscapeField(platform::JoinPath(GameDataFolder(exe, game), "Episode")) +
                             ".");
        return kExitSomeFailed;
    }
    // Uses the stored FileName rather than the spelling typed, so the name matches the file's own
    // case.
    const std::string path = platform::JoinPath(*episodeFolder, episode->FileName);
    const std::optional<std::string> bytes = platform::ReadWholeFile(path);
    GobReader package;
    // ErrorText is used only when the bytes were read; an unreadable file gets a fixed sentence.
    if (!bytes || !package.OpenMemory(*bytes)) {
        ReportError(err, EscapeField(path) + ": " +
                             (bytes ? package.ErrorText() : "the file could not be read."));
        return kExitSomeFailed;
    }

    // Deferred until the package opened, so failing runs skip reading the Resource folders. The
    // index must exist before ScanEpisodePackage reads ResourceNameCounts, and DetectRaisedLimits
    // must set EngineLimitFlags before it is read.
    BuildResourceIndex(shell, games, quiet);
    DetectRaisedLimits(shell, game, exe);
    const DetailsState scan =
        ScanEpisodePackage(package, episode->FileName, games.ResourceNameCounts, quiet);
    const bool raised = shell.EngineLimitFlags[GameIndex(game)];

    std::ostringstream lines;
    // KindSuffix appends the kind to the file name, such as " - Singleplayer".
    WriteFields(lines, {"FILE", episode->FileName + std::string(KindSuffix(scan.EpisodeType))});
    WriteFields(lines, {"EPISODE", scan.EpisodeName});
    for (const std::string& name : DistinctClashNames(scan.ClashNames))
        WriteFields(lines, {"CLASH", name});
    // Inspections are kept so every TEXT line can follow all LEVEL lines; inspections[r] belongs
    // to EpisodeLevelTable[r].
    std::vector<LevelInspection> inspections;
    for (const LevelRow& row : scan.EpisodeLevelTable) {
        // Each level is inspected in the whole package's bytes, using the cog-string range the
        // scan found.
        inspections.push_back(
            InspectLevel(*bytes, row, scan.CogStringsOffset, scan.CogStringsLength, raised));
        const LevelInspection& seen = inspections.back();
        WriteFields(lines, {"LEVEL", row.LevelFile, row.DisplayName,
                            std::to_string(seen.Counts.Walkplayers),
                            std::to_string(seen.Counts.WorldThings), OfferField(seen.Offer)});
    }
    // A second pass writes each level's texts in level order.
    for (std::size_t r = 0; r < inspections.size(); ++r)
        for (const LevelText& t : inspections[r].Texts)
            WriteFields(lines, {"TEXT", scan.EpisodeLevelTable[r].LevelFile, t.Heading ? "H" : "T",
                                t.Caption});
    WriteBytes(out, lines.str());
    return kExitOk;
}

} // namespace

const CliCommand kDetailsCommand{
    "details",
    "show what the details window shows for an installed episode",
    "Usage: gobshelf-cli details GAME FILENAME [--jk EXE] [--mots EXE] [--levels DIR]\n"
    "\n"
    "Reads the package FILENAME (any case) installed in the Episode folder beside the game's\n"
    "executable, in place, as the details window reads it. GAME is JK or MotS (any case); the\n"
    "game's executable must be given (--jk EXE or --mots EXE). Both games' Resource folders\n"
    "are read for resource clashes, and the game's executable for its thing limit. DIR is\n"
    "accepted like the other commands' but not read.\n"
    "\n"
    "Prints, in this order:\n"
    "  FILE<TAB>FILENAME and the kind (\" - Singleplayer\", \" - Multiplayer\", ...)\n"
    "  EPISODE<TAB>EPISODENAME\n"
    "  CLASH<TAB>NAME                     a name that is also one of the games' resources\n"
    "  LEVEL<TAB>LEVELFILE<TAB>DISPLAYNAME<TAB>WALKPLAYERS<TAB>WORLDTHINGS<TAB>OFFER\n"
    "  TEXT<TAB>LEVELFILE<TAB>H|T<TAB>CAPTION\n"
    "one CLASH line per name, one LEVEL line per level in the list's order, then each level's\n"
    "texts in file order (H for a heading, shown without its \"^\"). OFFER is 640 or 16000, the\n"
    "thing limit the level may be raised to, or - when there is nothing to raise.\n"
    "Control characters in names and titles are shown as \\xHH (ESC as \\x1b, a line feed as\n"
    "\\x0a, a tab as \\x09), and a backslash followed by x and two hex digits as \\x5c, so each\n"
    "entry keeps to one line; every other byte is printed as stored.\n"
    "\n"
    "Exit status: 0; 1 when FILENAME is not an installed episode or cannot be read; 2 when\n"
    "the arguments are wrong.\n",
    RunDetails,
    true,
};

} // namespace gobshelf::cli
