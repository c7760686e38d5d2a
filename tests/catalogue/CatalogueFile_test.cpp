#include "catalogue/CatalogueFile.h"
#include "catalogue/LevelsFolder.h"
#include "support/RecordingHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace gobshelf {
namespace {

const std::string S(1, kFieldSeparator);

struct ParseCase {
    std::string Line;
    std::optional<CatalogueLine> Expected;
};

CatalogueLine Line(GameKind game, std::string archive, std::string episode, std::int32_t type) {
    return {game, {std::move(archive), std::move(episode), type}};
}

TEST(CatalogueFile, ParsesEntryLines) {
    const std::vector<ParseCase> cases = {
        {"1.Mos_Eisley.rar" + S + "Mos Eisley" + S + "JK1",
         Line(GameKind::JK, "1.Mos_Eisley.rar", "Mos Eisley", 1)},
        // The third field decides the game, whatever the title holds; a blank before the digits
        // reads the same.
        {"2.A.rar" + S + "JK Arena" + S + "MotS2", Line(GameKind::MotS, "2.A.rar", "JK Arena", 2)},
        {"2.A.rar" + S + "JK Arena" + S + "MotS 2", Line(GameKind::MotS, "2.A.rar", "JK Arena", 2)},
        {"Mods\\m.gob.rar" + S + "  m.gob  " + S + "jk128",
         Line(GameKind::JK, "Mods\\m.gob.rar", "m.gob", 128)},
        // Separators inside the title: the fields are split at the first and the last, and the
        // title is cleaned as the import cleans it.
        {"1.T.rar" + S + "a" + S + "b" + S + "mots1", Line(GameKind::MotS, "1.T.rar", "a b", 1)},
        {"1.T.rar" + S + " a\rb " + S + "JK1", Line(GameKind::JK, "1.T.rar", "a b", 1)},
        {"1.T.rar" + S + "t" + S + "JK", Line(GameKind::JK, "1.T.rar", "t", 0)},
        {"1..rar" + S + S + "JK1", Line(GameKind::JK, "1..rar", "", 1)},
        // Dropped: no game marker, too few separators, names that would lead out of the game
        // folder.
        {"1.T.rar" + S + "t" + S + "Quake1", std::nullopt},
        {"1.T.rar" + S + "JK1", std::nullopt},
        {"no separators JK1", std::nullopt},
        {"", std::nullopt},
        {"..\\..\\evil.rar" + S + "t" + S + "JK1", std::nullopt},
        {"Mods\\..\\..\\evil.rar" + S + "t" + S + "JK1", std::nullopt},
        {"\\evil.rar" + S + "t" + S + "JK1", std::nullopt},
        {"/etc/evil.rar" + S + "t" + S + "JK1", std::nullopt},
        {"C:evil.rar" + S + "t" + S + "JK1", std::nullopt},
        {S + "t" + S + "JK1", std::nullopt},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.Line);
        const auto got = ParseCatalogueLine(c.Line);
        ASSERT_EQ(got.has_value(), c.Expected.has_value());
        if (got) {
            EXPECT_EQ(got->Game, c.Expected->Game);
            EXPECT_EQ(got->Entry, c.Expected->Entry);
        }
    }
}

TEST(CatalogueFile, ArchiveNamesThatLeaveTheGameFolderAreRefused) {
    for (const char* good : {"1.X.rar", "Mods\\x.gob.rar", "1..rar", "a b.rar", "..x.rar"})
        EXPECT_TRUE(IsSafeArchiveName(good)) << good;
    for (const char* bad :
         {"", "..", ".", "...", ". .", "..\\x.rar", "Mods\\..\\x.rar", "Mods/../x.rar", "\\x.rar",
          "/x.rar", "C:\\x.rar", "C:x.rar", "Mods\\", "Mods\\\\x.rar", "a\nb.rar", "x\xFFy.rar"})
        EXPECT_FALSE(IsSafeArchiveName(bad)) << bad;
}

