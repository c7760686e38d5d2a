/*
 * Takes the levels folder's lock file, waiting up to wait, and turns a refusal into a sentence for
 * the player.
 */
#include "catalogue/LevelsFolderLock.h"

#include "platform/Platform.h"

namespace gobshelf {

LevelsFolderLock LockLevelsFolder(const std::string& levels, std::chrono::milliseconds wait) {
    LevelsFolderLock result;
    // An empty or missing folder gives no lock and no refusal, so the caller goes on without a
    // lock.
    if (levels.empty() || !platform::FolderExists(levels)) return result;
    result.Lock = platform::FileLock::Acquire(platform::JoinPath(levels, kLevelsLockName), wait);
    if (!result.Lock) {
        result.Refused = true;
        result.Problem = "Another Gobshelf is working in the levels folder " + levels +
                         " (or its lock file cannot be made there), so nothing was done. Try "
                         "again when it has finished.";
    }
    return result;
}

} // namespace gobshelf
