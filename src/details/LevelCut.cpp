/*
 * Builds what playing one level alone writes. CutLevel copies a level's lines out of the package
 * text and can replace its thing-count line. The other two functions give the file name and the
 * one-level episode text.
 */
#include "details/LevelCut.h"

#include "details/EpisodeScan.h"
#include "details/PackageLines.h"
#include "text/Text.h"

namespace gobshelf {

std::string
CutLevel(std::string_view package, std::int64_t offset, std::int64_t length,
         const ThingLimitChoice& choice,
         const std::function<void(std::int64_t position, std::size_t lineLength)>& afterLine) {
    // Lines are rewritten only while the box is both enabled and ticked; otherwise every line is
    // copied as it is.
    const bool rewrite = choice.BoxEnabled && choice.BoxTicked;
    const std::string_view raised = choice.RaisedLimit ? "World things 16000" : "World things 640";
    std::string out;
    // Room is reserved only when the location lies inside the package.
    if (LocationInside(package.size(), offset, length))
        out.reserve(static_cast<std::size_t>(length) + static_cast<std::size_t>(length) / 16 + 2);
    ForEachPackageLine(package, offset, length, [&](std::string_view line, std::size_t after) {
        // The whole matching line is replaced, so any count it held is dropped.
        out += rewrite && text::IStartsWith(line, "world things") ? raised : line;
        out += "\r\n";
        if (afterLine && after % 100 == 0) afterLine(static_cast<std::int64_t>(after), line.size());
    });
    return out;
}

std::optional<std::string> LevelCutFileName(std::string_view levelFile) {
    return PlainFileName(text::TrimBlanks(levelFile));
}

std::string OneLevelEpisodeFile(std::string_view episodeName, std::string_view levelFile) {
    std::string out;
    out += "\"";
    out += text::TrimBlanks(episodeName);
    // The fixed episode text runs around the two trimmed names.
    out += "\"\r\n\r\nTYPE 9\r\n\r\nSEQ 1\r\n\r\n10: 0 1 LEVEL ";
    out += text::TrimBlanks(levelFile);
    out += " 0 0 -1 -1\r\n\r\nend\r\n";
    return out;
}

} // namespace gobshelf
