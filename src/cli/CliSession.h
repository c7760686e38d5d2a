// What the commands that change the levels folder or start a game share: a folder for the
// archiver's file, a state set up from the command's paths, and a host that shows progress on
// the terminal and keeps the messages for the end.
#pragma once

#include "catalogue/LevelsFolderLock.h"
#include "cli/CliCatalogue.h"
#include "cli/TerminalHost.h"
#include "core/AppState.h"
#include "core/Host.h"

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace gobshelf::cli {

// A fresh folder for the archiver's file (and the mod folder), removed again on the way out:
// the program's own folder may not be writable.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    // Empty when no folder could be made.
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Progress on the terminal line; messages kept until the progress line is gone, then printed
// one line each, so a list of left files reads as a list.
class CliHost : public Host {
public:
    void ShowLoading(double start) override;
    void PaintProgress(double fraction, int red, int green, int blue,
                       const std::string& caption) override;
    void HideLoading() override;
    void ProcessPendingEvents() override;
    void ShowMessage(const std::string& text, const std::string& title) override;

    void PrintMessages(std::ostream& err) const;

private:
    TerminalHost terminal_;
    std::vector<std::string> messages_;
};

// A state for the paths, with the archiver carried along and written into dataFolder.
AppState MakeCliState(const CatalogueOptions& paths, const std::string& dataFolder);

// Takes the levels folder's lock for a command that changes it, waiting a few seconds for
// another Gobshelf working there; false, with the reason said on err, when it is not had.
bool LockLevels(std::string_view command, const std::string& levels, LevelsFolderLock& lock,
                std::ostream& err);

// "JK" or "MotS" in any letter case.
std::optional<GameKind> ParseGame(std::string_view word);

} // namespace gobshelf::cli
