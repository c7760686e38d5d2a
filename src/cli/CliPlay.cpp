/*
 * Implements play and play-level. Prepare checks everything before anything is copied: the game,
 * each --mod, the executable and the installed episode. It then reads the episode package into
 * memory and scans it. CopyAndPlay makes a scratch data folder and a fresh AppState carrying the
 * last mod's catalogue, and detects raised limits. It then either prints the command line or
 * rescans, opens the episode's details, runs the given play callback and removes the mod folder.
 * play-level also finds the level in the scan, counts its contents from the package bytes and
 * builds the level start and choice.
 */
#include "app/DetailsActions.h"
#include "app/ExecutableChecks.h"
#include "catalogue/Episode.h"
#include "catalogue/GameIndexes.h"
#include "catalogue/GobReader.h"
#include "cli/Cli.h"
#include "cli/CliCatalogue.h"
#include "cli/CliGameCommand.h"
#include "cli/CliPackages.h"
#include "cli/CliSession.h"
#include "details/EpisodeScan.h"
#include "details/LevelCut.h"
#include "details/LevelInspection.h"
#include "launch/GameLaunch.h"
#include "platform/Platform.h"
#include "text/Text.h"

#include <algorithm>

namespace gobshelf::cli {

namespace {

// What both commands read before anything is copied: the game, the installed episode, the
// optional mod, the game's executable, and the package scanned in place.
struct PlaySetup {
    GameKind Game = GameKind::JK;
    // Index into InstalledEpisodes for Game in Prepare's scan; CopyAndPlay applies the same index
    // to its own rescan.
    int EpisodeRow = 0;
    std::optional<StoredPackage> Mod; // the last mod named, with the catalogue
    std::vector<int> ModRows;         // every mod named, in order
    AppState Scanned;                 // the scan of the installed package, read in place
    // The whole installed package file, kept so play-level can count a level from its DataOffset
    // and DataLength without reading the file again.
    std::string PackageBytes;
};

std::optional<PlaySetup> Prepare(std::string_view command, const CommandArguments& args,
                                 std::ostream& err) {
    PlaySetup setup;
    const auto game = ParseGameOperand(command, args, err);
    if (!game) return std::nullopt;
    setup.Game = *game;
    // Mods are looked up in the order given, each with a fresh read of .listing. Mod is
    // overwritten each time, while a repeated row is kept only at its first position: --mod A
    // --mod B --mod A gives rows [A, B].
    for (const std::string& modName : args.AllValues("--mod")) {
        setup.Mod = FindStoredPackage(command, args, modName, err);
        if (!setup.Mod) return std::nullopt;
        const PackageEntry& entry = setup.Mod->Catalogue[GameIndex(*game)][setup.Mod->Row];
        // A stored package that is not a mod stops the command as a usage error.
        if (KindOfLevelType(entry.LevelType) != LevelKind::Mod) {
            ReportError(err, std::string(command) + ": " + modName + " is not a mod of " +
                                 std::string(GameTitle(*game)) +
                                 "; --mod takes a package list shows as a mod.");
            return std::nullopt;
        }
        const int row = static_cast<int>(setup.Mod->Row);
        if (std::find(setup.ModRows.begin(), setup.ModRows.end(), row) == setup.ModRows.end())
            setup.ModRows.push_back(row);
    }
    // Checked after the mods, so a bad --mod is reported before a missing executable.
    if (!RequireExecutable(command, args, *game, err)) return std::nullopt;

    AppState& state = setup.Scanned;
    // The scan state needs only the executable paths, whose Episode folders ScanInstalledEpisodes
    // reads.
    state.JKExePath = args.Paths.JKExe;
    state.MotSExePath = args.Paths.MotSExe;
    NullHost quiet;
    ScanInstalledEpisodes(state, quiet);
    const std::string& wanted = args.Operands.at(1);
    const auto& installed = state.InstalledEpisodes[GameIndex(*game)];
    std::optional<DetailsTarget> target;
    // Stops at the first trimmed, case-insensitive match that DetailsTargetOf accepts. If it
    // returns nothing for a match, the search goes on and EpisodeRow may be set again.
    for (std::size_t row = 0; row < installed.size() && !target; ++row)
        if (text::IEquals(text::TrimBlanks(installed[row].FileName), text::TrimBlanks(wanted))) {
            setup.EpisodeRow = static_cast<int>(row);
            target = DetailsTargetOf(state, *game, setup.EpisodeRow);
        }
    if (!target) {
        ReportError(err, std::string(command) + ": no episode called \"" + wanted +
                             "\" is installed for " + std::string(GameTitle(*game)) +
                             "; \"gobshelf-cli list\" shows the INSTALLED ones.");
        return std::nullopt;
    }
    // The whole file is read into memory and the package opened over that buffer. The error says
    // either that the file could not be read or why GobReader rejected it.
    std::optional<std::string> bytes = platform::ReadWholeFile(target->InstalledPath());
    GobReader package;
    if (!bytes || !package.OpenMemory(*bytes)) {
        ReportError(err, std::string(command) + ": " + target->InstalledPath() + ": " +
                             (bytes ? package.ErrorText() : "the file could not be read."));
        return std::nullopt;
    }
    // Assigns only the DetailsState part of the AppState. The executable paths, installed episodes
    // and resource name counts used by the scan stay in place.
    static_cast<DetailsState&>(state) =
        ScanEpisodePackage(package, target->PackageFileName, state.ResourceNameCounts, quiet);
    // Moved only after the scan, since package reads from *bytes and is not used again.
    setup.PackageBytes = std::move(*bytes);
    return setup;
}

// Copies the package into the mod folder and runs play there; the mod folder goes afterwards.
template <class Play>
int CopyAndPlay(std::string_view command, const CommandArguments& args, const PlaySetup& setup,
                std::ostream& out, std::ostream& err, const std::optional<LevelStart>& levelStart,
                Play&& play) {
    // The scratch folder serves as the data folder and is removed when it goes out of scope at
    // return.
    ScratchFolder scratch;
    if (scratch.Path().empty()) {
        ReportError(err, std::string(command) + ": could not make a temporary folder.");
        return kExitSomeFailed;
    }
    // A fresh state built from the command's paths, not the one Prepare scanned.
    AppState state = MakeCliState(args.Paths, scratch.Path());
    // Only the last mod's lookup supplies the catalogue; without --mod, it stays as MakeCliState
    // leaves it.
    if (setup.Mod) state.Catalogue = setup.Mod->Catalogue;
    // Runs before the --print branch, so printing and playing both see the detected limits.
    DetectRaisedLimits(state, setup.Game, GameExePath(state, setup.Game));
    // Returns before anything is scanned, opened or copied.
    if (args.Has("--print")) {
        PrintGameCommand(state, setup.Game, true, levelStart, out);
        return kExitOk;
    }
    NullHost quiet;
    ScanInstalledEpisodes(state, quiet);
    const auto target = DetailsTargetOf(state, setup.Game, setup.EpisodeRow);
    CliHost host;
    // Starts as NotStarted, so every branch that does not reach play ends in kExitSomeFailed.
    LaunchResult result{LaunchOutcome::NotStarted, -1};
    // Problems become host messages, printed together with the others after the mod folder is
    // removed.
    if (!target) {
        host.ShowMessage("The episode is no longer installed.", "Gobshelf");
    } else if (const OpenResult opened = OpenEpisodeDetails(state, host, *target); !opened.Opened) {
        host.ShowMessage(opened.Problem, "Gobshelf");
    } else {
        result = play(state, host, *target);
    }
    // Runs on every path, failed ones included. A folder that could not be removed makes the
    // command fail even when the game ran.
    const bool removed = RemoveFolderPatiently(ModFolderPath(state), host, {});
    host.PrintMessages(err);
    return result.Outcome == LaunchOutcome::Ran && removed ? kExitOk : kExitSomeFailed;
}

// Hands each play callback its own copy of the mod rows.
std::vector<int> ModRowsOf(const PlaySetup& setup) {
    return setup.ModRows;
}

// Two operands, GAME and FILENAME; --mod may be repeated. The whole episode is played, so no level
// start is passed.
int RunPlay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const auto parsed = ParseCommandArguments("play", args, {{"--print"}, {"--mod"}, 2}, err);
    if (!parsed) return kExitError;
    const auto setup = Prepare("play", *parsed, err);
    if (!setup) return kExitError;
    return CopyAndPlay("play", *parsed, *setup, out, err, std::nullopt,
                       [&](AppState& state, Host& host, const DetailsTarget& target) {
                           return PlayAllMod(state, host, target, ModRowsOf(*setup));
                       });
}

// A third operand names the level; --raise is a switch here.
int RunPlayLevel(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const auto parsed =
        ParseCommandArguments("play-level", args, {{"--print", "--raise"}, {"--mod"}, 3}, err);
    if (!parsed) return kExitError;
    const auto setup = Prepare("play-level", *parsed, err);
    if (!setup) return kExitError;
    const std::string& wanted = parsed->Operands[2];
    const auto& table = setup->Scanned.EpisodeLevelTable;
    std::size_t row = 0;
    // Linear search; the first level whose trimmed file name matches without regard to case is
    // taken.
    while (row < table.size() &&
           !text::IEquals(text::TrimBlanks(table[row].LevelFile), text::TrimBlanks(wanted)))
        ++row;
    if (row == table.size()) {
        ReportError(err, "play-level: " + wanted + " is not a level of " + parsed->Operands[1] +
                             "; \"gobshelf-cli details\" lists its LEVEL lines.");
        return kExitError;
    }
    const LevelRow& level = table[row];
    // Counts the level straight from the in-memory package bytes, before any copy is made.
    const LevelCounts counts = CountLevel(setup->PackageBytes, level.DataOffset, level.DataLength);
    // A level with no walkplayer has no player start, and is refused before anything is copied.
    if (counts.Walkplayers < 1) {
        ReportError(err, "play-level: " + level.LevelFile + " has no player start");
        return kExitError;
    }
    // The episode file name without its extension: substr up to the last '.' turns "MyEp.goo" into
    // "MyEp". Without a dot, rfind gives npos and the whole name stays.
    const std::string_view file = text::LastNamePart(text::TrimBlanks(parsed->Operands[1]));
    std::optional<LevelStart> start;
    // A level start is passed only when LevelCutFileName yields a name for the level file.
    if (const auto levelName = LevelCutFileName(level.LevelFile))
        start = LevelStart{std::string(file.substr(0, file.rfind('.'))), *levelName};
    return CopyAndPlay("play-level", *parsed, *setup, out, err, start,
                       [&](AppState& state, Host& host, const DetailsTarget& target) {
                           OneLevelChoice choice;
                           // Indexes the rescanned table with the row found in Prepare's scan; at
                           // throws if the rescan's table is shorter.
                           choice.Row = state.EpisodeLevelTable.at(row);
                           choice.EpisodeName = state.EpisodeName;
                           // The offer depends on the level's world-thing count and on the engine
                           // limit flags that DetectRaisedLimits set for this game.
                           const ThingLimitOffer offer = OfferThingLimit(
                               counts.WorldThings, state.EngineLimitFlags[GameIndex(target.Game)]);
                           choice.BoxEnabled = offer.Enabled;
                           // Follows --raise whether or not the box is enabled; PlayOneLevel gets
                           // both values.
                           choice.BoxTicked = parsed->Has("--raise");
                           choice.ModRows = ModRowsOf(*setup);
                           return PlayOneLevel(state, host, target, choice);
                       });
}

} // namespace

