// A small program the tests start as a child, doing what its arguments say, one step after the
// other:
//   out N / err N    write N bytes to standard output / standard error
//   drip MS          write one byte to standard output every millisecond for MS milliseconds
//   sleep MS         wait MS milliseconds
//   pwd              write the working folder to standard output
//   pid              write this process's id to standard output
//   abort            end abnormally (by a signal; on Windows, with a fast fail's status)
//   exit N           end with exit code N
//   limit-file-size N -- PROGRAM ARGS...
//                    run PROGRAM (looked up on PATH) unable to write files longer than N bytes:
//                    such writes fail instead of ending it (not on Windows, which has no
//                    such limit)
// With the variable GOBSHELF_TEST_CHILD_RECORD set, it stands in for another program instead:
// it writes its working folder and then each argument, one per line, to the file that names,
// waits 200 ms and exits with code 3.
// With GOBSHELF_TEST_CHILD_GAME_RECORD set, it stands in for a game started directly: it appends
// to the file that names the record the recording wine writes (support/RecordingWine.h): a
// "start" line, its working folder, its arguments, the files and folders of the folder after
// "-path" (and on the first start a copy of that folder, as the record's name plus ".mod"), and
// on Windows the command line exactly as the system handed it over.
// A child that is still running after 20 seconds ends itself, so a parent that stops reading
// fails its test instead of hanging it.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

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

#ifdef _WIN32

int LimitFileSize(unsigned long long, char**) {
    return 126;
}

[[noreturn]] void EndAbnormally() {
    // Ends the way abort() ends a program of today's C runtime (a fast fail), without the
    // debugger a real crash would start.
    ::TerminateProcess(::GetCurrentProcess(), 0xC0000409);
    std::abort();
}

void EndAfterSeconds(unsigned seconds) {
    std::thread([seconds] {
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        EndAbnormally();
    }).detach();
}

#else

int LimitFileSize(unsigned long long limit, char** argv) {
    std::signal(SIGXFSZ, SIG_IGN); // writes past the limit then fail with EFBIG
    const rlimit r{limit, limit};
    if (::setrlimit(RLIMIT_FSIZE, &r) != 0) return 126;
    ::execvp(argv[0], argv);
    return 127;
}

[[noreturn]] void EndAbnormally() {
    std::abort();
}

void EndAfterSeconds(unsigned seconds) {
    ::alarm(seconds);
}

#endif

std::string Utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

int RecordGameStart(const char* record, int argc, char** argv) {
    std::FILE* out = std::fopen(record, "ab");
    if (!out) return 2;
    std::fprintf(out, "start\ncwd\t%s\n", Utf8(std::filesystem::current_path()).c_str());
    for (int i = 1; i < argc; ++i)
        std::fprintf(out, "arg\t%s\n", argv[i]);
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) != "-path") continue;
        namespace fs = std::filesystem;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(argv[i + 1], error))
            std::fprintf(out, "%s\t%s\n", entry.is_directory() ? "moddir" : "modfile",
                         Utf8(entry.path().filename()).c_str());
        // The first start keeps a copy of the whole folder.
        const fs::path copy = std::string(record) + ".mod";
        if (!fs::exists(copy)) fs::copy(argv[i + 1], copy, fs::copy_options::recursive, error);
    }
#ifdef _WIN32
    const wchar_t* line = ::GetCommandLineW();
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, line, -1, nullptr, 0, nullptr, nullptr);
    std::string text(size > 0 ? static_cast<std::size_t>(size) : 1, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, line, -1, text.data(), size, nullptr, nullptr);
    std::fprintf(out, "cmdline\t%s\n", text.c_str());
#endif
    std::fclose(out);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    using std::chrono::milliseconds;
    if (const char* record = std::getenv("GOBSHELF_TEST_CHILD_GAME_RECORD"))
        return RecordGameStart(record, argc, argv);
    if (const char* record = std::getenv("GOBSHELF_TEST_CHILD_RECORD")) {
        std::FILE* out = std::fopen(record, "wb");
        if (!out) return 2;
        const std::u8string folder = std::filesystem::current_path().u8string();
        std::fprintf(out, "%s\n", std::string(folder.begin(), folder.end()).c_str());
        for (int i = 1; i < argc; ++i)
            std::fprintf(out, "%s\n", argv[i]);
        std::fclose(out);
        std::this_thread::sleep_for(milliseconds(200));
        return 3;
    }
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 3 && args[0] == "limit-file-size" && args[2] == "--" && argc > 4)
        return LimitFileSize(std::stoull(args[1]), argv + 4);
    EndAfterSeconds(20);
    for (std::size_t i = 0; i < args.size();) {
        const std::string& step = args[i++];
        if (step == "abort") EndAbnormally();
        if (step == "pid") {
#ifdef _WIN32
            std::printf("%lu", static_cast<unsigned long>(::GetCurrentProcessId()));
#else
            std::printf("%ld", static_cast<long>(::getpid()));
#endif
            std::fflush(stdout);
            continue;
        }
        if (step == "pwd") {
            const std::u8string folder = std::filesystem::current_path().u8string();
            std::printf("%s", std::string(folder.begin(), folder.end()).c_str());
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
