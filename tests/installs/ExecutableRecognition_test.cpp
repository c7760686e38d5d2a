// Which files count as a game's program: the CD release's bytes, today's releases by their name
// beside the game's resources, a wrapper standing for the program beside it, OpenJKDF2 with
// the game's data; and what does not.
#include "installs/ExecutableRecognition.h"

#include "support/GameInstalls.h"
#include "support/RecordingWine.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace gobshelf {
namespace {

using support::TempDir;
using support::WriteGameFolder;

TEST(ExecutableRecognition, WhatCountsAsTheGamesProgram) {
    TempDir root;
    // An empty description means the path must not be recognised. program is set only when a
    // wrapper gives way to the program beside it.
    struct Case {
        const char* name;
        std::string path;
        GameKind game;
        std::string description;  // empty: not recognised
        std::string program = {}; // the program taken, when not path itself
    };
    // The CD release is told by its bytes, with no resources written beside it.
    const std::string cd = root.WriteFile("cd/JK.EXE", support::FakeWindowsProgram());
    const std::string steam = support::WriteSteamGame(root, "lib", GameKind::JK,
                                                      "Star Wars Jedi Knight", "JediKnight.exe");
    // The last argument false writes the folder without the game's resources.
    const std::string noResources =
        WriteGameFolder(root, "bare", GameKind::JK, "JediKnight.exe", false);
    support::WriteGameResources(root, "text", GameKind::JK);
    // Resources are present, but the file named JK.EXE is plain text.
    const std::string text = root.WriteFile("text/JK.EXE", "this is not a program\r\n");
    const std::string gog = WriteGameFolder(root, "gog", GameKind::JK, "JK.EXE");
    // JKStart.exe sits in the GOG folder, next to its JK.EXE.
    const std::string wrapper = root.WriteFile("gog/JKStart.exe", support::FakePeProgram());
    const std::string lonelyWrapper =
        root.WriteFile("wrapper/JKMStart.exe", support::FakePeProgram());
    const std::string mots = WriteGameFolder(root, "mots", GameKind::MotS, "JediKnightM.exe");
    // The literal is split because "\x7fELF" would read the E and F as more hex digits of the
    // escape.
    const std::string engine = root.WriteFile("mots/openjkdf2", "\x7f"
                                                                "ELF");
    const std::string otherName = WriteGameFolder(root, "other", GameKind::JK, "Setup.exe");

    const std::vector<Case> cases = {
        {"the CD release's bytes", cd, GameKind::JK, "Jedi Knight, CD release"},
        {"Steam's program beside the resources", steam, GameKind::JK, "Jedi Knight, Steam release"},
        {"the same without the resources", noResources, GameKind::JK, ""},
        {"a text file named JK.EXE", text, GameKind::JK, ""},
        {"GOG's program", gog, GameKind::JK, "Jedi Knight, GOG release"},
        {"GOG's wrapper", wrapper, GameKind::JK, "Jedi Knight, GOG release", gog},
        {"a wrapper with no program beside it", lonelyWrapper, GameKind::MotS, ""},
        {"Steam's Mysteries of the Sith", mots, GameKind::MotS, "Mysteries of the Sith"},
        {"the other game's program", mots, GameKind::JK, ""},
        {"OpenJKDF2 beside the game's data", engine, GameKind::MotS,
         "Mysteries of the Sith under OpenJKDF2"},
        {"OpenJKDF2 without Jedi Knight's data", engine, GameKind::JK, ""},
        {"a program of another name", otherName, GameKind::JK, ""},
        {"nothing there", root.Join("none/JK.EXE"), GameKind::JK, ""},
    };
    // Each path is checked against the game the case names. The same Mysteries of the Sith program
    // and engine are also checked as Jedi Knight, where neither is recognised.
    for (const Case& c : cases) {
        const auto found = RecogniseGameProgram(c.path, c.game);
        if (c.description.empty()) {
            EXPECT_FALSE(found) << c.name;
            continue;
        }
        ASSERT_TRUE(found) << c.name;
        EXPECT_EQ(found->Description(), c.description) << c.name;
        // Executable is the path itself, or for a wrapper the program beside it. ReplacedWrapper
        // is filled exactly when a wrapper was replaced.
        EXPECT_EQ(found->Executable, c.program.empty() ? c.path : c.program) << c.name;
        EXPECT_EQ(found->ReplacedWrapper.empty(), c.program.empty()) << c.name;
    }
}

} // namespace
} // namespace gobshelf
