#include "platform/Platform.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace gobshelf::platform {

namespace {

// Starts argv in workingFolder and waits for it. With output, the child's standard output
// is collected there (up to outputLimit bytes); without, the child shares ours.
int RunChild(const std::vector<std::string>& argv, const std::string& workingFolder,
             std::string* output, const std::function<void()>& whileWaiting,
             std::size_t outputLimit) {
    if (argv.empty()) return -1;
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // fork and exec by hand so the child can change its working folder first; the child
    // reports a failed start through errPipe, which exec closes on success.
    int outPipe[2] = {-1, -1};
    if (output && ::pipe2(outPipe, O_CLOEXEC) != 0) return -1;
    int errPipe[2];
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        if (output) {
            ::close(outPipe[0]);
            ::close(outPipe[1]);
        }
        return -1;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
            if (fd >= 0) ::close(fd);
        return -1;
    }
    if (pid == 0) {
        ::close(errPipe[0]);
        if (output) ::close(outPipe[0]);
        if ((output && ::dup2(outPipe[1], STDOUT_FILENO) < 0) ||
            (!workingFolder.empty() && ::chdir(workingFolder.c_str()) != 0)) {
            const int e = errno;
            (void)!::write(errPipe[1], &e, sizeof e);
            ::_exit(127);
        }
        ::execvp(args[0], args.data());
        const int e = errno;
        (void)!::write(errPipe[1], &e, sizeof e);
        ::_exit(127);
    }
    if (output) ::close(outPipe[1]);
    ::close(errPipe[1]);
    int childErr = 0;
    const bool startFailed = ::read(errPipe[0], &childErr, sizeof childErr) == sizeof childErr;
    ::close(errPipe[0]);

    if (output) {
        // Read until the child closes its end; waiting for the exit first could deadlock on
        // a full pipe.
        char buf[16384];
        for (;;) {
            pollfd p{outPipe[0], POLLIN, 0};
            const int ready = ::poll(&p, 1, whileWaiting ? 10 : -1);
            if (ready < 0) {
                if (errno == EINTR) continue;
                break;
            }
            if (ready == 0) {
                whileWaiting();
                continue;
            }
            const ssize_t n = ::read(outPipe[0], buf, sizeof buf);
            if (n < 0) {
                if (errno == EINTR || errno == EAGAIN) continue;
                break;
            }
            if (n == 0) break;
            const std::size_t room =
                outputLimit > output->size() ? outputLimit - output->size() : 0;
            output->append(buf, std::min(room, static_cast<std::size_t>(n)));
        }
        ::close(outPipe[0]);
    }

    int status = 0;
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, whileWaiting ? WNOHANG : 0);
        if (r == pid) break;
        if (r < 0 && errno != EINTR) return -1;
        if (r == 0) {
            whileWaiting();
            ::poll(nullptr, 0, 10);
        }
    }
    if (startFailed) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

int RunProcess(const std::vector<std::string>& argv, const std::string& workingFolder,
               const std::function<void()>& whileWaiting) {
    return RunChild(argv, workingFolder, nullptr, whileWaiting, 0);
}

int RunProcessCapture(const std::vector<std::string>& argv, const std::string& workingFolder,
                      std::string& output, const std::function<void()>& whileWaiting,
                      std::size_t outputLimit) {
    output.clear();
    return RunChild(argv, workingFolder, &output, whileWaiting, outputLimit);
}

} // namespace gobshelf::platform
