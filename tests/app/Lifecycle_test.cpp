#include "app/Lifecycle.h"

#include "platform/Platform.h"
#include "support/GameInstalls.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace gobshelf {
namespace {

using platform::FileExists;
using support::ReadFileBytes;
using support::TempDir;

struct Paint {
    double Fraction;
    int Red, Green, Blue;
    std::string Caption;
};

// Records what the core asked the loading window to show.
class RecordingHost : public Host {
public:
    std::vector<std::string> Calls; // "show", "paint", "hide", "message"
    std::vector<Paint> Paints;
    std::vector<std::string> Messages;
    bool LoadingOpen = false;

    void ShowLoading(double start) override {
        EXPECT_EQ(start, 0);
        Calls.push_back("show");
        LoadingOpen = true;
    }
    void PaintProgress(double fraction, int red, int green, int blue,
                       const std::string& caption) override {
        EXPECT_TRUE(LoadingOpen);
        Calls.push_back("paint");
        Paints.push_back({fraction, red, green, blue, caption});
    }
    void HideLoading() override {
        Calls.push_back("hide");
        LoadingOpen = false;
    }
    void ProcessPendingEvents() override {}
    void ShowMessage(const std::string& text, const std::string&) override {
        Calls.push_back("message");
        Messages.push_back(text);
    }
};

// The caption's prefix followed by at least one decimal digit and nothing else.
bool CaptionIs(const std::string& caption, const std::string& prefix) {
    if (caption.rfind(prefix, 0) != 0 || caption.size() == prefix.size()) return false;
    return caption.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
}

StartupInputs Inputs(const std::string& programFolder, const std::string& userFolder) {
    // The first start looks for the games in places that hold none.
    return {programFolder,
            userFolder,
            {"abc", " Gob ", " display "},
            {1600, 900},
            InstallSearchPlaces{}};
}

constexpr char kIdentity[] = "abcGobdisplay";

std::string SettingsName() {
    AppState state;
    ComputeSettingsIdentity(state, Inputs("", "").Texts);
    return "config." + state.SettingsSuffix;
}

TEST(StartUp, PaintsSixteenStepsThenReadsTheSettings) {
    TempDir program;
    program.WriteFile(SettingsName(),
                      "/none/JK.EXE\r\n\r\n\r\n" + std::string("\x10\x0e\x80\xab", 4));
    AppState state;
    state.LevelsFolder = "left over";
    state.DetailsPlacement = {1, 2, 3, 4};
    state.Catalogue[0].push_back({"1.x.rar", "x", 1});
    RecordingHost host;
    DebugMarker marker;

    StartUp(state, host, marker, Inputs(program.Path(), program.Join("user")));

    EXPECT_EQ(state.ProgramFolder, program.Path());
    EXPECT_EQ(state.DataFolder, program.Path());
    EXPECT_EQ(state.IdentityText, kIdentity);
    EXPECT_TRUE(FileExists(program.Join("debug")));
    EXPECT_EQ(ReadFileBytes(program.Join("debug")), "");

    ASSERT_EQ(host.Paints.size(), 16u);
    EXPECT_EQ(host.Calls.front(), "show");
    EXPECT_EQ(host.Calls.back(), "hide");
    int checksum = 0;
    for (char c : std::string(kIdentity))
        checksum += static_cast<unsigned char>(c);
    checksum += kIdentity[0];
    for (std::size_t k = 0; k < host.Paints.size(); ++k) {
        const Paint& p = host.Paints[k];
        EXPECT_DOUBLE_EQ(p.Fraction, (k + 1) / 100.0);
        EXPECT_TRUE(CaptionIs(p.Caption, "Loading...")) << p.Caption;
        EXPECT_EQ(p.Red, checksum % 255);
        EXPECT_GE(p.Green, 0);
        EXPECT_LE(p.Green, 127);
        EXPECT_EQ(p.Blue, static_cast<int>(sizeof kIdentity) % 255); // length + 1
    }
    EXPECT_DOUBLE_EQ(state.ProgressBase, 0.16);

    // The settings replace what was there; what the file does not hold is reset.
    EXPECT_EQ(state.JKExePath, "/none/JK.EXE");
    EXPECT_EQ(state.MotSExePath, "");
    EXPECT_EQ(state.LevelsFolder, "");
    EXPECT_EQ(state.MainPlacement, (Placement{100, 49, 800, 601}));
    EXPECT_EQ(state.DetailsPlacement, Placement{});
    EXPECT_TRUE(state.Catalogue[0].empty());
    EXPECT_EQ(state.EngineLimitFlags, (std::array<bool, 2>{false, false}));
}

TEST(StartUp, ExaminesExecutablesNamedInTheSettings) {
    TempDir program;
    const std::string motsExe = program.WriteFile("JKM.EXE", std::string(2000, 'x'));
    program.WriteFile(SettingsName(), "\r\n" + motsExe + "\r\n\r\n");
    AppState state;
    RecordingHost host;
    DebugMarker marker;
    StartUp(state, host, marker, Inputs(program.Path(), program.Join("user")));
    EXPECT_EQ(state.EngineLimitFlags, (std::array<bool, 2>{false, true}));
}

// The mod folder a run killed while its game played left behind goes at the next start.
TEST(StartUp, RemovesTheModFolderAKilledRunLeft) {
    TempDir program;
    program.WriteFile("mod/1-weapons.gob", "left over");
    program.WriteFile("mod/cog/weap_crossbow.cog", "left over");
    AppState state;
    RecordingHost host;
    DebugMarker marker;
    StartUp(state, host, marker, Inputs(program.Path(), program.Join("user")));
    EXPECT_FALSE(std::filesystem::exists(program.Join("mod")));
}

// The first start (no settings file yet) fills the empty game paths with what it finds and says
// so; a start with settings leaves the player's paths alone, even empty ones.
TEST(StartUp, FirstStartFillsTheGamePathsFromTheGamesFound) {
    TempDir program;
    const std::string steam = program.Join("home/.local/share/Steam");
    const std::string jk = support::WriteSteamGame(program, "home/.local/share/Steam", GameKind::JK,
                                                   "Star Wars Jedi Knight", "JediKnight.exe");
    const std::string mots =
        support::WriteSteamGame(program, "home/.local/share/Steam", GameKind::MotS,
                                "Jedi Knight Mysteries of the Sith", "JediKnightM.exe");
    StartupInputs inputs = Inputs(program.Path(), program.Join("user"));
    inputs.GamePlaces->SteamFolders = {steam};

    AppState state;
    RecordingHost host;
    DebugMarker marker;
    StartUp(state, host, marker, inputs);
    EXPECT_EQ(state.JKExePath, jk);
    EXPECT_EQ(state.MotSExePath, mots);
    const bool told = std::any_of(host.Paints.begin(), host.Paints.end(), [](const Paint& p) {
        return p.Caption == "Found Jedi Knight (Steam) and Mysteries of the Sith (Steam)";
    });
    EXPECT_TRUE(told);
    marker.Close();

    // Once the settings are kept, a path the player has set stays, and an empty one too.
    state.JKExePath = program.Join("mine/JK.EXE");
    state.MotSExePath.clear();
    ASSERT_TRUE(WriteSettings(state, {1600, 900}));
    AppState again;
    DebugMarker marker2;
    StartUp(again, host, marker2, inputs);
    EXPECT_EQ(again.JKExePath, program.Join("mine/JK.EXE"));
    EXPECT_EQ(again.MotSExePath, "");
}

// The refresh button's work: the executables looked at again and the pass run; nothing at all
// while another operation runs.
TEST(RefreshLists, LooksAgainUnlessAnotherOperationRuns) {
    TempDir dir;
    AppState state;
    state.DataFolder = dir.Path();
    state.LevelsFolder = dir.Join("levels");
    std::filesystem::create_directories(state.LevelsFolder);
    state.MotSExePath = dir.WriteFile("JKM.EXE", std::string(2000, 'x'));
    RecordingHost host;
    host.ShowLoading(0);
    state.Busy = true;
    EXPECT_TRUE(RefreshLists(state, host).Refused);
    EXPECT_EQ(state.EngineLimitFlags, (std::array<bool, 2>{false, false}));
    EXPECT_FALSE(platform::FolderExists(dir.Join("levels/JK")));

    state.Busy = false;
    EXPECT_FALSE(RefreshLists(state, host).Refused);
    EXPECT_EQ(state.EngineLimitFlags, (std::array<bool, 2>{false, true}));
    EXPECT_TRUE(platform::FolderExists(dir.Join("levels/JK")));
    EXPECT_FALSE(state.Busy);
}

TEST(ShutDown, ClearsWritesTheSettingsAndRemovesTheMarker) {
    TempDir program;
    AppState state;
    RecordingHost host;
    DebugMarker marker;
    StartUp(state, host, marker, Inputs(program.Path(), program.Join("user")));
    state.LevelsFolder = "/levels";
    state.MainPlacement = {100, 50, 800, 600};
    host = RecordingHost{};

    EXPECT_TRUE(ShutDown(state, host, marker, {1600, 900}));

    ASSERT_EQ(host.Paints.size(), 17u);
    EXPECT_EQ(host.Calls.front(), "show");
    EXPECT_EQ(host.Calls.back(), "hide");
    const int green = host.Paints[0].Green;
    const int blue = host.Paints[0].Blue;
    for (std::size_t k = 0; k < host.Paints.size(); ++k) {
        const Paint& p = host.Paints[k];
        EXPECT_DOUBLE_EQ(p.Fraction, k / 17.0);
        EXPECT_TRUE(CaptionIs(p.Caption, "Clearing...")) << p.Caption;
        EXPECT_GE(p.Red, 0);
        EXPECT_LT(p.Red, 255);
        EXPECT_EQ(p.Green, green);
        EXPECT_EQ(p.Blue, blue);
    }
    EXPECT_GE(green, 0);
    EXPECT_LE(green, 256);
    EXPECT_GE(blue, 0);
    EXPECT_LE(blue, 256);

    EXPECT_EQ(ReadFileBytes(program.Join(SettingsName())),
              "\r\n\r\n/levels\r\n" + std::string("\x10\x0e\x80\xab\0\0\0\0", 8));
    EXPECT_FALSE(FileExists(program.Join("debug")));
    EXPECT_TRUE(host.Messages.empty());
}

TEST(ShutDown, KeepsAMarkerThatIsNoLongerEmpty) {
    TempDir program;
    AppState state;
    RecordingHost host;
    DebugMarker marker;
    StartUp(state, host, marker, Inputs(program.Path(), program.Join("user")));
    program.WriteFile("debug", "written by someone else");
    ShutDown(state, host, marker, {1600, 900});
    EXPECT_EQ(ReadFileBytes(program.Join("debug")), "written by someone else");
}

TEST(StartUp, UsesTheUserDataFolderWhenTheProgramFolderCannotBeWritten) {
    TempDir root;
    // A program folder that cannot be written to: here one that does not exist, since
    // permission bits do not stop every user (root) from writing.
    const std::string program = root.Join("read-only");
    const std::string user = root.Join("user/gobshelf");
    AppState state;
    RecordingHost host;
    DebugMarker marker;
    StartUp(state, host, marker, Inputs(program, user));
    EXPECT_EQ(state.ProgramFolder, program);
    EXPECT_EQ(state.DataFolder, user);
    EXPECT_TRUE(FileExists(root.Join("user/gobshelf/debug")));
    EXPECT_TRUE(ShutDown(state, host, marker, {1600, 900}));
    EXPECT_TRUE(FileExists(root.Join("user/gobshelf/" + SettingsName())));
    EXPECT_FALSE(FileExists(root.Join("user/gobshelf/debug")));
}

TEST(ShutDown, TellsThePlayerWhenTheSettingsCannotBeSaved) {
    TempDir root;
    root.WriteFile("blocker", "a file where the user data folder should be");
    AppState state;
    RecordingHost host;
    DebugMarker marker;
    StartUp(state, host, marker, Inputs(root.Join("read-only"), root.Join("blocker/gobshelf")));
    EXPECT_EQ(state.DataFolder, "");
    EXPECT_EQ(marker.Path(), "");
    EXPECT_FALSE(ShutDown(state, host, marker, {1600, 900}));
    ASSERT_EQ(host.Messages.size(), 1u);
    EXPECT_NE(host.Messages[0].find("could not save its settings"), std::string::npos);
}

#ifndef _WIN32
// Installed from a package, the program lies below /usr: its settings and archiver go into the
// user data folder even for root, who may write there.
TEST(ChooseDataFolder, AProgramInstalledBelowUsrKeepsItsFilesPerUser) {
    for (const auto& [folder, system] :
         std::vector<std::pair<std::string, bool>>{{"/usr", true},
                                                   {"/usr/bin", true},
                                                   {"/usr/local/games/gobshelf", true},
                                                   {"/usrbin", false},
                                                   {"/opt/gobshelf", false},
                                                   {"/home/player/usr/bin", false}})
        EXPECT_EQ(platform::IsSystemProgramFolder(folder), system) << folder;

    TempDir root;
    const std::string user = root.Join("user/gobshelf");
    // A writable program folder elsewhere is used, whatever it is called.
    std::filesystem::create_directories(root.Join("usr/bin"));
    EXPECT_EQ(ChooseDataFolder(root.Join("usr/bin"), user), root.Join("usr/bin"));
    if (!platform::IsFolderWritable("/usr/bin"))
        GTEST_SKIP() << "only root may write into /usr/bin, which is what this test is about";
    EXPECT_EQ(ChooseDataFolder("/usr/bin", user), user);
    EXPECT_TRUE(platform::FolderExists(user));
}

// Without a home folder the user data folder lies in the shared temporary folder, where anyone
// may have made it first. A fresh one is made for the user alone; one that is not the user's
// own is refused before anything is kept in it, and the player is told why.
TEST(StartUp, AUserDataFolderInASharedPlaceMustBeTheUsersOwn) {
    TempDir root;
    const std::string shared = root.Join("tmp");
    std::filesystem::create_directories(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const std::string program = root.Join("read-only"); // missing, so it cannot be written

    {
        const std::string fresh = platform::JoinPath(shared, "gobshelf-fresh");
        AppState state;
        RecordingHost host;
        DebugMarker marker;
        StartUp(state, host, marker, Inputs(program, fresh));
        EXPECT_EQ(state.DataFolder, fresh);
        EXPECT_TRUE(host.Messages.empty());
        struct stat st {};
        ASSERT_EQ(::lstat(fresh.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        EXPECT_TRUE(ShutDown(state, host, marker, {1600, 900}));
    }

    struct Case {
        const char* What;
        std::function<bool(const std::string&)> Make;
        const char* Why;
        bool RootOnly = false; // only root can give a folder away
    };
    const std::vector<Case> cases = {
        {"open to every user",
         [](const std::string& folder) {
             return ::mkdir(folder.c_str(), 0700) == 0 && ::chmod(folder.c_str(), 0777) == 0;
         },
         "other users may write into it"},
        {"another user's",
         [](const std::string& folder) {
             // nobody, on Debian
             return ::mkdir(folder.c_str(), 0700) == 0 &&
                    ::chown(folder.c_str(), 65534, 65534) == 0;
         },
         "it belongs to another user", true},
        {"a link to a folder of the user's",
         [&](const std::string& folder) {
             std::filesystem::create_directories(root.Join("mine"));
             return ::symlink(root.Join("mine").c_str(), folder.c_str()) == 0;
         },
         "it is a link"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string folder = platform::JoinPath(shared, "gobshelf-" + std::to_string(++n));
        if (c.RootOnly && ::getuid() != 0) continue;
        ASSERT_TRUE(c.Make(folder));
        AppState state;
        RecordingHost host;
        DebugMarker marker;
        StartUp(state, host, marker, Inputs(program, folder));
        EXPECT_EQ(state.DataFolder, "");
        EXPECT_EQ(marker.Path(), "");
        ASSERT_FALSE(host.Messages.empty());
        EXPECT_NE(host.Messages[0].find(folder), std::string::npos) << host.Messages[0];
        EXPECT_NE(host.Messages[0].find(c.Why), std::string::npos) << host.Messages[0];
        EXPECT_FALSE(ShutDown(state, host, marker, {1600, 900}));
        EXPECT_TRUE(std::filesystem::is_empty(folder)); // through the link, too
    }
}
#endif

} // namespace
} // namespace gobshelf
