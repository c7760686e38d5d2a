/*
 * Prints the command a launch would run, without starting it. It builds a GameCommand from the
 * state, sets the mod path when asked, and writes the CMDLINE, CWD, RUNNER and ENV lines in one
 * write.
 */
#include "cli/CliGameCommand.h"

#include "cli/CliOutput.h"
#include "platform/Platform.h"

namespace gobshelf::cli {

void PrintGameCommand(const AppState& state, GameKind game, bool withMod,
                      const std::optional<LevelStart>& levelStart, std::ostream& out) {
    GameCommand command = MakeGameCommand(state, game, std::nullopt, levelStart);
    if (withMod) {
        const std::string modFolder = ModFolderPath(state);
        std::string value = ModPathFor(command, modFolder);
        // When the mod folder must be reached through a link, the path is rebuilt under the temp
        // folder with the XXXXXX template left as it is, since no link is made here.
        if (ModPathNeedsLink(command, value))
            value = ModPathFor(command, modFolder,
                               platform::JoinPath(platform::TempFolder(), "gobshelf-mod-XXXXXX"));
        command.SetModPath(value);
    }
    std::string lines = "CMDLINE\t" + command.CommandLine() + "\n";
    lines += "CWD\t" + command.WorkingFolder + "\n";
    lines += "RUNNER\t" + std::string(RunnerWord(command.Runner)) + "\n";
    for (const auto& [name, value] : command.Environment)
        lines += "ENV\t" + name + "=" + value + "\n";
    out.write(lines.data(), static_cast<std::streamsize>(lines.size()));
}

} // namespace gobshelf::cli
