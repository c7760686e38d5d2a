// The libarchive functions the reader calls, reached through one table. On Windows libarchive
// is linked in; elsewhere the shared library is loaded the first time a download or a stored
// archive is read, so a program that meets none (a catalogue pass with nothing to import) never
// pays for loading it and the dozen libraries it brings along.
#pragma once

#include <archive.h>
#include <archive_entry.h>

namespace gobshelf::downloads {

struct LibarchiveApi {
    decltype(&archive_read_new) ReadNew;
    decltype(&archive_read_free) ReadFree;
    decltype(&archive_read_support_format_zip) SupportZip;
    decltype(&archive_read_support_format_7zip) Support7zip;
    decltype(&archive_read_support_format_rar) SupportRar;
    decltype(&archive_read_support_format_rar5) SupportRar5;
#ifdef _WIN32
    decltype(&archive_read_open_filename_w) OpenFilenameW;
    decltype(&archive_entry_pathname_w) EntryPathnameW;
    decltype(&archive_read_set_format_option) SetFormatOption;
#else
    decltype(&archive_read_open_filename) OpenFilename;
#endif
    decltype(&archive_error_string) ErrorString;
    decltype(&archive_read_next_header) NextHeader;
    decltype(&archive_read_data_block) DataBlock;
    decltype(&archive_entry_pathname) EntryPathname;
    decltype(&archive_entry_size_is_set) EntrySizeIsSet;
    decltype(&archive_entry_size) EntrySize;
    decltype(&archive_entry_hardlink) EntryHardlink;
    decltype(&archive_entry_filetype) EntryFiletype;
    decltype(&archive_entry_is_encrypted) EntryIsEncrypted;
};

// The table; null when libarchive could not be loaded (then why is in *error).
const LibarchiveApi* Libarchive(const char** error);

} // namespace gobshelf::downloads
