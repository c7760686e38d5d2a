#include "app/ProgressLine.h"
#include "catalogue/CataloguePass.h"
#include "cli/Cli.h"
#include "cli/CliCatalogue.h"
#include "cli/TerminalHost.h"
#include "core/AppState.h"
#include "platform/Platform.h"
#include "rar/EmbeddedArchiver.h"

#include <filesystem>
#include <random>

namespace gobshelf::cli {

namespace {

// A fresh folder for the archiver's file, removed again on the way out: the program's own
// folder may not be writable.
class ScratchFolder {
public:
    ScratchFolder() {
        std::error_code ec;
        const auto base = std::filesystem::temp_directory_path(ec);
        std::random_device random;
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            const auto candidate = base / ("gobshelf-cli-" + std::to_string(random()));
            if (std::filesystem::create_directory(candidate, ec)) path_ = candidate.string();
        }
    }
    ~ScratchFolder() {
        // Best effort: a leftover folder in the temporary folder harms nothing.
        if (!path_.empty()) (void)platform::RemoveTree(path_);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Progress on the terminal line; messages kept until the progress line is gone, then printed
// one line each, so a list of left files reads as a list.
class RefreshHost : public Host {
public:
    void ShowLoading(double start) override { terminal_.ShowLoading(start); }
    void PaintProgress(double fraction, int red, int green, int blue,
                       const std::string& caption) override {
        terminal_.PaintProgress(fraction, red, green, blue, caption);
    }
    void HideLoading() override { terminal_.HideLoading(); }
    void ProcessPendingEvents() override { terminal_.ProcessPendingEvents(); }
    void ShowMessage(const std::string& text, const std::string& title) override {
        messages_.push_back(title + ": " + text);
    }

    void PrintMessages(std::ostream& err) const {
        for (const std::string& message : messages_) {
            std::size_t pos = 0;
            while (pos < message.size()) {
                const std::size_t lf = message.find('\n', pos);
                const std::size_t end = lf == std::string::npos ? message.size() : lf;
                WriteBytes(err, TerminalLineText(std::string_view(message).substr(pos, end - pos)) +
                                    "\n");
                pos = end + 1;
            }
        }
    }

private:
    TerminalHost terminal_;
    std::vector<std::string> messages_;
};

int RunRefresh(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const auto options = ParseCatalogueOptions("refresh", args, err);
    if (!options) return kExitError;
    const bool levelsExist = platform::FolderExists(options->Levels);
    if (!levelsExist)
        ReportError(err, "refresh: the levels folder " + options->Levels +
                             " does not exist; only the installed episodes were read.");

    ScratchFolder scratch;
    if (scratch.Path().empty()) {
        ReportError(err, "refresh: could not make a temporary folder for the archiver.");
        return kExitError;
    }
    AppState state;
    state.LevelsFolder = options->Levels;
    state.JKExePath = options->JKExe;
    state.MotSExePath = options->MotSExe;
    state.DataFolder = scratch.Path();
    state.ArchiverImage = EmbeddedArchiver();
    state.ProgressBase = 0.0;

    RefreshHost host;
    host.ShowLoading(0.0);
    const CataloguePassReport report = RunCataloguePass(state, host);
    host.HideLoading();
    host.PrintMessages(err);

    PrintCatalogue(out, state.Catalogue);
    PrintInstalledEpisodes(out, state.InstalledEpisodes);
    if (!levelsExist) return kExitError;
    // A catalogue that could not be saved (or a game folder not made) is no success either.
    return report.LeftFiles.empty() && report.Problems.empty() ? kExitOk : kExitSomeFailed;
}

} // namespace

const CliCommand kRefreshCommand{
    "refresh",
    "file dropped packages away and bring .listing up to date",
    "Usage: gobshelf-cli refresh --levels DIR [--jk EXE] [--mots EXE]\n"
    "\n"
    "Runs the whole catalogue pass on the levels folder DIR, as the desktop program does at\n"
    "its start: GOB and GOO files dropped into DIR are packed into archives under DIR/JK,\n"
    "DIR/JK/Mods, DIR/MotS or DIR/MotS/Mods and deleted once their archive holds them;\n"
    "DIR/.listing is merged, sorted and rewritten; archives it does not name are unpacked and\n"
    "filed again. EXE are the games' executables (JK.EXE, JKM.EXE), whose Episode folders are\n"
    "read for the installed episodes.\n"
    "\n"
    "Then prints the catalogue, one line per entry in list order, Jedi Knight's first:\n"
    "  GAME<TAB>KIND<TAB>ARCHIVENAME<TAB>EPISODENAME<TAB>LEVELTYPE\n"
    "and one line per installed episode:\n"
    "  INSTALLED<TAB>GAME<TAB>FILENAME<TAB>EPISODENAME\n"
    "GAME is JK or MotS; KIND is mod, single, multi or none. Files that could not be filed\n"
    "stay where they are and are reported on standard error, with the reason.\n"
    "Control characters in names and titles are shown as \\xHH (ESC as \\x1b, a line feed as\n"
    "\\x0a, a tab as \\x09), and a backslash followed by x and two hex digits as \\x5c, so each\n"
    "entry keeps to one line; every other byte is printed as stored.\n"
    "\n"
    "Exit status: 0; 1 when some file was left in place or the catalogue could not be\n"
    "brought up to date (.listing or a folder could not be written); 2 when DIR does not\n"
    "exist or the arguments are wrong.\n",
    RunRefresh,
    true,
};

} // namespace gobshelf::cli
