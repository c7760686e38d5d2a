// The block walker and RAR 4 names, on archives cut short or damaged.
#include "RarHarness.h"
#include "rar/ByteSource.h"
#include "rar/Rar4Names.h"
#include "rar/RarLayout.h"
#include "rar/UpdatePlan.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace gobshelf::support {
namespace {

using rar::MemorySource;
using rar::WalkArchive;
using rar::WalkError;

TEST(RarFormat, Rar4UnicodeNamesRoundTrip) {
    for (const std::string name : {"plain.gob", "Caf\xC3\xA9.gob", "\xE8\xA1\xA8\xE3\x81\xA0/x.txt",
                                   "\xF0\x9F\x91\x8B\xF0\x9F\x8C\x8E.txt",
                                   "a b\xC2\xA0"
                                   "c"}) {
        bool unicode = false;
        const std::string field = rar::EncodeRar4Name(name, unicode);
        EXPECT_EQ(unicode, std::any_of(name.begin(), name.end(), [](char c) { return c & 0x80; }))
            << name;
        EXPECT_EQ(rar::DecodeRar4Name(field, unicode), name);
    }
    // Without the Unicode flag, names are read as UTF-8 when they are, else as Windows-1252.
    EXPECT_EQ(rar::DecodeRar4Name("caf\xE9", false), "caf\xC3\xA9");
}

// Every prefix of a real archive: the walker never reads past the end and never reports a
// complete archive that is not.
TEST(RarFormat, CutShortArchivesAreNeverTakenAsComplete) {
    for (const char* fixture :
         {"rar5_stored_manyfiles.rar", "rar_windows.rar", "rar_subblock.rar"}) {
        SCOPED_TRACE(fixture);
        const std::string bytes = ReadFileBytes(RarFixture(fixture));
        const rar::WalkResult whole = WalkArchive(MemorySource(bytes));
        ASSERT_EQ(whole.Error, WalkError::None);
        ASSERT_TRUE(whole.Layout.HasEnd);
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            const rar::WalkResult cut =
                WalkArchive(MemorySource(std::string_view(bytes).substr(0, n)));
            EXPECT_FALSE(cut.Layout.HasEnd) << n;
            EXPECT_LE(cut.GoodUntil, n);
            EXPECT_LE(cut.Layout.Files.size(), whole.Layout.Files.size());
        }
    }
}

TEST(RarFormat, ADamagedHeaderIsNoticed) {
    const std::string bytes = ReadFileBytes(RarFixture("rar5_multiple_files.rar"));
    const rar::WalkResult whole = WalkArchive(MemorySource(bytes));
    ASSERT_EQ(whole.Layout.Files.size(), 4u);
    // One changed byte in the name of the second file header.
    const rar::RarBlock& second =
        whole.Layout.Blocks[static_cast<std::size_t>(whole.Layout.Files[1].BlockIndex)];
    std::string damaged = bytes;
    damaged[second.DataStart - 2] ^= 0x01;
    const rar::WalkResult walk = WalkArchive(MemorySource(damaged));
    EXPECT_EQ(walk.Error, WalkError::Damaged);
    EXPECT_EQ(walk.Layout.Files.size(), 1u);
}

TEST(RarFormat, UpdatePlanDropsWhatDescribesTheOldArchive) {
    // rar5_arm.rar has a quick-open record and a locator in its main header.
    const std::string bytes = ReadFileBytes(RarFixture("rar5_arm.rar"));
    const MemorySource source(bytes);
    const rar::WalkResult walk = WalkArchive(source);
    const rar::UpdatePlan plan = rar::PlanUpdate(walk.Layout, source, {});
    std::string kept;
    for (const rar::Piece& p : plan.Pieces)
        kept += p.IsCopy ? bytes.substr(p.From, p.To - p.From) : p.Bytes;
    const rar::WalkResult again =
        WalkArchive(MemorySource(kept + std::string("\x1D\x77\x56\x51\x03\x05\x04\x00", 8)));
    ASSERT_EQ(again.Error, WalkError::None);
    ASSERT_EQ(again.Layout.Files.size(), 1u);
    for (const rar::RarBlock& b : again.Layout.Blocks)
        EXPECT_NE(b.ServiceName, "QO");
    EXPECT_LT(kept.size(), bytes.size());
    EXPECT_FALSE(plan.NeedsRebuild);
}

} // namespace
} // namespace gobshelf::support
