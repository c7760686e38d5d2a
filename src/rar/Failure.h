// Exit codes the archiver shares with RAR, and the error that carries one up to main.
#pragma once

#include <stdexcept>
#include <string>

namespace gobshelf::rar {

enum ExitCode : int {
    ExitSuccess = 0,
    ExitWarning = 1,
    ExitFatal = 2,
    ExitCrc = 3,
    ExitWrite = 5,
    ExitOpen = 6,
    ExitCommandLine = 7,
    ExitCreate = 9,
    ExitNoFiles = 10,
    ExitPassword = 11,
};

// Ends the running command: main prints the message as one line on stderr and exits with code.
class Failure : public std::runtime_error {
public:
    Failure(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int Code() const { return code_; }

private:
    int code_;
};

// A reader could not read the archive (damaged data, a format gap). Extraction may then try
// another reader; every other failure ends the command at once.
class ReadFailure : public Failure {
public:
    using Failure::Failure;
};

// The helper program a reader runs (unar) is not installed. Told apart by its type, so the
// caller can say what the missing program would have read.
class HelperMissing : public ReadFailure {
public:
    using ReadFailure::ReadFailure;
};

} // namespace gobshelf::rar
