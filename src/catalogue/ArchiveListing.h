// What an archive holds, as the archiver lists it ("l" command: one line per file entry, the
// unpacked size in decimal, a tab, the name as stored). Used to make sure an archive really
// holds a container before the container is deleted.
#pragma once

#include "core/AppState.h"
#include "core/Host.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gobshelf {

struct ArchivedFile {
    std::string Name;
    std::uint64_t Size = 0;
    bool operator==(const ArchivedFile&) const = default;
};

// The entries of the archiver's listing output; lines that do not have the form are skipped.
std::vector<ArchivedFile> ParseArchiveListing(std::string_view output);

// Runs the (already written) archiver on the archive. Nothing when it fails.
[[nodiscard]] std::optional<std::vector<ArchivedFile>>
ListArchive(const AppState& state, Host& host, const std::string& archivePath);

bool HoldsFile(const std::vector<ArchivedFile>& entries, std::string_view name, std::uint64_t size);
// The same for a file the archiver stored under its own name: an archiver stores a name that is
// no UTF-8 as its Windows-1252 reading in UTF-8, so either spelling counts.
bool HoldsStoredFile(const std::vector<ArchivedFile>& entries, std::string_view name,
                     std::uint64_t size);

} // namespace gobshelf
