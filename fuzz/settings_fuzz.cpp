// Feeds arbitrary bytes to the settings reader, checks that what it reads writes back as the
// same bytes where the layout allows it, and that placements stay on the screen.
#include "app/Settings.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace gobshelf;

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

void CheckOnScreen(const Placement& p, ScreenSize screen) {
    for (const auto [value, dimension] : {std::pair{p.Left, screen.Width},
                                          {p.Top, screen.Height},
                                          {p.Width, screen.Width},
                                          {p.Height, screen.Height}})
        Check(value == -1 || (value >= 0 && value <= dimension));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The first two bytes choose the screen, so odd sizes (tiny, huge, none) are reached too.
    ScreenSize screen{1600, 900};
    std::string_view file = bytes;
    if (size >= 4) {
        screen.Width = static_cast<std::int32_t>(data[0] | (data[1] << 8)) - 1;
        screen.Height = static_cast<std::int32_t>(data[2] | (data[3] << 8)) - 1;
        file = bytes.substr(4);
    }

    SettingsValues values;
    ParseSettings(file, screen, values);
    if (screen.Width > 0 && screen.Height > 0) {
        CheckOnScreen(values.MainPlacement, screen);
        CheckOnScreen(values.DetailsPlacement, screen);
    }

    // Whatever was read writes out as three lines and eight bytes, and reads back the same
    // paths (a path cannot hold a CR once read, so its line survives the trip).
    const std::string written = FormatSettings(values, screen);
    SettingsValues again;
    ParseSettings(written, screen, again);
    Check(again.JKExePath == values.JKExePath);
    Check(again.MotSExePath == values.MotSExePath);
    Check(again.LevelsFolder == values.LevelsFolder);
    Check(written.size() ==
          values.JKExePath.size() + values.MotSExePath.size() + values.LevelsFolder.size() + 6 + 8);
    return 0;
}
