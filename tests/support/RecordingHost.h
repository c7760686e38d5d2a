// A Host for tests: records every call, and can run a test's own action whenever pending
// events are processed (to change the file system in the middle of a walk).
#pragma once

#include "core/Host.h"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace gobshelf::support {

struct PaintCall {
    double Fraction = 0;
    int Red = 0, Green = 0, Blue = 0;
    std::string Caption;
};

struct MessageCall {
    std::string Text;
    std::string Title;
};

class RecordingHost : public Host {
public:
    void ShowLoading(double) override { ++Shows; }
    void PaintProgress(double fraction, int red, int green, int blue,
                       const std::string& caption) override {
        Paints.push_back({fraction, red, green, blue, caption});
    }
    void HideLoading() override { ++Hides; }
    void ProcessPendingEvents() override {
        ++EventRuns;
        if (OnEvents) OnEvents();
    }
    void ShowMessage(const std::string& text, const std::string& title) override {
        Messages.push_back({text, title});
    }

    // How many paints had a caption beginning with prefix.
    int CountPaints(std::string_view prefix) const {
        return static_cast<int>(
            std::count_if(Paints.begin(), Paints.end(), [&](const PaintCall& p) {
                return std::string_view(p.Caption).starts_with(prefix);
            }));
    }
    std::vector<PaintCall> PaintsWith(std::string_view prefix) const {
        std::vector<PaintCall> out;
        for (const PaintCall& p : Paints)
            if (std::string_view(p.Caption).starts_with(prefix)) out.push_back(p);
        return out;
    }

    std::vector<PaintCall> Paints;
    std::vector<MessageCall> Messages;
    int Shows = 0, Hides = 0, EventRuns = 0;
    std::function<void()> OnEvents;
};

} // namespace gobshelf::support
