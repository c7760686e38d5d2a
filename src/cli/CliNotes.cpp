/*
 * Implements the notes command. It finds the stored package named by GAME and ARCHIVENAME in the
 * levels folder's catalogue, then has ReadStoredPackageNotes read that package's archive through
 * the shared archive reader. Readme texts are printed escaped, each headed by a "==> NAME <=="
 * line when there is more than one. Then every archive entry that is not a text gets one FILE
 * line. Cut readmes, entries not looked at and read errors go to standard error. A read error
 * changes the exit status to kExitSomeFailed only after everything that was read has been printed.
 */
#include "catalogue/PackageNotes.h"
#include "cli/Cli.h"
#include "cli/CliCatalogue.h"
#include "cli/CliOutput.h"
#include "cli/CliPackages.h"
#include "downloads/LibarchiveReader.h"

namespace gobshelf::cli {

namespace {

// A readme's text as UTF-8 lines: tabs and line feeds stay, every other control character is
// shown as EscapeField shows it, so a readme cannot command the terminal.
std::string PrintableText(std::string_view text) {
    std::string out;
    // One byte more than the input, for the line feed that may be added at the end.
    out.reserve(text.size() + 1);
    std::size_t start = 0;
    // The loop runs once past the last byte (i == size) so the final segment is flushed. For
    // "a<ESC>\tb" the segments are "a<ESC>", escaped to "a\x1b", then the kept tab, then "b".
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\t' && text[i] != '\n') continue;
        out += EscapeField(text.substr(start, i - start));
        // Only a real tab or line feed is copied raw; at i == size there is no separator to copy.
        if (i < text.size()) out += text[i];
        start = i + 1;
    }
    // The text ends with a line feed, so the next header or FILE line starts on its own line; an
    // empty text stays empty.
    if (!out.empty() && out.back() != '\n') out += '\n';
    return out;
}

int RunNotes(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Takes exactly two operands, GAME and ARCHIVENAME, and no switches; a parse failure has
    // already been reported to err.
    const auto parsed = ParseCommandArguments("notes", args, {{}, {}, 2}, err);
    if (!parsed) return kExitError;
    // Reads the archive name from the second operand, and reports an unknown game, levels folder
    // or package itself.
    const auto target = FindStoredPackage("notes", *parsed, err);
    if (!target) return kExitError;

    // ReadStoredPackageNotes is given only the levels folder and the archive reader; nothing else
    // in the shell state is set.
    ShellState shell;
    shell.LevelsFolder = parsed->Paths.Levels;
    shell.Archives = &downloads::TheArchiveReader();
    const PackageNotes notes = ReadStoredPackageNotes(
        shell, target->Game, target->Catalogue[GameIndex(target->Game)][target->Row]);

    // A single readme is printed bare, with no header.
    const bool headed = notes.Texts.size() > 1;
    for (std::size_t i = 0; i < notes.Texts.size(); ++i) {
        const NoteText& t = notes.Texts[i];
        // Every header after the first starts with a line feed, leaving a blank line between
        // readmes.
        if (headed) WriteBytes(out, (i ? "\n==> " : "==> ") + EscapeField(t.Name) + " <==\n");
        WriteBytes(out, PrintableText(t.Text));
        if (t.Cut)
            ReportError(err, "notes: " + EscapeField(t.Name) + " is longer than " +
                                 std::to_string(kMaxNoteTextBytes >> 20) +
                                 " MB; only its beginning is shown.");
    }
    // Text entries have already been printed above. Each other entry gets one line with its size
    // in bytes, or "?" when the archive did not give one.
    for (const NoteEntry& e : notes.Entries)
        if (e.Kind != NoteKind::Text)
            WriteFields(out, {"FILE", e.Name, e.SizeKnown ? std::to_string(e.Size) : "?"});
    // Reported for information only; it does not change the exit status.
    if (notes.UnlistedEntries > 0)
        ReportError(err, "notes: the archive holds " + std::to_string(notes.UnlistedEntries) +
                             " more files, which were not looked at.");
    // Checked last, so a partly read archive still prints its texts and entries before failing.
    if (!notes.Error.empty()) {
        ReportError(err, "notes: " + notes.Error);
        return kExitSomeFailed;
    }
    return kExitOk;
}

} // namespace

const CliCommand kNotesCommand{
    "notes",
    "print the readmes that came with a stored package and list its archive's other files",
    "Usage: gobshelf-cli notes GAME ARCHIVENAME [--levels DIR]\n"
    "\n"
    "Reads the archive of the stored package ARCHIVENAME of GAME (JK or MotS, any case),\n"
    "written as list prints it (letters in any case, \\ or /), and prints its readmes: each\n"
    ".txt and .nfo file, and each file without an extension that holds text, in archive\n"
    "order, as UTF-8 (text that is not UTF-8 is read as Windows-1252) with LF line ends.\n"
    "When there is more than one, each begins with a line\n"
    "  ==> NAME <==\n"
    "Then one line for every other file of the archive (the package, pictures, ...):\n"
    "  FILE<TAB>NAME<TAB>SIZE\n"
    "Control characters other than tab and line feed are shown as \\xHH (ESC as \\x1b), in\n"
    "names and texts alike. A readme longer than 4 MB is cut, and standard error says so.\n"
    "\n"
    "The levels folder not given is taken from the settings the desktop program keeps.\n"
    "\n"
    "Exit status: 0; 1 when the archive is missing or cannot be read to its end (what was\n"
    "read is printed, standard error says why); 2 for an unknown package or wrong arguments.\n",
    RunNotes,
    true,
};

} // namespace gobshelf::cli
