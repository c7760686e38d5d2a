/*
 * Runs the launch command. It gathers the mods to play from repeated --mod options and from a
 * saved set, then turns each one into a row of the stored catalogue. With --print it prints the
 * game's command line; otherwise it starts the game through LaunchGameWithMods and waits for it. A
 * set's archives are first checked against the stored catalogue, and every named package must be a
 * mod of the game being launched. The executable is required, and a scratch folder is made for the
 * archiver, before either path is taken.
 */
#include "catalogue/Episode.h"
#include "cli/Cli.h"
#include "cli/CliCatalogue.h"
#include "cli/CliGameCommand.h"
#include "cli/CliPackages.h"
#include "cli/CliSession.h"
#include "launch/GameLaunch.h"
#include "launch/ModSetsFile.h"
#include "platform/Platform.h"

namespace gobshelf::cli {

namespace {

int RunLaunch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // --print and --skip-missing are flags, and --mod and --set take values. --mod may repeat, and
    // AllValues collects its values in order.
    const auto parsed = ParseCommandArguments(
        "launch", args, {{"--print", "--skip-missing"}, {"--mod", "--set"}, 1}, err);
    if (!parsed) return kExitError;
    const auto game = ParseGameOperand("launch", *parsed, err);
    if (!game) return kExitError;

    std::vector<std::string> modNames = parsed->AllValues("--mod");
    // A set's archives are appended after the --mod names: --mod a with --set S, where S holds b,
    // gives a then b.
    if (const auto setName = parsed->Value("--set")) {
        const auto set = FindModSet(ReadModSets(parsed->Paths.Levels), *game, *setName);
        if (!set) {
            ReportError(err, "launch: there is no set called \"" + *setName + "\" for " +
                                 std::string(GameTitle(*game)) + "; mods list shows them.");
            return kExitError;
        }
        // A mod of the set no longer stored is named; the set runs without it only when asked.
        const PackageCatalogue stored = ReadStoredCatalogue(parsed->Paths.Levels);
        // Each archive is looked for with SameArchiveName among the game's stored entries. A
        // missing one exits 1 unless --skip-missing drops it.
        for (const std::string& archive : set->Archives) {
            const bool there = std::any_of(
                stored[GameIndex(*game)].begin(), stored[GameIndex(*game)].end(),
                [&](const PackageEntry& e) { return SameArchiveName(e.ArchiveName, archive); });
            if (there) {
                modNames.push_back(archive);
            } else if (!parsed->Has("--skip-missing")) {
                ReportError(err, "launch: the set's mod " + archive +
                                     " is no longer stored; give --skip-missing to play the "
                                     "set without it.");
                return kExitSomeFailed;
            }
        }
    }
    // mod keeps the last package found, and the rows collected below are indexes into its
    // catalogue.
    std::optional<StoredPackage> mod;
    std::vector<int> modRows;
    for (const std::string& modName : modNames) {
        mod = FindStoredPackage("launch", *parsed, modName, err);
        if (!mod) return kExitError;
        const PackageEntry& entry = mod->Catalogue[GameIndex(mod->Game)][mod->Row];
        // A package of another game or of another kind is an argument error, so a mixed list fails
        // before anything starts.
        if (mod->Game != *game || KindOfLevelType(entry.LevelType) != LevelKind::Mod) {
            ReportError(err, "launch: " + modName + " is not a mod of " +
                                 std::string(GameTitle(*game)) +
                                 "; --mod takes a package list shows as a mod.");
            return kExitError;
        }
        // A mod named twice is kept once, at its first place: --mod a --mod b --mod a gives the
        // rows of a then b.
        if (std::find(modRows.begin(), modRows.end(), static_cast<int>(mod->Row)) == modRows.end())
            modRows.push_back(static_cast<int>(mod->Row));
    }
    // The executable is checked only after the mods, so an unknown mod is reported first.
    if (!RequireExecutable("launch", *parsed, *game, err)) return kExitError;

