/*
 * Decides whether a path is one of a game's programs and describes what it found.
 * RecogniseGameProgram first swaps a launcher wrapper for the game's program in the same folder.
 * RecogniseDirect then accepts an OpenJKDF2 program by its name, provided its data folder has the
 * game's resources. Any other file is accepted when its CD bytes match, or when it has one of the
 * game's program names, is a Windows program and has the resources beside it. The release label is
 * chosen last: Steam, then GOG, then CD.
 */
#include "installs/ExecutableRecognition.h"

#include "core/GameFolder.h"
#include "installs/CdExecutable.h"
#include "installs/GameFiles.h"
#include "installs/SteamLibraries.h"
#include "platform/Platform.h"
#include "text/Text.h"

namespace gobshelf {

namespace {

std::string_view GameTitleOf(GameKind game) {
    return game == GameKind::JK ? "Jedi Knight" : "Mysteries of the Sith";
}

// Names are compared without regard to case.
bool NameIsOneOf(std::string_view name, std::span<const std::string_view> names) {
    for (std::string_view candidate : names)
        if (text::IEquals(name, candidate)) return true;
    return false;
}

// Files GOG puts beside the games: its own launcher, the game's wrapper, its info file.
bool LooksLikeGogFolder(const std::string& folder, GameKind game) {
    // Only file names count: folders are skipped, and any "goggame-" name containing ".info"
    // anywhere is taken as a sign.
    for (const platform::FolderEntry& e :
         platform::ListFolder(folder, platform::ListingDetail::KindsOnly)) {
        if (e.IsFolder) continue;
        if (text::IEquals(e.Name, "GOGLauncher.exe") ||
            NameIsOneOf(e.Name, GameWrapperNames(game)) ||
            (text::IStartsWith(e.Name, "goggame-") &&
             text::IFind(e.Name, ".info") != std::string_view::npos))
            return true;
    }
    return false;
}

std::string ReleaseOf(const std::string& program, GameKind game, bool cdBytes) {
    const std::string folder = GameFolderOf(program);
    // Steam is checked first, so a Steam install is labelled Steam even if GOG files lie beside
    // it; the CD label needs the CD bytes, and otherwise the label is empty.
    if (SteamInstallOfProgram(program)) return "Steam release";
    if (LooksLikeGogFolder(folder, game)) return "GOG release";
    return cdBytes ? "CD release" : std::string();
}

std::optional<RecognisedProgram> RecogniseDirect(const std::string& path, GameKind game) {
    if (!platform::FileExists(path)) return std::nullopt;
    const std::string name(text::LastNamePart(path));
    RecognisedProgram found;
    found.Game = game;
    found.Executable = path;
    // An OpenJKDF2 program skips the byte and name checks, and its Release stays empty.
    if (IsOpenJkdf2ProgramName(name)) {
        found.Engine = GameEngine::OpenJkdf2;
        found.GameFolder = GameDataFolder(path, game);
        if (!HasGameResources(found.GameFolder, game)) return std::nullopt;
        return found;
    }
    found.GameFolder = GameFolderOf(path);
    // The CD bytes alone are enough; without them a file needs all three of the name, the
    // Windows-program check and the resources.
    const bool cdBytes = CheckGameExecutable(path, game);
    if (!cdBytes && !(NameIsOneOf(name, GameProgramNames(game)) && IsWindowsProgram(path) &&
                      HasGameResources(found.GameFolder, game)))
        return std::nullopt;
    found.Release = ReleaseOf(path, game, cdBytes);
    return found;
}

} // namespace

std::string_view EngineWord(GameEngine engine) {
    return engine == GameEngine::Original ? "original" : "openjkdf2";
}

std::string RecognisedProgram::Description() const {
    std::string out(GameTitleOf(Game));
    // With OpenJKDF2 the release is never shown: MotS gives "Mysteries of the Sith under
    // OpenJKDF2", while JK with "Steam release" gives "Jedi Knight, Steam release".
    if (Engine == GameEngine::OpenJkdf2) return out + " under OpenJKDF2";
    if (!Release.empty()) out += ", " + Release;
    return out;
}

std::optional<RecognisedProgram> RecogniseGameProgram(const std::string& path, GameKind game) {
    if (NameIsOneOf(text::LastNamePart(path), GameWrapperNames(game))) {
        const auto program = GameProgramIn(GameFolderOf(path), game);
        // A wrapper with no game program beside it is not recognised at all, and the wrapper path
        // is kept only when the program itself is recognised.
        if (!program) return std::nullopt;
        auto found = RecogniseDirect(*program, game);
        if (found) found->ReplacedWrapper = path;
        return found;
    }
    return RecogniseDirect(path, game);
}

std::string WrapperReplacedNote(const RecognisedProgram& program) {
    // Only the last parts of both names are used, so the note shows no folders.
    return std::string(text::LastNamePart(program.ReplacedWrapper)) +
           " only starts the game, and Gobshelf must start the game itself to give it a mod, "
           "so it took " +
           std::string(text::LastNamePart(program.Executable)) + " beside it instead.";
}

} // namespace gobshelf
