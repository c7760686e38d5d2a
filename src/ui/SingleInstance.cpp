/*
 * Keeps one program per data folder through a file lock. Claim tries the lock without waiting; the
 * start that gets it returns First and later calls Listen. A start that fails writes its paths,
 * one per line, to a file named after its process id and returns HandedOver, or Alone if that
 * write fails. Listen watches the hand-over folder and also reads what is already there.
 * ReadHandOvers deletes each file it reads and emits its paths.
 */
#include "ui/SingleInstance.h"

#include "platform/Platform.h"
#include "ui/CorePath.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>

#include <algorithm>

namespace gobshelf::ui {

namespace {

constexpr char kLockName[] = "gobshelf.lock";
constexpr char kHandOverFolder[] = "handover";
constexpr char kHandOverPrefix[] = "files-";

} // namespace

SingleInstance::Outcome SingleInstance::Claim(const std::string& dataFolder,
                                              const std::vector<std::string>& files) {
    if (dataFolder.empty()) return Outcome::Alone;
    folder_ = platform::JoinPath(dataFolder, kHandOverFolder);
    lock_ = platform::FileLock::Acquire(platform::JoinPath(dataFolder, kLockName),
                                        std::chrono::milliseconds(0));
    if (lock_) return Outcome::First;
    // The one that runs brings itself to the front for an empty hand-over too.
    std::string lines;
    for (const std::string& file : files)
        lines += file + "\n";
    (void)platform::MakeFolder(folder_);
    const std::string name = kHandOverPrefix + std::to_string(platform::CurrentProcessId());
    if (!platform::WriteFileAtomic(platform::JoinPath(folder_, name), lines)) return Outcome::Alone;
    return Outcome::HandedOver;
}

void SingleInstance::Listen() {
    // Only the lock holder listens, and a second call does nothing.
    if (!lock_ || watcher_) return;
    (void)platform::MakeFolder(folder_);
    watcher_ = new QFileSystemWatcher(this);
    watcher_->addPath(FromCorePath(folder_));
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &SingleInstance::ReadHandOvers);
    ReadHandOvers();
}

void SingleInstance::ReadHandOvers() {
    std::vector<platform::FolderEntry> entries = platform::ListFolder(folder_);
    // Sorted by name, so hand-overs found together are filed in a steady order.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.Name < b.Name; });
    for (const platform::FolderEntry& e : entries) {
        const std::string path = platform::JoinPath(folder_, e.Name);
        // WriteFileAtomic's temporaries are not hand-overs yet.
        if (e.IsFolder || !e.Name.starts_with(kHandOverPrefix) ||
            e.Name.find('.') != std::string::npos)
            continue;
        const std::optional<std::string> bytes = platform::ReadWholeFile(path);
        (void)platform::RemoveFile(path);
        if (!bytes) continue;
        std::vector<std::string> files;
        std::size_t start = 0;
        while (start < bytes->size()) {
            // A last line without '\n' runs to the end, and empty lines are skipped: "a\n\nb"
            // gives a and b.
            const std::size_t end = std::min(bytes->find('\n', start), bytes->size());
            if (end > start) files.push_back(bytes->substr(start, end - start));
            start = end + 1;
        }
        emit handedOver(files);
    }
}

std::vector<std::string> FileArguments(const QStringList& arguments) {
    std::vector<std::string> files;
    // Starts at 1 to skip the program's own name; arguments beginning with '-' are options, not
    // files.
    for (qsizetype k = 1; k < arguments.size(); ++k) {
        const QString& argument = arguments[k];
        if (argument.isEmpty() || argument.startsWith(QLatin1Char('-'))) continue;
        files.push_back(
            ToCorePath(QDir::toNativeSeparators(QFileInfo(argument).absoluteFilePath())));
    }
    return files;
}

} // namespace gobshelf::ui
