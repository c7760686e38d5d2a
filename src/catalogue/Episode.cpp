#include "catalogue/Episode.h"

#include "text/Text.h"

namespace gobshelf {

std::optional<GameKind> GameOfContainer(std::string_view fileName) {
    fileName = text::LastNamePart(fileName);
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    const std::string_view extension = fileName.substr(dot);
    for (GameKind game : kAllGames)
        if (text::IEquals(extension, ContainerExtension(game))) return game;
    return std::nullopt;
}

LevelKind KindOfLevelType(std::int32_t levelType) {
    if ((levelType & 128) != 0) return LevelKind::Mod;
    if (levelType % 2 != 0) return LevelKind::SinglePlayer;
    if (levelType > 1 && levelType < 128) return LevelKind::MultiPlayer;
    return LevelKind::None;
}

// A title line shorter than two characters has nothing left once its first and last character
// are taken away; it gives an empty name, as a title of two quotes does.
std::string EpisodeNameOfTitle(std::string_view rawTitle) {
    if (rawTitle.size() < 2) return {};
    return std::string(rawTitle.substr(1, rawTitle.size() - 2));
}

// The number sits at a fixed place, the three characters after "TYPE " when the keyword starts
// the line, wherever the keyword was found. An episode.jk without any type line gets 0: the
// package stays in the catalogue and joins no group, as an empty number gives.
std::int32_t LevelTypeOfLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        if (text::IFind(line, "TYPE ") == std::string::npos &&
            text::IFind(line, "TYPE\t") == std::string::npos)
            continue;
        return text::DigitsValue(std::string_view(line).substr(4, 3));
    }
    return 0;
}

EpisodeInfo ReadEpisodeInfo(GobReader& reader) {
    EpisodeInfo info;
    const std::optional<GobEntry> entry = reader.FindEntry("episode.jk");
    if (!entry) return info;
    info.HasEpisode = true;
    info.RawTitle = reader.ReadFirstLine(*entry).value_or(std::string());
    info.EpisodeName = EpisodeNameOfTitle(info.RawTitle);
    info.LevelType = LevelTypeOfLines(reader.ReadLines(*entry));
    return info;
}

} // namespace gobshelf
