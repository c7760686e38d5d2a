/*
 * Computes what the details window shows for one level straight from the package bytes. LevelTexts
 * walks the cogstrings range line by line and keeps the captions whose key names this level.
 * CountLevel walks the level file's range once, collecting player templates into a PlayerPatterns
 * as it meets them and counting their appearances from the capacity line on. InspectLevel runs
 * both over their own ranges and then feeds the capacity into OfferThingLimit. PlayerPatterns is
 * the only state kept across lines: its table grows while CountLevel reads, and its per-line match
 * list is reset on each Count.
 */
#include "details/LevelInspection.h"

#include "details/EpisodeScan.h"
#include "details/PackageLines.h"
#include "text/Text.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>

namespace gobshelf {

namespace {

// Upper bound for the saturating walkplayer sum and the clamped text height, both returned as
// int32.
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// Position of the last occurrence of needle in s, letters compared without regard to case.
std::size_t IFindLast(std::string_view s, std::string_view needle) {
    // A needle longer than s cannot occur, and this test also keeps the unsigned start index below
    // from wrapping around.
    if (needle.size() > s.size()) return std::string_view::npos;
    // Walks start positions down from the last possible one, s.size() - needle.size(), so the
    // first hit is the last occurrence: "_text_" in "a_text_b_text_" gives 8. An empty needle
    // yields s.size().
    for (std::size_t i = s.size() - needle.size() + 1; i-- > 0;)
        if (text::IStartsWith(s.substr(i), needle)) return i;
    return std::string_view::npos;
}

// Equivalent to finding "type=player" without regard to case, but looks only at the line's
// equals signs: thing lines are long and this runs on every one of them.
bool DeclaresPlayer(std::string_view line) {
    // Each equals sign is checked for the four characters "type" right before it and "player"
    // right after it, so "Type=Player" matches but "type = player" with blanks does not. The eq >=
    // 4 test keeps the substring inside the line.
    for (std::size_t eq = line.find('='); eq != std::string_view::npos; eq = line.find('=', eq + 1))
        if (eq >= 4 && text::IEquals(line.substr(eq - 4, 4), "type") &&
            text::IStartsWith(line.substr(eq + 1), "player"))
            return true;
    return false;
}

// The player-template patterns collected so far and how many of them a line contains. A
// pattern is blank + name + blank, so a name without blanks is found exactly where a token
// lies between two neighbouring blanks of the line: the line's tokens are looked up in a table
// of names (kept in upper case with their number of patterns), not searched pattern by pattern.
// Names that hold a blank themselves are searched for the usual way.
class PlayerPatterns {
public:
    bool Empty() const { return names_.empty() && spaced_.empty(); }

    void Add(std::string_view name) {
        // A name holding a blank can never be a single token between two blanks, so it goes to the
        // list that is searched with IFind on each line.
        if (name.find(' ') != std::string_view::npos) {
            std::string pattern(1, ' ');
            pattern.append(name).push_back(' ');
            // A repeated name, in any case, raises the existing pattern's count, so a line
            // containing it adds one for each declaration.
            auto same = std::find_if(spaced_.begin(), spaced_.end(), [&](const auto& p) {
                return text::IEquals(p.first, pattern);
            });
            if (same != spaced_.end())
                ++same->second;
            else
                spaced_.emplace_back(pattern, 1);
            return;
        }
        // The value counts the declarations sharing a name: two templates both named walkplayer
        // make each matching line add 2.
        ++names_[text::UpperAscii(name)];
        // The length and first-letter bitsets let Match reject most tokens before upper-casing and
        // hashing them. All lengths from 256 up share the last bit.
        lengths_.set(std::min<std::size_t>(name.size(), kLongName));
        if (!name.empty()) firsts_.set(static_cast<unsigned char>(text::UpperAscii(name[0])));
    }