// One cleaning for the import and the reading, so a name read back is the name written.
TEST(CatalogueFile, EpisodeNamesAreCleanedOnce) {
    const struct {
        std::string Name, Clean;
    } cases[] = {
        {"Mos Eisley", "Mos Eisley"},
        {"Sep" + S + "ar" + S, "Sep ar"},
        {"two\r\nlines\n", "two  lines"},
        {"cr\ronly", "cr only"},
        {"trailing blank ", "trailing blank"},
        {"  leading", "leading"},
        {"\r\n" + S + " ", ""},
        {"inner  blanks\tand tab", "inner  blanks\tand tab"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(CleanEpisodeName(c.Name), c.Clean);
        EXPECT_EQ(CleanEpisodeName(c.Clean), c.Clean);
        // Written and read back, the cleaned name comes back unchanged.
        const std::string line = FormatCatalogueLine(GameKind::JK, {"1.T.rar", c.Name, 1});
        EXPECT_EQ(std::count(line.begin(), line.end(), kFieldSeparator), 2);
        EXPECT_EQ(line.find_first_of("\r\n"), line.size() - 2);
        const auto back = ParseCatalogueLine(line.substr(0, line.size() - 2));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->Entry.EpisodeName, c.Clean);
    }
}

TEST(CatalogueFile, FormatsLinesByteForByte) {
    EXPECT_EQ(FormatCatalogueLine(GameKind::JK, {"1.Mos_Eisley.rar", "Mos Eisley", 1}),
              "1.Mos_Eisley.rar\xFFMos Eisley\xFFJK1\r\n");
    EXPECT_EQ(FormatCatalogueLine(GameKind::MotS, {"Mods\\m.goo.rar", "m.goo", 128}),
              "Mods\\m.goo.rar\xFFm.goo\xFFMotS128\r\n");
    // A line break in a title would cut the entry in two.
    EXPECT_EQ(FormatCatalogueLine(GameKind::JK, {"1.A.rar", "a\r\nb", 1}), "1.A.rar\xFF"
                                                                           "a  b\xFFJK1\r\n");
}

TEST(CatalogueFile, ReadsAfterTheHeaderAndAppendsToWhatTheListsHold) {
    PackageCatalogue lists;
    lists[GameIndex(GameKind::JK)].push_back({"1.Imported.rar", "Imported", 1});
    // The first line is skipped whatever it holds; LF alone ends a line too; the last line
    // needs no line end.
    const std::string data = "1.Skipped.rar" + S + "s" + S + "JK1\r\n" + "2.B.rar" + S + "B" + S +
                             "JK2\n" + "junk line\r\n" + "1.C.rar" + S + "C" + S + "MotS1";
    support::RecordingHost host;
    ReadCatalogueFile(data, lists, host);
    EXPECT_EQ(lists[GameIndex(GameKind::JK)],
              (std::vector<PackageEntry>{{"1.Imported.rar", "Imported", 1}, {"2.B.rar", "B", 2}}));
    EXPECT_EQ(lists[GameIndex(GameKind::MotS)], (std::vector<PackageEntry>{{"1.C.rar", "C", 1}}));

    // One paint per line read, ending at 0.6.
    const auto paints = host.PaintsWith("Processing ");
    ASSERT_EQ(paints.size(), 3u);
    EXPECT_EQ(paints[0].Caption, "Processing 2.B.rar" + S + "B" + S + "JK2");
    EXPECT_DOUBLE_EQ(paints.back().Fraction, 0.6);
}

TEST(CatalogueFile, EmptyOrHeaderOnlyFileGivesNoEntries) {
    for (const std::string& data : {std::string(), std::string(kListingHeader) + "\r\n"}) {
        PackageCatalogue lists;
        support::RecordingHost host;
        ReadCatalogueFile(data, lists, host);
        EXPECT_TRUE(lists[0].empty() && lists[1].empty());
        EXPECT_TRUE(host.Paints.empty());
    }
}

} // namespace
} // namespace gobshelf
