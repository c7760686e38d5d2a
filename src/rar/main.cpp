#include "platform/File.h"
#include "rar/CommandLine.h"

#include <clocale>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C.UTF-8"); // libarchive converts names through the locale
    gobshelf::platform::RemoveTemporariesOnInterrupt();
    return gobshelf::rar::RunRar(std::vector<std::string>(argv + 1, argv + argc));
}
