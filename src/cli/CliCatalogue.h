// What the catalogue commands (refresh, list) share: their options and their output lines.
#pragma once

#include "core/PackageTypes.h"

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gobshelf::cli {

struct CatalogueOptions {
    std::string Levels;
    std::string JKExe;
    std::string MotSExe;
};

// A command's arguments once read: the three paths, the switches given and the other words.
struct CommandArguments {
    CatalogueOptions Paths;
    std::vector<std::string> Switches;                       // given switches, e.g. "--print"
    std::vector<std::pair<std::string, std::string>> Values; // e.g. {"--mod", "Mods\\x.rar"}
    std::vector<std::string> Operands;                       // the words that are no option
    bool Has(std::string_view name) const;
    // The value of a value option; nothing when it was not given.
    std::optional<std::string> Value(std::string_view name) const;
    // Every value of an option given more than once, in the order given.
    std::vector<std::string> AllValues(std::string_view name) const;
};

// What a command accepts besides "--levels DIR", "--jk EXE" and "--mots EXE", which every
// command takes.
struct CommandSyntax {
    std::vector<std::string_view> Switches;     // options without a value
    std::vector<std::string_view> ValueOptions; // options followed by a value
    std::size_t Operands = 0;                   // exactly this many other words
    bool MoreOperands = false;                  // ... or, when set, at least this many
};

// Reads the arguments; a path not given is taken from the desktop program's settings file
// (see ReadDesktopSettings), so a command works as soon as the desktop program has been set
// up. Reports a problem on err and answers nothing when the arguments do not fit.
std::optional<CommandArguments> ParseCommandArguments(std::string_view command,
                                                      const std::vector<std::string>& args,
                                                      const CommandSyntax& syntax,
                                                      std::ostream& err);

// ParseCommandArguments for a command that takes nothing but the paths and needs the levels
// folder.
std::optional<CatalogueOptions> ParseCatalogueOptions(std::string_view command,
                                                      const std::vector<std::string>& args,
                                                      std::ostream& err);

// The report for a command that needs the levels folder and was given none.
void ReportNoLevelsFolder(std::ostream& err, std::string_view command);

// Why levels cannot serve as the levels folder ("the levels folder DIR does not exist", "... is
// not a folder"); empty when it is an existing folder.
std::string LevelsFolderProblem(const std::string& levels);

// GAME<TAB>KIND<TAB>ARCHIVENAME<TAB>EPISODENAME<TAB>LEVELTYPE, Jedi Knight first.
void PrintCatalogue(std::ostream& out, const PackageCatalogue& catalogue);
// INSTALLED<TAB>GAME<TAB>FILENAME<TAB>EPISODENAME, Jedi Knight first.
void PrintInstalledEpisodes(std::ostream& out, const InstalledEpisodeLists& installed);

} // namespace gobshelf::cli
