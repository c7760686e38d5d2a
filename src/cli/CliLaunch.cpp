#include "catalogue/Episode.h"
#include "cli/Cli.h"
#include "cli/CliCatalogue.h"
#include "cli/CliGameCommand.h"
#include "cli/CliPackages.h"
#include "cli/CliSession.h"
#include "launch/GameLaunch.h"
#include "platform/Platform.h"

namespace gobshelf::cli {

namespace {

int RunLaunch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const auto parsed = ParseCommandArguments("launch", args, {{"--print"}, {"--mod"}, 1}, err);
    if (!parsed) return kExitError;
    const auto game = ParseGameOperand("launch", *parsed, err);
    if (!game) return kExitError;

    std::optional<StoredPackage> mod;
    if (const auto modName = parsed->Value("--mod")) {
        mod = FindStoredPackage("launch", *parsed, *modName, err);
        if (!mod) return kExitError;
        const PackageEntry& entry = mod->Catalogue[GameIndex(mod->Game)][mod->Row];
        if (KindOfLevelType(entry.LevelType) != LevelKind::Mod) {
            ReportError(err, "launch: " + *modName + " is not a mod of " +
                                 std::string(GameTitle(*game)) +
                                 "; --mod takes a package list shows as a mod.");
            return kExitError;
        }
    }
    if (!RequireExecutable("launch", *parsed, *game, err)) return kExitError;

    ScratchFolder scratch;
    if (scratch.Path().empty()) {
        ReportError(err, "launch: could not make a temporary folder for the archiver.");
        return kExitError;
    }
    AppState state = MakeCliState(parsed->Paths, scratch.Path());
    if (mod) state.Catalogue = mod->Catalogue;

    if (parsed->Has("--print")) {
        PrintGameCommand(state, *game, mod.has_value(), std::nullopt, out);
        return kExitOk;
    }

    CliHost host;
    const LaunchResult result = LaunchGame(
        state, host, *game, mod ? std::optional<int>(static_cast<int>(mod->Row)) : std::nullopt);
    host.PrintMessages(err);
    return result.Outcome == LaunchOutcome::Ran ? kExitOk : kExitSomeFailed;
}

} // namespace

const CliCommand kLaunchCommand{
    "launch",
    "start a game, plainly or with a stored mod",
    "Usage: gobshelf-cli launch GAME [--mod ARCHIVENAME] [--print] [--levels DIR] [--jk EXE]\n"
    "                           [--mots EXE]\n"
    "\n"
    "Starts GAME (JK or MotS, any case) as the desktop program's launch button does, and\n"
    "waits until it has ended. With --mod, the stored mod ARCHIVENAME of that game (as list\n"
    "prints it, any case, \\ or /) is unpacked into an empty mod folder first, the game is\n"
    "told that folder after -path, and the folder is removed when the game has ended.\n"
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
