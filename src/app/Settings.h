// The settings file: the three paths and the two window placements kept between runs.
//
// Layout: JKExePath, MotSExePath and LevelsFolder, each followed by CR LF, then eight bytes:
// left, top, width and height of the main window, then of the details window. Each byte is
// the value scaled to 256 steps of the screen's width (left, width) or height (top, height).
#pragma once

#include "core/AppState.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gobshelf {

// The screen's size in pixels, against which placements are scaled.
struct ScreenSize {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
};

// The texts the settings file's name is derived from: two describing the program, one the
// display. They must not change between runs of one installation.
struct IdentityTexts {
    std::string T1;
    std::string T2;
    std::string T3;
};

// What the desktop program names its settings file with: its application name, its
// description and a fixed description of its display. gobshelf-cli finds the same file with
// them.
inline constexpr char kDesktopProgramName[] = "Gobshelf";
inline constexpr char kDesktopProgramDescription[] =
    "Files, installs and starts level packages for Jedi Knight and Mysteries of the Sith";
// A fixed text: the window system's plugin name ("xcb", "wayland") changes between an X11 and
// a Wayland session of the same desktop, and the settings file would then be looked for under
// another name.
inline constexpr char kDesktopDisplayDescription[] = "Qt Widgets desktop";

// T1, then T2 and T3 with leading and trailing blanks removed.
std::string MakeIdentityText(const IdentityTexts& texts);
// The first character's code, plus the code of every character (so the first counts twice).
std::int32_t IdentityChecksum(std::string_view identityText);
// The decimal digits of the checksum, with a minus sign should it ever be negative.
std::string SettingsSuffix(std::int32_t checksum);
// Sets IdentityText, IdentityChecksum and SettingsSuffix.
void ComputeSettingsIdentity(AppState& state, const IdentityTexts& texts);
// DataFolder + "config." + SettingsSuffix; empty while there is no data folder.
std::string SettingsFilePath(const AppState& state);

// The byte stored for a placement value. Values that would scale outside a byte are clamped:
// a window reaching to within half a step of the far edge stores 255, and a window partly
// beyond the left or top edge (or an unset -1 on a screen of 511 pixels or less) stores 0.
// Both read back as the nearest place that is on the screen. A screen dimension of 0 or less
// (no screen known) stores 0.
std::uint8_t PlacementToByte(std::int32_t value, std::int32_t screenDimension);
// The placement value a stored byte stands for on a screen of this dimension.
std::int32_t PlacementFromByte(std::uint8_t byte, std::int32_t screenDimension);

struct SettingsValues {
    std::string JKExePath;
    std::string MotSExePath;
    std::string LevelsFolder;
    Placement MainPlacement;
    Placement DetailsPlacement;
};

// Takes from a settings file's bytes whatever they hold, in file order. A path line that is
// missing leaves its value as it was; at the first missing placement byte reading stops and
// that value and all later ones are left as they were. A line ends at CR LF or at a lone CR;
// a lone LF is part of the path.
void ParseSettings(std::string_view bytes, ScreenSize screen, SettingsValues& values);
// The bytes of a settings file holding these values.
std::string FormatSettings(const SettingsValues& values, ScreenSize screen);

// The three paths of the desktop program's settings file, for a program lying in
// programFolder: the file is where the desktop program would keep it there (the folder
// ChooseDataFolder chooses) under the name kDesktopProgramName and its descriptions give.
// Nothing when there is no such file or it cannot be read; refusal (if given) then says why
// the user data folder was not used, when it was refused.
std::optional<SettingsValues> ReadDesktopSettings(const std::string& programFolder,
                                                  const std::string& userDataFolder,
                                                  std::string* refusal = nullptr);

// Where the desktop program keeps its settings file when it lies in programFolder (see
// ReadDesktopSettings); empty when neither folder can hold it.
std::string DesktopSettingsPath(const std::string& programFolder, const std::string& userDataFolder,
                                std::string* refusal = nullptr);

// A settings file's bytes with its two game paths set to jk and mots and everything else (the
// levels folder, the placements) kept byte for byte. Empty bytes give the three path lines
// alone, which leave the placements unknown.
std::string WithGamePaths(std::string_view bytes, const std::string& jk, const std::string& mots);

// Reads the settings file into the state; an unreadable file changes nothing.
void ReadSettings(AppState& state, ScreenSize screen);
// Writes the settings file in full, to a temporary file renamed over the old one. On failure
// the old file is untouched and error (if given) says why.
[[nodiscard]] bool WriteSettings(const AppState& state, ScreenSize screen,
                                 std::string* error = nullptr);

} // namespace gobshelf
