/*
 * Builds the table of libarchive functions that the readers call. On Windows the table is a static
 * filled with the addresses of the linked-in functions. Elsewhere the first call opens the shared
 * library with dlopen and looks up each function by name with dlsym. The outcome, either a full
 * table or a reason, is kept in a function-local static. Later calls reuse it, so loading happens
 * once per run and a failure is never retried.
 */
#include "downloads/LibarchiveApi.h"

#ifndef _WIN32
#include <dlfcn.h>
#endif

namespace gobshelf::downloads {

#ifdef _WIN32

// The linked-in table cannot fail, so error is never written here.
const LibarchiveApi* Libarchive(const char** /*error*/) {
    // A function-local static is built on the first call, and its address stays valid for the rest
    // of the run.
    static const LibarchiveApi api{
        archive_read_new,
        archive_read_free,
        archive_read_support_format_zip,
        archive_read_support_format_7zip,
        archive_read_support_format_rar,
        archive_read_support_format_rar5,
        archive_read_open_filename_w,
        archive_entry_pathname_w,
        archive_read_set_format_option,
        archive_error_string,
        archive_read_next_header,
        archive_read_data_block,
        archive_entry_pathname,
        archive_entry_size_is_set,
        archive_entry_size,
        archive_entry_hardlink,
        archive_entry_filetype,
        archive_entry_is_encrypted,
    };
    return &api;
}

#else

namespace {

// Holds the outcome of one load attempt: when Error is non-null, Api must not be used, because
// some of its members may still be null.
struct Loaded {
    LibarchiveApi Api{};
    const char* Error = nullptr;
};

// Casts dlsym's untyped result to the exact pointer type of the table member; a symbol the library
// lacks leaves the member null and gives false.
template <typename Function> bool Find(void* library, const char* name, Function& out) {
    out = reinterpret_cast<Function>(::dlsym(library, name));
    return out != nullptr;
}

Loaded Load() {
    Loaded loaded;
    // Kept loaded for the rest of the run: the table points into it.
    void* library = ::dlopen("libarchive.so.13", RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW resolves every symbol at load time, and RTLD_LOCAL keeps the library's symbols out
    // of the global namespace.
    if (!library) {
        loaded.Error = "the libarchive library (libarchive.so.13) is not installed";
        return loaded;
    }
    LibarchiveApi& a = loaded.Api;
    // The && chain stops at the first missing symbol, so the members after it keep the null they
    // got from Api{}.
    const bool all = Find(library, "archive_read_new", a.ReadNew) &&
                     Find(library, "archive_read_free", a.ReadFree) &&
                     Find(library, "archive_read_support_format_zip", a.SupportZip) &&
                     Find(library, "archive_read_support_format_7zip", a.Support7zip) &&
                     Find(library, "archive_read_support_format_rar", a.SupportRar) &&
                     Find(library, "archive_read_support_format_rar5", a.SupportRar5) &&
                     Find(library, "archive_read_open_filename", a.OpenFilename) &&
                     Find(library, "archive_error_string", a.ErrorString) &&
                     Find(library, "archive_read_next_header", a.NextHeader) &&
                     Find(library, "archive_read_data_block", a.DataBlock) &&
                     Find(library, "archive_entry_pathname", a.EntryPathname) &&
                     Find(library, "archive_entry_size_is_set", a.EntrySizeIsSet) &&
                     Find(library, "archive_entry_size", a.EntrySize) &&
                     Find(library, "archive_entry_hardlink", a.EntryHardlink) &&
                     Find(library, "archive_entry_filetype", a.EntryFiletype) &&
                     Find(library, "archive_entry_is_encrypted", a.EntryIsEncrypted);
    // The library handle stays open even here; the partly filled table is never handed out because
    // Error is set.
    if (!all) loaded.Error = "the installed libarchive library is too old";
    return loaded;
}

} // namespace

const LibarchiveApi* Libarchive(const char** error) {
    // The static is initialised once, and the language makes that thread-safe, so concurrent first
    // callers share one Load.
    static const Loaded loaded = Load();
    if (loaded.Error) {
        // error may be null, and then the reason is dropped; the same reason is given on every
        // call.
        if (error) *error = loaded.Error;
        return nullptr;
    }
    return &loaded.Api;
}

#endif

} // namespace gobshelf::downloads
