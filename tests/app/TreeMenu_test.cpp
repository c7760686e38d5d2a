// The trees' context menus: the stored package behind a node and the folder "Show in folder"
// opens, for every kind of node, with stale keys and missing folders.
#include "app/TreeMenu.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace gobshelf {
namespace {

namespace fs = std::filesystem;
using support::TempDir;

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
    EXPECT_EQ(PackageOfNode(f.state, {"J1", "JKMOD"}), &f.state.Catalogue[0][1]);
    EXPECT_EQ(PackageOfNode(f.state, {"M0", "MOTSMP"}), &f.state.Catalogue[1][0]);
    EXPECT_EQ(PackageOfNode(f.state, {"J2", "JKSP"}), nullptr);   // gone since the rebuild
    EXPECT_EQ(PackageOfNode(f.state, {"M1", "MOTSSP"}), nullptr); // the other game's count
    EXPECT_EQ(PackageOfNode(f.state, {"JK", std::nullopt}), nullptr);
    EXPECT_EQ(PackageOfNode(f.state, {"JKSP", "JK"}), nullptr); // a category starts with J too
    EXPECT_EQ(PackageOfNode(f.state, {"X0", "JKSP"}), nullptr);
}

TEST(TreeMenu, StoredPackageFolderForEveryKindOfNode) {
    Shelf f;
    const struct {
        SelectedNode node;
        std::optional<std::string> folder;
    } cases[] = {
        {{"JK", std::nullopt}, f.dir.Join("levels/JK")},
        {{"MOTS", std::nullopt}, f.dir.Join("levels/MotS")},
        {{"JKSP", "JK"}, f.dir.Join("levels/JK")},
        {{"JKMOD", "JK"}, f.dir.Join("levels/JK/Mods")},
        {{"MOTSMOD", "MOTS"}, std::nullopt}, // no Mods folder there
        {{"J0", "JKSP"}, f.dir.Join("levels/JK")},
        {{"J1", "JKMOD"}, f.dir.Join("levels/JK/Mods")},
        {{"M0", "MOTSMP"}, f.dir.Join("levels/MotS")},
        {{"J7", "JKSP"}, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> folder = StoredPackageFolder(f.state, c.node);
        ASSERT_EQ(folder.has_value(), c.folder.has_value()) << c.node.Key;
        if (folder) {
            EXPECT_TRUE(fs::equivalent(*folder, *c.folder)) << c.node.Key << ": " << *folder;
        }
    }
    f.state.LevelsFolder.clear();
    EXPECT_EQ(StoredPackageFolder(f.state, {"JK", std::nullopt}), std::nullopt);
}

TEST(TreeMenu, InstalledEpisodeFolderIsTheGamesEpisodeFolder) {
    Shelf f;
    const auto root = InstalledEpisodeFolder(f.state, {"JK", std::nullopt});
    const auto item = InstalledEpisodeFolder(f.state, {"J0", "JK"});
    ASSERT_TRUE(root && item);
    EXPECT_TRUE(fs::equivalent(*root, f.dir.Join("games/jk/Episode")));
    EXPECT_EQ(*item, *root);
    EXPECT_EQ(InstalledEpisodeFolder(f.state, {"M0", "MOTS"}), std::nullopt); // no JKM.EXE
}

} // namespace
} // namespace gobshelf
