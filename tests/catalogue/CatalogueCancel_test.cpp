// A catalogue pass the player cancels at one safe point after another: it stops with nothing
// half filed (each package lies once, filed with its catalogue entry or still where it was
// dropped; a download stays whole until all of it is filed), no staging folder or temporary
// file stays, and the catalogue names exactly the archives there are. The next pass files the
// rest.
#include "catalogue/CataloguePass.h"
#include "catalogue/LevelsFolder.h"
#include "downloads/LibarchiveReader.h"
#include "platform/Platform.h"
#include "rar/EmbeddedArchiver.h"
#include "support/DownloadWriter.h"
#include "support/GobWriter.h"
#include "support/RecordingHost.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace gobshelf {
namespace {

namespace fs = std::filesystem;
using support::ReadFileBytes;

// Asked whether to stop, says yes from the given question on.
class CancellingHost : public support::RecordingHost {
public:
    explicit CancellingHost(int stopAt) : stopAt_(stopAt) {}
    bool CancelRequested() override { return ++asked_ >= stopAt_; }
    int Asked() const { return asked_; }

private:
    int stopAt_;
    int asked_ = 0;
};

// Collects the files every archive holds.
class Collect final : public ArchiveSink {
public:
    explicit Collect(std::multimap<std::string, std::string>& out, std::string archive)
        : out_(out), archive_(std::move(archive)) {}
    bool Begin(std::size_t, const ArchiveEntry& entry) override {
        name_ = entry.Name;
        bytes_.clear();
        return entry.Type == ArchiveEntryType::File;
    }
    bool Data(const void* data, std::size_t size) override {
        bytes_.append(static_cast<const char*>(data), size);
        return true;
    }
    bool End() override {
        out_.emplace(bytes_, archive_ + ":" + name_);
        return true;
    }

private:
    std::multimap<std::string, std::string>& out_;
    std::string archive_, name_, bytes_;
};

struct Dropped {
    std::string Name;
    std::string Bytes;
};

class CatalogueCancelTest : public ::testing::Test {
protected:
    void SetUp() override {
        state.LevelsFolder = root.Join("levels");
        state.DataFolder = root.Join("data");
        fs::create_directories(state.LevelsFolder);
        fs::create_directories(state.DataFolder);
        state.ArchiverImage = EmbeddedArchiver();
        state.Archives = &downloads::TheArchiveReader();
    }

    // Bytes by where they lie: the files at the top of the levels folder and those inside
    // every archive below it.
    std::multimap<std::string, std::string> WhereBytesLie() const {
        std::multimap<std::string, std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(state.LevelsFolder)) {
            if (!e.is_regular_file()) continue;
            const std::string relative =
                fs::relative(e.path(), state.LevelsFolder).generic_string();
            if (relative.ends_with(".rar")) {
                Collect collect(out, relative);
                EXPECT_EQ(state.Archives->Read(e.path().string(), collect), "") << relative;
            } else if (relative.find('/') == std::string::npos && relative != ".listing" &&
                       relative != "readme.txt") {
                out.emplace(ReadFileBytes(e.path().string()), relative);
            }
        }
        return out;
    }

    // Nothing but the game folders and their archives, .listing and readme.txt, and the
    // files still waiting; .listing names every archive once.
    void ExpectNothingHalfDone(const std::vector<std::string>& waiting) const {
        std::size_t archives = 0;
        const std::string listing = ReadFileBytes(root.Join("levels/.listing"));
        for (const auto& e : fs::recursive_directory_iterator(state.LevelsFolder)) {
            const std::string relative =
                fs::relative(e.path(), state.LevelsFolder).generic_string();
            if (e.is_directory()) {
                EXPECT_TRUE(relative == "JK" || relative == "JK/Mods" || relative == "MotS" ||
                            relative == "MotS/Mods")
                    << "left behind: " << relative;
                continue;
            }
            if (relative.ends_with(".rar") && relative.find('/') != std::string::npos) {
                ++archives;
                std::string stored = relative.substr(relative.find('/') + 1);
                std::replace(stored.begin(), stored.end(), '/', '\\');
                EXPECT_NE(listing.find("\n" + stored + "\xFF"), std::string::npos) << relative;
                continue;
            }
            EXPECT_TRUE(relative == ".listing" || relative == "readme.txt" ||
                        std::find(waiting.begin(), waiting.end(), relative) != waiting.end())
                << "left behind: " << relative;
        }
        EXPECT_EQ(static_cast<std::size_t>(std::count(listing.begin(), listing.end(), '\n')),
                  archives + 1);
    }

