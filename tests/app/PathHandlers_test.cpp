/*
 * Tests executable browsing. ExecutableDialogRequest builds a game's open-file request from its
 * stored path. RefusalTitle cuts a path down to its last separator and name. BrowseGameExecutable
 * repeats the dialog until a file passes or the user gives up. ScriptedDialogs stands in for
 * PathDialogs: it answers each call from a queue and records the requests and retry prompts, so
 * the tests can check both AppState and the dialogs that were shown.
 */
#include "app/PathHandlers.h"
#include "platform/Platform.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <deque>

namespace gobshelf {
namespace {

using support::TempDir;

// Builds a 300-byte file image for one game. Only the eight bytes at offset 256 differ between the
// two games, so the handler's acceptance or refusal of a file rests on its content, not its name.
std::string FakeExe(GameKind game) {
    std::string bytes(300, '\xCC');
    bytes.replace(0, 8, std::string("\x4D\x5A\x90\x00\x03\x00\x00\x00", 8));
    bytes.replace(256, 8,
                  game == GameKind::JK ? std::string("\x00\x00\x4F\x00\x04\x01\x00\x00", 8)
                                       : std::string("\x00\x40\x60\x00\xF0\x00\x00\x00", 8));
    return bytes;
}

// Answers the dialogs from scripts and records what they were asked.
class ScriptedDialogs : public PathDialogs {
public:
    // Each dialog call consumes the front of its queue in order, so a script needs one entry for
    // every call the test expects.
    std::string OpenFile(const OpenFileRequest& request) override {
        Requests.push_back(request);
        return Pop(Files);
    }
    std::string ChooseFolder() override { return Pop(Folders); }
    bool AskRetry(const std::string& text, const std::string& title) override {
        Messages.push_back({text, title});
        const bool retry = Answers.front();
        Answers.pop_front();
        return retry;
    }

    std::deque<std::string> Files, Folders;
    std::deque<bool> Answers; // true: Retry
    std::vector<OpenFileRequest> Requests;
    std::vector<std::pair<std::string, std::string>> Messages;

private:
    static std::string Pop(std::deque<std::string>& q) {
        std::string s = q.front();
        q.pop_front();
        return s;
    }
};

TEST(BrowseGameExecutable, DialogsAskForTheGamesExecutableFromItsPath) {
    AppState state;
    state.JKExePath = "/old/JK.EXE";
    EXPECT_EQ(
        ExecutableDialogRequest(state, GameKind::JK),
        (OpenFileRequest{
            "Find JK.EXE", "/old/JK.EXE", {{"JK.EXE", "JK.EXE"}, {"All Files", "*.*"}}, false}));
    EXPECT_EQ(ExecutableDialogRequest(state, GameKind::MotS),
              (OpenFileRequest{
                  "Find JKM.EXE", "", {{"JKM.EXE", "JKM.EXE"}, {"All Files", "*.*"}}, true}));
    // The title keeps the last separator, of either kind, along with the name after it. With no
    // separator it keeps the whole name.
    EXPECT_EQ(RefusalTitle("C:\\Games\\Setup.exe"), "\\Setup.exe");
    EXPECT_EQ(RefusalTitle("/games/SETUP.EXE"), "/SETUP.EXE");
    EXPECT_EQ(RefusalTitle("SETUP.EXE"), "SETUP.EXE");
}

TEST(BrowseGameExecutable, RefusedFileAsksAgainThenTakesTheRealOne) {
    TempDir dir;
    const std::string setup = dir.WriteFile("SETUP.EXE", FakeExe(GameKind::MotS));
    const std::string jk = dir.WriteFile("game/JK.EXE", FakeExe(GameKind::JK));
    AppState state;
    state.JKExePath = "/old/JK.EXE";
    ScriptedDialogs dialogs;
    // The first file carries the MotS image and is refused. The single true answer asks for a
    // retry, and the second file is accepted.
    dialogs.Files = {setup, jk};
    dialogs.Answers = {true};

    EXPECT_TRUE(BrowseGameExecutable(state, GameKind::JK, dialogs));
    EXPECT_EQ(state.JKExePath, jk);
    EXPECT_TRUE(state.EngineLimitFlags[0]); // examined: too short for the 640 code
    EXPECT_FALSE(state.EngineLimitFlags[1]);
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_EQ(dialogs.Messages[0].first, "That didn't look like JK.EXE");
    // The expected title uses the platform's separator because the temporary path is built with
    // it.
    EXPECT_EQ(dialogs.Messages[0].second, std::string(1, platform::Separator()) + "SETUP.EXE");
    ASSERT_EQ(dialogs.Requests.size(), 2u);
    EXPECT_EQ(dialogs.Requests[1].StartPath, "/old/JK.EXE"); // Retry starts from the old path
}

TEST(BrowseGameExecutable, CancelMissingAndRefusedChangeNothing) {
    TempDir dir;
    const std::string jk = dir.WriteFile("JK.EXE", FakeExe(GameKind::JK));
    struct Case {
        const char* what;
        std::deque<std::string> files;
        std::deque<bool> answers;
        std::size_t messages;
    } cases[] = {
        {"cancelled dialog", {""}, {}, 0},
        {"name of no file", {dir.Join("nothing.exe")}, {}, 0},
        {"a folder", {dir.Path()}, {}, 0},
        {"JK.EXE in the Mysteries dialog, then Cancel", {jk}, {false}, 1},
    };
    for (const Case& c : cases) {
        AppState state;
        state.MotSExePath = "/old/JKM.EXE";
        ScriptedDialogs dialogs;
        dialogs.Files = c.files;
        dialogs.Answers = c.answers;
        EXPECT_FALSE(BrowseGameExecutable(state, GameKind::MotS, dialogs)) << c.what;
        EXPECT_EQ(state.MotSExePath, "/old/JKM.EXE") << c.what;
        EXPECT_FALSE(state.EngineLimitFlags[1]) << c.what;
        EXPECT_EQ(dialogs.Messages.size(), c.messages) << c.what;
        if (c.messages == 1) {
            EXPECT_EQ(dialogs.Messages[0].first, "That didn't look like JKM.EXE");
        }
    }
}

} // namespace
} // namespace gobshelf
