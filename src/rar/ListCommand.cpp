/*
 * WalkForReading opens the archive, walks its headers and turns each outcome that cannot be read
 * into a Failure with its exit code. RunList calls it in strict mode and prints from the walked
 * layout alone, without reading any entry data.
 */
#include "rar/ListCommand.h"

#include "rar/Failure.h"
#include "rar/FileIo.h"

#include <cstdio>
#include <string>

namespace gobshelf::rar {

namespace {

// Control characters in a name would break the one-line-per-entry output.
std::string Printable(const std::string& name) {
    std::string out = name;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return out;
}

} // namespace

WalkResult WalkForReading(const std::string& archive, bool strict) {
    const InputFile file(archive);
    WalkResult walk = WalkArchive(file);
    // Not-RAR, unreadable files and encrypted headers are refused in both modes; any other walk
    // error is refused only when strict.
    if (walk.Error == WalkError::NotRar)
        throw Failure(ExitFatal, archive + " is not a RAR archive");
    if (walk.Error == WalkError::Unreadable) throw Failure(ExitOpen, "cannot read " + archive);
    if (walk.Layout.HeadersEncrypted)
        throw Failure(
            ExitPassword,
            archive +
                " is password-protected; this archiver cannot open password-protected archives");
    if (strict && walk.Error != WalkError::None)
        throw Failure(ExitFatal, archive + " is damaged (" + walk.Detail + ")");
    return walk;
}

int RunList(const Options& options, bool bare) {
    const WalkResult walk = WalkForReading(options.Archive, true);
    std::string out;
    for (const RarFileEntry& f : walk.Layout.Files) {
        if (f.IsFolder || f.IsLink) continue;
        if (!bare) out += std::to_string(f.UnpackedSize) + '\t';
        out += Printable(f.Name);
        out += '\n';
    }
    // The whole list is built first and written at once, and fflush makes a write error show up
    // here rather than at exit.
    if (std::fputs(out.c_str(), stdout) < 0 || std::fflush(stdout) != 0)
        throw Failure(ExitWrite, "cannot write the list");
    return ExitSuccess;
}

} // namespace gobshelf::rar
