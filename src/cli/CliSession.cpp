#include "cli/CliSession.h"

#include "app/ProgressLine.h"
#include "cli/Cli.h"
#include "platform/Platform.h"
#include "rar/EmbeddedArchiver.h"
#include "text/Text.h"

namespace gobshelf::cli {

ScratchFolder::ScratchFolder()
    : path_(platform::MakeTempFolder({}, "gobshelf-cli-").value_or("")) {}

ScratchFolder::~ScratchFolder() {
    if (!path_.empty()) platform::RemoveTree(path_);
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
    state.ProgressBase = 0.0;
    return state;
}

std::optional<GameKind> ParseGame(std::string_view word) {
    for (GameKind game : kAllGames)
        if (text::IEquals(word, GameLabel(game))) return game;
    return std::nullopt;
}

} // namespace gobshelf::cli
