#include "cli/Cli.h"
#include "platform/Console.h"

#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Names and titles go out as the bytes stored in the package, line ends as plain LF.
    gobshelf::platform::UseBinaryStandardStreams();
    using namespace gobshelf::cli;
    // The commands report every failure they expect; what still arrives here is a fault of
    // the program or an exhausted memory, said in one line instead of an abort.
    try {
        const std::vector<std::string> args = gobshelf::platform::ProgramArguments(argc, argv);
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
