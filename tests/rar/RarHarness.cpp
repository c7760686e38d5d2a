#include "RarHarness.h"

#include "platform/FsPath.h"
#include "platform/Process.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace gobshelf::support {

namespace fs = std::filesystem;

ToolRun RunRar(const std::vector<std::string>& args, const RunOptions& options) {
    std::vector<std::string> argv{GOBSHELF_RAR_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunTool(argv, options);
}

bool ToolInstalled(const std::string& name) {
    return platform::FindOnPath(name).has_value();
}

void WriteRandomFile(const std::string& path, std::uint64_t size, std::uint64_t seed) {
    std::ofstream out(platform::FsPath(path), std::ios::binary | std::ios::trunc);
    std::vector<std::uint64_t> block(1 << 17);
    std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    while (size) {
        for (auto& word : block) { // splitmix64
            std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            word = z ^ (z >> 31);
        }
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(size, block.size() * 8));
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
        size -= n;
    }
    if (!out) throw std::runtime_error("cannot write " + path);
}

bool SameContents(const std::string& a, const std::string& b) {
    std::ifstream x(platform::FsPath(a), std::ios::binary),
        y(platform::FsPath(b), std::ios::binary);
    if (!x || !y) return false;
    std::vector<char> bx(1 << 20), by(1 << 20);
    for (;;) {
        x.read(bx.data(), static_cast<std::streamsize>(bx.size()));
        y.read(by.data(), static_cast<std::streamsize>(by.size()));
        if (x.gcount() != y.gcount()) return false;
        if (std::memcmp(bx.data(), by.data(), static_cast<std::size_t>(x.gcount())) != 0)
            return false;
        if (x.gcount() == 0 || !x || !y) return !x && !y;
    }
}

namespace {

// SHA-256 (FIPS 180-4), so the tests need no tool of the system for it.
class Sha256State {
public:
    void Add(const unsigned char* p, std::size_t n) {
        length_ += n;
        while (n) {
            const std::size_t take = std::min(n, block_.size() - used_);
            std::memcpy(block_.data() + used_, p, take);
            used_ += take;
            p += take;
            n -= take;
            if (used_ == block_.size()) Compress();
        }
    }
    std::string Hex() {
        const std::uint64_t bits = length_ * 8;
        const unsigned char one = 0x80, zero = 0;
        Add(&one, 1);
        while (used_ != 56)
            Add(&zero, 1);
        for (int i = 7; i >= 0; --i) {
            const auto byte = static_cast<unsigned char>(bits >> (8 * i));
            Add(&byte, 1);
        }
        std::string out;
        char digits[9];
        for (std::uint32_t word : h_) {
            std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(word));
            out += digits;
        }
        return out;
    }

private:
    static std::uint32_t Rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
    void Compress() {
        static constexpr std::uint32_t k[64] = {
            0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4,
            0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
            0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f,
            0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
            0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
            0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
            0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116,
            0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
            0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
            0xc67178f2};
        std::uint32_t w[64];
        for (int i = 0; i < 16; ++i)
            w[i] = (std::uint32_t{block_[4 * i]} << 24) | (std::uint32_t{block_[4 * i + 1]} << 16) |
                   (std::uint32_t{block_[4 * i + 2]} << 8) | block_[4 * i + 3];
        for (int i = 16; i < 64; ++i) {
            const std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        std::uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4], f = h_[5], g = h_[6],
                      h = h_[7];
        for (int i = 0; i < 64; ++i) {
            const std::uint32_t t1 =
                h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i];
            const std::uint32_t t2 =
                (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        const std::uint32_t add[8] = {a, b, c, d, e, f, g, h};
        for (int i = 0; i < 8; ++i)
            h_[i] += add[i];
        used_ = 0;
    }

    std::array<std::uint32_t, 8> h_ = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                       0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::array<unsigned char, 64> block_{};
    std::size_t used_ = 0;
    std::uint64_t length_ = 0;
};

} // namespace

std::string Sha256(const std::string& path) {
    std::ifstream in(platform::FsPath(path), std::ios::binary);
    if (!in) return "cannot read " + path;
    Sha256State state;
    std::vector<char> buffer(1 << 20);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        state.Add(reinterpret_cast<const unsigned char*>(buffer.data()),
                  static_cast<std::size_t>(in.gcount()));
    }
    return state.Hex();
}

void CopyFile(const std::string& from, const std::string& to) {
    fs::copy_file(platform::FsPath(from), platform::FsPath(to),
                  fs::copy_options::overwrite_existing);
    fs::permissions(platform::FsPath(to), fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::add);
}

std::vector<std::string> TreeOf(const std::string& folder) {
    std::vector<std::string> out;
    const fs::path root = platform::FsPath(folder);
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        std::string relative = platform::FromFsPath(fs::relative(it->path(), root));
#ifdef _WIN32
        std::replace(relative.begin(), relative.end(), '\\', '/');
#endif
        out.push_back(std::move(relative));
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string RarFixture(const std::string& name) {
    return std::string(GOBSHELF_FIXTURES_DIR) + "/rar/" + name;
}

std::vector<ManifestEntry> Manifest() {
    std::ifstream in(platform::FsPath(RarFixture("MANIFEST.tsv")));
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
        if (fields.size() != 4) continue;
        out.push_back({fields[0], fields[1], fields[3], std::stoull(fields[2])});
    }
    return out;
}

} // namespace gobshelf::support
