/*
 * Parses the command-line words that the CLI commands share, and prints the catalogue and
 * installed-episode lines. ParseCommandArguments walks the words once. It sends --levels, --jk and
 * --mots into the three paths, the command's own switches and value options into lists, and every
 * other word into the operands, which are then checked against the syntax's count. Once the words
 * fit, it fills empty paths from the desktop settings and swaps a recognised launcher wrapper for
 * the game program beside it. ParseCatalogueOptions is the narrower form that takes only paths and
 * insists on a levels folder. Problems go to err and answer nullopt.
 */
#include "cli/CliCatalogue.h"

#include "app/Settings.h"
#include "catalogue/Episode.h"
#include "cli/Cli.h"
#include "cli/CliOutput.h"
#include "installs/ExecutableRecognition.h"
#include "platform/Platform.h"

#include <algorithm>

namespace gobshelf::cli {

namespace {

// Builds the hint appended to argument errors; for "import" it gives `; try "gobshelf-cli import
// --help".`.
std::string TryHelp(std::string_view command) {
    return "; try \"gobshelf-cli " + std::string(command) + " --help\".";
}

// Exact, case-sensitive match, so "--Print" is not taken as "--print".
bool Listed(const std::vector<std::string_view>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Paths not given on the command line, from the desktop program's settings file. A settings
// folder that is not the user's own is not read, and the player is told.
void FillFromSettings(CatalogueOptions& paths, std::string_view command, std::ostream& err) {
    // When all three paths came from the command line the settings file is not read, so no refusal
    // can be printed either.
    if (!paths.Levels.empty() && !paths.JKExe.empty() && !paths.MotSExe.empty()) return;
    std::string refusal;
    const std::optional<SettingsValues> settings =
        ReadDesktopSettings(platform::ProgramFolder(), platform::UserDataFolder(), &refusal);
    // A refusal is only a note here: the command goes on with whatever paths it already has.
    if (!refusal.empty()) err << "gobshelf-cli: " << command << ": " << refusal << "\n";
    if (!settings) return;
    // Only empty paths are filled, so a command-line path always wins; a value empty in the
    // settings leaves the path empty.
    if (paths.Levels.empty()) paths.Levels = settings->LevelsFolder;
    if (paths.JKExe.empty()) paths.JKExe = settings->JKExePath;
    if (paths.MotSExe.empty()) paths.MotSExe = settings->MotSExePath;
}

} // namespace

// A switch given twice is recorded twice; Has still answers true.
bool CommandArguments::Has(std::string_view name) const {
    return std::find(Switches.begin(), Switches.end(), name) != Switches.end();
}

// Scans the pairs in the order given, so two "--mod" values come back in command-line order.
std::vector<std::string> CommandArguments::AllValues(std::string_view name) const {
    std::vector<std::string> values;
    for (const auto& [option, value] : Values)
        if (option == name) values.push_back(value);
    return values;
}

// For an option given more than once this answers the first value; AllValues gives them all.
std::optional<std::string> CommandArguments::Value(std::string_view name) const {
    for (const auto& [option, value] : Values)
        if (option == name) return value;
    return std::nullopt;
}

std::optional<CommandArguments> ParseCommandArguments(std::string_view command,
                                                      const std::vector<std::string>& args,
                                                      const CommandSyntax& syntax,
                                                      std::ostream& err) {
    // Built once and appended to every argument error below.
    const std::string tryHelp = TryHelp(command);
    CommandArguments parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // target is set only for the three path options, which are tested before the syntax lists,
        // so a command's own option list cannot take them over.
        std::string* target = nullptr;
        if (a == "--levels")
            target = &parsed.Paths.Levels;
        else if (a == "--jk")
            target = &parsed.Paths.JKExe;
        else if (a == "--mots")
            target = &parsed.Paths.MotSExe;
        if (target || Listed(syntax.ValueOptions, a)) {
            // A value option that is the last word, or is followed by an empty word, is an error;
            // "--levels" "" counts as no path.
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                ReportError(err, std::string(command) + ": " + a +
                                     (target ? " needs a path" : " needs a value") + tryHelp);
                return std::nullopt;
            }
            // ++i consumes the value so the loop does not see it again as an operand. A path
            // option given twice keeps the last; a value option given twice keeps every pair.
            if (target)
                *target = args[++i];
            else
                parsed.Values.emplace_back(a, args[++i]);
        } else if (Listed(syntax.Switches, a)) {
            parsed.Switches.push_back(a);
        } else if (a.size() > 1 && a.starts_with("-")) {
            ReportError(err, std::string(command) + ": unknown option \"" + a + "\"" + tryHelp);
            return std::nullopt;
        } else if (parsed.Operands.size() < syntax.Operands || syntax.MoreOperands) {
            parsed.Operands.push_back(a);
        } else {
            ReportError(err, std::string(command) + ": unexpected \"" + a + "\"" + tryHelp);
            return std::nullopt;
        }
    }
    // Checked after the loop because operands may come before, between or after options.
    if (parsed.Operands.size() < syntax.Operands) {
        ReportError(err, std::string(command) + ": too few arguments" + tryHelp);
        return std::nullopt;
    }
    // Reached only when the words fit, so a bad command line neither reads settings nor prints a
    // refusal.
    FillFromSettings(parsed.Paths, command, err);
    // A launcher wrapper stands for the game's program beside it, which is what is started.
    for (GameKind game : kAllGames) {
        // A reference into parsed.Paths, so replacing a wrapper changes the answer itself.
        std::string& exe = game == GameKind::JK ? parsed.Paths.JKExe : parsed.Paths.MotSExe;
        if (exe.empty()) continue;
        const auto found = RecogniseGameProgram(exe, game);
        // Only a recognised program that replaced a wrapper changes the path; any other path stays
        // as given, even one that names no file.
        if (found && !found->ReplacedWrapper.empty()) {
            err << "gobshelf-cli: " << command << ": ";
            err << WrapperReplacedNote(*found) << "\n";
            exe = found->Executable;
        }
    }
    return parsed;
}