    // How many of the patterns the line contains, each pattern counted once.
    std::int64_t Count(std::string_view line) {
        std::int64_t total = 0;
        // matched_ holds pointers to names_ keys, which unordered_map keeps valid across inserts.
        // Clearing it here makes the once-per-pattern rule apply per line.
        matched_.clear();
        if (!names_.empty()) {
            // Only text strictly between two blanks is a token. In "x walkplayer y walkplayer" the
            // tokens are "walkplayer" and "y"; the final word has no blank after it and is not
            // counted. Tabs do not separate tokens.
            std::size_t left = line.find(' ');
            while (left != std::string_view::npos) {
                const std::size_t right = line.find(' ', left + 1);
                if (right == std::string_view::npos) break;
                total += Match(line.substr(left + 1, right - left - 1));
                left = right;
            }
        }
        // A spaced pattern adds its declaration count once per line, however often it appears.
        for (const auto& [pattern, patterns] : spaced_)
            if (text::IFind(line, pattern) != std::string_view::npos) total += patterns;
        return total;
    }

private:
    static constexpr std::size_t kLongName = 256;

    int Match(std::string_view token) {
        // A token whose length or upper-cased first character belongs to no declared name cannot
        // match, so it is dropped before any hashing.
        if (!lengths_.test(std::min<std::size_t>(token.size(), kLongName))) return 0;
        if (!token.empty() && !firsts_.test(static_cast<unsigned char>(text::UpperAscii(token[0]))))
            return 0;
        // upper_ is reused across calls, so no string is allocated per token.
        upper_.assign(token);
        for (char& c : upper_)
            c = text::UpperAscii(c);
        const auto found = names_.find(upper_);
        if (found == names_.end()) return 0;
        // A name already matched on this line adds nothing more.
        if (std::find(matched_.begin(), matched_.end(), &found->first) != matched_.end()) return 0;
        matched_.push_back(&found->first);
        return found->second;
    }

    std::unordered_map<std::string, int> names_;
    std::vector<std::pair<std::string, int>> spaced_;
    std::bitset<kLongName + 1> lengths_;
    std::bitset<256> firsts_;
    std::string upper_;
    std::vector<const std::string*> matched_;
};

// The number a caption begins with: blanks, an optional sign, digits and a decimal fraction.
double LeadingNumber(std::string_view s) {
    // Examples: " -12.5 m" gives -12.5, "7." gives 7, and "abc" or "-" give 0.
    s = text::TrimBlanks(s);
    double sign = 1;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        sign = s.front() == '-' ? -1 : 1;
        s.remove_prefix(1);
    }
    double value = 0;
    std::size_t i = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        value = std::min(1e12, value * 10 + (s[i] - '0'));
    if (i < s.size() && s[i] == '.') {
        double scale = 0.1;
        // Each fraction digit is scaled by one more power of ten: ".25" adds 0.2, then 0.05.
        for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, scale /= 10)
            value += (s[i] - '0') * scale;
    }
    return sign * value;
}

} // namespace

LevelTextStyle StyleOfLevelText(bool heading) {
    if (heading) return {"Impact", 16, {128, 128, 0}};
    return {"Arial Black", 10, {128, 0, 0}};
}

std::int32_t TextHeight(std::string_view caption) {
    // "10 crates" is 9 characters plus 10, giving height 19. "-20x" is 4 - 20 = -16, which is
    // clamped to 0.
    const double height = static_cast<double>(caption.size()) + LeadingNumber(caption);
    return static_cast<std::int32_t>(
        std::lround(std::clamp(height, 0.0, static_cast<double>(kInt32Max))));
}

