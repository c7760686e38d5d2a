/*
 * Tests that BuildPackageTrees turns a catalogue into two flat lists of nodes, each holding a key,
 * a label and a parent key. The package list starts with two game roots and their Single Player,
 * Multi Player and Mods categories, then adds one node per catalogued row that has a kind. The
 * episode list starts with the roots, then adds the installed episodes. Keys are a game letter and
 * a row number. DecodeItemKey, RowOfKey, IsRootOrCategoryKey and NodeOfKeys read these keys back,
 * and PackageMatchesFilter decides which rows a filter text shows.
 */
#include "launch/PackageTree.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace gobshelf {
namespace {

// The nodes every package list begins with, in this order, even for an empty catalogue; a root's
// parent key is empty.
const std::vector<TreeNode> kFixedPackageNodes = {
    {"JK", "Jedi Knight", ""},
    {"MOTS", "Mysteries of the Sith", ""},
    {"JKSP", "Single Player", "JK"},
    {"JKMP", "Multi Player", "JK"},
    {"JKMOD", "Mods", "JK"},
    {"MOTSSP", "Single Player", "MOTS"},
    {"MOTSMP", "Multi Player", "MOTS"},
    {"MOTSMOD", "Mods", "MOTS"},
};

TEST(PackageTree, EmptyListsGiveRootsAndCategoriesOnly) {
    const PackageTrees trees = BuildPackageTrees(CatalogueState{});
    EXPECT_EQ(trees.PackageList, kFixedPackageNodes);
    EXPECT_EQ(trees.EpisodeList, (std::vector<TreeNode>{{"JK", "Jedi Knight", ""},
                                                        {"MOTS", "Mysteries of the Sith", ""}}));
}

TEST(PackageTree, RowsGoUnderTheCategoryOfTheirTypeInCatalogueOrder) {
    CatalogueState catalogue;
    // Going by the expected nodes below, types 1 and 3 land in Single Player, types 2, 4 and 126
    // in Multi Player and type 129 in Mods, while types 0 and 256 get no node. Labels keep their
    // surrounding blanks.
    const std::int32_t jkTypes[] = {129, 1, 3, 2, 4, 126, 0, 256};
    for (std::int32_t type : jkTypes)
        catalogue.Catalogue[0].push_back({"a.rar", " Type " + std::to_string(type) + " ", type});
    catalogue.Catalogue[1] = {{"Mods\\m.goo.rar", "Sith mod", 128}, {"1.s.rar", "Sith SP", 1}};
    catalogue.InstalledEpisodes[0] = {{"a.gob", "Installed A"}, {"b.gob", "Installed B"}};
    catalogue.InstalledEpisodes[1] = {{"c.goo", "Installed C"}};

    const PackageTrees trees = BuildPackageTrees(catalogue);
    std::vector<TreeNode> expected = kFixedPackageNodes;
    // A key is the game letter plus the row's index in the catalogue, and nodes keep catalogue
    // order instead of being grouped by category; the dropped rows 6 and 7 simply have no key.
    expected.insert(expected.end(), {
                                        {"J0", " Type 129 ", "JKMOD"},
                                        {"J1", " Type 1 ", "JKSP"},
                                        {"J2", " Type 3 ", "JKSP"},
                                        {"J3", " Type 2 ", "JKMP"},
                                        {"J4", " Type 4 ", "JKMP"},
                                        {"J5", " Type 126 ", "JKMP"},
                                        // rows 6 (type 0) and 7 (type 256) have no kind
                                        {"M0", "Sith mod", "MOTSMOD"},
                                        {"M1", "Sith SP", "MOTSSP"},
                                    });
    EXPECT_EQ(trees.PackageList, expected);
    // Installed episodes are numbered by their place in each game's installed list, so J0 here
    // names an installed episode while in the package list it names catalogue row 0.
    EXPECT_EQ(trees.EpisodeList, (std::vector<TreeNode>{{"JK", "Jedi Knight", ""},
                                                        {"MOTS", "Mysteries of the Sith", ""},
                                                        {"J0", "Installed A", "JK"},
                                                        {"J1", "Installed B", "JK"},
                                                        {"M0", "Installed C", "MOTS"}}));
}

TEST(PackageTree, KeysDecodeToGameAndWholeRowNumber) {
    CatalogueState catalogue;
    // Twelve rows make the last key two digits long, J11, so the decoder must read the whole
    // number rather than its first digit.
    for (int i = 0; i < 12; ++i)
        catalogue.Catalogue[0].push_back({"x.rar", "Level " + std::to_string(i), 1});
    const PackageTrees trees = BuildPackageTrees(catalogue);
    EXPECT_EQ(trees.PackageList.back().Key, "J11");
    EXPECT_EQ(DecodeItemKey(trees.PackageList.back().Key), (DecodedKey{GameKind::JK, 11}));

    EXPECT_EQ(DecodeItemKey("M0"), (DecodedKey{GameKind::MotS, 0}));
    // Any letter other than J or M, or an empty key, decodes to nothing.
    EXPECT_EQ(DecodeItemKey("X3"), std::nullopt);
    EXPECT_EQ(DecodeItemKey(""), std::nullopt);
    // RowOfKey reads the digits after the first character up to the first non-digit, gives 0 when
    // there are none, and a number too large comes back as 2147483647.
    EXPECT_EQ(RowOfKey("J"), 0);
    EXPECT_EQ(RowOfKey("Jx"), 0);
    EXPECT_EQ(RowOfKey("J12x4"), 12);
    EXPECT_EQ(RowOfKey("J99999999999"), 2147483647);
}

TEST(PackageTree, OnlyTheFixedKeysAreRootsOrCategories) {
    for (const TreeNode& n : kFixedPackageNodes)
        EXPECT_TRUE(IsRootOrCategoryKey(n.Key)) << n.Key;
    // Only exact fixed keys count: a row key, a prefix such as JKS, lower case, a longer name such
    // as MOTSMODS and the empty key are all rejected.
    for (const char* key : {"J0", "M3", "JKS", "jk", "MOTSMODS", ""})
        EXPECT_FALSE(IsRootOrCategoryKey(key)) << key;
}

// Every node the two trees hold has one identity, rendered as its key and its parent's key and
// read back from them; keys that name no node of the trees give none.
TEST(PackageTree, NodeIdentitiesRenderAsKeysAndReadBack) {
    const PackageTrees trees = BuildPackageTrees([] {
        CatalogueState c;
        // In this catalogue, JK row 0 is Single Player, row 1 is Mod and row 2 is Multi Player, so
        // each stored identity listed below has a node to match.
        c.Catalogue[0] = {{"1.a.rar", "A", 1}, {"Mods\\m.rar", "M", 128}, {"2.b.rar", "B", 2}};
        c.Catalogue[1] = {{"1.c.rar", "C", 1}};
        c.InstalledEpisodes[0] = {{"a.gob", "A"}};
        c.InstalledEpisodes[1] = {{"c.goo", "C"}};
        return c;
    }());
    std::vector<TreeNodeId> seen;
    for (const auto* tree : {&trees.PackageList, &trees.EpisodeList})
        for (const TreeNode& n : *tree) {
            const std::optional<std::string> parent =
                n.ParentKey.empty() ? std::nullopt : std::optional<std::string>(n.ParentKey);
            // The parent key goes in with the key, since J0 alone names both a stored row and an
            // installed episode.
            const std::optional<TreeNodeId> id = NodeOfKeys(n.Key, parent);
            ASSERT_TRUE(id) << n.Key << " under " << n.ParentKey;
            EXPECT_EQ(id->Key(), n.Key);
            EXPECT_EQ(id->ParentKey(), parent);
            seen.push_back(*id);
        }
    using K = TreeNodeId;
    for (const TreeNodeId& id :
         {K::Root(GameKind::MotS), K::CategoryNode(GameKind::JK, LevelKind::MultiPlayer),
          K::Stored(GameKind::JK, LevelKind::Mod, 1),
          K::Stored(GameKind::JK, LevelKind::MultiPlayer, 2),
          K::Stored(GameKind::MotS, LevelKind::SinglePlayer, 0), K::Installed(GameKind::MotS, 0)})
        EXPECT_NE(std::find(seen.begin(), seen.end(), id), seen.end()) << id.Key();

    // Each pair names no node. The cases are a row under the other game's category, an installed
    // episode under the wrong root, a category with no parent or under the other root, an unknown
    // letter, a root under itself, and a row with no parent or under another row.
    const std::pair<const char*, std::optional<std::string>> none[] = {
        {"J0", "MOTSSP"}, {"M0", "JK"}, {"JKSP", std::nullopt}, {"JKSP", "MOTS"},
        {"X1", "JKSP"},   {"JK", "JK"}, {"J0", std::nullopt},   {"J0", "J1"},
    };
    for (const auto& [key, parent] : none)
        EXPECT_EQ(NodeOfKeys(key, parent), std::nullopt) << key << " under " << parent.value_or("");
}

TEST(PackageTree, FilterLooksAtEpisodeAndArchiveNameInAnyCase) {
    // "\xC9" is E-acute in Windows-1252, as a catalogue name may hold it.
    const PackageEntry entry{"Mods\\Rebel_Base.gob.rar", "Caf\xC9 Assault", 128};
    // Matching is a case-blind search for the filter text in either the episode name or the
    // archive name, with the UTF-8 filter matched against the Windows-1252 name. The underscore is
    // not a blank, so "rebel base" fails, and E-acute is not plain e, so "cafe" fails.
    struct Case {
        const char* filter;
        bool shown;
    } cases[] = {
        {"", true},
        {"assault", true},
        {"CAF\xC3\x89", true}, // UTF-8 E-acute, the way the field gives it
        {"caf\xC3\xA9", true}, // e-acute: another case of the same letter
        {"rebel_base", true},  // only in the archive name
        {"mods\\", true},
        {"rebel base", false},
        {"cafe", false},
        {"assault!", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PackageMatchesFilter(entry, c.filter), c.shown) << c.filter;
}

} // namespace
} // namespace gobshelf
