/*
 * Classifies folder entries by name and keeps a record for each waiting file: its last size, when
 * it last changed, and whether it was handed to a pass. Look updates that record, and TakeReady
 * asks Settling before it marks files as handed.
 */
#include "catalogue/LevelsFolderWatch.h"

#include "catalogue/DownloadImport.h"
#include "text/Text.h"

#include <set>

namespace gobshelf {

bool IsPartialDownloadName(std::string_view name) {
    // The name must be longer than the suffix, so a name that is only ".part" is not a partial
    // download.
    for (std::string_view suffix : {".part", ".crdownload", ".download", ".partial"})
        if (name.size() > suffix.size() &&
            text::IEquals(name.substr(name.size() - suffix.size()), suffix))
            return true;
    return false;
}

bool WaitsToBeFiled(std::string_view name) {
    // Hidden names, the lock file and .listing among them, never wait.
    if (name.empty() || name.front() == '.' || IsPartialDownloadName(name)) return false;
    return text::MatchesPattern(name, "*.go*") || IsDownloadName(name);
}

void LevelsFolderWatch::Look(const std::vector<platform::FolderEntry>& entries,
                             Clock::time_point now) {
    std::set<std::string> present;
    for (const platform::FolderEntry& e : entries) {
        if (e.IsFolder || e.IsSpecial || !WaitsToBeFiled(e.Name)) continue;
        present.insert(e.Name);
        auto [it, added] = files_.try_emplace(e.Name);
        // A file keeps its time and its handed mark while its size stays the same. A new size
        // restarts settling and makes the file due again.
        if (added || it->second.Size != e.Size) it->second = {e.Size, now, false};
    }
    std::erase_if(files_, [&](const auto& entry) { return !present.contains(entry.first); });
}

bool LevelsFolderWatch::Settling(Clock::time_point now) const {
    for (const auto& [name, seen] : files_)
        if (!seen.Handed && now - seen.Changed < kSettleTime) return true;
    return false;
}

bool LevelsFolderWatch::TakeReady(Clock::time_point now) {
    if (Settling(now)) return false;
    bool ready = false;
    for (auto& [name, seen] : files_)
        if (!seen.Handed) {
            seen.Handed = true;
            ready = true;
        }
    return ready;
}

} // namespace gobshelf
