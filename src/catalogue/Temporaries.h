// The temporary files and folders the program and its archiver make, and their removal once a
// run that made them has ended without removing them (killed, or a power cut).
#pragma once

#include "catalogue/FolderWalk.h"
#include "core/AppState.h"

#include <string>
#include <string_view>

namespace gobshelf {

// The archiver writes an archive, or a file it unpacks, to a hidden file beside the target
// named ".rar-" and six letters or digits, and renames it once complete; a folder of the same
// form holds what it reads from a damaged archive. Such a file is never an archive of the
// catalogue: one left by a killed run holds an older state of an archive that is listed.
bool IsArchiverTemporaryName(std::string_view name);

// The folder the restore unpacks an archive into: inside the levels folder (so its files can be
// renamed into place), named ".gobshelf-restore-" and eight hexadecimal digits.
bool IsRestoreFolderName(std::string_view name);
// The folder an install unpacks an archive into before it moves the files into the game's
// Episode folder: inside that folder, named kInstallStagingPrefix and the six letters or digits
// a temporary folder gets. It only ever holds copies of files the archive keeps.
inline constexpr std::string_view kInstallStagingPrefix = ".gobshelf-install-";
bool IsInstallStagingName(std::string_view name);
// The folder an uninstall copies the installed file into before it renames the whole copy into
// the levels folder: inside the levels folder, named kUninstallStagingPrefix and six letters or
// digits. The installed file is deleted only after the rename, so what such a folder holds is
// never the only copy.
inline constexpr std::string_view kUninstallStagingPrefix = ".gobshelf-uninstall-";
bool IsUninstallStagingName(std::string_view name);

// The folder a download is unpacked into before its packages are filed: inside the levels
// folder, named kDownloadStagingPrefix and six letters or digits. The download is deleted only
// once everything is filed, so such a folder only ever holds copies.
inline constexpr std::string_view kDownloadStagingPrefix = ".gobshelf-download-";
bool IsDownloadStagingName(std::string_view name);

// Makes a new, empty restore folder in the levels folder; empty when that failed.
std::string MakeRestoreFolder(const std::string& levelsFolder);

// Removes what killed runs left behind, each by its exact name pattern and nothing else:
// archiver temporaries in the levels folder (those in its four archive folders go with
// RemoveIfArchiverTemporary, during the pass's walk of the tree), restore folders
// and the temporary files of .listing and readme.txt in the levels folder, uninstall and download
// staging folders there too, install staging folders in the games' Episode folders, and unfinished
// copies of the archiver beside the place it is written to. None of them is the only copy of
// anything: a dropped container is deleted only once its archive is complete and renamed, and an
// unpacked archive stays where it is. Should another run be working on the same levels folder at
// the same time, its archiver fails to rename its file and nothing is deleted for it.
void RemoveStaleTemporaries(const AppState& state);

// For the pass's walk of the levels folder (a WalkFilter): removes an archiver temporary met in
// one of the four archive folders (JK, JK\Mods, MotS, MotS\Mods), as RemoveStaleTemporaries
// does elsewhere, and answers true, so the walk leaves it out. Those folders hold thousands of
// archives: listing them once more for this would cost as much as the walk.
bool RemoveIfArchiverTemporary(const TreeFolder& folder, const platform::FolderEntry& entry);

} // namespace gobshelf
