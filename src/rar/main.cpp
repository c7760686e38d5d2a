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
        gobshelf::platform::RemoveTemporariesOnInterrupt();
        return gobshelf::rar::RunRar(std::vector<std::string>(argv + 1, argv + argc));
    } catch (...) {
        std::fputs("rar: internal error of unknown kind\n", stderr);
    }
    return gobshelf::rar::ExitFatal;
}
