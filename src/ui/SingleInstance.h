// One desktop Gobshelf per data folder (the folder its settings live in). The first start
// holds the lock on the data folder's "gobshelf.lock" for its whole run. A second start hands
// its file arguments over to the first (a file in the data folder's "handover" folder, one path
// a line) and ends; the first files them as if they had been dropped on its window and comes
// to the front.
#pragma once

#include "platform/FileLock.h"

#include <QObject>

#include <optional>
#include <string>
#include <vector>

class QFileSystemWatcher;

namespace gobshelf::ui {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        First,      // this is the only one: Listen for hand-overs
        HandedOver, // another runs: the files went to it, this program ends
        Alone,      // no data folder: runs without one, as before
    };
    // Claims the data folder, or hands files over to the program that holds it.
    Outcome Claim(const std::string& dataFolder, const std::vector<std::string>& files);
    // Watches for hand-overs; each arrives as handedOver (also those written before).
    void Listen();

signals:
    void handedOver(const std::vector<std::string>& files);

private:
    void ReadHandOvers();

    std::optional<platform::FileLock> lock_;
    std::string folder_; // the hand-over folder
    QFileSystemWatcher* watcher_ = nullptr;
};

// The file arguments of a start, as the core names files: absolute paths.
std::vector<std::string> FileArguments(const QStringList& arguments);

} // namespace gobshelf::ui
