// Running the built archiver and the independent readers from tests, and the file helpers
// those tests share.
#pragma once

#include "support/RunTool.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gobshelf::support {

// Runs the archiver under test with these arguments.
ToolRun RunRar(const std::vector<std::string>& args, const RunOptions& options = {});
inline ToolRun RunRarIn(const std::string& folder, const std::vector<std::string>& args) {
    return RunRar(args, RunOptions{.WorkingFolder = folder, .Path = {}, .FileSizeLimit = 0});
}

bool ToolInstalled(const std::string& name);

// Whether unar, lsar and bsdtar, the readers the archiver's results are checked with and the
// helper it reads some archives through, exist for this system (see kNoUnar).
#ifdef _WIN32
inline constexpr bool kUnarOnThisSystem = false;
#else
inline constexpr bool kUnarOnThisSystem = true;
#endif

// Fast pseudo-random bytes (the same for the same seed).
void WriteRandomFile(const std::string& path, std::uint64_t size, std::uint64_t seed);
bool SameContents(const std::string& a, const std::string& b);
std::string Sha256(const std::string& path);
void CopyFile(const std::string& from, const std::string& to);

// Every entry below folder (files, links and folders), as paths relative to it, sorted.
std::vector<std::string> TreeOf(const std::string& folder);

std::string RarFixture(const std::string& name);

struct ManifestEntry {
    std::string Archive, Entry, Sha256;
    std::uint64_t Size = 0;
};
std::vector<ManifestEntry> Manifest();

} // namespace gobshelf::support
