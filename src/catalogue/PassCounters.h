// Counters that live for one catalogue pass: made fresh by the pass, handed to its steps.
#pragma once

namespace gobshelf {

struct PassCounters {
    int NewPackageCount = 0;       // dropped files counted before the import
    int ArchiveCount = 0;          // files in the levels tree whose name holds ".rar"
    int ExaminedCount = 0;         // files the restore walk has looked at
    bool CatalogueComplete = true; // false once the restore walk unpacked an archive
};

} // namespace gobshelf
