#include "support/RecordingWine.h"

#include "support/Portability.h"
#include "support/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace gobshelf::support {

namespace {

// The script records one "start" line, then one line per fact, each "key<TAB>value".
std::string Script(const std::string& recordFile) {
    // The record path is placed inside single quotes in the script, where a quote would end the
    // string, so such paths are refused.
    if (recordFile.find('\'') != std::string::npos)
        throw std::runtime_error("record file with a quote: " + recordFile);
    // For the argument after -path, sed strips a leading Z: or z: and turns backslashes into
    // slashes, so Z:\mods\x becomes /mods/x. The folder's entries, dot files included, are listed,
    // and the folder is copied only while record.mod does not exist, which keeps the first start's
    // copy.
    return "#!/bin/sh\n"
           "record='" +
           recordFile +
           "'\n"
           "{\n"
           "  printf 'start\\n'\n"
           "  printf 'cwd\\t%s\\n' \"$(pwd)\"\n"
           "  [ -n \"$WINEPREFIX\" ] && printf 'prefix\\t%s\\n' \"$WINEPREFIX\"\n"
           "  for a in \"$@\"; do printf 'arg\\t%s\\n' \"$a\"; done\n"
           "  take=0\n"
           "  for a in \"$@\"; do\n"
           "    if [ \"$take\" = 1 ]; then\n"
           "      p=$(printf '%s' \"$a\" | sed -e 's/^[Zz]://' -e 's/\\\\/\\//g')\n"
           "      for f in \"$p\"/* \"$p\"/.[!.]*; do\n"
           "        if [ -d \"$f\" ]; then printf 'moddir\\t%s\\n' \"${f##*/}\";\n"
           "        elif [ -e \"$f\" ]; then printf 'modfile\\t%s\\n' \"${f##*/}\"; fi\n"
           "      done\n"
           "      [ -e \"$record.mod\" ] || cp -RL \"$p\" \"$record.mod\"\n"
           "      take=0\n"
           "    fi\n"
           "    [ \"$a\" = \"-path\" ] && take=1\n"
           "  done\n"
           "} >> \"$record\"\n"
           "exit 0\n";
}

} // namespace

std::string WriteRecordingProgram(const std::string& folder, const std::string& name,
                                  const std::string& recordFile) {
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    const std::string path = (fs::path(folder) / name).string();
    {
        // Binary mode writes the script's LF line ends unchanged.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << Script(recordFile);
        if (!out) throw std::runtime_error("cannot write " + path);
    }
    // replace sets exactly rwx for the owner, r-x for the group and nothing for others, which
    // makes the script runnable.
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
                    fs::perm_options::replace);
    return path;
}

GameRecord ReadGameRecord(const std::string& recordFile) {
    GameRecord record;
    // No record file means no start: the record comes back with Ran false.
    if (!std::filesystem::exists(recordFile)) return record;
    std::istringstream in(ReadFileBytes(recordFile));
    std::string line;
    int starts = 0;
    while (std::getline(in, line)) {
        if (line == "start") {
            // A second "start" ends the reading, so only the first start's facts count;
            // CountGameStarts sees the later ones.
            if (++starts > 1) break;
            record.Ran = true;
            continue;
        }
        const std::size_t tab = line.find('\t');
        // Lines without a tab are skipped, and keys not listed below are ignored.
        if (tab == std::string::npos) continue;
        const std::string key = line.substr(0, tab), value = line.substr(tab + 1);
        if (key == "cwd")
            record.WorkingFolder = value;
        else if (key == "arg")
            record.Arguments.push_back(value);
        else if (key == "modfile")
            record.ModFiles.push_back(value);
        else if (key == "moddir")
            record.ModFolders.push_back(value);
        else if (key == "cmdline")
            record.CommandLine = value;
        else if (key == "prefix")
            record.WinePrefix = value;
    }
    // Sorted because directory listing order is not fixed, so tests can compare whole lists.
    std::sort(record.ModFiles.begin(), record.ModFiles.end());
    std::sort(record.ModFolders.begin(), record.ModFolders.end());
    return record;
}

std::string ModFolderCopy(const std::string& recordFile) {
    return recordFile + ".mod";
}

int CountGameStarts(const std::string& recordFile) {
    if (!std::filesystem::exists(recordFile)) return 0;
    std::istringstream in(ReadFileBytes(recordFile));
    std::string line;
    int starts = 0;
    while (std::getline(in, line))
        starts += line == "start";
    return starts;
}

ScopedPath::ScopedPath(const std::string& folder, Mode mode) {
    const char* old = std::getenv("PATH");
    // Mode::Only, an unset PATH or an empty PATH each give folder alone; otherwise the old value
    // follows the separator, e.g. /tmp/bin:/usr/bin.
    const std::string path = mode == Mode::Only || !old || !*old
                                 ? folder
                                 : folder + kPathListSeparator + std::string(old);
    // ScopedVariable saves the old PATH and puts it back when this object is destroyed.
    variable_.emplace("PATH", path);
}

ScopedPath::~ScopedPath() = default;

std::string FakeWindowsProgram() {
    // 300 bytes of 0xCC filler, with one 8-byte piece written at offset 0 and another at 256.
    std::string bytes(300, '\xCC');
    bytes.replace(0, 8, std::string("\x4D\x5A\x90\x00\x03\x00\x00\x00", 8));
    bytes.replace(256, 8, std::string("\x00\x00\x4F\x00\x04\x01\x00\x00", 8));
    return bytes;
}

RecordedGame::RecordedGame(const std::string& exePath, const std::string& binFolder,
                           const std::string& recordFile) {
    namespace fs = std::filesystem;
    // The game's folder is created first so that writing or copying to exePath can succeed.
    fs::create_directories(fs::path(exePath).parent_path());
#ifdef _WIN32
    (void)binFolder;
    // On Windows the test child is copied to exePath, and this variable makes it record instead of
    // running steps; record_ keeps it set only while this object lives.
    record_.emplace("GOBSHELF_TEST_CHILD_GAME_RECORD", recordFile);
    fs::copy_file(GOBSHELF_TEST_CHILD, exePath, fs::copy_options::overwrite_existing);
#else
    // Elsewhere the game file is only bytes, and the wine script in binFolder does the recording;
    // its record outlives this object.
    std::ofstream(exePath, std::ios::binary | std::ios::trunc) << FakeWindowsProgram();
    WriteRecordingProgram(binFolder, "wine", recordFile);
#endif
}

} // namespace gobshelf::support
