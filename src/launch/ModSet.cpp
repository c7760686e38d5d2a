/*
 * Reads mod archives to list or unpack the GOB and GOO containers inside them, and builds a mod
 * folder in which the files shared by several mods are settled by priority. NamesSink and
 * ContainerSink are passed to the archive reader. In each, Begin decides whether an entry is
 * wanted and resets the state kept for it, Data takes its bytes, and End finishes it. FindOverlaps
 * reports names found in more than one source, where the earliest source wins. PrepareModSet
 * unpacks each chosen mod's containers under a numbered prefix, then writes the winner's bytes of
 * every name found in two or more sources as a loose file under the mod folder.
 */
#include "launch/ModSet.h"

#include "catalogue/GobReader.h"
#include "catalogue/LevelsFolder.h"
#include "core/CatalogueRows.h"
#include "launch/GameLaunch.h"
#include "platform/FsPath.h"
#include "platform/Platform.h"
#include "text/Text.h"

#include <fstream>
#include <map>
#include <memory>
#include <unordered_map>

namespace gobshelf {

namespace {

bool IsContainerName(std::string_view name) {
    // The last name part must be longer than the bare extension, so ".gob" alone fails. Letter
    // case is ignored.
    const std::string_view base = text::LastNamePart(name);
    return base.size() > 4 && (text::IEquals(base.substr(base.size() - 4), ".gob") ||
                               text::IEquals(base.substr(base.size() - 4), ".goo"));
}

// Collects the names inside the containers an archive holds.
class NamesSink final : public ArchiveSink {
public:
    explicit NamesSink(std::vector<std::string>& names) : names_(names) {}
    bool Begin(std::size_t, const ArchiveEntry& entry) override {
        bytes_.clear();
        // Only unencrypted file entries with a container name are wanted.
        return entry.Type == ArchiveEntryType::File && !entry.Encrypted &&
               IsContainerName(entry.Name);
    }
    bool Data(const void* data, std::size_t size) override {
        bytes_.append(static_cast<const char*>(data), size);
        return true;
    }
    bool End() override {
        GobReader reader;
        // A container that fails to open adds no names, but End still returns true so the reading
        // goes on.
        if (reader.OpenMemory(std::move(bytes_)))
            for (const GobEntry& e : reader.Entries())
                names_.push_back(e.Name);
        bytes_ = {};
        return true;
    }

private:
    std::vector<std::string>& names_;
    std::string bytes_;
};

// Writes the containers an archive holds into folder as PREFIX-NAME.
class ContainerSink final : public ArchiveSink {
public:
    ContainerSink(std::string folder, std::string prefix, std::vector<std::string>& written)
        : folder_(std::move(folder)), prefix_(std::move(prefix)), written_(written) {}
    bool Begin(std::size_t, const ArchiveEntry& entry) override {
        if (entry.Type != ArchiveEntryType::File || entry.Encrypted || !IsContainerName(entry.Name))
            return false;
        // With prefix "1-", the entry "x/levels.gob" becomes "1-levels.gob". A second one of that
        // name becomes "1-2-levels.gob", then "1-3-levels.gob", and so on.
        std::string name = prefix_ + std::string(text::LastNamePart(entry.Name));
        // Two containers of one name in one mod: the second gets a number of its own.
        for (int n = 2; platform::FileExists(platform::JoinPath(folder_, name)); ++n)
            name = prefix_ + std::to_string(n) + "-" + std::string(text::LastNamePart(entry.Name));
        path_ = platform::JoinPath(folder_, name);
        out_ = std::make_unique<std::ofstream>(platform::FsPath(path_),
                                               std::ios::binary | std::ios::trunc);
        // Stop records the reason and returns false, which turns the entry down.
        return static_cast<bool>(*out_) || Stop("could not write " + path_);
    }
    bool Data(const void* data, std::size_t size) override {
        out_->write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        return static_cast<bool>(*out_) || Stop("could not write " + path_);
    }
    bool End() override {
        out_->close();
        // Closing flushes the file, so a failed write can show up only here.
        if (!*out_) return Stop("could not write " + path_);
        // A path is recorded only after its file was written whole.
        written_.push_back(path_);
        return true;
    }
    const std::string& Error() const { return error_; }

private:
    bool Stop(std::string why) {
        error_ = std::move(why);
        return false;
    }
    std::string folder_, prefix_;
    std::vector<std::string>& written_;
    std::string path_;
    std::unique_ptr<std::ofstream> out_;
    std::string error_;
};

// The parts of a stored resource name, when it stays inside the folder it is written into.
std::optional<std::vector<std::string>> SafeParts(std::string_view name) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The loop runs until one past the end, so the last part is taken even with no separator after
    // it. "./x/y" gives {"x", "y"}, while "a\..\b" and "C:\x" give nothing.
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find_first_of("/\\", start), name.size());
        const std::string_view part = name.substr(start, end - start);
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") parts.emplace_back(part);
        start = end + 1;
    }
    // A name made only of empty and "." parts gives nothing.
    if (parts.empty() || parts.front().find(':') != std::string::npos) return std::nullopt;
    return parts;
}