const CliCommand kPlayCommand{
    "play",
    "play an installed episode as a mod, as the details window does",
    "Usage: gobshelf-cli play GAME FILENAME [--mod ARCHIVENAME]... [--print] [--levels DIR]\n"
    "                         [--jk EXE] [--mots EXE]\n"
    "\n"
    "Copies the episode FILENAME installed for GAME (JK or MotS; FILENAME as the INSTALLED\n"
    "lines of list print it, any case) into a fresh mod folder, unpacks the stored mod\n"
    "ARCHIVENAME of the same game beside it when given, starts the game with -path and the\n"
    "mod folder, and removes the mod folder when the game has ended. Several --mod play\n"
    "together in the order given, as launch puts them (the first wins), each before the\n"
    "episode where they share a file.\n"
    "\n"
    "--print starts nothing and prints the game's command line and working folder, as launch\n"
    "--print does.\n"
    "\n"
    "Exit status: 0 when the game has run and ended; 1 when something could not be prepared\n"
    "or the game not started; 2 for an episode that is not installed, a package that is not a\n"
    "mod of GAME, a game without its executable, or wrong arguments.\n",
    RunPlay,
    true,
};

const CliCommand kPlayLevelCommand{
    "play-level",
    "play one level of an installed episode on its own",
    "Usage: gobshelf-cli play-level GAME FILENAME LEVELFILE [--raise] [--mod ARCHIVENAME]...\n"
    "                               [--print] [--levels DIR] [--jk EXE] [--mots EXE]\n"
    "\n"
    "Plays the level LEVELFILE (as the LEVEL lines of details print it, any case) of the\n"
    "episode FILENAME installed for GAME on its own, as the details window's button does: the\n"
    "episode is copied into a fresh mod folder, the level is cut out of the copy into\n"
    "mod\\jkl\\, a one-level episode.jk is written beside it, the stored mod ARCHIVENAME of the\n"
    "same game is unpacked there when given, and the game started with -path and the mod\n"
    "folder. With --raise, the level's \"World things\" lines are raised to 640 (16000 where\n"
    "the game's executable takes that many) when details offers it. The mod folder is removed\n"
    "when the game has ended.\n"
    "\n"
    "--print starts nothing and prints the game's command line and working folder.\n"
    "\n"
    "Exit status: 0 when the game has run and ended; 1 when something could not be prepared\n"
    "or the game not started; 2 for a level with no player start, a level that is not in the\n"
    "episode, an episode that is not installed, a package that is not a mod of GAME, a game\n"
    "without its executable, or wrong arguments.\n",
    RunPlayLevel,
    true,
};

} // namespace gobshelf::cli
