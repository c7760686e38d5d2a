/*
 * Lays out the two trees' node lists from the catalogue and maps nodes to string keys and back.
 * Item keys carry only a game letter and a row index. Because of that, TreeNodeId::Key,
 * TreeNodeId::ParentKey and NodeOfKeys tell nodes apart by comparing against the fixed root and
 * category keys before reading a key as an item. PackageMatchesFilter compares names by decoding
 * them to code points and folding their case.
 */
#include "launch/PackageTree.h"

#include "catalogue/Episode.h"
#include "text/Text.h"

#include <algorithm>
#include <array>
#include <climits>

namespace gobshelf {

namespace {

// These are the kinds that get a category under each game. None is left out, so catalogue rows of
// no kind get no node.
constexpr std::array<LevelKind, 3> kCategoryKinds{LevelKind::SinglePlayer, LevelKind::MultiPlayer,
                                                  LevelKind::Mod};

std::string_view CategoryText(LevelKind kind) {
    switch (kind) {
    case LevelKind::SinglePlayer:
        return "Single Player";
    case LevelKind::MultiPlayer:
        return "Multi Player";
    case LevelKind::Mod:
        return "Mods";
    case LevelKind::None:
        break;
    }
    return {};
}

std::string_view GameTitle(GameKind game) {
    return game == GameKind::JK ? "Jedi Knight" : "Mysteries of the Sith";
}

// Adds one root per game, in kAllGames order, each with an empty parent key.
void AddRoots(std::vector<TreeNode>& nodes) {
    for (GameKind game : kAllGames)
        nodes.push_back({std::string(GameTreeKey(game)), std::string(GameTitle(game)), {}});
}

// Decodes the valid UTF-8 the filter compares and folds the letters that have a case in the
// Windows-1252 range, so "é" finds "É" as "e" finds "E".
std::u32string FoldedCodePoints(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the count of continuation bytes (below 0x80 none, below 0xE0 one,
        // below 0xF0 two, otherwise three), and its payload bits start the code point. Each
        // continuation byte then adds six bits; a sequence cut short at the end of the input just
        // stops. For example, "é" is C3 A9: 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        char32_t cp = extra == 0   ? lead
                      : extra == 1 ? (lead & 0x1Fu)
                      : extra == 2 ? (lead & 0x0Fu)
                                   : (lead & 0x07u);
        ++i;
        for (; extra > 0 && i < utf8.size(); --extra, ++i)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3Fu);
        // A-Z and 0xC0-0xDE, except 0xD7 (the multiplication sign), go up by 0x20, so 0xC9 becomes
        // 0xE9. 0x152, 0x160 and 0x17D become the code point just above, and 0x178 becomes 0xFF.
        if ((cp >= U'A' && cp <= U'Z') || (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7))
            cp += 0x20;
        else if (cp == 0x152 || cp == 0x160 || cp == 0x17D)
            cp += 1;
        else if (cp == 0x178)
            cp = 0xFF;
        out.push_back(cp);
    }
    return out;
}

bool ContainsFolded(std::string_view name, const std::u32string& folded) {
    // The name is converted to its shown UTF-8 form first, so the filter matches what the player
    // sees.
    const std::u32string hay = FoldedCodePoints(text::ToDisplayUtf8(name));
    return std::search(hay.begin(), hay.end(), folded.begin(), folded.end()) != hay.end();
}

} // namespace

std::string CategoryKey(GameKind game, LevelKind kind) {
    std::string key(GameTreeKey(game));
    switch (kind) {
    case LevelKind::SinglePlayer:
        return key + "SP";
    case LevelKind::MultiPlayer:
        return key + "MP";
    case LevelKind::Mod:
        return key + "MOD";
    case LevelKind::None:
        break;
    }
    return {};
}

std::string ItemKey(GameKind game, std::size_t row) {
    return GameItemLetter(game) + std::to_string(row);
}

