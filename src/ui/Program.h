// The desktop program from start to end: startup, the main window, Qt's event loop, shutdown.
#pragma once

#include "app/Settings.h"
#include "core/AppState.h"

#include <string>
#include <vector>

class QWidget;

namespace gobshelf::ui {

// When this environment variable is set (to anything but "" or "0"), RunProgram shuts down as
// soon as startup has shown the main window, without entering the event loop: for timing the
// start from outside (scripts/startup-folders).
inline constexpr char kQuitAfterStartupVariable[] = "GOBSHELF_QUIT_AFTER_STARTUP";

// Runs the whole program over this program folder (user data folder for a read-only one)
// and returns its exit code. A QApplication must exist.
// files: the file arguments (absolute paths) it was started with, filed as if dropped on its
// window; a second start hands them to the first and returns 0 at once.
int RunProgram(const std::string& programFolder, const std::string& userDataFolder,
               const std::vector<std::string>& files = {});

// The texts the settings file's name is made from: the application's name as set with Qt,
// the program's description, and a fixed description of the display. None depends on the
// screen's size, the monitor or the window system (X11 or Wayland) the program runs on.
IdentityTexts PlatformIdentityTexts();
// The primary screen's size in pixels (0 x 0 when there is none).
ScreenSize CurrentScreenSize();

// A window's place including its frame, as recorded in MainPlacement.
Placement OuterPlacement(const QWidget& window);
// Puts the window's frame at the placement's left and top and gives it the placement's outer
// width and height, as far as the frame is known yet.
void ApplyPlacement(QWidget& window, const Placement& placement);

} // namespace gobshelf::ui
