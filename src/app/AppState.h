// Everything the program keeps between events, in one place. A test builds a fresh one over a
// temporary folder; nothing here is global.
#pragma once

#include "catalogue/PackageTypes.h"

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

struct AppState {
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
    double ProgressBase = 0.0;

    std::string IdentityText;
    std::int32_t IdentityChecksum = 0;
    std::string SettingsSuffix;

    int SelectedModRow = 0;
    int SelectedEpisodeRow = 0;
    int BoldPackageNode = 0;
    int BoldEpisodeNode = 0;

    PackageCatalogue Catalogue;            // PackageCatalogue, per game
    InstalledEpisodeLists InstalledEpisodes;
    std::vector<std::string> ResourceIndex;
    // How often each name (exact, with case) occurs in ResourceIndex: the clash look-up.
    std::unordered_map<std::string, int> ResourceNameCounts;

    int NewPackageCount = 0;
    int ArchiveCount = 0;
    int ExaminedCount = 0;
    bool CatalogueComplete = true;

    // The archiver's program file, carried inside the running program.
    std::span<const unsigned char> ArchiverImage;

    // Set while a long operation runs, so handlers that change data do not re-enter.
    bool Busy = false;
};

} // namespace gobshelf
