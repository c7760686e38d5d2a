#include "cli/CliOutput.h"

#include "cli/Cli.h"

#include <string>

namespace gobshelf::cli {

std::string_view KindName(LevelKind kind) {
    switch (kind) {
    case LevelKind::Mod:
        return "mod";
    case LevelKind::SinglePlayer:
        return "single";
    case LevelKind::MultiPlayer:
        return "multi";
    case LevelKind::None:
        break;
    }
    return "none";
}

void WriteFields(std::ostream& out, std::initializer_list<std::string_view> fields) {
    std::string line;
    for (std::string_view field : fields) {
        if (!line.empty()) line += '\t';
        line += field;
    }
    line += '\n';
    WriteBytes(out, line);
}

} // namespace gobshelf::cli
