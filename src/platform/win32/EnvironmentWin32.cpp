/*
 * Reads environment variables, registry strings and subkey names, and the fixed drives through
 * wide Win32 calls, widening names on the way in and narrowing results on the way out. OpenKey
 * opens a key for reading and closes it when it goes; a key that fails to open stays null, which
 * callers treat as absent.
 */
#include "platform/Environment.h"

#include "platform/win32/Wide.h"

namespace gobshelf::platform {

using win32::Narrow;
using win32::Widen;

namespace {

HKEY RootKey(RegistryRoot root) {
    return root == RegistryRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

// A registry key opened for reading, closed when it goes.
class OpenKey {
public:
    OpenKey(RegistryRoot root, std::string_view key) {
        if (::RegOpenKeyExW(RootKey(root), Widen(key).c_str(), 0, KEY_READ, &key_) != ERROR_SUCCESS)
            key_ = nullptr;
    }
    ~OpenKey() {
        if (key_) ::RegCloseKey(key_);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    HKEY Get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

} // namespace

std::optional<std::string> EnvironmentValue(std::string_view name) {
    const std::wstring wide = Widen(name);
    // With no buffer the call returns the size needed including the terminator, so 0 or 1 leaves
    // nothing to read.
    const DWORD n = ::GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
    if (n <= 1) return std::nullopt;
    std::wstring value(n, L'\0');
    const DWORD written = ::GetEnvironmentVariableW(wide.c_str(), value.data(), n);
    // A result of n or more means the variable grew between the two calls.
    if (written == 0 || written >= n) return std::nullopt;
    value.resize(written);
    return Narrow(value);
}

std::string HomeFolder() {
    return EnvironmentValue("USERPROFILE").value_or(std::string());
}

std::optional<std::string> RegistryString(RegistryRoot root, std::string_view key,
                                          std::string_view value) {
    const OpenKey opened(root, key);
    if (!opened.Get()) return std::nullopt;
    const std::wstring name = Widen(value);
    DWORD type = 0;
    DWORD bytes = 0;
    // Only string types up to 1 MiB are read; anything else is treated as absent.
    if (::RegQueryValueExW(opened.Get(), name.c_str(), nullptr, &type, nullptr, &bytes) !=
            ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ) || bytes > (1u << 20))
        return std::nullopt;
    // One wide character more than the stored bytes, so a value stored without a terminator still
    // fits with one.
    std::wstring data(bytes / sizeof(wchar_t) + 1, L'\0');
    DWORD got = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    if (::RegQueryValueExW(opened.Get(), name.c_str(), nullptr, &type,
                           reinterpret_cast<BYTE*>(data.data()), &got) != ERROR_SUCCESS)
        return std::nullopt;
    data.resize(got / sizeof(wchar_t));
    // Stored strings may end in one or more terminators, which are dropped.
    while (!data.empty() && data.back() == L'\0')
        data.pop_back();
    // Expands %NAME% references; the returned count includes the terminator, hence written - 1,
    // and a failed expansion keeps the text as stored.
    if (type == REG_EXPAND_SZ) {
        const DWORD n = ::ExpandEnvironmentStringsW(data.c_str(), nullptr, 0);
        if (n > 0) {
            std::wstring expanded(n, L'\0');
            const DWORD written = ::ExpandEnvironmentStringsW(data.c_str(), expanded.data(), n);
            if (written > 0 && written <= n) {
                expanded.resize(written - 1);
                data = expanded;
            }
        }
    }
    return Narrow(data);
}

std::vector<std::string> RegistrySubkeys(RegistryRoot root, std::string_view key) {
    std::vector<std::string> names;
    const OpenKey opened(root, key);
    if (!opened.Get()) return names;
    // The 256-character buffer holds the longest key name the registry allows plus its terminator;
    // the loop stops at the first failure, which includes running out of subkeys, and after 100000
    // names at most.
    for (DWORD index = 0; index < 100000; ++index) {
        wchar_t name[256];
        DWORD length = 256;
        const LONG status =
            ::RegEnumKeyExW(opened.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status != ERROR_SUCCESS) break;
        names.push_back(Narrow(std::wstring_view(name, length)));
    }
    return names;
}

std::vector<std::string> FixedDrives() {
    std::vector<std::string> drives;
    const DWORD mask = ::GetLogicalDrives();
    for (int letter = 0; letter < 26; ++letter) {
        // Bit 0 is A, so a mask of 4 gives only "C:\".
        if (!(mask & (1u << letter))) continue;
        std::string root = std::string(1, static_cast<char>('A' + letter)) + ":\\";
        if (::GetDriveTypeW(Widen(root).c_str()) == DRIVE_FIXED) drives.push_back(root);
    }
    return drives;
}

} // namespace gobshelf::platform
