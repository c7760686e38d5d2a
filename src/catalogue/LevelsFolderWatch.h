// What the window's watch on the levels folder decides, without the window: which files lying
// there wait to be filed (packages and downloads; never a browser's partial download, which is
// left until it is renamed), and when they have settled: not grown or shrunk for kSettleTime.
// Files once handed to a pass are not handed again unless they change, so a file the pass left
// (a damaged download) does not start pass after pass.
#pragma once

#include "platform/Platform.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace gobshelf {

inline constexpr std::chrono::milliseconds kSettleTime{2000};

// A browser's download in progress: ".part", ".crdownload", ".download", ".partial".
bool IsPartialDownloadName(std::string_view name);
// A package or download a pass would file: "*.go*", ".zip", ".7z", ".rar", in any case.
bool WaitsToBeFiled(std::string_view name);

class LevelsFolderWatch {
public:
    using Clock = std::chrono::steady_clock;

    // Takes in what the folder holds now (its own entries, with sizes).
    void Look(const std::vector<platform::FolderEntry>& entries, Clock::time_point now);
    // Whether a file waiting to be filed changed less than kSettleTime ago.
    bool Settling(Clock::time_point now) const;
    // True when files wait that have settled and no file is still settling; they then count
    // as handed to the pass the caller starts.
    bool TakeReady(Clock::time_point now);
    // Forgets everything (another levels folder).
    void Reset() { files_.clear(); }

private:
    struct Seen {
        std::uint64_t Size = 0;
        Clock::time_point Changed;
        bool Handed = false;
    };
    std::map<std::string, Seen> files_;
};

} // namespace gobshelf
