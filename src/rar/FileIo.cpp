/*
 * Wraps the platform's ReadFile and NewFile so that each failure becomes a Failure carrying an
 * exit code and the system's error text. InputFile opens only regular files. Its positioned reads
 * report a short read as false, while its sequential reads throw. TempFile sends its write,
 * truncate, mode, flush, close, copy and rename errors through Fail, which discards the
 * half-written file before throwing.
 */
#include "rar/FileIo.h"

#include "platform/Platform.h"
#include "rar/Failure.h"

namespace gobshelf::rar {

InputFile::InputFile(const std::string& path) : path_(path) {
    if (!file_.Open(path, platform::ReadPattern::Sequential))
        throw Failure(ExitOpen, "cannot open " + path + ": " + file_.ErrorText());
    // The folder test comes before the regular-file test so a folder gets its own message.
    if (file_.Facts().IsFolder) throw Failure(ExitOpen, "cannot open " + path + ": it is a folder");
    if (!file_.Facts().IsRegular)
        throw Failure(ExitOpen, "cannot open " + path + ": not a regular file");
}

bool InputFile::ReadAt(std::uint64_t offset, void* out, std::size_t n) const {
    const std::optional<std::size_t> got = file_.ReadAt(offset, out, n);
    // A short read counts as a failure: the result is true only when exactly n bytes arrived.
    return got && *got == n;
}

std::size_t InputFile::Read(void* out, std::size_t n) {
    const std::optional<std::size_t> got = file_.Read(out, n);
    if (!got) throw Failure(ExitOpen, "cannot read " + path_ + ": " + file_.ErrorText());
    return *got;
}

bool InputFile::SameFileAs(const InputFile& other) const {
    // The same volume and the same file id mean the same file, even when it is reached under two
    // different paths.
    return file_.Facts().Volume == other.file_.Facts().Volume &&
           file_.Facts().Id == other.file_.Facts().Id;
}

TempFile::TempFile(const std::string& folder, const std::string& target) : target_(target) {
    if (!file_.Create(folder, ".rar-"))
        throw Failure(ExitCreate, "cannot create " + target + ": " + file_.ErrorText());
}

void TempFile::Fail(int code, const std::string& what) {
    // The error text is taken before Discard, so the message carries the failed call's error, not
    // anything the removal sets.
    const std::string why = file_.ErrorText();
    file_.Discard();
    throw Failure(code, what + ": " + why);
}

void TempFile::Write(const void* data, std::size_t n) {
    if (!file_.Write(data, n)) Fail(ExitWrite, "cannot write " + target_);
}

void TempFile::WriteAt(std::uint64_t offset, const void* data, std::size_t n) {
    if (!file_.WriteAt(offset, data, n)) Fail(ExitWrite, "cannot write " + target_);
}

void TempFile::CopyFrom(const InputFile& source, std::uint64_t offset, std::uint64_t length) {
    switch (file_.CopyFrom(source.File(), offset, length)) {
    case platform::CopyResult::Done:
        return;
    // Fail never returns, so neither case falls through into the next.
    case platform::CopyResult::ReadFailed:
        Fail(ExitOpen, "cannot read " + source.Path());
    case platform::CopyResult::WriteFailed:
        Fail(ExitWrite, "cannot write " + target_);
    }
}

void TempFile::Truncate() {
    if (!file_.Truncate()) Fail(ExitWrite, "cannot write " + target_);
}

void TempFile::SetMode(unsigned mode) {
    if (!file_.SetPermissions(mode)) Fail(ExitWrite, "cannot write " + target_);
}

void TempFile::SetModifiedTime(std::int64_t unixSeconds) {
    (void)file_.SetModifiedTime(unixSeconds); // a missing time is no reason to fail the file
}

void TempFile::Flush() {
    if (!file_.Flush()) Fail(ExitWrite, "cannot write " + target_);
}

void TempFile::Close() {
    if (!file_.Close()) Fail(ExitWrite, "cannot write " + target_);
}

void TempFile::RenameOver(const std::string& target) {
    // If Close fails, Fail throws and the rename is never attempted.
    Close();
    if (!file_.RenameOver(target)) Fail(ExitWrite, "cannot write " + target);
}

std::string MakeTempFolder(const std::string& folder) {
    std::string error;
    const std::optional<std::string> made = platform::MakeTempFolder(folder, ".rar-", &error);
    if (!made) throw Failure(ExitCreate, error);
    return *made;
}

} // namespace gobshelf::rar
