// One Gobshelf at a time in a levels folder: whoever files packages into it, installs from it
// or uninstalls into it holds the lock on its file ".lock-gobshelf" meanwhile. Another program
// (the window and gobshelf-cli, or two of either) waits a few seconds for it, then is refused
// with a sentence. The system lets go of a lock whose holder ends, however it ends.
#pragma once

#include "platform/FileLock.h"

#include <chrono>
#include <optional>
#include <string>

namespace gobshelf {

// Hidden, and named so that no pass takes it for a package ("*.go*") or a download.
inline constexpr char kLevelsLockName[] = ".lock-gobshelf";
inline constexpr std::chrono::milliseconds kLevelsLockWait{5000};

struct LevelsFolderLock {
    std::optional<platform::FileLock> Lock; // none for a levels folder that does not exist
    bool Refused = false;                   // another program held it all the time
    std::string Problem;                    // why, in the player's words
};

LevelsFolderLock LockLevelsFolder(const std::string& levels,
                                  std::chrono::milliseconds wait = kLevelsLockWait);

} // namespace gobshelf
