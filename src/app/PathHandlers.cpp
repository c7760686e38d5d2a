/*
 * Builds the open-file request for a game's executable, runs the browse loop against the
 * PathDialogs interface, and words the tooltip for a game's path field. The loop asks for a file
 * and accepts it by CheckGameExecutable or, failing that, by RecogniseGameProgram, which may name
 * another program to use. On acceptance it re-detects raised limits and then stores the path. A
 * refusal offers Retry, which reopens the dialog.
 */
#include "app/PathHandlers.h"

#include "app/ExecutableChecks.h"
#include "installs/ExecutableRecognition.h"
#include "launch/GameLaunch.h"
#include "platform/Platform.h"

namespace gobshelf {

namespace {

// Returns a reference so the browse loop can assign the accepted path straight into the state; any
// game other than JK maps to the MotS field.
std::string& ExePathOf(ShellState& shell, GameKind game) {
    return game == GameKind::JK ? shell.JKExePath : shell.MotSExePath;
}

std::string_view ExeName(GameKind game) {
    return game == GameKind::JK ? "JK.EXE" : "JKM.EXE";
}

} // namespace

OpenFileRequest ExecutableDialogRequest(const ShellState& shell, GameKind game) {
    const std::string name(ExeName(game));
    OpenFileRequest request;
    request.Title = "Find " + name;
    request.StartPath = game == GameKind::JK ? shell.JKExePath : shell.MotSExePath;
    request.Filters = {{name, name}, {"All Files", "*.*"}};
    request.FileMustExist = game == GameKind::MotS;
    return request;
}

std::string RefusalTitle(std::string_view path) {
    // Both separators count, so Windows and POSIX paths alike work; "D:/jk/jk.exe" gives
    // "/jk.exe", because substr starts at the separator itself.
    const std::size_t last = path.find_last_of("/\\");
    return std::string(last == std::string_view::npos ? path : path.substr(last));
}

bool BrowseGameExecutable(AppState& state, GameKind game, PathDialogs& dialogs) {
    for (;;) {
        // Built afresh each time: Retry starts again from the path as it still is.
        const std::string chosen = dialogs.OpenFile(ExecutableDialogRequest(state, game));
        // The empty string from a cancelled dialog fails this check too, so cancelling and naming
        // a missing file both end the loop with false.
        if (!platform::FileExists(chosen)) return false;
        std::string program = chosen;
        bool accepted = CheckGameExecutable(chosen, game);
        if (!accepted) {
            if (const auto found = RecogniseGameProgram(chosen, game)) {
                accepted = true;
                // The recognised program, not the chosen file, is what gets stored, as when a
                // chosen wrapper gives way to the game's program beside it.
                program = found->Executable;
                if (!found->ReplacedWrapper.empty())
                    dialogs.Tell(WrapperReplacedNote(*found), RefusalTitle(chosen));
            }
        }
        if (accepted) {
            // Detection is given the accepted program, which may differ from the file the player
            // chose.
            DetectRaisedLimits(state, game, program);
            ExePathOf(state, game) = program;
            return true;
        }
        const std::string text = "That didn't look like " + std::string(ExeName(game));
        if (!dialogs.AskRetry(text, RefusalTitle(chosen))) return false;
    }
}

std::string ExecutableFieldTip(const std::string& path, GameKind game) {
    // An empty or missing path gives no tooltip at all, rather than the "not recognised" word.
    if (path.empty() || !platform::FileExists(path)) return {};
    if (const auto found = RecogniseGameProgram(path, game)) return found->Description();
    return "Gobshelf does not recognise this file as the program of " +
           std::string(GameTitle(game)) + ".";
}

} // namespace gobshelf
