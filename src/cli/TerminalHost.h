// The command line's Host: the progress bar as one line on stderr, redrawn in place, when
// stderr is a terminal; nothing at all when it is not (a pipe, a file, a script's log).
// Messages always go to stderr, one line each.
//
// The line is redrawn at display rate, at most every kRedrawInterval, however often the work
// paints; a paint held back is drawn at the next chance (a later paint, a wait that lets
// events run) and always before a message or the end of the bar.
#pragma once

#include "core/Host.h"
#include "core/ProgressDisplay.h"
#include "core/Throttle.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace gobshelf::cli {

class TerminalHost : public Host {
public:
    static constexpr std::chrono::milliseconds kRedrawInterval{16};

    // Writes to stderr; shows progress only when stderr is a terminal.
    TerminalHost();
    // Writes to out; shows progress when showProgress is set, at a width of `columns`
    // characters or, when columns is 0, the terminal's width.
    TerminalHost(std::FILE* out, bool showProgress, int columns = 0,
                 SteadyClock clock = SystemSteadyClock());
    ~TerminalHost() override;

    void ShowLoading(double start) override;
    void PaintProgress(double fraction, int red, int green, int blue,
                       const std::string& caption) override;
    void HideLoading() override;
    // Draws a paint held back, once the interval allows: there are no window events.
    void ProcessPendingEvents() override;
    // Prints "title: text" on one line, above the progress line when one is shown.
    void ShowMessage(const std::string& text, const std::string& title) override;

private:
    void Draw();
    void Clear();
    int Columns() const;

    std::FILE* out_;
    bool showProgress_;
    int columns_;
    // The same bar state as the loading window, so the line follows its rules (nothing while
    // closed, a second open keeps the bar).
    ProgressDisplay progress_;
    Throttle redraw_;
    std::string drawnLine_;
    std::size_t drawnColumns_ = 0;
};

} // namespace gobshelf::cli