std::vector<LevelText> LevelTexts(std::string_view package, std::int64_t offset,
                                  std::int64_t length, std::string_view levelFile) {
    // The key is computed once; each candidate name is upper-cased before it is compared with it.
    const std::string key = LevelKey(levelFile);
    std::vector<LevelText> texts;
    ForEachPackageLine(package, offset, length, [&](std::string_view line, std::size_t) {
        line = text::TrimBlanks(line);
        // Taking the last "_text_" keeps a name that itself contains "_text_" whole. A marker at 0
        // means the line starts with it, and such a line is refused.
        const std::size_t marker = IFindLast(line, "_text_");
        if (marker == std::string_view::npos || marker < 1) return;
        const std::size_t firstQuote = line.find('"');
        if (firstQuote == std::string_view::npos || firstQuote >= marker) return;
        // CogStringOfLine parses from the first quote on; a line it rejects yields no text.
        const auto cog = CogStringOfLine(line.substr(firstQuote));
        if (!cog) return;
        // For a line starting "01narsh_text_00" with a leading quote, the name compared is
        // "01NARSH".
        if (text::UpperAscii(line.substr(firstQuote + 1, marker - firstQuote - 1)) != key) return;
        LevelText t;
        t.Caption = std::string(cog->Text);
        // Only one leading "^" is removed, and the height is measured on the caption without it.
        if (!t.Caption.empty() && t.Caption.front() == '^') {
            t.Caption.erase(0, 1);
            t.Heading = true;
        }
        t.Height = TextHeight(t.Caption);
        texts.push_back(std::move(t));
    });
    return texts;
}

LevelCounts CountLevel(std::string_view package, std::int64_t offset, std::int64_t length) {
    std::int32_t worldThings = 0;
    std::int64_t walkplayers = 0;
    PlayerPatterns patterns;
    // Collecting and counting share one pass, so only templates declared earlier in the file count
    // on a line. A player-declaring line is added before that same line is counted.
    ForEachPackageLine(package, offset, length, [&](std::string_view line, std::size_t) {
        if (DeclaresPlayer(line)) {
            const std::size_t tab = line.find('\t');
            // The name ends at the first tab if there is one, else at the first blank. With
            // neither, the whole line is the name.
            const std::size_t end = tab != std::string_view::npos ? tab : line.find(' ');
            patterns.Add(text::TrimBlanks(line.substr(0, end)));
        }
        // Twelve is the length of "world things". A later such line replaces the capacity, and one
        // giving 0 stops the counting.
        if (text::IStartsWith(line, "world things"))
            worldThings = text::IntegerValue(line.substr(12));
        if (worldThings > 0 && !patterns.Empty())
            walkplayers = std::min(kInt32Max, walkplayers + patterns.Count(line));
    });
    return {worldThings, static_cast<std::int32_t>(walkplayers)};
}

std::string WalkplayersCaption(std::int32_t walkplayers) {
    return "Walkplayers: " + std::to_string(walkplayers);
}

Rgb WalkplayersColour(std::int32_t walkplayers) {
    if (walkplayers > 32 || walkplayers < 1) return {128, 0, 0};
    return {0, 0, 0};
}

ThingLimitOffer OfferThingLimit(std::int32_t worldThings, bool raisedLimit) {
    const std::int32_t limit = raisedLimit ? 16000 : 640;
    const std::int32_t below = raisedLimit ? 16000 : 600;
    // With the standard limit, 500 is offered 640 with the tooltip "Increase the thing limit from
    // 500 to 640.". A capacity of 600 or more gets the disabled default.
    if (worldThings >= below) return {};
    return {true, limit,
            "Increase the thing limit from " + std::to_string(worldThings) + " to " +
                std::to_string(limit) + "."};
}

LevelInspection InspectLevel(std::string_view package, const LevelRow& row,
                             std::int32_t cogStringsOffset, std::int32_t cogStringsLength,
                             bool raisedLimit) {
    LevelInspection inspection;
    inspection.Texts = LevelTexts(package, cogStringsOffset, cogStringsLength, row.LevelFile);
    inspection.Counts = CountLevel(package, row.DataOffset, row.DataLength);
    // The offer depends on the counts read just above, so it must come after CountLevel.
    inspection.Offer = OfferThingLimit(inspection.Counts.WorldThings, raisedLimit);
    return inspection;
}

} // namespace gobshelf
