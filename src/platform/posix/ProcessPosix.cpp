/*
 * Finds programs on a colon-separated folder list and runs one as a child process, optionally
 * capturing its standard output and errors into strings. RunProcess resolves the program, builds
 * argument and environment arrays, and creates pipes, including one through which the child
 * reports a failed exec. It then forks; the child rewires descriptors 0 to 2 and execs. The parent
 * polls the capture pipes (and, on Linux, a descriptor that becomes readable when the child ends),
 * calling WhileWaiting about once a tick, until the pipes close or the child exits, then reaps it
 * and records the exit code. Fd owns each descriptor and closes it when reset or destroyed.
 */
#include "platform/Platform.h"
#include "platform/Process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#ifdef __linux__
#include <sys/syscall.h>
#endif
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

// The process's own environment: copied into the child's when options set variables, passed
// unchanged otherwise.
extern char** environ;

namespace gobshelf::platform {

namespace {

using Clock = std::chrono::steady_clock;
// How often WhileWaiting runs: often enough for windows to repaint smoothly.
constexpr auto kTick = std::chrono::milliseconds(10);
// Without WhileWaiting, how often the child's end is checked for while something it started
// (and left running) still holds its output open.
constexpr int kExitCheckMs = 100;

// Owns one descriptor, with -1 meaning none; declaring the move members removes copying, and a
// move leaves the source at -1, so one descriptor is closed by at most one Fd.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { Reset(); }
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    // The self-check matters: without it Reset would close the descriptor and then take back -1
    // from itself.
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            Reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    int Get() const { return fd_; }
    void Reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// Both ends are close-on-exec, so the child keeps only what PutOn places on 0 to 2; on failure
// read and write are left as they were.
bool MakePipe(Fd& read, Fd& write) {
    int fds[2];
#ifdef __linux__
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
#else
    if (::pipe(fds) != 0) return false;
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
#endif
    read = Fd(fds[0]);
    write = Fd(fds[1]);
    return true;
}

// Needs a regular file that the caller may execute; a folder with its execute bit set fails the
// S_ISREG test.
bool IsRunnable(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// A name containing a slash is only checked as given; otherwise folder entries are tried in order
// and the first runnable hit wins, e.g. "tar" in "/bin::/usr/bin" tries JoinPath("/bin","tar"),
// skips the empty entry, then tries "/usr/bin".
std::optional<std::string> SearchFolders(std::string_view name, std::string_view folders) {
    if (name.empty()) return std::nullopt;
    if (name.find('/') != std::string_view::npos) {
        std::string path(name);
        if (IsRunnable(path)) return path;
        return std::nullopt;
    }
    std::size_t start = 0;
    // "<=" visits the last entry, which has no colon after it: for "a:b" (size 3) the entries end
    // at 1 and 3, then start becomes 4 and the loop ends; an empty list runs once with nothing to
    // try.
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        // An empty entry would mean the current folder: never searched.
        if (end > start) {
            std::string candidate = JoinPath(folders.substr(start, end - start), name);
            if (IsRunnable(candidate)) return candidate;
        }
        start = end + 1;
    }
    return std::nullopt;
}

// An unset variable and an empty one both give "".
std::string OwnVariable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The child's environment: ours, with the options' variables set on top.
std::vector<std::string>
ChildEnvironment(const std::vector<std::pair<std::string, std::string>>& set) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        const std::string_view entry = *e;
        // An entry with no '=' takes its whole text as the name.
        const std::string_view name = entry.substr(0, entry.find('='));
        const bool replaced =
            std::any_of(set.begin(), set.end(), [&](const auto& v) { return v.first == name; });
        if (!replaced) env.emplace_back(entry);
    }
    for (const auto& [name, value] : set)
        env.push_back(name + "=" + value);
    return env;
}

// In the child, between fork and exec: only calls that are safe there.
void PutOn(int fd, int target) {
    if (fd == target)
        ::fcntl(fd, F_SETFD, 0); // keep it open across exec
    else
        ::dup2(fd, target);
}

