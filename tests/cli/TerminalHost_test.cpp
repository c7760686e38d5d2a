#include "cli/TerminalHost.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace gobshelf::cli {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

class Captured {
public:
    Captured() : file_(std::tmpfile()) {}
    std::FILE* File() const { return file_.get(); }
    std::string Text() const {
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
    host.PaintProgress(0.5, 255, 0, 0, "before");
    host.ShowLoading(0);
    host.PaintProgress(0.25, 255, 0, 0, "Filing a.gob");
    host.PaintProgress(0.25, 0, 255, 0, "Filing a.gob"); // same line: not redrawn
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

} // namespace
} // namespace gobshelf::cli
