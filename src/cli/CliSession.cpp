#include "cli/CliSession.h"

#include "app/ProgressLine.h"
#include "cli/Cli.h"
#include "downloads/LibarchiveReader.h"
#include "platform/Platform.h"
#include "rar/EmbeddedArchiver.h"
#include "text/Text.h"

#include <algorithm>
#include <optional>

namespace gobshelf::cli {

namespace {

constexpr std::string_view kScratchPrefix = "gobshelf-cli-";

// The process id in a scratch folder's name: "gobshelf-cli-", the id, "-", digits.
std::optional<int> ScratchOwner(std::string_view name) {
    // kScratchPrefix, the owner's process id, a dash and the six letters or digits that
    // MakeTempFolder adds.
    if (!name.starts_with(kScratchPrefix)) return std::nullopt;
    name.remove_prefix(kScratchPrefix.size());
    const std::size_t dash = name.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > 9 || name.size() != dash + 7)
        return std::nullopt;
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const auto alnum = [&](char c) {
        return digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    };
    const std::string_view id = name.substr(0, dash), unique = name.substr(dash + 1);
    if (!std::all_of(id.begin(), id.end(), digit) ||
        !std::all_of(unique.begin(), unique.end(), alnum))
        return std::nullopt;
    return std::stoi(std::string(id));
}

} // namespace

// The folder's name holds the process id, so the folder of a run that was killed is known by
// its owner being gone, and removed by the next command that makes one.
ScratchFolder::ScratchFolder() {
    const std::string base = platform::TempFolder();
    for (const platform::FolderEntry& e : platform::ListFolder(base)) {
        const auto owner = e.IsFolder ? ScratchOwner(e.Name) : std::nullopt;
        // Best effort: a folder that stays is tried again by the next command.
        if (owner && !platform::ProcessIsRunning(*owner))
            (void)platform::RemoveTree(platform::JoinPath(base, e.Name));
    }
    const std::string prefix =
        std::string(kScratchPrefix) + std::to_string(platform::CurrentProcessId()) + "-";
    path_ = platform::MakeTempFolder({}, prefix).value_or("");
}

ScratchFolder::~ScratchFolder() {
    // Best effort: a leftover folder in the temporary folder harms nothing.
    if (!path_.empty()) (void)platform::RemoveTree(path_);
}

void CliHost::ShowLoading(double start) {
    terminal_.ShowLoading(start);
}
void CliHost::PaintProgress(double fraction, int red, int green, int blue,
                            const std::string& caption) {
    terminal_.PaintProgress(fraction, red, green, blue, caption);
}
void CliHost::HideLoading() {
    terminal_.HideLoading();
}
void CliHost::ProcessPendingEvents() {
    terminal_.ProcessPendingEvents();
}
void CliHost::ShowMessage(const std::string& text, const std::string& title) {
    messages_.push_back(title + ": " + text);
}

void CliHost::PrintMessages(std::ostream& err) const {
    for (const std::string& message : messages_) {
        std::size_t pos = 0;
        while (pos < message.size()) {
            const std::size_t lf = message.find('\n', pos);
            const std::size_t end = lf == std::string::npos ? message.size() : lf;
            WriteBytes(err,
                       TerminalLineText(std::string_view(message).substr(pos, end - pos)) + "\n");
            pos = end + 1;
        }
    }
}

AppState MakeCliState(const CatalogueOptions& paths, const std::string& dataFolder) {
    AppState state;
    state.LevelsFolder = paths.Levels;
    state.JKExePath = paths.JKExe;
    state.MotSExePath = paths.MotSExe;
    state.ProgramFolder = platform::ProgramFolder();
    state.DataFolder = dataFolder;
    state.ArchiverImage = EmbeddedArchiver();
    state.Archives = &downloads::TheArchiveReader();
    state.ProgressBase = 0.0;
    return state;
}

std::optional<GameKind> ParseGame(std::string_view word) {
    for (GameKind game : kAllGames)
        if (text::IEquals(word, GameLabel(game))) return game;
    return std::nullopt;
}

bool LockLevels(std::string_view command, const std::string& levels, LevelsFolderLock& lock,
                std::ostream& err) {
    lock = LockLevelsFolder(levels);
    if (!lock.Refused) return true;
    ReportError(err, std::string(command) + ": " + lock.Problem);
    return false;
}

} // namespace gobshelf::cli
