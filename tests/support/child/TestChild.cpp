// A small program the tests start as a child, doing what its arguments say, one step after the
// other:
//   out N / err N    write N bytes to standard output / standard error
//   drip MS          write one byte to standard output every millisecond for MS milliseconds
//   sleep MS         wait MS milliseconds
//   pwd              write the working folder to standard output
//   abort            end abnormally (by a signal)
//   exit N           end with exit code N
//   limit-file-size N -- PROGRAM ARGS...
//                    run PROGRAM (looked up on PATH) unable to write files longer than N bytes:
//                    such writes fail instead of ending it
// A child that is still running after 20 seconds ends itself, so a parent that stops reading
// fails its test instead of hanging it.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

void WriteBytes(std::FILE* to, char c, unsigned long long n) {
    const std::string block(65536, c);
    while (n) {
        const std::size_t piece = n < block.size() ? static_cast<std::size_t>(n) : block.size();
        if (std::fwrite(block.data(), 1, piece, to) != piece) std::exit(3);
        n -= piece;
    }
    std::fflush(to);
}

int LimitFileSize(unsigned long long limit, char** argv) {
    std::signal(SIGXFSZ, SIG_IGN); // writes past the limit then fail with EFBIG
    const rlimit r{limit, limit};
    if (::setrlimit(RLIMIT_FSIZE, &r) != 0) return 126;
    ::execvp(argv[0], argv);
    return 127;
}

} // namespace

int main(int argc, char** argv) {
    using std::chrono::milliseconds;
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 3 && args[0] == "limit-file-size" && args[2] == "--" && argc > 4)
        return LimitFileSize(std::stoull(args[1]), argv + 4);
    ::alarm(20);
    for (std::size_t i = 0; i < args.size();) {
        const std::string& step = args[i++];
        if (step == "abort") std::abort();
        if (step == "pwd") {
            std::printf("%s", std::filesystem::current_path().string().c_str());
            std::fflush(stdout);
            continue;
        }
        if (i == args.size()) return 2;
        const unsigned long long n = std::stoull(args[i++]);
        if (step == "out") {
            WriteBytes(stdout, 'o', n);
        } else if (step == "err") {
            WriteBytes(stderr, 'e', n);
        } else if (step == "drip") {
            const auto end = std::chrono::steady_clock::now() + milliseconds(n);
            while (std::chrono::steady_clock::now() < end) {
                WriteBytes(stdout, 'd', 1);
                std::this_thread::sleep_for(milliseconds(1));
            }
        } else if (step == "sleep") {
            std::this_thread::sleep_for(milliseconds(n));
        } else if (step == "exit") {
            return static_cast<int>(n);
        } else {
            std::fprintf(stderr, "unknown step %s\n", step.c_str());
            return 2;
        }
    }
    return 0;
}