std::optional<CatalogueOptions> ParseCatalogueOptions(std::string_view command,
                                                      const std::vector<std::string>& args,
                                                      std::ostream& err) {
    // An empty syntax, so any switch, other value option or bare word is an error.
    auto parsed = ParseCommandArguments(command, args, {}, err);
    if (!parsed) return std::nullopt;
    // Checked after settings were filled, so a levels folder chosen in the desktop program is
    // enough.
    if (parsed->Paths.Levels.empty()) {
        ReportNoLevelsFolder(err, command);
        return std::nullopt;
    }
    return std::move(parsed->Paths);
}

void ReportNoLevelsFolder(std::ostream& err, std::string_view command) {
    ReportError(err, std::string(command) +
                         ": give the levels folder with --levels DIR (or choose it in Gobshelf)" +
                         TryHelp(command));
}

std::string LevelsFolderProblem(const std::string& levels) {
    // Every kind of entry other than Missing and Folder gets "is not a folder".
    switch (platform::KindOfEntry(levels)) {
    case platform::EntryKind::Folder:
        return {};
    case platform::EntryKind::Missing:
        return "the levels folder " + levels + " does not exist";
    default:
        return "the levels folder " + levels + " is not a folder";
    }
}

void PrintCatalogue(std::ostream& out, const PackageCatalogue& catalogue) {
    // One write for the whole catalogue: thousands of lines, each written apart, cost more
    // than building them.
    std::string lines;
    // Indexes 0 and 1 are the two games' lists; 80 bytes a line is an estimate, and a longer total
    // only grows the string.
    lines.reserve(80 * (catalogue[0].size() + catalogue[1].size()));
    for (GameKind game : kAllGames)
        for (const PackageEntry& e : catalogue[GameIndex(game)])
            AppendFields(lines, {GameLabel(game), KindName(KindOfLevelType(e.LevelType)),
                                 e.ArchiveName, e.EpisodeName, std::to_string(e.LevelType)});
    WriteBytes(out, lines);
}

// Writes each line straight to out, unlike PrintCatalogue's single buffer.
void PrintInstalledEpisodes(std::ostream& out, const InstalledEpisodeLists& installed) {
    for (GameKind game : kAllGames)
        for (const InstalledEpisode& e : installed[GameIndex(game)])
            WriteFields(out, {"INSTALLED", GameLabel(game), e.FileName, e.EpisodeName});
}

} // namespace gobshelf::cli
