// Archives whose entries do not match their headers: testing reports them, extracting leaves
// nothing of them, and adding to them leaves the archive exactly as it was.
#include "RarHarness.h"
#include "rar/ByteSource.h"
#include "rar/Rar4Walker.h"
#include "rar/Rar5Walker.h"
#include "rar/RarHeaders.h"
#include "rar/RarLayout.h"
#include "rar/RarVint.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <zlib.h>

namespace gobshelf::support {
namespace {

namespace fs = std::filesystem;

std::uint32_t CrcOf(const std::string& data) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

void AppendLe(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A RAR 5 archive with one stored entry whose header gives claimedSize as its size; the data
// that follows is data, with its true CRC.
std::string Rar5WithClaimedSize(const std::string& data, std::uint64_t claimedSize) {
    std::string body;
    rar::AppendVint(body, rar::rar5::File);
    rar::AppendVint(body, rar::rar5::HasData);
    rar::AppendVint(body, data.size()); // what the archive holds
    rar::AppendVint(body, rar::rar5::HasCrc);
    rar::AppendVint(body, claimedSize);
    rar::AppendVint(body, 0100644);
    AppendLe(body, CrcOf(data), 4);
    rar::AppendVint(body, 0); // stored
    rar::AppendVint(body, 1); // Unix
    rar::AppendVint(body, 5);
    body += "a.gob";
    return std::string(rar::rar5::kSignature) + rar::Rar5MainHeader() + rar::Rar5Block(body) +
           data + rar::Rar5EndBlock();
}

// The same in RAR 4: a stored entry whose unpacked size field says claimedSize. A solid
// archive is read by the other reader.
std::string Rar4WithClaimedSize(const std::string& data, std::uint32_t claimedSize,
                                bool solid = false) {
    std::string mainHeader("\0\0\x73\0\0\x0D\0\0\0\0\0\0\0", 13);
    mainHeader = rar::Rar4WithFlags(mainHeader, solid ? rar::rar4::MainSolid : 0);
    rar::NewEntry entry;
    entry.Name = "a.gob";
    entry.Size = data.size();
    entry.Crc = CrcOf(data);
    std::string file = rar::Rar4FileHeader(entry);
    const std::size_t unpackedSizeAt = 2 + 1 + 2 + 2 + 4; // CRC, type, flags, size, packed size
    for (int i = 0; i < 4; ++i)
        file[unpackedSizeAt + i] = static_cast<char>((claimedSize >> (8 * i)) & 0xFF);
    file = rar::Rar4WithFlags(file, static_cast<unsigned char>(file[3]) |
                                        (static_cast<unsigned char>(file[4]) << 8));
    return std::string(rar::rar4::kMarker) + mainHeader + file + data + rar::Rar4EndBlock();
}

TEST(RarDamage, EntrySizesAreCheckedAgainstTheData) {
    const struct {
        const char* what;
        std::string archive;
    } cases[] = {
        {"2^62 bytes claimed, 3 held", Rar5WithClaimedSize("abc", std::uint64_t{1} << 62)},
        {"10 bytes claimed, 3 held", Rar5WithClaimedSize("abc", 10)},
        {"2 bytes claimed, 3 held", Rar5WithClaimedSize("abc", 2)},
        {"RAR 4: 4 GiB - 1 claimed, 3 held", Rar4WithClaimedSize("abc", 0xFFFFFFFEu)},
        {"RAR 4: 10 bytes claimed, 3 held", Rar4WithClaimedSize("abc", 10)},
        {"solid RAR 4: 10 bytes claimed, 3 held", Rar4WithClaimedSize("abc", 10, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string archive = dir.WriteFile("damaged.rar", c.archive);
        const ToolRun test = RunRar({"t", archive});
        EXPECT_EQ(test.Code, 2) << test.Out << test.Err;
        EXPECT_EQ(test.Out.find("All OK"), std::string::npos) << test.Out;
        // Only unar reads solid RAR 4 archives: without it, that is what the message says.
        const bool solidRar4 = std::string_view(c.what).starts_with("solid");
        EXPECT_NE(test.Err.find(!kUnarOnThisSystem && solidRar4 ? "not available on Windows)"
                                                                : "a.gob is damaged"),
                  std::string::npos)
            << test.Err;
        EXPECT_EQ(std::count(test.Err.begin(), test.Err.end(), '\n'), 1) << test.Err;

        fs::create_directories(dir.Join("out"));
        const ToolRun extract = RunRarIn(dir.Join("out"), {"-o+", "e", archive});
        EXPECT_EQ(extract.Code, 2) << extract.Err;
        EXPECT_EQ(TreeOf(dir.Join("out")), std::vector<std::string>{});
    }
}

// A stored archive of two entries made by the archiver, with one byte of the first entry's
// data changed.
std::string ArchiveWithDamagedEntry(const TempDir& dir) {
    const std::string archive = dir.Join("a.rar");
    const ToolRun made = RunRar({"-ep1", "a", archive, dir.WriteFile("in/first.gob", "first data"),
                                 dir.WriteFile("in/second.gob", "second data")});
    if (made.Code != 0) throw std::runtime_error(made.Err);
    std::string bytes = ReadFileBytes(archive);
    const rar::WalkResult walk = rar::WalkArchive(rar::MemorySource(bytes));
    const rar::RarBlock& first =
        walk.Layout.Blocks[static_cast<std::size_t>(walk.Layout.Files.at(0).BlockIndex)];
    bytes[first.DataStart + 2] ^= 0x01;
    fs::remove_all(dir.Join("in"));
    return dir.WriteFile("a.rar", bytes);
}

TEST(RarDamage, AddingToAnArchiveWithADamagedEntryChangesNothing) {
    for (const char* added : {"new.gob", "second.gob"}) {
        SCOPED_TRACE(added);
        TempDir dir;
        const std::string archive = ArchiveWithDamagedEntry(dir);
        const std::string before = ReadFileBytes(archive);
        const std::string file = dir.WriteFile(std::string("add/") + added, "added");
        const ToolRun run = RunRar({"-o+", "-ep1", "a", archive, file});
        EXPECT_EQ(run.Code, 3) << run.Err;
        EXPECT_NE(run.Err.find("first.gob"), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find("unchanged"), std::string::npos) << run.Err;
        EXPECT_EQ(ReadFileBytes(archive), before);
        EXPECT_EQ(TreeOf(dir.Path()),
                  (std::vector<std::string>{"a.rar", "add", "add/" + std::string(added)}));
    }
    // Replacing the damaged entry itself keeps nothing damaged: that is allowed.
    TempDir dir;
    const std::string archive = ArchiveWithDamagedEntry(dir);
    const ToolRun run =
        RunRar({"-o+", "-ep1", "a", archive, dir.WriteFile("add/first.gob", "mended")});
    EXPECT_EQ(run.Code, 0) << run.Err;
    EXPECT_EQ(RunRar({"t", archive}).Code, 0);
    EXPECT_EQ(RunRar({"l", archive}).Out, "11\tsecond.gob\n6\tfirst.gob\n");
}

TEST(RarDamage, AddingToAnArchiveWithAnEntryOfTheWrongSizeChangesNothing) {
    TempDir dir;
    const std::string archive =
        dir.WriteFile("a.rar", Rar5WithClaimedSize("abc", std::uint64_t{1} << 62));
    const std::string before = ReadFileBytes(archive);
    const ToolRun run = RunRar({"-o+", "-ep1", "a", archive, dir.WriteFile("add/b.gob", "b")});
    EXPECT_EQ(run.Code, 2) << run.Err;
    EXPECT_NE(run.Err.find("unchanged"), std::string::npos) << run.Err;
    EXPECT_EQ(ReadFileBytes(archive), before);
    EXPECT_EQ(TreeOf(dir.Path()), (std::vector<std::string>{"a.rar", "add", "add/b.gob"}));
}

} // namespace
} // namespace gobshelf::support
