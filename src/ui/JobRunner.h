// Long work off the window's thread: the catalogue pass, installs and uninstalls, reading a
// package's notes, waiting for a started game. One job at a time runs on a worker thread. It
// reaches the player through a Host that hands every call over to the window's thread:
// progress as it comes (a run of paints with one caption shown as its latest), messages and
// questions waiting for the player's answer (only the worker waits). The job's end runs on the
// window's thread. Meanwhile the windows keep drawing and answering.
#pragma once

#include "core/Host.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace gobshelf::ui {

class JobRunner : public QObject {
    Q_OBJECT
public:
    // shown: the window's own host (loading window, message boxes); it is only ever called on
    // the window's thread.
    explicit JobRunner(Host& shown, QObject* parent = nullptr);
    // Waits for a running job, answering its calls meanwhile.
    ~JobRunner() override;
    JobRunner(const JobRunner&) = delete;
    JobRunner& operator=(const JobRunner&) = delete;

    using Work = std::function<void(Host& host)>;
    // Runs work on the worker thread, then done (when given) on this one. False, with nothing
    // started, while another job runs.
    bool Start(Work work, std::function<void()> done = {});
    // Whether a job runs; asked on the window's thread.
    bool Running() const { return running_; }
    // Runs Qt's event loop until no job runs (at the end of the program, and in tests).
    void WaitUntilIdle();

    // Asks the running job to stop at its next safe point (its host then says so).
    void RequestCancel();

    // For the worker: runs call on the window's thread and waits for it to return. On the
    // window's thread it simply runs call.
    void OnWindowThread(const std::function<void()>& call);

signals:
    void RunningChanged(bool running);

private:
    class ForwardingHost;
    void Finish();

    Host& shown_;
    std::unique_ptr<ForwardingHost> host_;
    std::thread thread_;
    bool running_ = false;
    std::atomic<bool> cancel_{false};
    std::function<void()> done_;
};

} // namespace gobshelf::ui