    support::TempDir root;
    AppState state;
};

TEST_F(CatalogueCancelTest, CancelledAtEachSafePointLeavesNothingHalfDone) {
    std::vector<Dropped> bare;
    for (int i = 0; i < 5; ++i) {
        const std::string n = std::to_string(i);
        bare.push_back({"level" + n + (i == 3 ? ".goo" : ".gob"),
                        support::BuildGob({{"episode.jk", support::EpisodeJk("Level " + n, "1")},
                                           {"jkl\\level" + n + ".jkl",
                                            support::Noise(static_cast<unsigned>(i), 40000)}})});
    }
    const std::string inZipA =
        support::BuildGob({{"episode.jk", support::EpisodeJk("Zipped A", "1")},
                           {"jkl\\a.jkl", support::Noise(7, 300000)}});
    const std::string inZipB = support::BuildGob({{"cog\\b.cog", support::Noise(8, 300000)}});
    const std::string readme = "Two packages.\r\n";
    support::ZipEntry a, b, r;
    a.Name = "pack/a.gob";
    a.Data = inZipA;
    b.Name = "pack/b.gob";
    b.Data = inZipB;
    r.Name = "pack/readme.txt";
    r.Data = readme;
    const std::string zip = support::ZipBytes({a, b, r});

    std::vector<std::string> wholeSet;
    for (const Dropped& d : bare)
        wholeSet.push_back(d.Bytes);
    wholeSet.push_back(inZipA);
    wholeSet.push_back(inZipB);

    int cancelledPasses = 0;
    for (const int stopAt : {1, 2, 3, 4, 5, 6, 8, 10, 12, 14, 17, 20, 21, 100000}) {
        SCOPED_TRACE("cancelled at question " + std::to_string(stopAt));
        fs::remove_all(state.LevelsFolder);
        fs::create_directories(state.LevelsFolder);
        for (const Dropped& d : bare)
            root.WriteFile("levels/" + d.Name, d.Bytes);
        root.WriteFile("levels/pack.zip", zip);

        CancellingHost host(stopAt);
        const CataloguePassReport report = RunCataloguePass(state, host);
        // Once the host has said stop, the pass says it stopped; a pass that ended first, not.
        EXPECT_EQ(report.Cancelled, host.Asked() >= stopAt);
        if (report.Cancelled) ++cancelledPasses;

        // The download is either whole or filed with all it held.
        const bool downloadStays = fs::exists(root.Join("levels/pack.zip"));
        if (downloadStays) {
            EXPECT_EQ(ReadFileBytes(root.Join("levels/pack.zip")), zip);
        }
        std::vector<std::string> waiting;
        if (downloadStays) waiting.push_back("pack.zip");
        for (const Dropped& d : bare)
            if (fs::exists(root.Join("levels/" + d.Name))) waiting.push_back(d.Name);
        ExpectNothingHalfDone(waiting);
        const auto where = WhereBytesLie();
        for (const Dropped& d : bare)
            EXPECT_EQ(where.count(d.Bytes), 1u) << d.Name;
        if (!downloadStays) {
            EXPECT_EQ(where.count(inZipA), 1u);
            EXPECT_EQ(where.count(inZipB), 1u);
            EXPECT_EQ(where.count(readme), 2u); // beside each package
        }

        // The next refresh files what was left.
        support::RecordingHost plain;
        const CataloguePassReport next = RunCataloguePass(state, plain);
        EXPECT_FALSE(next.Cancelled);
        EXPECT_TRUE(next.LeftFiles.empty());
        EXPECT_FALSE(fs::exists(root.Join("levels/pack.zip")));
        ExpectNothingHalfDone({});
        const auto settled = WhereBytesLie();
        for (const std::string& bytes : wholeSet)
            EXPECT_EQ(settled.count(bytes), 1u);
        EXPECT_EQ(settled.size(), wholeSet.size() + 2); // and the readme beside each package
        ASSERT_EQ(state.Catalogue[GameIndex(GameKind::JK)].size() +
                      state.Catalogue[GameIndex(GameKind::MotS)].size(),
                  wholeSet.size());
    }
    // The table reaches through the pass (it asks 21 times with these files): all but the
    // last point stop it somewhere.
    EXPECT_EQ(cancelledPasses, 13);
}

} // namespace
} // namespace gobshelf
