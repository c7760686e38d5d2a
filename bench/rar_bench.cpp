// The archiver on one large file: storing it (a) and extracting it again (e), each beside a
// plain copy of the same file measured in the same run. Prints both ratios; exits non-zero
// when one is above 1.5.
//
//   rar_bench [megabytes=100] [rounds=3] [folder=system temporary folder]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

void Die(const std::string& what) {
    std::fprintf(stderr, "rar_bench: %s\n", what.c_str());
    std::exit(2);
}

void WriteRandomFile(const std::string& path, std::uint64_t size) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) Die("cannot create " + path);
    std::vector<std::uint64_t> block(1 << 17);
    std::uint64_t state = 12345;
    while (size) {
        for (auto& word : block) { // splitmix64
            std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            word = z ^ (z >> 31);
        }
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(size, block.size() * 8));
        if (std::fwrite(block.data(), 1, n, out) != n) Die("cannot write " + path);
        size -= n;
    }
    std::fclose(out);
}

// The plain copy: read and write through one buffer, optionally flushed to the disk the way
// the archiver flushes every archive it writes.
void PlainCopy(const std::string& from, const std::string& to, bool flush) {
    const int in = ::open(from.c_str(), O_RDONLY);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) Die("cannot copy " + from);
    std::vector<char> buffer(4u << 20);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0) Die("cannot read " + from);
        if (n == 0) break;
        if (::write(out, buffer.data(), static_cast<std::size_t>(n)) != n)
            Die("cannot write " + to);
    }
    if (flush && ::fsync(out) != 0) Die("cannot flush " + to);
    ::close(in);
    ::close(out);
}

void RunArchiver(const std::vector<std::string>& args, const std::string& folder) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        std::vector<char*> argv{const_cast<char*>(GOBSHELF_RAR_EXE)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Die("the archiver failed");
}

template <typename F> double Seconds(F&& f) {
    const auto start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    const std::uint64_t megabytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const fs::path base = argc > 3 ? fs::path(argv[3]) : fs::temp_directory_path();
    const fs::path dir = base / ("gobshelf-rar-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir / "out");
    const std::string source = (dir / "level.gob").string();
    const std::string archive = (dir / "level.rar").string();
    const std::string copy = (dir / "copy.gob").string();
    const std::string extracted = (dir / "out" / "level.gob").string();

    WriteRandomFile(source, megabytes << 20);
    PlainCopy(source, copy, false); // bring the source into the page cache
    double add = 1e9, extract = 1e9, flushedCopy = 1e9, plainCopy = 1e9;
    for (int round = 0; round < rounds; ++round) {
        fs::remove(copy);
        flushedCopy = std::min(flushedCopy, Seconds([&] { PlainCopy(source, copy, true); }));
        fs::remove(archive);
        add = std::min(add, Seconds([&] {
                           RunArchiver({"-o+", "-m5", "-ep1", "a", archive, source}, dir.string());
                       }));
        fs::remove(copy);
        plainCopy = std::min(plainCopy, Seconds([&] { PlainCopy(archive, copy, false); }));
        fs::remove(extracted);
        extract = std::min(extract, Seconds([&] {
                               RunArchiver({"-o+", "e", archive}, (dir / "out").string());
                           }));
    }
    if (fs::file_size(extracted) != fs::file_size(source))
        Die("the extracted file has the wrong size");
    fs::remove_all(dir);

    const double addRatio = add / flushedCopy, extractRatio = extract / plainCopy;
    std::printf("file: %llu MB of random bytes, best of %d rounds\n",
                static_cast<unsigned long long>(megabytes), rounds);
    std::printf("rar a (stored, flushed)  %8.1f ms   plain copy, flushed  %8.1f ms   ratio %.2f\n",
                add * 1e3, flushedCopy * 1e3, addRatio);
    std::printf("rar e                    %8.1f ms   plain copy           %8.1f ms   ratio %.2f\n",
                extract * 1e3, plainCopy * 1e3, extractRatio);
    const bool ok = addRatio <= 1.5 && extractRatio <= 1.5;
    std::printf("%s\n", ok ? "both ratios are 1.5 or less" : "a ratio is above 1.5");
    return ok ? 0 : 1;
}