// A pipe's read end and the string its bytes go to; From at -1 means not captured or already
// closed.
struct Capture {
    Fd From;
    std::string* Into = nullptr;
};

// Reads what is there; false once the pipe is closed (or broken).
bool Drain(Capture& c, std::size_t limit, char* buf, std::size_t size) {
    // Empties the nonblocking pipe: true once nothing more is there yet, false at end of file or
    // an error. Bytes past limit are read and dropped so the child never stalls on a full pipe;
    // e.g. limit 10, 8 held, 5 read appends 2.
    for (;;) {
        const ssize_t n = ::read(c.From.Get(), buf, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        if (n <= 0) return false;
        if (c.Into->size() < limit)
            c.Into->append(buf, std::min(static_cast<std::size_t>(n), limit - c.Into->size()));
    }
}

// A child ended by a signal has no exit status and gives -1.
int ExitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

std::optional<std::string> FindOnPath(std::string_view name) {
    return SearchFolders(name, OwnVariable("PATH"));
}

// Started stays false when anything before or at exec fails; captured text is cut to CaptureLimit
// bytes per stream.
ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
    ProcessResult result;
    if (argv.empty() || argv[0].empty()) return result;

    std::string program = argv[0];
    // The PATH the options give the child, the last one if given twice, replaces ours for the
    // search.
    if (options.SearchPath) {
        std::string folders = OwnVariable("PATH");
        for (const auto& [name, value] : options.Environment)
            if (name == "PATH") folders = value;
        const std::optional<std::string> found = SearchFolders(program, folders);
        if (!found) return result;
        program = *found;
    }
    // The pointers borrow argv's strings, which outlive the fork and exec.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> envStrings;
    std::vector<char*> envp;
    // envStrings must live until the fork, since envp points into them.
    if (!options.Environment.empty()) {
        envStrings = ChildEnvironment(options.Environment);
        for (std::string& e : envStrings)
            envp.push_back(e.data());
        envp.push_back(nullptr);
    }
    char** const childEnv = options.Environment.empty() ? environ : envp.data();
    const char* const folder =
        options.WorkingFolder.empty() ? nullptr : options.WorkingFolder.c_str();

    // The child's input is always /dev/null, and Discard sends output there too; any other Stream
    // value leaves that descriptor as the parent's.
    Fd nothing(::open("/dev/null", O_RDWR | O_CLOEXEC));
    if (nothing.Get() < 0) return result;
    Capture output, errors;
    Fd outputEnd, errorsEnd;
    if (options.Output == Stream::Capture && !MakePipe(output.From, outputEnd)) return result;
    if (options.Errors == Stream::Capture && !MakePipe(errors.From, errorsEnd)) return result;
    // The child reports a failed start here; exec closes it on success.
    Fd startRead, startWrite;
    if (!MakePipe(startRead, startWrite)) return result;

    const pid_t pid = ::fork();
    if (pid < 0) return result;
    if (pid == 0) {
        PutOn(nothing.Get(), 0);
        if (options.Output == Stream::Capture) PutOn(outputEnd.Get(), 1);
        if (options.Output == Stream::Discard) PutOn(nothing.Get(), 1);
        if (options.Errors == Stream::Capture) PutOn(errorsEnd.Get(), 2);
        if (options.Errors == Stream::Discard) PutOn(nothing.Get(), 2);
        // If chdir or execve fails, the child's errno goes through the start pipe and _exit ends
        // it without running the parent's exit handlers or flushing stdio buffers copied by fork.
        if (!folder || ::chdir(folder) == 0) ::execve(program.c_str(), args.data(), childEnv);
        const int e = errno;
        (void)!::write(startWrite.Get(), &e, sizeof e);
        ::_exit(127);
    }
    // The parent must drop its copies of the child's ends, or the capture pipes would never reach
    // end of file and the start read would block for good.
    outputEnd.Reset();
    errorsEnd.Reset();
    startWrite.Reset();
    int childError = 0;
    ssize_t got;
    // Gives 0 bytes when exec succeeded (close-on-exec shut the write end), or a whole int holding
    // the child's errno when it failed.
    while ((got = ::read(startRead.Get(), &childError, sizeof childError)) < 0 && errno == EINTR) {
    }
    int status = 0;
    // A failed start is reaped here so no zombie stays behind; Started remains false.
    if (got == static_cast<ssize_t>(sizeof childError)) {
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return result;
    }
    result.Started = true;
    // Readable once the child has ended, so a wait wakes at once rather than at the next tick
    // (an archiver run would otherwise cost up to a tick more). Without it the wait polls.
    Fd ended;
#if defined(__linux__) && defined(SYS_pidfd_open)
    // The syscall returns -1 where pidfd_open is unsupported, leaving ended empty and the waits
    // polling.
    ended = Fd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
#endif

    output.Into = &result.Output;
    errors.Into = &result.Errors;
    std::vector<Capture*> open;
    // Only captured streams are watched; nonblocking lets Drain stop as soon as the pipe is empty.
    for (Capture* c : {&output, &errors}) {
        if (c->From.Get() < 0) continue;
        ::fcntl(c->From.Get(), F_SETFL, ::fcntl(c->From.Get(), F_GETFL) | O_NONBLOCK);
        open.push_back(c);
    }
    const std::size_t limit = options.CaptureLimit;
    std::vector<char> buf(1u << 16);
    auto nextTick = Clock::now() + kTick;
    // WhileWaiting runs at most once per kTick, however often the loop wakes.
    auto tick = [&] {
        if (!options.WhileWaiting || Clock::now() < nextTick) return;
        options.WhileWaiting();
        nextTick = Clock::now() + kTick;
    };
    // Milliseconds to the next tick, rounded up and kept within 0 to 1000, e.g. 3.2 ms left gives
    // 4.
    auto msToTick = [&] {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(nextTick - Clock::now());
        return static_cast<int>(std::clamp<long long>(left.count(), 0, 1000));
    };

    for (;;) {
        // With every pipe closed: no WhileWaiting means one blocking wait; otherwise check without
        // blocking and sleep until the next tick or the child's end.
        if (open.empty()) {
            if (!options.WhileWaiting) {
                pid_t r;
                while ((r = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
                }
                // Any value other than pid means waitpid failed, so the code is -1.
                result.ExitCode = r == pid ? ExitCodeOf(status) : -1;
                return result;
            }
            const pid_t r = ::waitpid(pid, &status, WNOHANG);
            if (r == pid) break;
            if (r < 0 && errno != EINTR) return result;
            pollfd endedFd{ended.Get(), POLLIN, 0};
            ::poll(&endedFd, ended.Get() >= 0 ? 1 : 0, std::max(msToTick(), 1));
            tick();
            continue;
        }
        std::vector<pollfd> fds;
        for (Capture* c : open)
            fds.push_back({c->From.Get(), POLLIN, 0});
        // Last, so fds[i] still matches open[i] below.
        if (ended.Get() >= 0) fds.push_back({ended.Get(), POLLIN, 0});
        const int timeout = options.WhileWaiting ? msToTick() : kExitCheckMs;
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) return result;
        for (std::size_t i = 0; i < open.size(); ++i) {
            // Hang-up and error also count, so a closed pipe is read once more, reads 0 and is
            // dropped.
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) continue;
            if (!Drain(*open[i], limit, buf.data(), buf.size())) open[i]->From.Reset();
        }
        std::erase_if(open, [](Capture* c) { return c->From.Get() < 0; });
        tick();
        // The child may have ended while something it started keeps its output open: take what
        // is already written and stop waiting for the rest.
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        // Pipes still held open by the child's descendants are read once more and then left; their
        // Fd closes them on return.
        if (r == pid) {
            for (Capture* c : open)
                Drain(*c, limit, buf.data(), buf.size());
            break;
        }
        if (r < 0 && errno != EINTR) return result;
    }
    result.ExitCode = ExitCodeOf(status);
    return result;
}

} // namespace gobshelf::platform
