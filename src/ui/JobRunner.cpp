/*
 * Runs one job at a time on a std::thread and carries its Host calls over to the window's thread
 * as queued calls on the runner. Start sets running_, clears cancel_ and starts the thread. When
 * the work returns, the thread queues Finish, which joins it on the window's thread, clears
 * running_, runs done and then signals the change. ForwardingHost is the host the work sees.
 * Loading and progress calls are queued without waiting, messages block the worker until they are
 * answered, and cancelling is read from the shared atomic flag.
 */
#include "ui/JobRunner.h"

#include <QEventLoop>
#include <QThread>

#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace gobshelf::ui {

namespace {

// The arguments of one progress call, kept until the window's thread takes them.
struct Paint {
    double Fraction = 0;
    int Red = 0, Green = 0, Blue = 0;
    std::string Caption;
};

} // namespace

// The worker's host. Paints of one caption that follow each other faster than the window
// takes them are merged into the latest; a new caption is always shown.
class JobRunner::ForwardingHost : public Host {
public:
    explicit ForwardingHost(JobRunner& runner) : runner_(runner) {}

    void ShowLoading(double start) override {
        Post([this, start] { runner_.shown_.ShowLoading(start); });
    }

    void PaintProgress(double fraction, int red, int green, int blue,
                       const std::string& caption) override {
        const std::lock_guard lock(mutex_);
        // Merging: if the last posted paint is still untaken and has the same caption, it is
        // overwritten. Painting 0.1, 0.2 and 0.3 with "Copying" before the window runs gives one
        // call with 0.3.
        if (pending_ && !pending_->Taken && pending_->Value.Caption == caption) {
            pending_->Value = {fraction, red, green, blue, caption};
            return;
        }
        // A new caption, or a paint already taken, gets its own slot and queued call, so a change
        // of caption is never merged away.
        pending_ = std::make_shared<Slot>();
        pending_->Value = {fraction, red, green, blue, caption};
        Post([this, slot = pending_] {
            Paint paint;
            {
                // Taken is set under the same mutex as the worker's check, so an update lands
                // either before this copy or in a fresh slot.
                const std::lock_guard taken(mutex_);
                slot->Taken = true;
                paint = slot->Value;
            }
            runner_.shown_.PaintProgress(paint.Fraction, paint.Red, paint.Green, paint.Blue,
                                         paint.Caption);
        });
    }

    void HideLoading() override {
        Post([this] { runner_.shown_.HideLoading(); });
    }

    // The worker has no events of its own to let run.
    void ProcessPendingEvents() override {}

    void ShowMessage(const std::string& text, const std::string& title) override {
        // Capturing by reference works because OnWindowThread waits until the call has returned.
        runner_.OnWindowThread([&] { runner_.shown_.ShowMessage(text, title); });
    }

    bool CancelRequested() override { return runner_.cancel_.load(); }

private:
    struct Slot {
        Paint Value;
        bool Taken = false;
    };

    void Post(std::function<void()> call) {
        QMetaObject::invokeMethod(&runner_, std::move(call), Qt::QueuedConnection);
    }

    JobRunner& runner_;
    std::mutex mutex_;
    std::shared_ptr<Slot> pending_;
};

JobRunner::JobRunner(Host& shown, QObject* parent)
    : QObject(parent), shown_(shown), host_(std::make_unique<ForwardingHost>(*this)) {}

JobRunner::~JobRunner() {
    // Waiting here joins the thread before it is destroyed; destroying a joinable std::thread ends
    // the program.
    WaitUntilIdle();
}

bool JobRunner::Start(Work work, std::function<void()> done) {
    // running_ is only read and written on the window's thread, so this check cannot race with
    // Finish.
    if (running_) return false;
    running_ = true;
    cancel_ = false;
    done_ = std::move(done);
    emit RunningChanged(true);
    thread_ = std::thread([this, work = std::move(work)] {
        try {
            work(*host_);
        } catch (const std::exception& e) {
            host_->ShowMessage(std::string("Gobshelf stopped this operation: ") + e.what(),
                               "Gobshelf");
        }
        // Queued after every call the job posted before, so the job's end runs once its progress
        // has been handed over.
        QMetaObject::invokeMethod(
            this, [this] { Finish(); }, Qt::QueuedConnection);
    });
    return true;
}

void JobRunner::Finish() {
    // The thread's last step was this post, so the join returns almost at once.
    if (thread_.joinable()) thread_.join();
    running_ = false;
    std::function<void()> done = std::move(done_);
    done_ = {};
    // The job's end comes first; it may start the next job itself.
    if (done) done();
    // If done started another job, running_ is true again and no false signal is sent, so
    // listeners see no gap between the jobs.
    if (!running_) emit RunningChanged(false);
}

void JobRunner::WaitUntilIdle() {
    if (!running_) return;
    QEventLoop loop;
    const auto connection = connect(this, &JobRunner::RunningChanged, &loop, [&](bool running) {
        if (!running) loop.quit();
    });
    // A job's end may start the next one (files dropped meanwhile).
    while (running_)
        loop.exec();
    disconnect(connection);
}

void JobRunner::RequestCancel() {
    if (running_) cancel_ = true;
}

void JobRunner::OnWindowThread(const std::function<void()>& call) {
    // On the window's own thread a blocking queued call would wait for itself forever, so call
    // runs directly.
    if (QThread::currentThread() == thread()) {
        call();
        return;
    }
    QMetaObject::invokeMethod(
        this, [&call] { call(); }, Qt::BlockingQueuedConnection);
}

} // namespace gobshelf::ui
