// The archiver on one large file: storing it (a) and extracting it again (e), each beside a
// plain copy of the same file measured in the same run. Prints both ratios; exits non-zero
// when one is above 1.5.
//
//   rar_bench [megabytes=100] [rounds=3] [folder=system temporary folder]
#include "platform/File.h"
#include "platform/Platform.h"
#include "platform/Process.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Every failure exits with 2, kept apart from 1, which means a ratio is above 1.5.
void Die(const std::string& what) {
    std::fprintf(stderr, "rar_bench: %s\n", what.c_str());
    std::exit(2);
}

void WriteRandomFile(const std::string& path, std::uint64_t size) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) Die("cannot create " + path);
    // One block is 2^17 words of 8 bytes, 1 MiB; the fixed seed makes every run write the same
    // bytes.
    std::vector<std::uint64_t> block(1 << 17);
    std::uint64_t state = 12345;
    while (size) {
        for (auto& word : block) { // splitmix64
            std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            word = z ^ (z >> 31);
        }
        // The last write is cut to what is left; as main passes whole mebibytes, every write is a
        // whole block.
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(size, block.size() * 8));
        if (std::fwrite(block.data(), 1, n, out) != n) Die("cannot write " + path);
        size -= n;
    }
    std::fclose(out);
}

// The plain copy: read and write through one buffer into a new file renamed into place,
// optionally flushed to the disk the way the archiver flushes every archive it writes.
void PlainCopy(const std::string& from, const std::string& to, bool flush) {
    gobshelf::platform::ReadFile in;
    gobshelf::platform::NewFile out;
    // Create makes a new file in the target's folder; RenameOver moves it onto the target only
    // after all bytes, and the flush when asked, are written.
    if (!in.Open(from, gobshelf::platform::ReadPattern::Sequential) ||
        !out.Create(gobshelf::platform::FolderOf(to), ".copy-"))
        Die("cannot copy " + from);
    std::vector<char> buffer(4u << 20);
    for (;;) {
        // No value means a read error; zero bytes means the end of the file.
        const std::optional<std::size_t> n = in.Read(buffer.data(), buffer.size());
        if (!n) Die("cannot read " + from);
        if (*n == 0) break;
        if (!out.Write(buffer.data(), *n)) Die("cannot write " + to);
    }
    if (flush && !out.Flush()) Die("cannot flush " + to);
    if (!out.RenameOver(to)) Die("cannot write " + to);
}

// GOBSHELF_RAR_EXE comes first in argv and the archiver runs in folder; any non-zero exit code
// ends the bench through Die.
void RunArchiver(const std::vector<std::string>& args, const std::string& folder) {
    std::vector<std::string> argv{GOBSHELF_RAR_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    gobshelf::platform::ProcessOptions options;
    options.WorkingFolder = folder;
    if (gobshelf::platform::RunProcess(argv, options).ExitCode != 0) Die("the archiver failed");
}

template <typename F> double Seconds(F&& f) {
    const auto start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    // strtoull and atoi give 0 for text that is not a number.
    const std::uint64_t megabytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    // Absolute, as the archiver runs in another folder; empty for the system's temporary one.
    const std::string base = argc > 3 ? gobshelf::platform::AbsolutePath(argv[3]) : "";
    std::string error;
    const std::optional<std::string> made =
        gobshelf::platform::MakeTempFolder(base, "gobshelf-rar-bench-", &error);
    if (!made) Die(error);
    const fs::path dir = *made;
    fs::create_directories(dir / "out");
    const std::string source = (dir / "level.gob").string();
    const std::string archive = (dir / "level.rar").string();
    const std::string copy = (dir / "copy.gob").string();
    const std::string extracted = (dir / "out" / "level.gob").string();

    // megabytes << 20 turns mebibytes into bytes: 100 gives 104,857,600.
    WriteRandomFile(source, megabytes << 20);
    PlainCopy(source, copy, false); // bring the source into the page cache
    // Each figure starts at 1e9 seconds and keeps the smallest time of any round.
    double add = 1e9, extract = 1e9, flushedCopy = 1e9, plainCopy = 1e9;
    for (int round = 0; round < rounds; ++round) {
        // Each target is removed before it is timed, so no round writes over a file the previous
        // round left and the archiver builds a new archive each round.
        fs::remove(copy);
        // Storing is set beside a flushed copy of the source, and extracting beside an unflushed
        // copy of the archive, the file that e reads.
        flushedCopy = std::min(flushedCopy, Seconds([&] { PlainCopy(source, copy, true); }));
        fs::remove(archive);
        add = std::min(add, Seconds([&] {
                           RunArchiver({"-o+", "-m5", "-ep1", "a", archive, source}, dir.string());
                       }));
        fs::remove(copy);
        plainCopy = std::min(plainCopy, Seconds([&] { PlainCopy(archive, copy, false); }));
        fs::remove(extracted);
        extract = std::min(extract, Seconds([&] {
                               // With out as its working folder, e puts level.gob into out/, the
                               // path that extracted names.
                               RunArchiver({"-o+", "e", archive}, (dir / "out").string());
                           }));
    }
    // A size mismatch exits with 2 before any ratio is printed.
    if (fs::file_size(extracted) != fs::file_size(source))
        Die("the extracted file has the wrong size");
    (void)gobshelf::platform::RemoveTree(dir.string());

    // Each ratio is the best archiver time over the best matching copy time, e.g. 180 ms over 150
    // ms gives 1.20.
    const double addRatio = add / flushedCopy, extractRatio = extract / plainCopy;
    std::printf("file: %llu MB of random bytes, best of %d rounds\n",
                static_cast<unsigned long long>(megabytes), rounds);
    std::printf("rar a (stored, flushed)  %8.1f ms   plain copy, flushed  %8.1f ms   ratio %.2f\n",
                add * 1e3, flushedCopy * 1e3, addRatio);
    std::printf("rar e                    %8.1f ms   plain copy           %8.1f ms   ratio %.2f\n",
                extract * 1e3, plainCopy * 1e3, extractRatio);
    // Exit 0 needs both ratios at 1.5 or less; one above gives 1.
    const bool ok = addRatio <= 1.5 && extractRatio <= 1.5;
    std::printf("%s\n", ok ? "both ratios are 1.5 or less" : "a ratio is above 1.5");
    return ok ? 0 : 1;
}
