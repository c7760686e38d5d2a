// The narrow interface from the core to whoever shows things to the player: the desktop
// program's loading window and message boxes, the command line's progress line, or a test
// that records the calls.
#pragma once

#include <string>

namespace gobshelf {

class Host {
public:
    virtual ~Host() = default;
    virtual void ShowLoading(double start) = 0;
    virtual void PaintProgress(double fraction, int red, int green, int blue,
                               const std::string& caption) = 0;
    virtual void HideLoading() = 0;
    // Called between the steps of long work; a host whose work runs on the window's own thread
    // could let window events run here (the desktop program runs its work on a thread of its
    // own, and the command line has none).
    virtual void ProcessPendingEvents() = 0;
    // A message box with a single OK button; returns when the player closed it.
    virtual void ShowMessage(const std::string& text, const std::string& title) = 0;
    // Whether the player asked the work to stop. Long work asks at its safe points (between
    // the files it files away, say) and then stops with nothing half done.
    virtual bool CancelRequested() { return false; }
};

// A host that shows nothing: for headless use and for tests that do not look.
class NullHost : public Host {
public:
    void ShowLoading(double) override {}
    void PaintProgress(double, int, int, int, const std::string&) override {}
    void HideLoading() override {}
    void ProcessPendingEvents() override {}
    void ShowMessage(const std::string&, const std::string&) override {}
};

} // namespace gobshelf
