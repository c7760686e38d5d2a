// The notes that came with a stored package: the readmes and pictures its archive holds beside
// the package, read in process, for the notes viewer and "gobshelf-cli notes".
#pragma once

#include "core/AppState.h"
#include "core/ArchiveReading.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gobshelf {

// What is kept in memory at most: each text's first kMaxNoteTextBytes bytes, each picture up to
// kMaxNotePictureBytes (a larger one is only listed), and all of it together up to
// kMaxNotesBytes (what comes after that is only listed). An archive's entry sizes come from
// outside, so the limits hold for the bytes actually read, whatever the headers claim.
inline constexpr std::size_t kMaxNoteTextBytes = std::size_t{4} << 20;
inline constexpr std::size_t kMaxNotePictureBytes = std::size_t{32} << 20;
inline constexpr std::size_t kMaxNotesBytes = std::size_t{96} << 20;

enum class NoteKind {
    Text,    // shown as text: in Texts
    Picture, // shown as a picture: in Pictures
    Other,   // only listed: the package itself, anything else, and what could not be kept
};

// One file of the archive, in archive order. Folders are left out.
struct NoteEntry {
    std::string Name; // UTF-8, as the archive names it
    std::uint64_t Size = 0;
    bool SizeKnown = false;
    NoteKind Kind = NoteKind::Other;
};

struct NoteText {
    std::string Name;
    // UTF-8 with LF line ends: valid UTF-8 as it is, anything else read as Windows-1252; a
    // byte order mark and the DOS end-of-file marks (Ctrl+Z) at its end are left out.
    std::string Text;
    bool Cut = false; // longer than kMaxNoteTextBytes: Text holds its beginning
};

struct NotePicture {
    std::string Name;
    std::string Bytes; // the file as stored (.jpg, .jpeg, .png, .bmp or .gif)
};

struct PackageNotes {
    std::vector<NoteEntry> Entries;
    std::vector<NoteText> Texts;
    std::vector<NotePicture> Pictures;
    // Files past the first 10000, counted but not looked at.
    std::size_t UnlistedEntries = 0;
    // Why the archive could not be read, or not to its end, in a player's words; empty when
    // it was read whole. What was read up to the problem is kept.
    std::string Error;

    bool HasNotes() const { return !Texts.empty() || !Pictures.empty(); }
};

// How an entry's name makes it count: .txt and .nfo are texts, .jpg, .jpeg, .png, .bmp and .gif
// pictures, a name without an extension a text when its bytes look like text (see
// LooksLikeText), anything else other. Letters in any case; only the name's last part counts.
enum class NoteNameKind { Text, Picture, TextIfItLooksLikeIt, Other };
NoteNameKind NoteKindOfName(std::string_view entryName);

// Whether bytes read as text: no NUL byte, and control characters other than tab, line ends,
// form feed, escape and Ctrl+Z at most one in fifty bytes.
bool LooksLikeText(std::string_view bytes);

// The bytes of a text entry as NoteText::Text holds them.
std::string NoteTextOf(std::string_view bytes);

// Reads the archive at archivePath (a native path) with reader. Error is the reader's reason
// ("it is damaged (...)").
PackageNotes ReadPackageNotes(const ArchiveReader& reader, const std::string& archivePath);

// The notes of the stored package of game whose catalogue row is package: its archive below
// the levels folder, read with shell.Archives. An archive name that leaves its game folder, a
// missing archive or a program without an archive reader give an Error and nothing else; a
// reader's reason is made a sentence naming the archive.
PackageNotes ReadStoredPackageNotes(const ShellState& shell, GameKind game,
                                    const PackageEntry& package);

} // namespace gobshelf
