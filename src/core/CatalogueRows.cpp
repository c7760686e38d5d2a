/*
 * Looks up a row of one game's catalogue or installed-episode list by number, giving null instead
 * of reading out of range.
 */
#include "core/CatalogueRows.h"

namespace gobshelf {

namespace {

template <typename Row> const Row* RowOf(const std::vector<Row>& rows, int row) {
    // Row -1 and a row equal to the list's size both give null.
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) return nullptr;
    return &rows[static_cast<std::size_t>(row)];
}

} // namespace

const PackageEntry* CatalogueRow(const CatalogueState& catalogue, GameKind game, int row) {
    return RowOf(catalogue.Catalogue[GameIndex(game)], row);
}

const InstalledEpisode* InstalledRow(const CatalogueState& catalogue, GameKind game, int row) {
    return RowOf(catalogue.InstalledEpisodes[GameIndex(game)], row);
}

} // namespace gobshelf
