#include "cli/CliCatalogue.h"

#include "catalogue/Episode.h"
#include "cli/Cli.h"
#include "cli/CliOutput.h"
#include "platform/Platform.h"

namespace gobshelf::cli {

std::optional<CatalogueOptions> ParseCatalogueOptions(std::string_view command,
                                                      const std::vector<std::string>& args,
                                                      bool withGames, std::ostream& err,
                                                      bool levelsRequired) {
    const std::string tryHelp = "; try \"gobshelf-cli " + std::string(command) + " --help\".";
    CatalogueOptions options;
    bool levelsGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string* target = nullptr;
        if (a == "--levels")
            target = &options.Levels;
        else if (withGames && a == "--jk")
            target = &options.JKExe;
        else if (withGames && a == "--mots")
            target = &options.MotSExe;
        if (!target) {
            ReportError(err, std::string(command) +
                                 (a.starts_with("-") ? ": unknown option \"" : ": unexpected \"") +
                                 a + "\"" + tryHelp);
            return std::nullopt;
        }
        if (i + 1 >= args.size() || args[i + 1].empty()) {
            ReportError(err, std::string(command) + ": " + a + " needs a path" + tryHelp);
            return std::nullopt;
        }
        *target = args[++i];
        if (target == &options.Levels) levelsGiven = true;
    }
    if (levelsRequired && !levelsGiven) {
        ReportError(err,
                    std::string(command) + ": give the levels folder with --levels DIR" + tryHelp);
        return std::nullopt;
    }
    return options;
}

std::string LevelsFolderProblem(const std::string& levels) {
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
    for (GameKind game : kAllGames)
        for (const PackageEntry& e : catalogue[GameIndex(game)])
            WriteFields(out, {GameLabel(game), KindName(KindOfLevelType(e.LevelType)),
                              e.ArchiveName, e.EpisodeName, std::to_string(e.LevelType)});
}

void PrintInstalledEpisodes(std::ostream& out, const InstalledEpisodeLists& installed) {
    for (GameKind game : kAllGames)
        for (const InstalledEpisode& e : installed[GameIndex(game)])
            WriteFields(out, {"INSTALLED", GameLabel(game), e.FileName, e.EpisodeName});
}

} // namespace gobshelf::cli
