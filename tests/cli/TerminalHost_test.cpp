/*
 * Tests a host that keeps one progress line on a terminal. It redraws the line in place with
 * carriage returns, blanks it before a message and draws it back afterwards, and pads a shorter
 * line over a longer one. When no terminal is set, it writes only messages. Captured gathers the
 * output in a temporary file, and RunPass drives one fixed order of calls that two tests share.
 * The last test drives a fake clock to show that paints are held to one per interval without
 * losing the latest one.
 */
#include "app/ProgressLine.h"
#include "cli/TerminalHost.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace gobshelf::cli {
namespace {

struct FileCloser {
    // Lets unique_ptr close the temporary file when Captured is destroyed.
    void operator()(std::FILE* f) const { std::fclose(f); }
};

class Captured {
public:
    Captured() : file_(std::tmpfile()) {}
    std::FILE* File() const { return file_.get(); }
    std::string Text() const {
        // Flushing and rewinding first means the whole output so far is read, including writes
        // still buffered.
        std::fflush(file_.get());
        std::rewind(file_.get());
        std::string text;
        for (int c; (c = std::fgetc(file_.get())) != EOF;)
            text += static_cast<char>(c);
        return text;
    }

private:
    std::unique_ptr<std::FILE, FileCloser> file_;
};

void RunPass(Host& host) {
    // The paints before ShowLoading and after HideLoading are expected to leave no trace in either
    // test.
    host.PaintProgress(0.5, 255, 0, 0, "before");
    host.ShowLoading(0);
    host.PaintProgress(0.25, 255, 0, 0, "Filing a.gob");
    host.PaintProgress(0.25, 0, 255, 0, "Filing a.gob"); // same line: not redrawn
    // The CR LF inside the message comes out as one space, after the caption and a colon.
    host.ShowMessage("Left two files\r\nin the folder", "WHY!?");
    host.PaintProgress(1.0, 0, 0, 255, "Done");
    host.HideLoading();
    host.PaintProgress(0.5, 255, 0, 0, "after");
}

TEST(TerminalHost, RedrawsOneLineInPlaceAndClearsIt) {
    Captured out;
    {
        TerminalHost host(out.File(), true, 60);
        RunPass(host);
    }
    // The bar has 20 columns, so 25% fills 5 of them.
    const std::string loading = "[....................]   0% Loading...";
    const std::string filing = "[#####...............]  25% Filing a.gob";
    const std::string done = "[####################] 100% Done";
    const std::string expected =
        "\r" + loading + "\r" + filing +                              // drawn in place
        "\r" + std::string(filing.size(), ' ') + "\r" +               // cleared for the message
        "WHY!?: Left two files in the folder\n" + "\r" + filing +     // message, bar back
        "\r" + done + std::string(filing.size() - done.size(), ' ') + // shorter line padded
        "\r" + std::string(done.size(), ' ') + "\r";                  // cleared at the end
    EXPECT_EQ(out.Text(), expected);
}

TEST(TerminalHost, WithoutATerminalOnlyMessagesAreWritten) {
    Captured out;
    {
        TerminalHost host(out.File(), false, 60);
        RunPass(host);
    }
    EXPECT_EQ(out.Text(), "WHY!?: Left two files in the folder\n");
}

// The core paints after every step; the line shows the paints at display rate and never
// loses the last one.
TEST(TerminalHost, RedrawsAtDisplayRateAndDrawsTheLastStateBeforeAMessageAndTheEnd) {
    using namespace std::chrono_literals;
    support::FakeClock clock;
    Captured out;
    auto line = [](double fraction, const char* caption) {
        return "\r" + RenderProgressLine(fraction, caption, 60);
    };
    auto blank = [](const std::string& drawn) {
        return "\r" + std::string(drawn.size() - 1, ' ') + "\r";
    };
    std::string expected;
    {
        // The host reads time only through the fake clock, so Advance alone decides when the
        // interval has passed.
        TerminalHost host(out.File(), true, 60, clock.Function());
        host.ShowLoading(0);
        expected = line(0, "Loading...");
        // All 1000 paints fall inside one interval, so none reaches the output and only the latest
        // is kept.
        for (int i = 1; i <= 1000; ++i) {
            host.PaintProgress(i / 2000.0, 255, 0, 0, "Filing " + std::to_string(i));
            host.ProcessPendingEvents();
        }
        clock.Advance(15ms);
        host.ProcessPendingEvents();
        EXPECT_EQ(out.Text(), expected) << "within one interval nothing more is drawn";

        clock.Advance(1ms);
        host.ProcessPendingEvents();
        const std::string filing = line(0.5, "Filing 1000");
        expected += filing;
        EXPECT_EQ(out.Text(), expected) << "a held paint is drawn once the interval allows";

        host.PaintProgress(0.75, 0, 255, 0, "Filing 1001");
        EXPECT_EQ(out.Text(), expected);
        // The message first draws the held paint, so it is not lost, then blanks it, prints, and
        // redraws it.
        host.ShowMessage("Left a file", "WHY!?");
        const std::string later = line(0.75, "Filing 1001");
        expected += later + blank(later) + "WHY!?: Left a file\n" + later;
        EXPECT_EQ(out.Text(), expected);

        clock.Advance(1ms);
        host.PaintProgress(1.0, 0, 0, 255, "Done");
        EXPECT_EQ(out.Text(), expected);
        // Closing draws the held Done line, padded over the longer previous line, then blanks it.
        host.HideLoading();
        const std::string done = line(1.0, "Done");
        expected += done + std::string(later.size() - done.size(), ' ') + blank(done);
    }
    EXPECT_EQ(out.Text(), expected);
}

} // namespace
} // namespace gobshelf::cli
