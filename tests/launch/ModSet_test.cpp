// Mods played together: the mod folder the game gets, read back as the engine reads it (its
// loose files first, then the containers in it), gives every name the first mod's copy; the
// overlaps listed are those; one mod goes as it always went; named sets are kept.
#include "catalogue/CataloguePass.h"
#include "catalogue/GobReader.h"
#include "core/CatalogueRows.h"
#include "downloads/LibarchiveReader.h"
#include "launch/GameLaunch.h"
#include "launch/ModSet.h"
#include "launch/ModSetsFile.h"
#include "platform/Platform.h"
#include "rar/EmbeddedArchiver.h"
#include "support/GobWriter.h"
#include "support/RecordingHost.h"
#include "support/RecordingWine.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

namespace gobshelf {
namespace {

namespace fs = std::filesystem;
using support::BuildGob;
using support::GobFileEntry;

// What the engine finds for a name in the mod folder: a loose file of that name (any case,
// either slash) first, then the first container in name order that holds it.
std::optional<std::string> EngineReads(const std::string& modFolder, const std::string& name) {
    const std::string key = ResourceKey(name);
    for (const auto& e : fs::recursive_directory_iterator(modFolder)) {
        if (!e.is_regular_file() || e.path().parent_path() == fs::path(modFolder)) continue;
        if (ResourceKey(fs::relative(e.path(), modFolder).generic_string()) == key)
            return support::ReadFileBytes(e.path().string());
    }
    std::vector<std::string> containers;
    for (const auto& e : fs::directory_iterator(modFolder))
        if (e.is_regular_file()) containers.push_back(e.path().filename().string());
    std::sort(containers.begin(), containers.end());
    for (const std::string& c : containers) {
        GobReader reader;
        if (!reader.Open(platform::JoinPath(modFolder, c))) continue;
        for (const GobEntry& entry : reader.Entries())
            if (ResourceKey(entry.Name) == key)
                return reader.ReadBytes(entry.Offset, static_cast<std::size_t>(entry.Length));
    }
    return std::nullopt;
}

class ModSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        state.DataFolder = root.Join("data");
        state.LevelsFolder = root.Join("levels");
        fs::create_directories(state.DataFolder);
        fs::create_directories(state.LevelsFolder);
        state.ArchiverImage = EmbeddedArchiver();
        state.Archives = &downloads::TheArchiveReader();
    }

    // Files the mods (each a container of these entries) and gives their catalogue rows in the
    // order given.
    std::vector<int>
    StoreMods(const std::vector<std::pair<std::string, std::vector<GobFileEntry>>>& mods) {
        for (const auto& [name, entries] : mods)
            root.WriteFile("levels/" + name + ".gob", BuildGob(entries));
        support::RecordingHost quiet;
        EXPECT_TRUE(RunCataloguePass(state, quiet).LeftFiles.empty());
        std::vector<int> rows;
        for (const auto& [name, entries] : mods) {
            const auto& list = state.Catalogue[0];
            for (std::size_t r = 0; r < list.size(); ++r)
                if (list[r].ArchiveName == "Mods\\" + name + ".gob.rar")
                    rows.push_back(static_cast<int>(r));
        }
        EXPECT_EQ(rows.size(), mods.size());
        return rows;
    }

    std::vector<ResourceSource> Sources(const std::vector<int>& rows) {
        std::vector<ResourceSource> sources;
        for (int row : rows) {
            std::string problem;
            auto source = StoredModResources(state, GameKind::JK,
                                             *CatalogueRow(state, GameKind::JK, row), problem);
            EXPECT_TRUE(source) << problem;
            if (source) sources.push_back(std::move(*source));
        }
        return sources;
    }

    support::TempDir root;
    AppState state;
};

