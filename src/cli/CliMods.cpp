/*
 * Runs the mods command and its four actions on overlaps and saved mod sets. RunMods takes the
 * first argument as the action and parses the rest, with --episode as the only valued option. It
 * requires GAME and a levels folder, then hands over to Overlaps, Save, List or Delete. StoredMods
 * turns archive-name operands into catalogue entries for overlaps and save. The sets are read from
 * and written to the levels folder through the mod-set file functions.
 */
#include "catalogue/Episode.h"
#include "cli/Cli.h"
#include "cli/CliCatalogue.h"
#include "cli/CliOutput.h"
#include "cli/CliPackages.h"
#include "cli/CliSession.h"
#include "details/EpisodeScan.h"
#include "launch/GameLaunch.h"
#include "launch/InstallEpisode.h"
#include "launch/ModSet.h"
#include "launch/ModSetsFile.h"
#include "platform/Platform.h"
#include "text/Text.h"

namespace gobshelf::cli {

namespace {

// The stored mods the operands from the second on name, in order, as the catalogue has them.
std::optional<std::vector<PackageEntry>> StoredMods(std::string_view command,
                                                    const CommandArguments& args, std::size_t first,
                                                    GameKind game, std::ostream& err) {
    // Operands are resolved in order from first on. An unknown package, or one that is not a mod,
    // returns nullopt after its error, and the callers then exit 2.
    std::vector<PackageEntry> mods;
    for (std::size_t k = first; k < args.Operands.size(); ++k) {
        const auto found = FindStoredPackage(command, args, args.Operands[k], err);
        if (!found) return std::nullopt;
        const PackageEntry& entry = found->Catalogue[GameIndex(game)][found->Row];
        if (KindOfLevelType(entry.LevelType) != LevelKind::Mod) {
            ReportError(err, std::string(command) + ": " + args.Operands[k] + " is not a mod of " +
                                 std::string(GameTitle(game)) + ".");
            return std::nullopt;
        }
        mods.push_back(entry);
    }
    return mods;
}

int Overlaps(const CommandArguments& args, GameKind game, std::ostream& out, std::ostream& err) {
    // The mods start at operand 1, after GAME. Their order is kept in sources, and that order
    // decides which copy wins.
    const auto mods = StoredMods("mods overlaps", args, 1, game, err);
    if (!mods) return kExitError;
    const AppState shell = MakeCliState(args.Paths, {});
    std::vector<ResourceSource> sources;
    for (const PackageEntry& mod : *mods) {
        std::string problem;
        // A mod whose resources cannot be read exits 1, with the problem that StoredModResources
        // filled in.
        auto source = StoredModResources(shell, game, mod, problem);
        if (!source) {
            ReportError(err, "mods overlaps: " + problem);
            return kExitSomeFailed;
        }
        sources.push_back(std::move(*source));
    }
    // The episode is added last, after all the mods, so any mod's copy of a file wins over the
    // episode's.
    if (const auto episode = args.Value("--episode")) {
        const auto folder = EpisodeFolderOf(shell, game);
        const auto file = PlainFileName(text::TrimBlanks(*episode));
        // With no Episode folder, or a value that is not a plain file name, the path stays empty
        // and the preset problem reports no such episode. ContainerResources may replace that text
        // with its own reason.
        const auto path = folder && file ? platform::FindChildNoCase(*folder, *file) : std::nullopt;
        std::string problem = "no episode \"" + *episode + "\" is installed for " +
                              std::string(GameTitle(game)) + ".";
        auto source = path ? ContainerResources(*path, "episode:" + *file, problem) : std::nullopt;
        if (!source) {
            ReportError(err, "mods overlaps: " + problem);
            return kExitError;
        }
        sources.push_back(std::move(*source));
    }
    std::string lines;
    // Each overlap becomes one line: the name, the winner, and the other sources joined by commas,
    // such as "b.gob,c.gob".
    for (const ResourceOverlap& overlap : FindOverlaps(sources)) {
        std::string others;
        for (const std::string& other : overlap.Others)
            others += (others.empty() ? "" : ",") + other;
        AppendFields(lines, {overlap.Name, overlap.Winner, others});
    }
    WriteBytes(out, lines);
    return kExitOk;
}

int Save(const CommandArguments& args, GameKind game, std::ostream& err) {
    // The operands are GAME, NAME and at least one archive name, so three or more are needed.
    if (args.Operands.size() < 3) {
        ReportError(err, "mods save: give the set's name and its mods in order.");
        return kExitError;
    }
    const auto mods = StoredMods("mods save", args, 2, game, err);
    if (!mods) return kExitError;
    ModSet set;
    set.Game = game;
    set.Name = args.Operands[1];
    for (const PackageEntry& mod : *mods)
        set.Archives.emplace_back(text::TrimBlanks(mod.ArchiveName));
    std::string error;
    if (!SaveModSet(args.Paths.Levels, set, error)) {
        ReportError(err, "mods save: the set was not kept: " + error + ".");
        return kExitSomeFailed;
    }
    return kExitOk;
}

int List(const CommandArguments& args, GameKind game, std::ostream& out) {
    std::string lines;
    // Sets of other games are skipped. The names and archives are escaped and tab-separated, so
    // each set stays on one line.
    for (const ModSet& set : ReadModSets(args.Paths.Levels)) {
        if (set.Game != game) continue;
        std::string line = EscapeField(set.Name);
        for (const std::string& archive : set.Archives)
            line += "\t" + EscapeField(archive);
        lines += line + "\n";
    }
    WriteBytes(out, lines);
    return kExitOk;
}

int Delete(const CommandArguments& args, GameKind game, std::ostream& err) {
    // Exactly GAME and NAME are accepted. A failed delete exits 1, with the reason DeleteModSet
    // gives.
    if (args.Operands.size() != 2) {
        ReportError(err, "mods delete: give the set's name.");
        return kExitError;
    }
    std::string error;
    if (!DeleteModSet(args.Paths.Levels, game, args.Operands[1], error)) {
        ReportError(err, "mods delete: " + args.Operands[1] + ": " + error + ".");
        return kExitSomeFailed;
    }
    return kExitOk;
}

int RunMods(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        ReportError(err, "mods: give overlaps, save, list or delete; try \"gobshelf-cli mods "
                         "--help\".");
        return kExitError;
    }
    // The action is copied out before the rest is parsed, but it is checked only after parsing and
    // the game. So argument errors are reported ahead of an unknown action.
    const std::string action = args.front();
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    const auto parsed =
        ParseCommandArguments("mods " + action, rest, {{}, {"--episode"}, 1, true}, err);
    if (!parsed) return kExitError;
    const auto game = ParseGameOperand("mods " + action, *parsed, err);
    if (!game) return kExitError;
    // Every action, list included, needs a levels folder, because the sets are kept there.
    if (parsed->Paths.Levels.empty()) {
        ReportNoLevelsFolder(err, "mods");
        return kExitError;
    }
    if (action == "overlaps") return Overlaps(*parsed, *game, out, err);
    if (action == "save") return Save(*parsed, *game, err);
    if (action == "list") return List(*parsed, *game, out);
    if (action == "delete") return Delete(*parsed, *game, err);
    ReportError(err,
                "mods: unknown action \"" + action + "\"; it is overlaps, save, list or delete.");
    return kExitError;
}

} // namespace

