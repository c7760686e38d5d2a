// Everything the program keeps between events, in one place. A test builds a fresh one over a
// temporary folder; nothing here is global.
//
// The state comes in parts, so a function can take only the part it reads or writes; AppState
// holds them all and keeps every member reachable by its own name (state.LevelsFolder).
#pragma once

#include "core/ArchiveReading.h"
#include "core/PackageTypes.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace gobshelf {

// A window's left, top, width and height in pixels; -1 until known.
struct Placement {
    std::int32_t Left = -1, Top = -1, Width = -1, Height = -1;
    // True when all four values are 0 or more, i.e. the placement may be applied.
    bool IsComplete() const { return Left >= 0 && Top >= 0 && Width >= 0 && Height >= 0; }
    bool operator==(const Placement&) const = default;
};

// The shell's part: where things are, the windows' placements and the settings file's identity.
struct ShellState {
    // Where the program file lies, without a trailing separator.
    std::string ProgramFolder;
    // Where the settings file, the debug marker, the archiver and temporary folders go:
    // ProgramFolder when it can be written, else the per-user application data folder.
    std::string DataFolder;

    std::string JKExePath;
    std::string MotSExePath;
    std::string LevelsFolder;

    Placement MainPlacement;
    Placement DetailsPlacement;

    std::array<bool, 2> EngineLimitFlags{false, false}; // per GameIndex

    std::string IdentityText;
    std::int32_t IdentityChecksum = 0;
    std::string SettingsSuffix;

    // The archiver's program file, carried inside the running program.
    std::span<const unsigned char> ArchiverImage;
    // Reads downloads and stored archives in process; null where no reader was given, and
    // then downloads are left in the levels folder untouched.
    const ArchiveReader* Archives = nullptr;
};

// The catalogue pass's part: the stored packages, the installed episodes and the games' own
// resource names.
struct CatalogueState {
    PackageCatalogue Catalogue; // PackageCatalogue, per game
    InstalledEpisodeLists InstalledEpisodes;
    std::vector<std::string> ResourceIndex;
    // How often each name (exact, with case) occurs in ResourceIndex: the clash look-up.
    std::unordered_map<std::string, int> ResourceNameCounts;
};

// One level of the package shown in the details window.
struct LevelRow {
    std::string LevelFile;   // the level file's name (one plain name, no folder part)
    std::string DisplayName; // what the level list shows
    // Where the level file's data lies in the package; both 0 while the file was not found.
    std::int32_t DataOffset = 0;
    std::int32_t DataLength = 0;
    bool operator==(const LevelRow&) const = default;
};

// The details window's part: what the last package scan found, kept until the next scan.
struct DetailsState {
    std::vector<LevelRow> EpisodeLevelTable; // its size is the level count
    std::int32_t EpisodeType = 0;
    // Where misc\cogstrings.uni lies in the package; both 0 when there is none.
    std::int32_t CogStringsOffset = 0;
    std::int32_t CogStringsLength = 0;
    bool ResourceClash = false;
    // The package's names that are also the games' own resources, once per occurrence in the
    // resource index (repeats are removed where they are shown).
    std::vector<std::string> ClashNames;
    std::string EpisodeName;        // from episode.jk's first line; empty without episode.jk
    std::string EpisodeNameCaption; // "Episode Name: " and the name; empty without episode.jk
    std::string GOBNameCaption;     // "File Name: ", the file name and the kind suffix
};

// The main window's part: the rows last selected in its trees.
struct SelectionState {
    int SelectedModRow = 0;
    int SelectedEpisodeRow = 0;
};

struct AppState : ShellState, CatalogueState, SelectionState, DetailsState {
    // Where the progress bar continues from; every long operation moves it on.
    double ProgressBase = 0.0;

    // Set while a long operation runs, so handlers that change data do not re-enter.
    // Taken and released through BusyGuard only.
    bool Busy = false;
};

} // namespace gobshelf
