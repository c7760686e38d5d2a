/*
 * Runs the map command. It finds the bytes of a package: an installed episode if there is one,
 * else the first .gob or .goo inside a stored archive. It opens those bytes as a GOB container,
 * picks the named level by its last name part, reads the level's geometry and writes the drawn map
 * as an SVG file. FirstContainer is the archive sink that collects the container's bytes while the
 * archive is read.
 */
#include "catalogue/GobReader.h"
#include "cli/Cli.h"
#include "cli/CliCatalogue.h"
#include "cli/CliPackages.h"
#include "cli/CliSession.h"
#include "details/LevelGeometry.h"
#include "details/LevelMap.h"
#include "launch/GameLaunch.h"
#include "launch/InstallEpisode.h"
#include "platform/Platform.h"
#include "text/Text.h"

namespace gobshelf::cli {

namespace {

// The first container a stored archive holds.
class FirstContainer final : public ArchiveSink {
public:
    std::string Bytes;
    bool Begin(std::size_t, const ArchiveEntry& entry) override {
        const std::string_view name = text::LastNamePart(entry.Name);
        // An entry is taken only while Bytes is still empty, and only if it is a file whose last
        // name part ends in .gob or .goo in any case. Requiring size > 4 needs a name before the
        // suffix, so a bare ".gob" is skipped.
        taking_ = Bytes.empty() && entry.Type == ArchiveEntryType::File && name.size() > 4 &&
                  (text::IEquals(name.substr(name.size() - 4), ".gob") ||
                   text::IEquals(name.substr(name.size() - 4), ".goo"));
        return taking_;
    }
    bool Data(const void* data, std::size_t size) override {
        Bytes.append(static_cast<const char*>(data), size);
        return true;
    }
    bool End() override { return true; }

private:
    bool taking_ = false;
};

// The package's bytes: an installed episode of the game, or a stored package.
std::optional<std::string> PackageBytes(const CommandArguments& args, GameKind game,
                                        const std::string& file, std::ostream& err) {
    // The state gets no scratch folder. It is used here only to find the Episode folder and to
    // reach the archive reader.
    AppState state = MakeCliState(args.Paths, {});
    // An installed episode comes first. The file is matched without letter case in the Episode
    // folder and is used only if it exists and FILE is a plain file name.
    if (const auto episodes = EpisodeFolderOf(state, game))
        if (const auto path = platform::FindChildNoCase(*episodes, file);
            path && platform::FileExists(*path) && IsPlainFileName(file))
            return platform::ReadWholeFile(*path);
    const auto stored = FindStoredPackage("map", args, file, err);
    if (!stored) return std::nullopt;
    const PackageEntry& entry = stored->Catalogue[GameIndex(game)][stored->Row];
    FirstContainer sink;
    // The archive's path is LEVELS/<game folder>/<archive name>, with the stored name trimmed and
    // made into a native relative path.
    const std::string archive =
        platform::JoinPath(platform::JoinPath(args.Paths.Levels, std::string(GameFolderName(game))),
                           platform::NativeRelative(text::TrimBlanks(entry.ArchiveName)));
    // A non-empty error text from the reader is a read failure. An archive with no container in it
    // yields empty bytes.
    if (const std::string error = state.Archives->Read(archive, sink); !error.empty()) {
        ReportError(err, "map: " + archive + " could not be read: " + error);
        return std::nullopt;
    }
    return sink.Bytes;
}

// Standard output is unused, since the map goes only to the --svg file.
int RunMap(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
    const auto parsed = ParseCommandArguments("map", args, {{}, {"--svg"}, 3}, err);
    if (!parsed) return kExitError;
    const auto game = ParseGameOperand("map", *parsed, err);
    if (!game) return kExitError;
    // --svg is a valued option but is required, and leaving it out is an argument error.
    const auto svg = parsed->Value("--svg");
    if (!svg) {
        ReportError(err, "map: give the SVG file to write with --svg OUT.");
        return kExitError;
    }
    const auto bytes = PackageBytes(*parsed, *game, parsed->Operands[1], err);
    if (!bytes) return kExitError;
    GobReader package;
    // Bytes that do not open as a container exit 1, with the reader's error text.
    if (!package.OpenMemory(*bytes)) {
        ReportError(err, "map: " + parsed->Operands[1] + ": " + package.ErrorText());
        return kExitSomeFailed;
    }
    const std::string& wanted = parsed->Operands[2];
    const GobEntry* level = nullptr;
    // Each entry whose last name part matches the trimmed LEVEL, without letter case, is taken in
    // turn, so among duplicates the last one wins.
    for (const GobEntry& e : package.Entries())
        if (text::IEquals(text::LastNamePart(e.Name), text::TrimBlanks(wanted))) level = &e;
    if (!level) {
        ReportError(err, "map: " + wanted + " is not a level of " + parsed->Operands[1] +
                             "; \"gobshelf-cli details\" lists its LEVEL lines.");
        return kExitError;
    }
    const std::string textBytes =
        package.ReadBytes(level->Offset, static_cast<std::size_t>(std::max(0, level->Length)));
    const GeometryRead read = ReadLevelGeometry(textBytes);
    if (!read.Geometry) {
        ReportError(err, "map: " + wanted + ": " + read.Problem + ".");
        return kExitSomeFailed;
    }
    const LevelMap map = DrawLevelMap(*read.Geometry);
    std::string why;
    // The SVG is written atomically. On failure, why holds the reason used in the message.
    if (!platform::WriteFileAtomic(*svg, MapSvg(*read.Geometry, map), &why)) {
        ReportError(err, "map: " + *svg + " could not be written (" + why + ").");
        return kExitSomeFailed;
    }
    return kExitOk;
}

} // namespace

const CliCommand kMapCommand{
    "map",
    "draw a level's top-down map as SVG",
    "Usage: gobshelf-cli map GAME FILE LEVEL --svg OUT [--levels DIR] [--jk EXE] [--mots EXE]\n"
    "\n"
    "Draws the top-down map of LEVEL (as the LEVEL lines of details print it, any case) of\n"
    "FILE, an episode installed for GAME or a stored package's archive name (as list prints\n"
    "it), as the game's automap draws it, into the SVG file OUT: one level unit is one SVG\n"
    "unit, x is the level's x and y its -y; each wall or ledge a <line> of class \"wall\" or\n"
    "\"ledge\" between two of the level's vertices, each player start a <circle> of class\n"
    "\"player-start\" (the first) or \"spawn\", floors as polygons shaded by height.\n"
    "\n"
    "Exit status: 0 when written; 1 when the level's geometry could not be read (the reason\n"
    "is said) or OUT not written; 2 for an unknown episode, package or level, or wrong\n"
    "arguments.\n",
    RunMap,
    true,
};

} // namespace gobshelf::cli