const CliCommand kModsCommand{
    "mods",
    "what mods played together override, and named sets of mods",
    "Usage: gobshelf-cli mods overlaps GAME ARCHIVENAME... [--episode FILE]\n"
    "       gobshelf-cli mods save GAME NAME ARCHIVENAME...\n"
    "       gobshelf-cli mods list GAME\n"
    "       gobshelf-cli mods delete GAME NAME\n"
    "(each with [--levels DIR])\n"
    "\n"
    "overlaps prints, for each file that two or more of the stored mods (in the order given,\n"
    "the first wins) and the installed episode FILE (last) bring, one line: its name as\n"
    "stored in the package, a tab, the archive (or episode:FILE) whose copy the game will use,\n"
    "a tab, the others separated by commas. Names are compared without letter case, \\ and /\n"
    "alike. The mod's copy always replaces the episode's.\n"
    "\n"
    "save keeps the mods, in that order, as the set NAME (replacing a set of that name) in\n"
    "the levels folder's .modsets; list prints one set a line (its name, a tab, its archives\n"
    "in order separated by tabs); delete forgets one. launch GAME --set NAME plays a set.\n"
    "\n"
    "Exit status: 0 when done; 1 when a mod could not be read or the sets not written; 2 for\n"
    "an unknown mod or set, or wrong arguments.\n",
    RunMods,
    true,
};

} // namespace gobshelf::cli
