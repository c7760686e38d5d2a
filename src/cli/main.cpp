#include "cli/Cli.h"

#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
    // Names and titles go out as the bytes stored in the package, line ends as plain LF.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    using namespace gobshelf::cli;
    // The commands report every failure they expect; what still arrives here is a fault of
    // the program or an exhausted memory, said in one line instead of an abort.
    try {
        const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
        const int status = RunCli(args, std::cout, std::cerr);
        std::cout.flush();
        if (!std::cout) return kExitError; // output lost (a full disk, a closed pipe)
        return status;
    } catch (const std::bad_alloc&) {
        ReportError(std::cerr, "out of memory; the command was not completed.");
    } catch (const std::exception& e) {
        ReportError(std::cerr,
                    std::string("internal error, the command was not completed: ") + e.what());
    } catch (...) {
        ReportError(std::cerr, "internal error; the command was not completed.");
    }
    std::cout.flush();
    return kExitError;
}
