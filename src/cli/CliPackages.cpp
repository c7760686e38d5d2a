/*
 * Resolves what the package commands name: the game from the first operand, a stored package by
 * archive name in the levels folder's .listing, and the game's executable. Each finder reports its
 * own error to err and returns nullopt or false, so callers only turn failure into an exit status.
 * FindStoredPackage reads the catalogue file again on every call. It returns the whole catalogue
 * along with the matching row, which callers index as Catalogue[GameIndex(Game)][Row].
 */
#include "cli/CliPackages.h"

#include "catalogue/CatalogueFile.h"
#include "catalogue/LevelsFolder.h"
#include "cli/Cli.h"
#include "cli/CliSession.h"
#include "core/Host.h"
#include "launch/GameLaunch.h"
#include "platform/Platform.h"
#include "text/Text.h"

namespace gobshelf::cli {

namespace {

// Turns '/' into '\' and upper-cases letters through UpperAscii, so "mods/foo.zip" and
// "MODS\FOO.ZIP" fold to the same characters.
char Folded(char c) {
    return c == '/' ? '\\' : text::UpperAscii(c);
}

} // namespace

std::optional<GameKind> ParseGameOperand(std::string_view command, const CommandArguments& args,
                                         std::ostream& err) {
    // at throws std::out_of_range when there are no operands at all.
    const std::string& word = args.Operands.at(0);
    if (const auto game = ParseGame(word)) return game;
    ReportError(err, std::string(command) + ": \"" + word +
                         "\" is no game; give JK or MotS; try \"gobshelf-cli " +
                         std::string(command) + " --help\".");
    return std::nullopt;
}

bool SameArchiveName(std::string_view a, std::string_view b) {
    // Folding maps each character to exactly one character, so names of different lengths can
    // never match.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Folded(a[i]) != Folded(b[i])) return false;
    return true;
}

std::optional<StoredPackage> FindStoredPackage(std::string_view command,
                                               const CommandArguments& args,
                                               const std::string& archiveName, std::ostream& err) {
    const auto game = ParseGameOperand(command, args, err);
    if (!game) return std::nullopt;
    // The levels path comes from --levels or, failing that, from whatever CommandArguments holds;
    // an empty path gets its own message.
    const std::string& levels = args.Paths.Levels;
    if (levels.empty()) {
        ReportNoLevelsFolder(err, command);
        return std::nullopt;
    }
    if (!platform::FolderExists(levels)) {
        ReportError(err,
                    std::string(command) + ": the levels folder " + levels + " does not exist.");
        return std::nullopt;
    }
    StoredPackage found;
    found.Game = *game;
    const std::string listing = ListingPath(levels);
    // When there is no .listing, the catalogue stays empty and the lookup ends with the "no
    // package" error. When .listing exists but cannot be read, the command stops with a read
    // error.
    if (platform::FileExists(listing)) {
        const std::optional<std::string> data = platform::ReadWholeFile(listing);
        if (!data) {
            ReportError(err, std::string(command) + ": could not read " + listing + ".");
            return std::nullopt;
        }
        // NullHost discards whatever the catalogue reader would show, so the parse stays silent.
        NullHost quiet;
        ReadCatalogueFile(*data, found.Catalogue, quiet);
    }
    const auto& rows = found.Catalogue[GameIndex(*game)];
    for (std::size_t row = 0; row < rows.size(); ++row) {
        // Both names are trimmed of blanks before comparing, and the first matching row wins if a
        // name is stored twice.
        if (SameArchiveName(text::TrimBlanks(rows[row].ArchiveName),
                            text::TrimBlanks(archiveName))) {
            found.Row = row;
            return found;
        }
    }
    ReportError(err, std::string(command) + ": no package \"" + archiveName + "\" is stored for " +
                         std::string(GameTitle(*game)) +
                         "; \"gobshelf-cli list\" shows the stored packages.");
    return std::nullopt;
}

// Unlike FindStoredPackage, an unreadable .listing also yields empty lists here, with no report.
PackageCatalogue ReadStoredCatalogue(const std::string& levels) {
    PackageCatalogue catalogue;
    const std::string listing = ListingPath(levels);
    if (!platform::FileExists(listing)) return catalogue;
    if (const std::optional<std::string> data = platform::ReadWholeFile(listing)) {
        NullHost quiet;
        ReadCatalogueFile(*data, catalogue, quiet);
    }
    return catalogue;
}

bool RequireExecutable(std::string_view command, const CommandArguments& args, GameKind game,
                       std::ostream& err) {
    // Any game other than JK takes the MotS path and option.
    const std::string& exe = game == GameKind::JK ? args.Paths.JKExe : args.Paths.MotSExe;
    const std::string option = game == GameKind::JK ? "--jk" : "--mots";
    if (exe.empty()) {
        ReportError(err, std::string(command) + ": no executable for " +
                             std::string(GameTitle(game)) + "; give it with " + option + " EXE.");
        return false;
    }
    // Only checks that the file exists; it does not check what the file is.
    if (!platform::FileExists(exe)) {
        ReportError(err, std::string(command) + ": the executable for " +
                             std::string(GameTitle(game)) + ", " + exe + ", does not exist.");
        return false;
    }
    return true;
}

} // namespace gobshelf::cli