// Sets problem and returns null for a row that is gone or an archive name that is not safe.
const PackageEntry* ModEntry(const AppState& state, GameKind game, int row, std::string& problem) {
    const PackageEntry* entry = CatalogueRow(state, game, row);
    if (!entry) {
        problem = "A mod chosen is no longer in the list; refresh the lists and choose again.";
        return nullptr;
    }
    if (!IsSafeArchiveName(text::TrimBlanks(entry->ArchiveName))) {
        problem = "The mod \"" + entry->EpisodeName + "\" has an archive name (" +
                  entry->ArchiveName + ") that does not lie in the levels folder.";
        return nullptr;
    }
    return entry;
}

} // namespace

// Only ASCII letters are lowered: "Textures/Foo.BM" becomes "textures\foo.bm".
std::string ResourceKey(std::string_view name) {
    std::string key(name);
    for (char& c : key) {
        if (c == '/') c = '\\';
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

std::vector<ResourceOverlap> FindOverlaps(const std::vector<ResourceSource>& sources) {
    struct Owners {
        std::string Name;
        std::vector<std::size_t> Sources;
    };
    // A std::map, so the overlaps come out sorted by key.
    std::map<std::string, Owners> byKey;
    for (std::size_t s = 0; s < sources.size(); ++s)
        for (const std::string& name : sources[s].Names) {
            Owners& owners = byKey[ResourceKey(name)];
            // The spelling reported is the one from the first source that has the name.
            if (owners.Sources.empty()) owners.Name = name;
            // Sources are visited in order, so checking the last index is enough to count a name
            // listed twice by one source once.
            if (owners.Sources.empty() || owners.Sources.back() != s) owners.Sources.push_back(s);
        }
    std::vector<ResourceOverlap> overlaps;
    for (const auto& [key, owners] : byKey) {
        if (owners.Sources.size() < 2) continue;
        ResourceOverlap overlap;
        overlap.Name = owners.Name;
        // The lowest source index wins, and the rest follow in source order.
        overlap.Winner = sources[owners.Sources.front()].Label;
        for (std::size_t k = 1; k < owners.Sources.size(); ++k)
            overlap.Others.push_back(sources[owners.Sources[k]].Label);
        overlaps.push_back(std::move(overlap));
    }
    return overlaps;
}

std::optional<ResourceSource> StoredModResources(const ShellState& shell, GameKind game,
                                                 const PackageEntry& entry, std::string& problem) {
    const std::string name(text::TrimBlanks(entry.ArchiveName));
    if (!IsSafeArchiveName(name)) {
        problem = name + " does not lie in the levels folder.";
        return std::nullopt;
    }
    if (!shell.Archives) {
        problem = "this build of Gobshelf cannot read archives.";
        return std::nullopt;
    }
    ResourceSource source;
    source.Label = name;
    NamesSink sink(source.Names);
    const std::string archive = ArchivePath(shell.LevelsFolder, game, name);
    // An empty error string means the read succeeded.
    if (std::string error = shell.Archives->Read(archive, sink); !error.empty()) {
        problem = archive + " could not be read: " + error;
        return std::nullopt;
    }
    return source;
}

std::optional<ResourceSource> ContainerResources(const std::string& path, std::string label,
                                                 std::string& problem) {
    GobReader reader;
    if (!reader.Open(path)) {
        problem = path + ": " + reader.ErrorText();
        return std::nullopt;
    }
    ResourceSource source;
    source.Label = std::move(label);
    for (const GobEntry& e : reader.Entries())
        source.Names.push_back(e.Name);
    return source;
}

bool PrepareModSet(const AppState& state, GameKind game, const std::vector<int>& rows,
                   const std::string& lowest, std::string& problem) {
    if (!state.Archives) {
        problem = "This build of Gobshelf cannot read the mods' archives.";
        return false;
    }
    const std::string modFolder = ModFolderPath(state);
    // Each mod's containers, in the mods' order; their names from the containers as written.
    std::vector<std::vector<std::string>> containers(rows.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const PackageEntry* entry = ModEntry(state, game, rows[k], problem);
        if (!entry) return false;
        const std::string archive = ArchivePath(state.LevelsFolder, game,
                                                std::string(text::TrimBlanks(entry->ArchiveName)));
        // The prefix is the mod's position counted from one, so the first mod's containers start
        // with "1-".
        ContainerSink sink(modFolder, std::to_string(k + 1) + "-", containers[k]);
        const std::string error = state.Archives->Read(archive, sink);
        // An error from the sink comes before the reader's own in the message.
        if (!error.empty() || !sink.Error().empty()) {
            problem = "The mod \"" + entry->EpisodeName + "\" could not be unpacked from " +
                      archive + " (" + (sink.Error().empty() ? error : sink.Error()) + ").";
            return false;
        }
    }

    // Whose copy each name is, in priority order: the first mod that has it wins; a container
    // already lying in the mod folder comes last.
    struct Copy {
        std::string Container;
        GobEntry Entry;
        std::size_t Source = 0;
    };
    std::unordered_map<std::string, std::vector<Copy>> copies;
    std::vector<std::string> order;
    // A container that cannot be opened adds nothing. Within one source only its first copy of a
    // name is kept.
    const auto take = [&](const std::string& container, std::size_t source) {
        GobReader reader;
        if (!reader.Open(container)) return;
        for (const GobEntry& e : reader.Entries()) {
            std::vector<Copy>& list = copies[ResourceKey(e.Name)];
            // order keeps each key in the order first seen, and the writes below follow that
            // order.
            if (list.empty()) order.push_back(ResourceKey(e.Name));
            // One copy per source: within a mod its first container's counts.
            if (list.empty() || list.back().Source != source)
                list.push_back({container, e, source});
        }
    };
    for (std::size_t k = 0; k < containers.size(); ++k)
        for (const std::string& container : containers[k])
            take(container, k);
    // The lowest container gets the index after every mod, so a mod's copy always beats it.
    if (!lowest.empty() && platform::FileExists(lowest)) take(lowest, containers.size());

    for (const std::string& key : order) {
        const std::vector<Copy>& list = copies[key];
        // A name held by one source alone is not written as a loose file.
        if (list.size() < 2) continue;
        const Copy& winner = list.front();
        const auto parts = SafeParts(winner.Entry.Name);
        if (!parts) continue; // a name that would lead out of the folder is never written
        GobReader reader;
        if (!reader.Open(winner.Container)) continue;
        // The winner's bytes are read from its own container, at the entry's offset and length.
        const std::string bytes =
            reader.ReadBytes(winner.Entry.Offset, static_cast<std::size_t>(winner.Entry.Length));
        std::string path = modFolder;
        for (std::size_t p = 0; p < parts->size(); ++p) {
            path = platform::JoinPath(path, (*parts)[p]);
            // The folders along the way are made as needed. A failure there shows as a failure of
            // the write below.
            if (p + 1 < parts->size()) (void)platform::MakeFolder(path);
        }
        std::string why;
        if (!platform::WriteFileAtomic(path, bytes, &why)) {
            problem = "The mods' shared file " + winner.Entry.Name + " could not be written to " +
                      path + " (" + why + ").";
            return false;
        }
    }
    return true;
}

} // namespace gobshelf
