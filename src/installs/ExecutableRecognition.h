// Whether a file is a game's program, in any of the releases players have today: the CD
// release's JK.EXE or JKM.EXE (known by its bytes), the Windows program of a Steam or GOG
// release (known by its name and the game's resources beside it), or OpenJKDF2 with the game's
// data. A launcher wrapper (JKStart.exe) stands for the game's program beside it.
#pragma once

#include "core/PackageTypes.h"

#include <optional>
#include <string>
#include <string_view>

namespace gobshelf {

enum class GameEngine { Original, OpenJkdf2 };
// "original" or "openjkdf2".
std::string_view EngineWord(GameEngine engine);

struct RecognisedProgram {
    GameKind Game = GameKind::JK;
    GameEngine Engine = GameEngine::Original;
    std::string Executable; // the game's program; not the wrapper that was chosen
    std::string GameFolder; // where its Episode and Resource folders are
    std::string Release;    // "Steam release", "GOG release", "CD release" or empty
    // The wrapper chosen in its place, when the program replaced one.
    std::string ReplacedWrapper;

    // What the player reads: "Jedi Knight, Steam release", "Mysteries of the Sith under
    // OpenJKDF2".
    std::string Description() const;
};

// What path is, as a program of game; nothing when it is none of the game's programs (a text
// file named JK.EXE, a real program without the game's resources, another game's program).
std::optional<RecognisedProgram> RecogniseGameProgram(const std::string& path, GameKind game);

// The sentence that tells the player a wrapper was replaced.
std::string WrapperReplacedNote(const RecognisedProgram& program);

} // namespace gobshelf
