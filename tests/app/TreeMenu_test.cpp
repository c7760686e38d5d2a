// The trees' context menus: the stored package behind a node and the folder "Show in folder"
// opens, for every kind of node, with stale keys and missing folders.
#include "app/TreeMenu.h"

#include "support/TempDir.h"

#include "support/TreeNodes.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace gobshelf {
namespace {

using support::Node;

namespace fs = std::filesystem;
using support::TempDir;

// Fixture: a levels folder with JK/Mods and MotS but no MotS/Mods, a JK executable with an Episode
// folder beside it, no MotS executable, and catalogues holding two JK packages and one MotS
// package.
struct Shelf {
    TempDir dir;
    AppState state;
    Shelf() {
        state.LevelsFolder = dir.Join("levels");
        fs::create_directories(dir.Join("levels/JK/Mods"));
        fs::create_directories(dir.Join("levels/MotS"));
        state.JKExePath = dir.WriteFile("games/jk/JK.EXE", "MZ");
        fs::create_directories(dir.Join("games/jk/Episode"));
        state.Catalogue[GameIndex(GameKind::JK)] = {{"1.Escape.rar", "Escape", 1},
                                                    {"Mods\\mymod.rar", "My Mod", 128}};
        state.Catalogue[GameIndex(GameKind::MotS)] = {{"2.Arena.rar", "Arena", 2}};
    }
};

TEST(TreeMenu, PackageOfNodeOnlyForItemsTheCatalogueStillHas) {
    Shelf f;
    // An item key is the game letter plus a catalogue row, and the returned pointer addresses that
    // row inside state.Catalogue.
    EXPECT_EQ(PackageOfNode(f.state, Node("J1", "JKMOD")), &f.state.Catalogue[0][1]);
    EXPECT_EQ(PackageOfNode(f.state, Node("M0", "MOTSMP")), &f.state.Catalogue[1][0]);
    EXPECT_EQ(PackageOfNode(f.state, Node("J2", "JKSP")), nullptr);   // gone since the rebuild
    EXPECT_EQ(PackageOfNode(f.state, Node("M1", "MOTSSP")), nullptr); // the other game's count
    EXPECT_EQ(PackageOfNode(f.state, Node("JK")), nullptr);
    EXPECT_EQ(PackageOfNode(f.state, Node("JKSP", "JK")), nullptr); // a category starts with J too
}

// Mod packages and the JK mod category map to the Mods subfolder, and other packages and
// categories map to the game's folder. The MotS mod category gets none because that folder does
// not exist.
TEST(TreeMenu, StoredPackageFolderForEveryKindOfNode) {
    Shelf f;
    const struct {
        TreeNodeId node;
        std::optional<std::string> folder;
    } cases[] = {
        {Node("JK"), f.dir.Join("levels/JK")},
        {Node("MOTS"), f.dir.Join("levels/MotS")},
        {Node("JKSP", "JK"), f.dir.Join("levels/JK")},
        {Node("JKMOD", "JK"), f.dir.Join("levels/JK/Mods")},
        {Node("MOTSMOD", "MOTS"), std::nullopt}, // no Mods folder there
        {Node("J0", "JKSP"), f.dir.Join("levels/JK")},
        {Node("J1", "JKMOD"), f.dir.Join("levels/JK/Mods")},
        {Node("M0", "MOTSMP"), f.dir.Join("levels/MotS")},
        {Node("J7", "JKSP"), std::nullopt},
    };
    // fs::equivalent compares folders on disk, so the check does not depend on how separators or
    // the levels path are spelled. It needs each expected folder to exist, which the fixture
    // provides.
    for (const auto& c : cases) {
        const std::optional<std::string> folder = StoredPackageFolder(f.state, c.node);
        ASSERT_EQ(folder.has_value(), c.folder.has_value()) << c.node.Key();
        if (folder) {
            EXPECT_TRUE(fs::equivalent(*folder, *c.folder)) << c.node.Key() << ": " << *folder;
        }
    }
    // Without a levels folder, even a root node has no folder.
    f.state.LevelsFolder.clear();
    EXPECT_EQ(StoredPackageFolder(f.state, Node("JK")), std::nullopt);
}

TEST(TreeMenu, InstalledEpisodeFolderIsTheGamesEpisodeFolder) {
    Shelf f;
    // A root and an item under it resolve to the same folder: the Episode folder beside that
    // game's executable.
    const auto root = InstalledEpisodeFolder(f.state, Node("JK"));
    const auto item = InstalledEpisodeFolder(f.state, Node("J0", "JK"));
    ASSERT_TRUE(root && item);
    EXPECT_TRUE(fs::equivalent(*root, f.dir.Join("games/jk/Episode")));
    EXPECT_EQ(*item, *root);
    EXPECT_EQ(InstalledEpisodeFolder(f.state, Node("M0", "MOTS")), std::nullopt); // no JKM.EXE
}

} // namespace
} // namespace gobshelf
