/*
 * Names, reads and writes the settings file. The name's suffix comes from a checksum of identity
 * texts, so ComputeSettingsIdentity must run before SettingsFilePath gives the intended name.
 * Paths are stored as CR LF-ended lines and the two window placements as eight raw bytes.
 * PlacementToByte and PlacementFromByte scale each placement byte against the screen, with
 * round-half-even division both ways. ParseSettings and FormatSettings walk the same
 * kPlacementFields table, and WithGamePaths rewrites only the first two lines of existing bytes.
 */
#include "app/Settings.h"

#include "app/Lifecycle.h"
#include "platform/Platform.h"
#include "text/Text.h"

#include <algorithm>

namespace gobshelf {

namespace {

// numerator / denominator rounded to the nearest integer, an exact half to the even one.
// denominator > 0.
std::int64_t DivideRoundHalfEven(std::int64_t numerator, std::int64_t denominator) {
    // C++ division truncates toward zero: -7 / 4 gives -1 with remainder -3, which the step below
    // turns into -2 with remainder 1.
    std::int64_t quotient = numerator / denominator;
    std::int64_t remainder = numerator % denominator;
    if (remainder < 0) { // make it a floor division
        --quotient;
        remainder += denominator;
    }
    const std::int64_t twice = 2 * remainder;
    // Rounds up past half, and at exactly half only from an odd quotient: 5/2 gives 2 and 7/2
    // gives 4.
    if (twice > denominator || (twice == denominator && quotient % 2 != 0)) ++quotient;
    return quotient;
}

// Reads one line at pos: false at the end of the data.
bool ReadLine(std::string_view bytes, std::size_t& pos, std::string& line) {
    if (pos >= bytes.size()) return false;
    const std::size_t end = bytes.find('\r', pos);
    // Without a CR, the rest of the data is the last line, and pos moves to the end so that the
    // next call returns false.
    if (end == std::string_view::npos) {
        line.assign(bytes.substr(pos));
        pos = bytes.size();
        return true;
    }
    line.assign(bytes.substr(pos, end - pos));
    pos = end + 1;
    if (pos < bytes.size() && bytes[pos] == '\n') ++pos;
    return true;
}

// One placement field: a pointer to the Placement member, and whether it scales against the
// screen's width (true) or its height.
struct PlacementField {
    std::int32_t Placement::*Member;
    bool AgainstWidth;
};

// This order is the file's byte order within each placement, and both the parser and the formatter
// rely on it.
constexpr PlacementField kPlacementFields[] = {
    {&Placement::Left, true},
    {&Placement::Top, false},
    {&Placement::Width, true},
    {&Placement::Height, false},
};

} // namespace

std::string MakeIdentityText(const IdentityTexts& texts) {
    std::string out = texts.T1;
    out += text::TrimBlanks(texts.T2);
    out += text::TrimBlanks(texts.T3);
    return out;
}

std::int32_t IdentityChecksum(std::string_view identityText) {
    // Unsigned so that an absurdly long text wraps instead of overflowing.
    std::uint32_t sum = identityText.empty() ? 0u : static_cast<unsigned char>(identityText[0]);
    for (const char c : identityText)
        sum += static_cast<unsigned char>(c);
    // The conversion is modular, so a sum above INT32_MAX comes out negative, and SettingsSuffix
    // then writes it with a minus sign.
    return static_cast<std::int32_t>(sum);
}

std::string SettingsSuffix(std::int32_t checksum) {
    return std::to_string(checksum);
}

void ComputeSettingsIdentity(AppState& state, const IdentityTexts& texts) {
    state.IdentityText = MakeIdentityText(texts);
    state.IdentityChecksum = IdentityChecksum(state.IdentityText);
    state.SettingsSuffix = SettingsSuffix(state.IdentityChecksum);
}

std::string SettingsFilePath(const AppState& state) {
    // WriteSettings checks for the empty folder itself before it calls this.
    if (state.DataFolder.empty()) return {};
    return platform::JoinPath(state.DataFolder, "config." + state.SettingsSuffix);
}

std::uint8_t PlacementToByte(std::int32_t value, std::int32_t screenDimension) {
    if (screenDimension <= 0) return 0;
    // Values are taken modulo the dimension before scaling: 960 on a 1920 screen gives
    // 960*256/1920 = 128, and -1 gives -256/1920, which rounds to 0.
    const std::int64_t remainder = value % screenDimension; // keeps the sign of value
    const std::int64_t scaled = DivideRoundHalfEven(remainder * 256, screenDimension);
    // Only the top end can leave a byte: 1919 on a 1920 screen scales to 255.87, rounds to 256,
    // and is held at 255.
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(scaled, 0, 255));
}

std::int32_t PlacementFromByte(std::uint8_t byte, std::int32_t screenDimension) {
    if (screenDimension <= 0) return 0;
    // Byte 128 on a 1080 screen reads back as 540; byte 255 on a 1920 screen gives 1912.5, rounded
    // to the even 1912.
    return static_cast<std::int32_t>(
        DivideRoundHalfEven(std::int64_t{byte} * screenDimension, 256));
}

