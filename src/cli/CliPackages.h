// Finding what the install, uninstall and launch commands name: the game, a stored package by
// its archive name, the game's executable.
#pragma once

#include "cli/CliCatalogue.h"
#include "core/PackageTypes.h"

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace gobshelf::cli {

// The game named by the first operand; reports a usage error when it is neither JK nor MotS.
std::optional<GameKind> ParseGameOperand(std::string_view command, const CommandArguments& args,
                                         std::ostream& err);

// Whether two archive names name the same package: letters in any case, "\" and "/" alike.
bool SameArchiveName(std::string_view a, std::string_view b);

struct StoredPackage {
    GameKind Game = GameKind::JK;
    std::size_t Row = 0;
    PackageCatalogue Catalogue; // as .listing holds it
};

// The package of the game (first operand) whose archive name is archiveName, looked up in the
// levels folder's catalogue file. Reports a usage error when there is none.
std::optional<StoredPackage> FindStoredPackage(std::string_view command,
                                               const CommandArguments& args,
                                               const std::string& archiveName, std::ostream& err);
inline std::optional<StoredPackage>
FindStoredPackage(std::string_view command, const CommandArguments& args, std::ostream& err) {
    return FindStoredPackage(command, args, args.Operands.at(1), err);
}

// The levels folder's catalogue file as it stands (empty lists when there is none).
PackageCatalogue ReadStoredCatalogue(const std::string& levels);

// Whether the game's executable was given (or set in the desktop program) and exists; reports
// a usage error when not.
bool RequireExecutable(std::string_view command, const CommandArguments& args, GameKind game,
                       std::ostream& err);

} // namespace gobshelf::cli
