/*
 * Shared helpers for the RAR tests: they start the archiver built for the tests and other
 * command-line tools through RunTool, write and compare files, list folder trees, and read the
 * fixture folder and its manifest. The functions keep no shared state, and the build supplies the
 * archiver's path and the fixture folder as macros.
 */
#include "RarHarness.h"

#include "platform/Process.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace gobshelf::support {

namespace fs = std::filesystem;

ToolRun RunRar(const std::vector<std::string>& args, const RunOptions& options) {
    // The archiver's path from the build goes first as the program to run, so callers pass only
    // its arguments.
    std::vector<std::string> argv{GOBSHELF_RAR_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunTool(argv, options);
}

bool ToolInstalled(const std::string& name) {
    return platform::FindOnPath(name).has_value();
}

void WriteRandomFile(const std::string& path, std::uint64_t size, std::uint64_t seed) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<std::uint64_t> block(1 << 17);
    std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    while (size) {
        for (auto& word : block) { // splitmix64
            std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            word = z ^ (z >> 31);
        }
        // Each round fills 1 MiB (2^17 words of 8 bytes) and writes only what is still wanted, so
        // a size of 3 MiB + 5 writes three full blocks and then 5 bytes.
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(size, block.size() * 8));
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
        size -= n;
    }
    if (!out) throw std::runtime_error("cannot write " + path);
}

bool SameContents(const std::string& a, const std::string& b) {
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    if (!x || !y) return false;
    std::vector<char> bx(1 << 20), by(1 << 20);
    for (;;) {
        x.read(bx.data(), static_cast<std::streamsize>(bx.size()));
        y.read(by.data(), static_cast<std::streamsize>(by.size()));
        if (x.gcount() != y.gcount()) return false;
        if (std::memcmp(bx.data(), by.data(), static_cast<std::size_t>(x.gcount())) != 0)
            return false;
        // Chunks matched so far; the result is true only if both streams ran out in the same
        // round.
        if (x.gcount() == 0 || !x || !y) return !x && !y;
    }
}

std::string Sha256(const std::string& path) {
    const ToolRun run = RunTool({"sha256sum", "--", path});
    // On failure the result is a message, which cannot equal a hex digest, so a comparison with an
    // expected hash fails and shows why.
    if (run.Code != 0) return "sha256sum failed: " + run.Err;
    return run.Out.substr(0, run.Out.find(' '));
}

void CopyFile(const std::string& from, const std::string& to) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    // Adds owner read and write so a copy of a read-only fixture can be changed or removed by the
    // test.
    fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
}

std::vector<std::string> TreeOf(const std::string& folder) {
    std::vector<std::string> out;
    for (auto it = fs::recursive_directory_iterator(folder);
         it != fs::recursive_directory_iterator(); ++it)
        out.push_back(fs::relative(it->path(), folder).generic_string());
    std::sort(out.begin(), out.end());
    return out;
}

std::string RarFixture(const std::string& name) {
    return std::string(GOBSHELF_FIXTURES_DIR) + "/rar/" + name;
}

std::vector<ManifestEntry> Manifest() {
    std::ifstream in(RarFixture("MANIFEST.tsv"));
    if (!in) throw std::runtime_error("cannot read MANIFEST.tsv");
    std::vector<ManifestEntry> out;
    std::string line;
    std::getline(in, line); // column names
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (;;) {
            const auto tab = line.find('\t', start);
            fields.push_back(
                line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        // Lines that are not four fields, empty ones included, are skipped; stoull throws on a
        // size column that is not a number.
        if (fields.size() != 4) continue;
        // Columns are archive, entry, size, digest, while ManifestEntry keeps the digest before
        // the size.
        out.push_back({fields[0], fields[1], fields[3], std::stoull(fields[2])});
    }
    return out;
}

} // namespace gobshelf::support
