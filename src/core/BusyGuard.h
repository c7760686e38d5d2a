// One long operation at a time. Long work lets window events run so the windows stay painted;
// a click that arrives meanwhile must not start a second operation inside the first. Every
// handler that changes data takes a BusyGuard first and gives up when it is not acquired.
#pragma once

#include "core/AppState.h"

namespace gobshelf {

class BusyGuard {
public:
    explicit BusyGuard(AppState& state) : busy_(state.Busy), acquired_(!state.Busy) {
        if (acquired_) busy_ = true;
    }
    ~BusyGuard() {
        if (acquired_) busy_ = false;
    }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

    // False when another operation was already running: the caller must do nothing.
    [[nodiscard]] bool Acquired() const { return acquired_; }
    explicit operator bool() const { return acquired_; }

private:
    bool& busy_;
    bool acquired_;
};

} // namespace gobshelf
