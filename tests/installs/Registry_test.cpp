// The registry as Gobshelf reads it, against values written here below a key of the tests' own
// in HKEY_CURRENT_USER (removed afterwards), and a Steam folder found through Steam's
// SteamPath. Only Windows has a registry; elsewhere it reads as empty and there is nothing to
// check here.
#ifdef _WIN32

#include "installs/InstallSearch.h"
#include "installs/SteamLibraries.h"
#include "platform/Environment.h"
#include "platform/FsPath.h"
#include "platform/win32/Wide.h"
#include "support/TempDir.h"
#include "text/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace gobshelf {
namespace {

using platform::RegistryRoot;
using platform::RegistryString;
using platform::RegistrySubkeys;
using platform::win32::Widen;
using support::TempDir;

// A registry key opened (made volatile when missing) below parent, closed when it goes.
class Key {
public:
    Key(HKEY parent, const std::wstring& name) {
        if (::RegCreateKeyExW(parent, name.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &key_, nullptr) != ERROR_SUCCESS)
            key_ = nullptr;
    }
    ~Key() {
        if (key_) ::RegCloseKey(key_);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    HKEY Get() const { return key_; }

    bool Set(const wchar_t* name, DWORD type, const void* data, std::size_t bytes) const {
        return ::RegSetValueExW(key_, name, 0, type, static_cast<const BYTE*>(data),
                                static_cast<DWORD>(bytes)) == ERROR_SUCCESS;
    }
    // A string value with its terminating zero, as programs usually write them.
    bool SetText(const wchar_t* name, DWORD type, const std::wstring& text) const {
        return Set(name, type, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    }

private:
    HKEY key_ = nullptr;
};

// HKEY_CURRENT_USER\Software\GobshelfTest-<unique>, removed with everything below it
// when it goes. It is volatile: a test that dies leaves nothing once the registry is unloaded.
class TestKey {
public:
    TestKey()
        : path_("Software\\GobshelfTest-" + platform::win32::UniqueSuffix()),
          key_(HKEY_CURRENT_USER, Widen(path_)) {}
    ~TestKey() {
        if (key_.Get()) ::RegDeleteTreeW(HKEY_CURRENT_USER, Widen(path_).c_str());
    }
    TestKey(const TestKey&) = delete;
    TestKey& operator=(const TestKey&) = delete;

    // Below HKEY_CURRENT_USER, as RegistryString takes it.
    const std::string& Path() const { return path_; }
    const Key& Root() const { return key_; }

private:
    std::string path_;
    Key key_;
};

// While it lives, this process's HKEY_CURRENT_USER is another key: what the code under test
// reads from there is what the test wrote, and no other process (tests run side by side) sees
// it, nor does the real HKEY_CURRENT_USER\Software\Valve\Steam change.
class CurrentUserRedirected {
public:
    explicit CurrentUserRedirected(HKEY to)
        : ok_(::RegOverridePredefKey(HKEY_CURRENT_USER, to) == ERROR_SUCCESS) {}
    ~CurrentUserRedirected() {
        if (ok_) ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    }
    CurrentUserRedirected(const CurrentUserRedirected&) = delete;
    CurrentUserRedirected& operator=(const CurrentUserRedirected&) = delete;
    bool Ok() const { return ok_; }

private:
    bool ok_;
};

std::string SystemRoot() {
    char buffer[MAX_PATH] = {};
    const DWORD n = ::GetEnvironmentVariableA("SYSTEMROOT", buffer, MAX_PATH);
    return std::string(buffer, n < MAX_PATH ? n : 0);
}

bool SamePath(const std::string& a, const std::string& b) {
    std::error_code ec;
    return std::filesystem::equivalent(platform::FsPath(a), platform::FsPath(b), ec);
}

// "Café – 表 𝄞" in UTF-16 and in UTF-8: letters of two, three and four bytes, the last a
// pair of surrogates in UTF-16.
const std::wstring kNonAsciiWide = L"Caf\u00E9 \u2013 \u8868 \U0001D11E";
const std::string kNonAsciiUtf8 = "Caf\xC3\xA9 \xE2\x80\x93 \xE8\xA1\xA8 \xF0\x9D\x84\x9E";

TEST(Registry, StringValues) {
    const TestKey key;
    ASSERT_NE(key.Root().Get(), nullptr) << "cannot make HKEY_CURRENT_USER\\" << key.Path();
    const Key& k = key.Root();
    const std::string systemRoot = SystemRoot();
    ASSERT_FALSE(systemRoot.empty());

    const std::wstring unterminated = L"C:\\Games\\Steam";
    const DWORD number = 32380;
    const std::wstring multi(L"one\0two\0", 9);
    const unsigned char binary[] = {'C', 0, ':', 0, 0, 0};
    ASSERT_TRUE(k.SetText(L"nonAscii", REG_SZ, kNonAsciiWide));
    ASSERT_TRUE(
        k.Set(L"unterminated", REG_SZ, unterminated.data(), unterminated.size() * sizeof(wchar_t)));
    ASSERT_TRUE(k.SetText(L"empty", REG_SZ, L""));
    ASSERT_TRUE(k.SetText(L"expand", REG_EXPAND_SZ, L"%SYSTEMROOT%\\Fonts"));
    ASSERT_TRUE(k.SetText(L"notExpanded", REG_SZ, L"%SYSTEMROOT%\\Fonts"));
    ASSERT_TRUE(k.Set(L"dword", REG_DWORD, &number, sizeof number));
    ASSERT_TRUE(k.Set(L"multi", REG_MULTI_SZ, multi.data(), multi.size() * sizeof(wchar_t)));
    ASSERT_TRUE(k.Set(L"binary", REG_BINARY, binary, sizeof binary));

    struct Case {
        const char* value;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"nonAscii", kNonAsciiUtf8},
        // Stored without its terminating zero (Wine adds one as it reads; Windows does not).
        {"unterminated", "C:\\Games\\Steam"},
        {"empty", ""},
        {"expand", systemRoot + "\\Fonts"},
        {"notExpanded", "%SYSTEMROOT%\\Fonts"},
        {"missing", std::nullopt},
        {"dword", std::nullopt},
        {"multi", std::nullopt},
        {"binary", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RegistryString(RegistryRoot::CurrentUser, key.Path(), c.value), c.expected)
            << c.value;

    // A missing key, and the key asked for below the other root.
    EXPECT_EQ(RegistryString(RegistryRoot::CurrentUser, key.Path() + "\\Missing", "nonAscii"),
              std::nullopt);
    EXPECT_EQ(RegistryString(RegistryRoot::LocalMachine, key.Path(), "nonAscii"), std::nullopt);
}

TEST(Registry, LocalMachineIsItsOwnRoot) {
    // Every system sets this value; it is only read here.
    const auto value =
        RegistryString(RegistryRoot::LocalMachine,
                       "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "SystemRoot");
    ASSERT_TRUE(value.has_value());
    EXPECT_TRUE(text::IEquals(*value, SystemRoot())) << *value;
    EXPECT_EQ(RegistryString(RegistryRoot::CurrentUser,
                             "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "SystemRoot"),
              std::nullopt);
}

TEST(Registry, Subkeys) {
    const TestKey key;
    ASSERT_NE(key.Root().Get(), nullptr) << "cannot make HKEY_CURRENT_USER\\" << key.Path();
    // "Ünïcödé", and a name of 255 letters, the longest a key may have.
    const std::wstring nonAscii = L"\u00DCn\u00EFc\u00F6d\u00E9";
    const std::string nonAsciiUtf8 = "\xC3\x9Cn\xC3\xAF"
                                     "c\xC3\xB6"
                                     "d\xC3\xA9";
    const std::string longest(255, 'k');
    const Key named(key.Root().Get(), L"Games\\" + nonAscii);
    const Key numbered(key.Root().Get(), L"Games\\1207658930");
    const Key deeper(key.Root().Get(), L"Games\\1207658930\\deeper");
    const Key longName(key.Root().Get(), L"Games\\" + Widen(longest));
    const Key empty(key.Root().Get(), L"Empty");
    ASSERT_TRUE(named.Get() && numbered.Get() && deeper.Get() && longName.Get() && empty.Get());
    ASSERT_TRUE(named.SetText(L"path", REG_SZ, L"D:\\GOG Games\\" + nonAscii));

    std::vector<std::string> games =
        RegistrySubkeys(RegistryRoot::CurrentUser, key.Path() + "\\Games");
    std::sort(games.begin(), games.end());
    EXPECT_EQ(games, (std::vector<std::string>{"1207658930", longest, nonAsciiUtf8}));
    // A key named in UTF-8 is found by that name.
    EXPECT_EQ(
        RegistryString(RegistryRoot::CurrentUser, key.Path() + "\\Games\\" + nonAsciiUtf8, "path"),
        "D:\\GOG Games\\" + nonAsciiUtf8);

    EXPECT_EQ(RegistrySubkeys(RegistryRoot::CurrentUser, key.Path() + "\\Empty"),
              std::vector<std::string>{});
    EXPECT_EQ(RegistrySubkeys(RegistryRoot::CurrentUser, key.Path() + "\\Missing"),
              std::vector<std::string>{});
    EXPECT_EQ(RegistrySubkeys(RegistryRoot::LocalMachine, key.Path() + "\\Games"),
              std::vector<std::string>{});
}

// A minimal Windows program: "MZ", at 0x3C the offset of its PE header, "PE\0\0" there.
std::string PeProgram() {
    std::string bytes(0x48, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    bytes[0x3C] = 0x40;
    bytes[0x40] = 'P';
    bytes[0x41] = 'E';
    return bytes;
}

// A path as Steam writes it inside its .vdf files: backslashes doubled.
std::string VdfQuoted(const std::string& path) {
    std::string out = "\"";
    for (char c : path) {
        if (c == '\\') out += '\\';
        out += c;
    }
    return out + '"';
}

std::string Manifest(std::string_view appId, std::string_view installDir) {
    return "\"AppState\"\n{\n\t\"appid\"\t\t\"" + std::string(appId) +
           "\"\n\t\"Universe\"\t\t\"1\"\n\t\"StateFlags\"\t\t\"4\"\n\t\"installdir\"\t\t\"" +
           std::string(installDir) + "\"\n}\n";
}

TEST(Registry, SteamNamedBySteamPath) {
    TempDir dir;
    // The Steam folder below a name that is not ASCII, as a player's home often is; Jedi
    // Knight in the Steam folder itself, Mysteries of the Sith in a second library that only
    // libraryfolders.vdf names.
    const std::string steam = dir.Join("J\xC3\xBCrgen/Steam");
    const std::string library = dir.Join("SteamLibrary");
    dir.WriteFile("J\xC3\xBCrgen/Steam/steamapps/libraryfolders.vdf",
                  "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t" + VdfQuoted(steam) +
                      "\n\t\t\"label\"\t\t\"\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"32380\"\t\t"
                      "\"1057163040\"\n\t\t}\n\t}\n\t\"1\"\n\t{\n\t\t\"path\"\t\t" +
                      VdfQuoted(library) +
                      "\n\t\t\"label\"\t\t\"Games\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"32390\"\t\t"
                      "\"403259283\"\n\t\t}\n\t}\n}\n");
    dir.WriteFile("J\xC3\xBCrgen/Steam/steamapps/appmanifest_32380.acf",
                  Manifest("32380", "Star Wars Jedi Knight"));
    const std::string jkFolder =
        dir.Join("J\xC3\xBCrgen/Steam/steamapps/common/Star Wars Jedi Knight");
    const std::string jk = dir.WriteFile(
        "J\xC3\xBCrgen/Steam/steamapps/common/Star Wars Jedi Knight/JediKnight.exe", PeProgram());
    dir.WriteFile("J\xC3\xBCrgen/Steam/steamapps/common/Star Wars Jedi Knight/Resource/Res2.gob",
                  "GOB ");
    dir.WriteFile("SteamLibrary/steamapps/appmanifest_32390.acf",
                  Manifest("32390", "Jedi Knight Mysteries of the Sith"));
    const std::string mots = dir.WriteFile(
        "SteamLibrary/steamapps/common/Jedi Knight Mysteries of the Sith/JediKnightM.exe",
        PeProgram());
    dir.WriteFile(
        "SteamLibrary/steamapps/common/Jedi Knight Mysteries of the Sith/Resource/JKMRES.GOO",
        "GOB ");

    const TestKey key;
    ASSERT_NE(key.Root().Get(), nullptr) << "cannot make HKEY_CURRENT_USER\\" << key.Path();
    const CurrentUserRedirected redirected(key.Root().Get());
    ASSERT_TRUE(redirected.Ok());
    const Key valve(HKEY_CURRENT_USER, L"Software\\Valve\\Steam");
    ASSERT_NE(valve.Get(), nullptr);
    // Steam writes its folder with forward slashes.
    std::string steamPath = steam;
    std::replace(steamPath.begin(), steamPath.end(), '\\', '/');
    ASSERT_TRUE(valve.SetText(L"SteamPath", REG_SZ, Widen(steamPath)));

    const std::vector<std::string> folders = SteamFolders("");
    ASSERT_FALSE(folders.empty());
    EXPECT_EQ(folders.front(), steam);

    const InstallSearch search = FindGameInstalls(PlacesOfThisSystem());
    std::vector<const GameInstall*> ours;
    for (const GameInstall& install : search.Installs)
        if (SamePath(install.Executable, jk) || SamePath(install.Executable, mots))
            ours.push_back(&install);
    ASSERT_EQ(ours.size(), 2u);
    EXPECT_EQ(ours[0]->Game, GameKind::JK);
    EXPECT_EQ(ours[0]->Source, InstallSource::Steam);
    EXPECT_EQ(ours[0]->Engine, GameEngine::Original);
    EXPECT_EQ(ours[0]->SteamAppId, "32380");
    EXPECT_TRUE(SamePath(ours[0]->Executable, jk)) << ours[0]->Executable;
    EXPECT_TRUE(SamePath(ours[0]->GameFolder, jkFolder)) << ours[0]->GameFolder;
    EXPECT_EQ(ours[0]->WinePrefix, "");
    EXPECT_EQ(ours[1]->Game, GameKind::MotS);
    EXPECT_EQ(ours[1]->Source, InstallSource::Steam);
    EXPECT_EQ(ours[1]->SteamAppId, "32390");
    EXPECT_TRUE(SamePath(ours[1]->Executable, mots)) << ours[1]->Executable;
    for (const std::string& problem : search.Problems)
        EXPECT_EQ(problem.find(dir.Path()), std::string::npos) << problem;
}

} // namespace
} // namespace gobshelf

#endif // _WIN32
