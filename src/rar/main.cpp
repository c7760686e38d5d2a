#include "platform/Console.h"
#include "platform/File.h"
#include "rar/CommandLine.h"
#include "rar/Failure.h"

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C.UTF-8"); // libarchive converts names through the locale
    // RunRar turns every failure of a command into its exit code; this only catches what is no
    // standard exception, so that nothing ends the program without a word.
    try {
        // Listings go out with LF line ends, as the programs that read them expect.
        gobshelf::platform::UseBinaryStandardStreams();
        gobshelf::platform::RemoveTemporariesOnInterrupt();
        return gobshelf::rar::RunRar(gobshelf::platform::ProgramArguments(argc, argv));
    } catch (...) {
        std::fputs("rar: internal error of unknown kind\n", stderr);
    }
    return gobshelf::rar::ExitFatal;
}
