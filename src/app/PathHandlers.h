// What the path handlers decide without the window toolkit: the dialogs they show, the loop of
// the executable browse (choose, check, try again) and the texts of its dialogs.
#pragma once

#include "core/AppState.h"
#include "core/PackageTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace gobshelf {

struct FileFilter {
    std::string Name;    // shown in the dialog's list
    std::string Pattern; // which files it shows
    bool operator==(const FileFilter&) const = default;
};

struct OpenFileRequest {
    std::string Title;
    std::string StartPath; // the dialog starts here; may be empty
    std::vector<FileFilter> Filters;
    bool FileMustExist = false; // the dialog itself refuses names of files that do not exist
    bool operator==(const OpenFileRequest&) const = default;
};

// The dialogs the path handlers show. The main window shows real ones; tests answer them.
// Paths are 8-bit, like every other path of the program.
class PathDialogs {
public:
    virtual ~PathDialogs() = default;
    // The chosen full path; empty when the player cancelled.
    virtual std::string OpenFile(const OpenFileRequest& request) = 0;
    // The chosen folder; empty when the player cancelled.
    virtual std::string ChooseFolder() = 0;
    // An error message with Retry and Cancel; true when Retry was pressed.
    virtual bool AskRetry(const std::string& text, const std::string& title) = 0;
    // A word for the player that needs no answer.
    virtual void Tell(const std::string& text, const std::string& title) {
        (void)text;
        (void)title;
    }
};

// The open-file dialog for a game's executable, starting at its current path.
OpenFileRequest ExecutableDialogRequest(const ShellState& shell, GameKind game);

// The title of the refusal message: the chosen path from its last separator to its end
// ("\SETUP.EXE"); the whole path when it has no separator.
std::string RefusalTitle(std::string_view path);

// Lets the player pick the game's executable until a file passes the check or the player gives
// up: the CD release's bytes, or any program recognised as the game's (a Steam or GOG
// release's beside the game's resources, OpenJKDF2 with the game's data). A launcher wrapper
// chosen is replaced by the game's program beside it, and the player told why. On success the
// game's path is set and its raised-limit support detected again, and the result is true; a
// cancelled dialog, a name that is not an existing file or Cancel in the refusal message change
// nothing and give false.
bool BrowseGameExecutable(AppState& state, GameKind game, PathDialogs& dialogs);

// The tooltip of a game's path field: what the path was found to be ("Jedi Knight, Steam
// release"); a word that it is not the game's program when it names a file that is not; empty
// when it names nothing.
std::string ExecutableFieldTip(const std::string& path, GameKind game);

} // namespace gobshelf
