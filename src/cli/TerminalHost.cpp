/*
 * Shows progress as one terminal line, redrawn in place with carriage returns. A ProgressDisplay
 * keeps the bar's state by the loading window's rules, and a Throttle spaces the redraws. A paint
 * only updates that state unless the throttle allows a draw; a later paint, ProcessPendingEvents,
 * HideLoading or ShowMessage draws what was held back. drawnLine_ and drawnColumns_ record what
 * the terminal shows, so Draw can skip an unchanged line and Clear blanks exactly its width.
 */
#include "cli/TerminalHost.h"

#include "app/ProgressLine.h"
#include "platform/Console.h"

namespace gobshelf::cli {

namespace {

constexpr int DefaultColumns = 80;

} // namespace

TerminalHost::TerminalHost() : TerminalHost(stderr, platform::IsTerminal(stderr)) {}

TerminalHost::TerminalHost(std::FILE* out, bool showProgress, int columns, SteadyClock clock)
    : out_(out), showProgress_(showProgress), columns_(columns),
      redraw_(kRedrawInterval, std::move(clock)) {}

// A program that ends (or throws) with the bar open leaves a clean line behind.
TerminalHost::~TerminalHost() {
    Clear();
}

int TerminalHost::Columns() const {
    // A fixed width wins; otherwise the terminal is asked at each draw, so a resized window is
    // followed, with 80 when it reports no width.
    if (columns_ > 0) return columns_;
    const int columns = platform::TerminalColumns(out_);
    return columns > 0 ? columns : DefaultColumns;
}

void TerminalHost::ShowLoading(double start) {
    if (progress_.IsShown()) return;
    progress_.ShowLoading(start);
    Draw();
}

void TerminalHost::PaintProgress(double fraction, int red, int green, int blue,
                                 const std::string& caption) {
    // Without a terminal nothing is drawn: the bar is not kept either, which saves a long pass
    // most of its painting.
    if (!showProgress_ || !progress_.IsShown()) return;
    progress_.PaintProgress(fraction, red, green, blue, caption);
    if (redraw_.Change()) Draw();
}

void TerminalHost::HideLoading() {
    if (redraw_.Pending()) Draw();
    progress_.HideLoading();
    Clear();
}

void TerminalHost::ProcessPendingEvents() {
    if (redraw_.Pending() && redraw_.Due()) Draw();
}

void TerminalHost::ShowMessage(const std::string& text, const std::string& title) {
    if (redraw_.Pending()) Draw();
    Clear();
    std::fprintf(out_, "%s: %s\n", TerminalLineText(title).c_str(), TerminalLineText(text).c_str());
    if (progress_.IsShown()) Draw();
    std::fflush(out_);
}

void TerminalHost::Draw() {
    redraw_.Shown();
    if (!showProgress_ || !progress_.IsShown()) return;
    // The bar end, in columns of 200, as a share of the width: column 100 gives 0.5.
    const double fraction = static_cast<double>(progress_.BarEnd()) / ProgressDisplay::Width;
    std::string line = RenderProgressLine(fraction, progress_.Caption(), Columns());
    // After Clear, drawnColumns_ is 0, so the same text is written again rather than skipped.
    if (line == drawnLine_ && drawnColumns_ > 0) return;
    const std::size_t columns = TerminalColumns(line);
    std::string output = "\r" + line;
    // Blank what is left of a longer previous line.
    if (drawnColumns_ > columns) output.append(drawnColumns_ - columns, ' ');
    std::fputs(output.c_str(), out_);
    std::fflush(out_);
    drawnLine_ = std::move(line);
    drawnColumns_ = columns;
}

void TerminalHost::Clear() {
    if (drawnColumns_ == 0) return;
    // A carriage return, as many spaces as were drawn, then a carriage return: 30 drawn columns
    // give 32 characters, leaving the cursor at the line's start.
    std::string blank(drawnColumns_ + 2, ' ');
    blank.front() = '\r';
    blank.back() = '\r';
    std::fputs(blank.c_str(), out_);
    std::fflush(out_);
    drawnLine_.clear();
    drawnColumns_ = 0;
}

} // namespace gobshelf::cli