    ScratchFolder scratch;
    if (scratch.Path().empty()) {
        ReportError(err, "launch: could not make a temporary folder for the archiver.");
        return kExitError;
    }
    AppState state = MakeCliState(parsed->Paths, scratch.Path());
    // Without mods, the state keeps the catalogue MakeCliState built. With mods, it takes the
    // catalogue the rows came from.
    if (mod) state.Catalogue = mod->Catalogue;

    // --print returns before any host or launch is made, passing only whether any mod row was
    // chosen.
    if (parsed->Has("--print")) {
        PrintGameCommand(state, *game, !modRows.empty(), std::nullopt, out);
        return kExitOk;
    }

    CliHost host;
    // Only a Ran outcome exits 0, whatever the game itself returned. Any other outcome exits 1,
    // after the host's messages.
    const LaunchResult result = LaunchGameWithMods(state, host, *game, modRows);
    host.PrintMessages(err);
    return result.Outcome == LaunchOutcome::Ran ? kExitOk : kExitSomeFailed;
}

} // namespace

const CliCommand kLaunchCommand{
    "launch",
    "start a game, plainly or with a stored mod",
    "Usage: gobshelf-cli launch GAME [--mod ARCHIVENAME]... [--set NAME [--skip-missing]]\n"
    "                           [--print] [--levels DIR] [--jk EXE] [--mots EXE]\n"
    "\n"
    "Starts GAME (JK or MotS, any case) as the desktop program's launch button does, and\n"
    "waits until it has ended. With --mod, the stored mod ARCHIVENAME of that game (as list\n"
    "prints it, any case, \\ or /) is unpacked into an empty mod folder first, the game is\n"
    "told that folder after -path, and the folder is removed when the game has ended.\n"
    "\n"
    "Several --mod (or --set NAME, a set mods save kept, its mods after any --mod) play\n"
    "together, in the order given: where two bring a file of one name, the game gets the\n"
    "first one's copy (mods overlaps lists them). A set's mod that is no longer stored stops\n"
    "the launch, unless --skip-missing plays the set without it.\n"
    "\n"
    "A game executable that begins with \"MZ\" is a Windows program: on other systems it runs\n"
    "through wine (found on PATH), and the -path value is the folder's Wine form (Z:\\...),\n"
    "never with a blank in it (a link in a blank-free temporary folder stands in where the\n"
    "folder's path has blanks). Any other executable runs directly.\n"
    "\n"
    "A game in a Wine prefix runs in that prefix (WINEPREFIX). A game in a Steam library is\n"
    "started through Steam (steam -applaunch APPID and the game's arguments) when steam is on\n"
    "PATH, else through wine in the prefix Steam made for it. OpenJKDF2 (openjkdf2,\n"
    "openjkdf2-64) runs directly in its data folder, told -motsCompat for Mysteries of the\n"
    "Sith, with the mod folder given relative to its data folder.\n"
    "\n"
    "--print starts nothing and prints the game's command line as Windows gets it, its\n"
    "working folder, how it is started and each variable set in its environment:\n"
    "  CMDLINE<TAB>\"EXE\" -debug con -verbose 2 -devmode -windowgui [-path FOLDER]\n"
    "  CWD<TAB>FOLDER\n"
    "  RUNNER<TAB>direct, wine or steam\n"
    "  ENV<TAB>NAME=VALUE\n"
    "The mod folder is a fresh temporary folder for each run; where a link is needed, the\n"
    "printed name holds XXXXXX in place of the characters chosen when the game starts.\n"
    "\n"
    "Paths not given are taken from the settings the desktop program keeps.\n"
    "\n"
    "Exit status: 0 when the game has run and ended (whatever it returned); 1 when the mod\n"
    "could not be unpacked or the game not started (wine missing, say); 2 for an unknown\n"
    "package, a package that is not a mod of GAME, a game without its executable, or wrong\n"
    "arguments.\n",
    RunLaunch,
    true,
};

} // namespace gobshelf::cli
