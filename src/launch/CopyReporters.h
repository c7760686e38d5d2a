// A file copy that shows its progress in the loading window, and the two ways of showing it:
// "Putting back..." when an installed package goes back to the levels folder, "Copying Over
// 25%" when a package is copied for the details window.
#pragma once

#include "core/Host.h"

#include <cstdint>
#include <functional>
#include <string>

namespace gobshelf {

// Called with the bytes copied so far and the bytes to copy in all.
using CopyReporter = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Each paints the bar at progressBase + (done / total) / 4, so a copy fills at most a quarter
// of the bar beyond its base, in red = done modulo 255, green 0, blue = total modulo 255, and
// then lets pending events run so the windows stay painted during a long copy. A total of 0
// counts as a finished copy.
void PutBackReporter(Host& host, double progressBase, std::uint64_t done, std::uint64_t total);
void CopyOverReporter(Host& host, double progressBase, std::uint64_t done, std::uint64_t total);

// Copies source to target, calling reporter as it goes. Complete or nothing: true only when
// target is complete with the source's length; on failure target is as it was and error says
// why. An existing target is replaced; callers that must keep one choose another name first.
[[nodiscard]] bool CopyWithProgress(const std::string& source, const std::string& target,
                                    const CopyReporter& reporter, std::string* error = nullptr);

} // namespace gobshelf
