#include "catalogue/Episode.h"
#include "cli/Cli.h"
#include "cli/CliOutput.h"

namespace gobshelf::cli {

namespace {

std::string_view BaseName(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// One line per file; a file that is no package gets "-" fields and a reason on err.
bool ClassifyOne(const std::string& file, std::ostream& out, std::ostream& err) {
    const std::optional<GameKind> game = GameOfContainer(file);
    std::string problem;
    GobReader reader;
    if (!game)
        problem = "not a package: its extension is neither .GOB nor .GOO.";
    else if (!reader.Open(file))
        problem = reader.ErrorText();
    if (!problem.empty()) {
        WriteFields(out, {file, "-", "-", "-", "-", "-"});
        ReportError(err, EscapeField(file) + ": " + problem);
        return false;
    }

    const EpisodeInfo info = ReadEpisodeInfo(reader);
    reader.Close();
    const std::string_view fileName = BaseName(file);
    const std::string archive = info.HasEpisode
                                    ? LevelArchiveName(*game, info.LevelType, info.RawTitle)
                                    : ModArchiveName(fileName);
    const std::string_view episode =
        info.HasEpisode ? std::string_view(info.EpisodeName) : fileName;
    WriteFields(out, {file, GameLabel(*game), std::to_string(info.LevelType),
                      KindName(KindOfLevelType(info.LevelType)), archive, episode});
    return true;
}

int RunClassify(const std::vector<std::string>& operands, std::ostream& out, std::ostream& err) {
    if (operands.empty()) {
        ReportError(err, "classify: give one or more package files; try \"gobshelf-cli classify "
                         "--help\".");
        return kExitError;
    }
    bool all = true;
    for (const std::string& file : operands)
        all = ClassifyOne(file, out, err) && all;
    return all ? kExitOk : kExitSomeFailed;
}

} // namespace

const CliCommand kClassifyCommand{
    "classify",
    "show how Gobshelf would file each package",
    "Usage: gobshelf-cli classify FILE...\n"
    "\n"
    "Prints one line per FILE, in the order given:\n"
    "  FILE<TAB>GAME<TAB>LEVELTYPE<TAB>KIND<TAB>ARCHIVENAME<TAB>EPISODENAME\n"
    "GAME is JK (.GOB) or MotS (.GOO). LEVELTYPE is the number from the TYPE line of the\n"
    "package's episode.jk, 128 when it has none. KIND is mod, single, multi or none (shown in\n"
    "no group). ARCHIVENAME is the archive the package is stored in, relative to the game's\n"
    "folder (Mods\\FILENAME.rar for a mod). EPISODENAME is the title without its quotes, or the\n"
    "file name for a mod. Titles are printed as the bytes stored in the package.\n"
    "Control characters in names and titles are shown as \\xHH (ESC as \\x1b, a line feed as\n"
    "\\x0a, a tab as \\x09), and a backslash followed by x and two hex digits as \\x5c, so each\n"
    "entry keeps to one line; every other byte is printed as stored.\n"
    "\n"
    "A file that is no package (another extension, unreadable or damaged) gets \"-\" in the five\n"
    "fields after FILE, and one line on standard error says why.\n"
    "\n"
    "Exit status: 0 when every file was classified, 1 when some were not, 2 when the\n"
    "arguments are wrong.\n",
    RunClassify,
};

} // namespace gobshelf::cli
