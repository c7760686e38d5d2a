#include "rar/ProcessRunner.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace gobshelf::rar {

namespace {

std::string LastLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    const auto nl = text.find_last_of('\n');
    std::string line = nl == std::string::npos ? text : text.substr(nl + 1);
    while (!line.empty() && line.front() == ' ')
        line.erase(line.begin());
    return line;
}

std::string FailureReason(const std::string& text) {
    const auto failed = text.find("Failed! (");
    if (failed != std::string::npos) {
        const auto start = failed + 9;
        const auto close = text.find(')', start);
        const auto nl = text.find('\n', start);
        if (close != std::string::npos && (nl == std::string::npos || close < nl))
            return text.substr(start, close - start);
    }
    return LastLine(text);
}

} // namespace

ProcessResult RunQuietly(const std::vector<std::string>& argv) {
    ProcessResult result;
    if (argv.empty()) return result;
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    int err[2];
    if (::pipe2(err, O_CLOEXEC) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(err[1]);
    if (spawned != 0) {
        ::close(err[0]);
        return result;
    }
    result.Started = true;

    // Keep only the tail: a long report must not grow without bound.
    std::string text;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(err[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        if (text.size() > 65536) text.erase(0, text.size() - 8192);
    }
    ::close(err[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.Reason = FailureReason(text);
    return result;
}

} // namespace gobshelf::rar