PackageTrees BuildPackageTrees(const CatalogueState& catalogue) {
    PackageTrees trees;
    auto& packages = trees.PackageList;
    // Reserves room for two roots, six categories and every row of both catalogue lists. Rows of
    // no kind are skipped later, so this may be more than is used.
    packages.reserve(8 + catalogue.Catalogue[0].size() + catalogue.Catalogue[1].size());
    AddRoots(packages);
    for (GameKind game : kAllGames)
        for (LevelKind kind : kCategoryKinds)
            packages.push_back({CategoryKey(game, kind), std::string(CategoryText(kind)),
                                std::string(GameTreeKey(game))});

    auto& episodes = trees.EpisodeList;
    AddRoots(episodes);

    for (GameKind game : kAllGames) {
        const auto& rows = catalogue.Catalogue[GameIndex(game)];
        for (std::size_t row = 0; row < rows.size(); ++row) {
            const LevelKind kind = KindOfLevelType(rows[row].LevelType);
            if (kind == LevelKind::None) continue;
            // The key holds the row's index in the full catalogue list, with skipped rows counted.
            // RowOfKey therefore gives back an index into Catalogue.
            packages.push_back(
                {ItemKey(game, row), rows[row].EpisodeName, CategoryKey(game, kind)});
        }
    }
    for (GameKind game : kAllGames) {
        const auto& installed = catalogue.InstalledEpisodes[GameIndex(game)];
        for (std::size_t row = 0; row < installed.size(); ++row)
            episodes.push_back(
                {ItemKey(game, row), installed[row].EpisodeName, std::string(GameTreeKey(game))});
    }
    return trees;
}

int RowOfKey(std::string_view key) {
    long long row = 0;
    // Reads digits from the second character on and stops at the first non-digit. Each step is
    // clamped to INT_MAX, and row * 10 + 9 still fits in a long long, so nothing overflows. "J12x"
    // gives 12.
    for (std::size_t i = 1; i < key.size() && key[i] >= '0' && key[i] <= '9'; ++i)
        row = std::min<long long>(row * 10 + (key[i] - '0'), INT_MAX);
    return static_cast<int>(row);
}

std::optional<DecodedKey> DecodeItemKey(std::string_view key) {
    if (key.empty()) return std::nullopt;
    for (GameKind game : kAllGames)
        if (key.front() == GameItemLetter(game)) return DecodedKey{game, RowOfKey(key)};
    return std::nullopt;
}

bool IsRootOrCategoryKey(std::string_view key) {
    for (GameKind game : kAllGames) {
        if (key == GameTreeKey(game)) return true;
        for (LevelKind kind : kCategoryKinds)
            if (key == CategoryKey(game, kind)) return true;
    }
    return false;
}

std::string TreeNodeId::Key() const {
    switch (Of) {
    case Kind::Root:
        return std::string(GameTreeKey(Game));
    case Kind::Category:
        return CategoryKey(Game, Category);
    case Kind::Item:
        break;
    }
    // An item key is built from Game and Row alone; Category only decides the parent.
    return ItemKey(Game, static_cast<std::size_t>(Row));
}

std::optional<std::string> TreeNodeId::ParentKey() const {
    switch (Of) {
    case Kind::Root:
        return std::nullopt;
    case Kind::Category:
        return std::string(GameTreeKey(Game));
    case Kind::Item:
        break;
    }
    return Category == LevelKind::None ? std::string(GameTreeKey(Game))
                                       : CategoryKey(Game, Category);
}

std::optional<TreeNodeId> NodeOfKeys(std::string_view key,
                                     const std::optional<std::string>& parentKey) {
    // With no parent key, only a root key can match. Otherwise, for each game, a key is one of
    // three things: a category key under that game's root; an item key under one of its category
    // keys, which is a stored package whose kind comes from the parent; or an item key directly
    // under the root, which is an installed episode. The decoded game must equal the parent's
    // game, so an item key of one game under the other game's category matches nothing.
    for (GameKind game : kAllGames) {
        if (!parentKey) {
            if (key == GameTreeKey(game)) return TreeNodeId::Root(game);
            continue;
        }
        const bool underRoot = *parentKey == GameTreeKey(game);
        for (LevelKind kind : kCategoryKinds) {
            if (underRoot && key == CategoryKey(game, kind))
                return TreeNodeId::CategoryNode(game, kind);
            if (*parentKey == CategoryKey(game, kind) && !IsRootOrCategoryKey(key))
                if (const auto decoded = DecodeItemKey(key); decoded && decoded->Game == game)
                    return TreeNodeId::Stored(game, kind, decoded->Row);
        }
        if (underRoot && !IsRootOrCategoryKey(key))
            if (const auto decoded = DecodeItemKey(key); decoded && decoded->Game == game)
                return TreeNodeId::Installed(game, decoded->Row);
    }
    return std::nullopt;
}

bool PackageMatchesFilter(const PackageEntry& entry, std::string_view filterText) {
    // The filter is folded once, then searched for in both the episode name and the archive name.
    if (filterText.empty()) return true;
    const std::u32string folded = FoldedCodePoints(filterText);
    return ContainsFolded(entry.EpisodeName, folded) || ContainsFolded(entry.ArchiveName, folded);
}

} // namespace gobshelf
