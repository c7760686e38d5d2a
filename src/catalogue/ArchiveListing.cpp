/*
 * Runs the archiver's "l" command, parses its tab-separated listing, and answers whether a listing
 * holds a given name at a given size. ListArchive handles host events while the archiver runs and
 * gives nothing on a non-zero exit. HoldsStoredFile also tries the name's display UTF-8 spelling.
 */
#include "catalogue/ArchiveListing.h"

#include "text/Text.h"

#include "catalogue/ArchiverTool.h"
#include "platform/Process.h"

#include <algorithm>
#include <charconv>

namespace gobshelf {

std::vector<ArchivedFile> ParseArchiveListing(std::string_view output) {
    std::vector<ArchivedFile> entries;
    std::size_t pos = 0;
    while (pos < output.size()) {
        const std::size_t lf = output.find('\n', pos);
        std::string_view line =
            output.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf - pos);
        pos = lf == std::string_view::npos ? output.size() : lf + 1;
        // Strips a trailing CR, so CR LF listings parse like LF ones.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::size_t tab = line.find('\t');
        // A line without a tab, or with nothing before its tab, has no size and is skipped.
        if (tab == std::string_view::npos || tab == 0) continue;
        ArchivedFile f;
        const auto [end, ec] = std::from_chars(line.data(), line.data() + tab, f.Size);
        // from_chars must consume the whole size field, so "12a\tX" is skipped, and so is a size
        // too large for 64 bits (result_out_of_range).
        if (ec != std::errc() || end != line.data() + tab) continue;
        // The name is everything after the first tab, so a name holding tabs keeps them.
        f.Name = std::string(line.substr(tab + 1));
        entries.push_back(std::move(f));
    }
    return entries;
}

std::optional<std::vector<ArchivedFile>> ListArchive(const AppState& state, Host& host,
                                                     const std::string& archivePath) {
    platform::ProcessOptions options;
    options.Output = platform::Stream::Capture;
    // Host events are processed while the archiver runs, instead of blocking until it exits.
    options.WhileWaiting = [&host] { host.ProcessPendingEvents(); };
    const platform::ProcessResult run =
        platform::RunProcess({ArchiverPath(state), "l", archivePath}, options);
    // A non-zero exit code gives nothing, even when some output was captured.
    if (run.ExitCode != 0) return std::nullopt;
    return ParseArchiveListing(run.Output);
}

bool HoldsFile(const std::vector<ArchivedFile>& entries, std::string_view name,
               std::uint64_t size) {
    // Name and size must both match; a same-named entry of another size does not count.
    return std::any_of(entries.begin(), entries.end(),
                       [&](const ArchivedFile& f) { return f.Name == name && f.Size == size; });
}

bool HoldsStoredFile(const std::vector<ArchivedFile>& entries, std::string_view name,
                     std::uint64_t size) {
    // The raw name is tried first, then its UTF-8 display reading.
    return HoldsFile(entries, name, size) || HoldsFile(entries, text::ToDisplayUtf8(name), size);
}

} // namespace gobshelf
