// What the catalogue commands (refresh, list) share: their options and their output lines.
#pragma once

#include "core/PackageTypes.h"

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace gobshelf::cli {

struct CatalogueOptions {
    std::string Levels;
    std::string JKExe;
    std::string MotSExe;
};

// Reads "--levels DIR" and, where withGames is set, "--jk EXE" and "--mots EXE". Reports a
// problem on err and answers nothing when the arguments do not fit. "--levels" must be given
// unless levelsRequired is cleared.
std::optional<CatalogueOptions> ParseCatalogueOptions(std::string_view command,
                                                      const std::vector<std::string>& args,
                                                      bool withGames, std::ostream& err,
                                                      bool levelsRequired = true);

// Why levels cannot serve as the levels folder ("the levels folder DIR does not exist", "... is
// not a folder"); empty when it is an existing folder.
std::string LevelsFolderProblem(const std::string& levels);

// GAME<TAB>KIND<TAB>ARCHIVENAME<TAB>EPISODENAME<TAB>LEVELTYPE, Jedi Knight first.
void PrintCatalogue(std::ostream& out, const PackageCatalogue& catalogue);
// INSTALLED<TAB>GAME<TAB>FILENAME<TAB>EPISODENAME, Jedi Knight first.
void PrintInstalledEpisodes(std::ostream& out, const InstalledEpisodeLists& installed);

} // namespace gobshelf::cli
