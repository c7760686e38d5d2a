#include "catalogue/Classify.h"
#include "catalogue/GobReader.h"

#include "support/GobWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace gobshelf {
namespace {

using support::BuildGob;
using support::EpisodeJk;

std::string Level(std::string_view title, std::string_view type) {
    return BuildGob({{"episode.jk", EpisodeJk(title, type)}, {"jkl\\a.jkl", "a"}});
}

const std::string kMod = BuildGob({{"cog\\a.cog", "x"}});

TEST(Classify, FilesPackagesAsTheImportDoes) {
    struct Case {
        std::string file;
        std::string bytes;
        std::optional<PackageClass> expected; // nothing: refused
        std::string problemStart;
    } cases[] = {
        {"mos.gob", Level("Mos Eisley & Co's", "1"),
         PackageClass{GameKind::JK,
                      LevelKind::SinglePlayer,
                      {"1.Mos_Eisley_and_Cos.rar", "Mos Eisley & Co's", 1}},
         ""},
        {"MOS.GOO", Level("Mos Eisley & Co's", "2"),
         PackageClass{GameKind::MotS,
                      LevelKind::MultiPlayer,
                      {"2.Mos_Eisley___Co_s.rar", "Mos Eisley & Co's", 2}},
         ""},
        {"mymod.gob", kMod,
         PackageClass{GameKind::JK, LevelKind::Mod, {"Mods\\mymod.gob.rar", "mymod.gob", 128}}, ""},
        // The episode name as the catalogue keeps it: byte 255 becomes a blank, blanks at the
        // ends go.
        {"sep.gob",
         Level(" Sep\xFF"
               "arated  ",
               "1"),
         PackageClass{
             GameKind::JK, LevelKind::SinglePlayer, {"1._Sep_arated__.rar", "Sep arated", 1}},
         ""},
        {" blank.gob", kMod,
         PackageClass{GameKind::JK, LevelKind::Mod, {"Mods\\ blank.gob.rar", "blank.gob", 128}},
         ""},
        // A title longer than any file name gets a name cut to 143 bytes.
        {"long.gob", Level(std::string(300, 'L'), "1"),
         PackageClass{GameKind::JK,
                      LevelKind::SinglePlayer,
                      {"1." + std::string(137, 'L') + ".rar", std::string(300, 'L'), 1}},
         ""},
        // Mods whose file name cannot name an archive in its Mods folder.
        {"bad:name.gob", kMod, std::nullopt, "its file name cannot be used"},
        {"tab\tname.gob", kMod, std::nullopt, "its file name cannot be used"},
        {"sep\xFFname.gob", kMod, std::nullopt, "its file name cannot be used"},
        {"back\\slash.gob", kMod, std::nullopt, "its file name cannot be used"},
        // The same characters in a level's file name do no harm: its title names the archive.
        {"lvl:name.gob", Level("Fine", "1"),
         PackageClass{GameKind::JK, LevelKind::SinglePlayer, {"1.Fine.rar", "Fine", 1}}, ""},
        {"notes.gob.txt", kMod, std::nullopt, "not a GOB or GOO package"},
        {"broken.gob", "GOB \x10", std::nullopt, "could not be read as a package"},
    };
    support::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Classification got = ClassifyPackage(dir.WriteFile(c.file, c.bytes));
        ASSERT_EQ(got.Package.has_value(), c.expected.has_value()) << got.Problem;
        if (c.expected) {
            EXPECT_EQ(got.Package->Game, c.expected->Game);
            EXPECT_EQ(got.Package->Kind, c.expected->Kind);
            EXPECT_EQ(got.Package->Entry, c.expected->Entry);
            EXPECT_EQ(got.Problem, "");
        } else {
            EXPECT_EQ(got.Problem.rfind(c.problemStart, 0), 0u) << got.Problem;
        }
    }
}

// A pipe would keep the reader waiting for a writer for ever: only regular files are opened.
TEST(Classify, OpensOnlyRegularFiles) {
    support::TempDir dir;
    ASSERT_EQ(::mkfifo(dir.Join("pipe.gob").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.Join("folder.gob"));
    std::filesystem::create_symlink(dir.Join("gone.gob"), dir.Join("dangling.gob"));
    std::filesystem::create_symlink(dir.WriteFile("real.gob", kMod), dir.Join("link.gob"));
    struct Case {
        const char* file;
        const char* problemStart; // nullptr: filed
    } cases[] = {
        {"pipe.gob", "not a regular file"},
        {"dangling.gob", "not a regular file"},
        {"folder.gob", "a folder"},
        {"link.gob", nullptr},
    };
    GobReader reader; // the one reader of containers refuses them as well
    EXPECT_FALSE(reader.Open(dir.Join("pipe.gob")));
    EXPECT_EQ(reader.Error(), GobError::CannotOpen);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Classification got = ClassifyPackage(dir.Join(c.file));
        if (!c.problemStart) {
            ASSERT_TRUE(got.Package) << got.Problem;
            EXPECT_EQ(got.Package->Entry.ArchiveName, "Mods\\link.gob.rar");
        } else {
            EXPECT_FALSE(got.Package);
            EXPECT_EQ(got.Problem.rfind(c.problemStart, 0), 0u) << got.Problem;
        }
    }
}

} // namespace
} // namespace gobshelf
