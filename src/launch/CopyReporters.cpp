/*
 * Turns byte counts from a file copy into a paint of the loading bar followed by an event pump,
 * under one of two captions: a fixed one, or one carrying the copied percentage. Both reporters
 * share Report, which adds a quarter of the done fraction to progressBase. CopyWithProgress hands
 * the reporter straight to the platform copy.
 */
#include "launch/CopyReporters.h"

#include "platform/Platform.h"
#include "text/Text.h"

namespace gobshelf {

namespace {

double DoneFraction(std::uint64_t done, std::uint64_t total) {
    // A zero total gives 1.0 instead of dividing by zero; done 50 of total 200 gives 0.25.
    if (total == 0) return 1.0;
    return static_cast<double>(done) / static_cast<double>(total);
}

void Report(Host& host, double progressBase, std::uint64_t done, std::uint64_t total,
            const std::string& caption) {
    host.PaintProgress(progressBase + DoneFraction(done, total) / 4, static_cast<int>(done % 255),
                       0, static_cast<int>(total % 255), caption);
    host.ProcessPendingEvents();
}

} // namespace

void PutBackReporter(Host& host, double progressBase, std::uint64_t done, std::uint64_t total) {
    Report(host, progressBase, done, total, "Putting back...");
}

void CopyOverReporter(Host& host, double progressBase, std::uint64_t done, std::uint64_t total) {
    const std::string percent = text::PercentPicture(DoneFraction(done, total));
    Report(host, progressBase, done, total,
           "Copying Over " + std::string(text::TrimBlanks(percent)));
}

bool CopyWithProgress(const std::string& source, const std::string& target,
                      const CopyReporter& reporter, std::string* error) {
    return platform::CopyWithProgress(source, target, reporter, error);
}

} // namespace gobshelf