TEST_F(ModSetTest, TheGameFindsTheFirstModsCopyOfEveryName) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::vector<GobFileEntry>>> mods;
        std::map<std::string, std::string> reads; // name -> the bytes the game must find
        std::vector<std::string> overlaps;        // name, winner, others
        bool episode = false;                     // an episode sharing cog\shared.cog comes last
    };
    const std::vector<Case> cases = {
        {"no overlap",
         {{"a", {{"cog\\a.cog", "A"}}}, {"b", {{"mat\\b.mat", "B"}}}},
         {{"cog\\a.cog", "A"}, {"mat/b.mat", "B"}},
         {}},
        {"two mods sharing a cog with different bytes",
         {{"weapons", {{"cog\\weap_crossbow.cog", "first"}, {"jkl\\static.jkl", "s"}}},
          {"sounds", {{"cog\\weap_crossbow.cog", "second"}, {"sound\\a.wav", "w"}}}},
         {{"cog\\weap_crossbow.cog", "first"}, {"sound\\a.wav", "w"}, {"jkl\\static.jkl", "s"}},
         {"cog\\weap_crossbow.cog\tMods\\weapons.gob.rar\tMods\\sounds.gob.rar"}},
        {"three sharing one name in different letter cases and slashes",
         {{"zz", {{"Cog\\Force.cog", "one"}}},
          {"aa", {{"cog/force.COG", "two"}}},
          {"mm", {{"COG\\FORCE.cog", "three"}}}},
         {{"cog\\force.cog", "one"}},
         {"Cog\\Force.cog\tMods\\zz.gob.rar\tMods\\aa.gob.rar,Mods\\mm.gob.rar"}},
        // Eleven mods: "10-..." lies before "2-..." in the folder, so only the loose copy
        // gives the second mod's file precedence over the tenth's.
        {"the second of eleven mods sharing a file with the tenth",
         {{"m01", {{"x\\1.cog", "1"}}},
          {"m02", {{"cog\\shared.cog", "second"}}},
          {"m03", {{"x\\3.cog", "3"}}},
          {"m04", {{"x\\4.cog", "4"}}},
          {"m05", {{"x\\5.cog", "5"}}},
          {"m06", {{"x\\6.cog", "6"}}},
          {"m07", {{"x\\7.cog", "7"}}},
          {"m08", {{"x\\8.cog", "8"}}},
          {"m09", {{"x\\9.cog", "9"}}},
          {"m10", {{"cog\\shared.cog", "tenth"}}},
          {"m11", {{"x\\11.cog", "11"}}}},
         {{"cog\\shared.cog", "second"}, {"x/11.cog", "11"}},
         {"cog\\shared.cog\tMods\\m02.gob.rar\tMods\\m10.gob.rar"}},
        {"a mod and the episode sharing a file",
         {{"patch", {{"cog\\shared.cog", "mod's"}}}, {"other", {{"mat\\x.mat", "x"}}}},
         {{"cog\\shared.cog", "mod's"}, {"misc\\only.txt", "episode"}},
         {"cog\\shared.cog\tMods\\patch.gob.rar\tepisode:ep.gob"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(state.LevelsFolder);
        fs::create_directories(state.LevelsFolder);
        fs::remove_all(ModFolderPath(state));
        fs::create_directories(ModFolderPath(state));
        const std::vector<int> rows = StoreMods(c.mods);
        std::vector<ResourceSource> sources = Sources(rows);
        std::string lowest;
        if (c.episode) {
            // The episode played lies in the mod folder as its copy, read last.
            lowest = root.WriteFile("data/mod/ep.gob", BuildGob({{"cog\\shared.cog", "episode"},
                                                                 {"misc\\only.txt", "episode"}}));
            std::string problem;
            sources.push_back(*ContainerResources(lowest, "episode:ep.gob", problem));
        }
        std::vector<std::string> overlaps;
        for (const ResourceOverlap& o : FindOverlaps(sources)) {
            std::string others;
            for (const std::string& other : o.Others)
                others += (others.empty() ? "" : ",") + other;
            overlaps.push_back(o.Name + "\t" + o.Winner + "\t" + others);
        }
        EXPECT_EQ(overlaps, c.overlaps);

        std::string problem;
        ASSERT_TRUE(PrepareModSet(state, GameKind::JK, rows, lowest, problem)) << problem;
        for (const auto& [name, bytes] : c.reads)
            EXPECT_EQ(EngineReads(ModFolderPath(state), name), bytes) << name;
        // Every mod's container is there under a name of its own.
        for (std::size_t k = 0; k < c.mods.size(); ++k)
            EXPECT_TRUE(fs::exists(ModFolderPath(state) + "/" + std::to_string(k + 1) + "-" +
                                   c.mods[k].first + ".gob"));
    }
}

TEST_F(ModSetTest, ANameLeadingOutOfTheModFolderIsNeverWritten) {
    const std::vector<int> rows = StoreMods(
        {{"evil", {{"..\\..\\escaped.cog", "one"}}}, {"good", {{"../../escaped.cog", "two"}}}});
    fs::create_directories(ModFolderPath(state));
    std::string problem;
    ASSERT_TRUE(PrepareModSet(state, GameKind::JK, rows, {}, problem)) << problem;
    EXPECT_FALSE(fs::exists(root.Join("escaped.cog")));
    EXPECT_FALSE(fs::exists(root.Join("data/escaped.cog")));
}

TEST_F(ModSetTest, NamedSetsAreKeptReplacedAndDeleted) {
    std::string error;
    ASSERT_TRUE(SaveModSet(state.LevelsFolder,
                           {GameKind::JK, "Crossbow", {"Mods\\a.rar", "Mods\\b.rar"}}, error));
    ASSERT_TRUE(
        SaveModSet(state.LevelsFolder, {GameKind::MotS, "Crossbow", {"Mods\\m.rar"}}, error));
    // The same name again (any case) replaces the set, in its new order.
    ASSERT_TRUE(SaveModSet(state.LevelsFolder,
                           {GameKind::JK, "CROSSBOW", {"Mods\\b.rar", "Mods\\a.rar"}}, error));
    const std::vector<ModSet> sets = ReadModSets(state.LevelsFolder);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(FindModSet(sets, GameKind::JK, "crossbow")->Archives,
              (std::vector<std::string>{"Mods\\b.rar", "Mods\\a.rar"}));
    EXPECT_FALSE(SaveModSet(state.LevelsFolder, {GameKind::JK, "a\tb", {"Mods\\a.rar"}}, error));
    EXPECT_TRUE(DeleteModSet(state.LevelsFolder, GameKind::JK, "Crossbow", error));
    EXPECT_FALSE(DeleteModSet(state.LevelsFolder, GameKind::JK, "Crossbow", error));
    EXPECT_EQ(ReadModSets(state.LevelsFolder).size(), 1u);
    // The catalogue pass leaves the file alone.
    support::RecordingHost quiet;
    EXPECT_TRUE(RunCataloguePass(state, quiet).LeftFiles.empty());
    EXPECT_EQ(ReadModSets(state.LevelsFolder).size(), 1u);
}

// Two mods launched together through the recording stand-in: the game's mod folder holds both
// containers and the first mod's copy of what they share; it is gone afterwards.
TEST_F(ModSetTest, LaunchPutsTheSetTogether) {
#ifdef _WIN32
    GTEST_SKIP() << support::kNoRecordingGame;
#endif
    const std::vector<int> rows = StoreMods({{"weapons", {{"cog\\weap_crossbow.cog", "first"}}},
                                             {"sounds", {{"cog\\weap_crossbow.cog", "second"}}}});
    const std::string record = root.Join("record.txt");
    state.JKExePath = support::WriteRecordingProgram(root.Join("game"), "jk", record);
    support::RecordingHost host;
    EXPECT_EQ(LaunchGameWithMods(state, host, GameKind::JK, rows).Outcome, LaunchOutcome::Ran);
    const support::GameRecord r = support::ReadGameRecord(record);
    ASSERT_TRUE(r.Ran);
    EXPECT_EQ(r.ModFiles, (std::vector<std::string>{"1-weapons.gob", "2-sounds.gob"}));
    EXPECT_EQ(r.ModFolders, std::vector<std::string>{"cog"});
    EXPECT_EQ(EngineReads(support::ModFolderCopy(record), "COG/WEAP_CROSSBOW.COG"), "first");
    EXPECT_FALSE(fs::exists(ModFolderPath(state)));
    EXPECT_TRUE(host.Messages.empty());
}

} // namespace
} // namespace gobshelf