void ParseSettings(std::string_view bytes, ScreenSize screen, SettingsValues& values) {
    std::size_t pos = 0;
    for (std::string* path : {&values.JKExePath, &values.MotSExePath, &values.LevelsFolder}) {
        std::string line;
        // Each value is moved in only when a line was found, so a short file keeps the caller's
        // later paths.
        if (ReadLine(bytes, pos, line)) *path = std::move(line);
    }
    for (Placement* placement : {&values.MainPlacement, &values.DetailsPlacement}) {
        for (const PlacementField& field : kPlacementFields) {
            // Placement bytes are taken one at a time, not as a line, so any byte value is read as
            // it is.
            if (pos >= bytes.size()) return;
            const auto byte = static_cast<std::uint8_t>(bytes[pos++]);
            placement->*field.Member =
                PlacementFromByte(byte, field.AgainstWidth ? screen.Width : screen.Height);
        }
    }
}

std::string FormatSettings(const SettingsValues& values, ScreenSize screen) {
    std::string out;
    // Every path gets its CR LF even when it is empty, so the placement bytes always follow
    // exactly three lines.
    for (const std::string* path : {&values.JKExePath, &values.MotSExePath, &values.LevelsFolder}) {
        out += *path;
        out += "\r\n";
    }
    for (const Placement* placement : {&values.MainPlacement, &values.DetailsPlacement}) {
        for (const PlacementField& field : kPlacementFields) {
            // Each byte is appended as a char, so values 128..255 keep the same bits in the
            // string.
            out += static_cast<char>(PlacementToByte(
                placement->*field.Member, field.AgainstWidth ? screen.Width : screen.Height));
        }
    }
    return out;
}

std::string DesktopSettingsPath(const std::string& programFolder, const std::string& userDataFolder,
                                std::string* refusal) {
    const std::string folder = ChooseDataFolder(programFolder, userDataFolder, refusal);
    // No usable folder gives an empty path, which ReadDesktopSettings treats as no file.
    if (folder.empty()) return {};
    // The same derivation as ComputeSettingsIdentity, applied to the fixed desktop texts instead
    // of an AppState's.
    const std::string identity = MakeIdentityText(
        {kDesktopProgramName, kDesktopProgramDescription, kDesktopDisplayDescription});
    return platform::JoinPath(folder, "config." + SettingsSuffix(IdentityChecksum(identity)));
}

std::string WithGamePaths(std::string_view bytes, const std::string& jk, const std::string& mots) {
    // Lines end as ParseSettings reads them: at CR LF or a lone CR.
    std::size_t at = 0;
    std::string levels;
    for (int line = 0; line < 3 && at < bytes.size(); ++line) {
        // end is the CR's position, or the data's end; only the third line's text is kept, since
        // the first two are replaced.
        const std::size_t end = std::min(bytes.find('\r', at), bytes.size());
        if (line == 2) levels = std::string(bytes.substr(at, end - at));
        at = end < bytes.size() ? end + 1 : end;
        // An LF is skipped only right after a CR that was found, as ReadLine does:
        // "a\r\nb\rc\r\nXY" keeps the levels line "c" and the tail "XY".
        if (at < bytes.size() && bytes[at] == '\n' && end < bytes.size()) ++at;
    }
    // With fewer than three lines, the tail is empty and any missing levels line is written empty.
    return jk + "\r\n" + mots + "\r\n" + levels + "\r\n" + std::string(bytes.substr(at));
}

std::optional<SettingsValues> ReadDesktopSettings(const std::string& programFolder,
                                                  const std::string& userDataFolder,
                                                  std::string* refusal) {
    const std::string path = DesktopSettingsPath(programFolder, userDataFolder, refusal);
    if (path.empty() || !platform::FileExists(path)) return std::nullopt;
    const std::optional<std::string> bytes = platform::ReadWholeFile(path);
    if (!bytes) return std::nullopt;
    SettingsValues values;
    // A default ScreenSize has zero dimensions, so every placement here reads as 0; only the paths
    // carry information.
    ParseSettings(*bytes, ScreenSize{}, values);
    return values;
}

void ReadSettings(AppState& state, ScreenSize screen) {
    const std::optional<std::string> bytes = platform::ReadWholeFile(SettingsFilePath(state));
    if (!bytes) return;
    // Starting from the current state means anything ParseSettings does not find keeps its present
    // value.
    SettingsValues values{state.JKExePath, state.MotSExePath, state.LevelsFolder,
                          state.MainPlacement, state.DetailsPlacement};
    ParseSettings(*bytes, screen, values);
    state.JKExePath = std::move(values.JKExePath);
    state.MotSExePath = std::move(values.MotSExePath);
    state.LevelsFolder = std::move(values.LevelsFolder);
    state.MainPlacement = values.MainPlacement;
    state.DetailsPlacement = values.DetailsPlacement;
}

bool WriteSettings(const AppState& state, ScreenSize screen, std::string* error) {
    if (state.DataFolder.empty()) {
        if (error) *error = "there is no folder Gobshelf can write to";
        return false;
    }
    const SettingsValues values{state.JKExePath, state.MotSExePath, state.LevelsFolder,
                                state.MainPlacement, state.DetailsPlacement};
    // The path is rebuilt from the state here; it is non-empty because DataFolder was checked
    // above.
    return platform::WriteFileAtomic(SettingsFilePath(state), FormatSettings(values, screen),
                                     error);
}

} // namespace gobshelf
