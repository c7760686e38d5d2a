#include "platform/Platform.h"
#include "platform/Process.h"
#include "platform/win32/Wide.h"
#include "text/Text.h"

#include <algorithm>
#include <chrono>
#include <cwchar>

// windows.h names a function SearchPath through a macro; ProcessOptions has a member of the name.
#undef SearchPath

namespace gobshelf::platform {

using win32::Handle;
using win32::Narrow;
using win32::Widen;

namespace {

using Clock = std::chrono::steady_clock;
// How often WhileWaiting runs: often enough for windows to repaint smoothly.
constexpr auto kTick = std::chrono::milliseconds(10);
// How long a wait for output or the child's end lasts when nothing else is due. Anonymous
// pipes cannot be waited on, so they are looked at this often.
constexpr DWORD kPollMs = 5;
// A pipe this large lets a child write on for a while between two looks.
constexpr DWORD kPipeBytes = 1u << 20;

std::wstring OwnVariable(const wchar_t* name) {
    const DWORD n = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (n == 0) return {};
    std::wstring value(n, L'\0');
    const DWORD written = ::GetEnvironmentVariableW(name, value.data(), n);
    value.resize(written < n ? written : 0);
    return value;
}

// The extensions that make a file runnable, from PATHEXT, upper case, each with its dot.
std::vector<std::string> RunnableExtensions() {
    std::string list = Narrow(OwnVariable(L"PATHEXT"));
    if (list.empty()) list = ".COM;.EXE;.BAT;.CMD";
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(';', start), list.size());
        if (end > start) out.push_back(text::UpperAscii(list.substr(start, end - start)));
        start = end + 1;
    }
    return out;
}

bool HasRunnableExtension(std::string_view name, const std::vector<std::string>& extensions) {
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos || name.find_first_of("/\\", dot) != std::string_view::npos)
        return false;
    const std::string extension = text::UpperAscii(name.substr(dot));
    return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

bool IsRunnable(const std::string& path, const std::vector<std::string>& extensions) {
    return HasRunnableExtension(path, extensions) && KindOfEntry(path) == EntryKind::RegularFile;
}

// The runnable file for name in one folder: name itself when it has a runnable extension,
// else name with each of those extensions.
std::optional<std::string> RunnableIn(std::string_view folder, std::string_view name,
                                      const std::vector<std::string>& extensions) {
    const std::string base = folder.empty() ? std::string(name) : JoinPath(folder, name);
    if (IsRunnable(base, extensions)) return base;
    if (HasRunnableExtension(name, extensions)) return std::nullopt;
    for (const std::string& extension : extensions)
        if (IsRunnable(base + extension, extensions)) return base + extension;
    return std::nullopt;
}

std::optional<std::string> SearchFolders(std::string_view name, std::string_view folders) {
    if (name.empty()) return std::nullopt;
    const std::vector<std::string> extensions = RunnableExtensions();
    // A name with a folder (or a drive) is not searched. Neither is the current folder.
    if (name.find_first_of("/\\:") != std::string_view::npos)
        return RunnableIn({}, name, extensions);
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(';', start), folders.size());
        std::string_view folder = folders.substr(start, end - start);
        // Folders in PATH may be quoted.
        if (folder.size() >= 2 && folder.front() == '"' && folder.back() == '"')
            folder = folder.substr(1, folder.size() - 2);
        if (!folder.empty())
            if (auto found = RunnableIn(folder, name, extensions)) return found;
        start = end + 1;
    }
    return std::nullopt;
}

bool SameName(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() &&
           ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The child's environment block: ours, with the options' variables set on top (names are
// the same whatever their case, as Windows has it).
std::wstring ChildEnvironment(const std::vector<std::pair<std::string, std::string>>& set) {
    std::vector<std::pair<std::wstring, std::wstring>> wideSet;
    for (const auto& [name, value] : set)
        wideSet.emplace_back(Widen(name), Widen(value));
    std::wstring block;
    if (wchar_t* own = ::GetEnvironmentStringsW()) {
        for (const wchar_t* e = own; *e; e += std::wcslen(e) + 1) {
            const std::wstring_view entry = e;
            // Entries such as "=C:=C:\levels" keep the current folder of each drive.
            const std::size_t equals = entry.find(L'=', 1);
            const std::wstring_view name = entry.substr(0, equals);
            const bool replaced = std::any_of(wideSet.begin(), wideSet.end(), [&](const auto& v) {
                return SameName(v.first, name);
            });
            if (!replaced) {
                block += entry;
                block += L'\0';
            }
        }
        ::FreeEnvironmentStringsW(own);
    }
    for (const auto& [name, value] : wideSet) {
        block += name + L"=" + value;
        block += L'\0';
    }
    block += L'\0';
    return block;
}

Handle Inheritable(HANDLE h) {
    HANDLE copy = nullptr;
    if (h == nullptr || h == INVALID_HANDLE_VALUE ||
        !::DuplicateHandle(::GetCurrentProcess(), h, ::GetCurrentProcess(), &copy, 0, TRUE,
                           DUPLICATE_SAME_ACCESS))
        return Handle();
    return Handle(copy);
}

Handle OpenNothing() {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return Handle(::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                                nullptr));
}

// A pipe whose write end the child inherits.
bool MakePipe(Handle& read, Handle& write) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE r = nullptr, w = nullptr;
    if (!::CreatePipe(&r, &w, &inherit, kPipeBytes)) return false;
    read = Handle(r);
    write = Handle(w);
    return ::SetHandleInformation(r, HANDLE_FLAG_INHERIT, 0);
}

struct Capture {
    Handle From;
    std::string* Into = nullptr;
};

// Reads what the pipe holds now, without waiting. False once it is closed and empty.
bool Drain(Capture& c, std::size_t limit, std::vector<char>& buf, bool& gotSome) {
    for (;;) {
        DWORD available = 0;
        if (!::PeekNamedPipe(c.From.Get(), nullptr, 0, nullptr, &available, nullptr)) return false;
        if (available == 0) return true;
        DWORD n = 0;
        if (!::ReadFile(c.From.Get(), buf.data(),
                        std::min<DWORD>(available, static_cast<DWORD>(buf.size())), &n, nullptr))
            return false;
        gotSome = gotSome || n > 0;
        if (c.Into->size() < limit)
            c.Into->append(buf.data(),
                           std::min(static_cast<std::size_t>(n), limit - c.Into->size()));
    }
}

int ExitCodeOf(HANDLE process) {
    DWORD code = 0;
    if (!::GetExitCodeProcess(process, &code)) return -1;
    // Status codes of the error kind (0xC0000000 and up) are how Windows tells that a program
    // was ended: a crash, an exception nobody caught, Ctrl+C.
    if (code >= 0xC0000000u) return -1;
    return static_cast<int>(code);
}

// Runs the child with only the given handles inherited, where the system allows naming them.
bool Create(const std::wstring& program, std::wstring& line, wchar_t* environment,
            const wchar_t* folder, STARTUPINFOW& startup, std::vector<HANDLE> inherited,
            PROCESS_INFORMATION& info) {
    const DWORD flags = CREATE_UNICODE_ENVIRONMENT;
    std::sort(inherited.begin(), inherited.end());
    inherited.erase(std::unique(inherited.begin(), inherited.end()), inherited.end());

    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> storage(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
    STARTUPINFOEXW extended{};
    extended.StartupInfo = startup;
    extended.StartupInfo.cb = sizeof extended;
    if (size && ::InitializeProcThreadAttributeList(list, 1, 0, &size)) {
        const bool listed = ::UpdateProcThreadAttribute(
            list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
            inherited.size() * sizeof(HANDLE), nullptr, nullptr);
        extended.lpAttributeList = list;
        const BOOL made =
            listed && ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                                       flags | EXTENDED_STARTUPINFO_PRESENT, environment, folder,
                                       &extended.StartupInfo, &info);
        ::DeleteProcThreadAttributeList(list);
        if (made) return true;
        if (listed) return false;
    }
    return ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, flags,
                            environment, folder, &startup, &info);
}

} // namespace

std::optional<std::string> FindOnPath(std::string_view name) {
    return SearchFolders(name, Narrow(OwnVariable(L"PATH")));
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
    ProcessResult result;
    if (argv.empty() || argv[0].empty()) return result;

    std::string program = argv[0];
    if (options.SearchPath) {
        std::string folders = Narrow(OwnVariable(L"PATH"));
        for (const auto& [name, value] : options.Environment)
            if (text::IEquals(name, "PATH")) folders = value;
        const std::optional<std::string> found = SearchFolders(program, folders);
        if (!found) return result;
        program = *found;
    } else if (KindOfEntry(program) != EntryKind::RegularFile) {
        return result;
    }
    std::string line = options.CommandLine;
    if (line.empty()) {
        line = QuoteArgument(argv[0], true);
        for (std::size_t i = 1; i < argv.size(); ++i)
            line += " " + QuoteArgument(argv[i]);
    }
    std::wstring wideLine = Widen(line);
    std::wstring environment;
    if (!options.Environment.empty()) environment = ChildEnvironment(options.Environment);
    const std::wstring folder = Widen(options.WorkingFolder);

    Handle nothing = OpenNothing();
    if (!nothing.Valid()) return result;
    Capture output, errors;
    Handle outputEnd, errorsEnd;
    const auto childStream = [&](Stream stream, Capture& capture, Handle& end,
                                 DWORD own) -> HANDLE {
        switch (stream) {
        case Stream::Capture:
            return MakePipe(capture.From, end) ? end.Get() : nullptr;
        case Stream::Discard:
            return nothing.Get();
        case Stream::Inherit:
            end = Inheritable(::GetStdHandle(own));
            return end.Valid() ? end.Get() : nothing.Get();
        }
        return nullptr;
    };
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // A console program started from a program without a console (the desktop program) gets
    // a console of its own: hidden, so no window flashes up. (CREATE_NO_WINDOW would do the
    // same on Windows, but under Wine the child's folder then stays in use a little past its
    // end, and a folder it ran in could not be removed at once.)
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = nothing.Get();
    startup.hStdOutput = childStream(options.Output, output, outputEnd, STD_OUTPUT_HANDLE);
    startup.hStdError = childStream(options.Errors, errors, errorsEnd, STD_ERROR_HANDLE);
    if (!startup.hStdOutput || !startup.hStdError) return result;

    PROCESS_INFORMATION info{};
    if (!Create(Widen(program), wideLine, environment.empty() ? nullptr : environment.data(),
                folder.empty() ? nullptr : folder.c_str(), startup,
                {startup.hStdInput, startup.hStdOutput, startup.hStdError}, info))
        return result;
    Handle process(info.hProcess);
    Handle thread(info.hThread);
    thread.Reset();
    outputEnd.Reset();
    errorsEnd.Reset();
    nothing.Reset();
    result.Started = true;

    output.Into = &result.Output;
    errors.Into = &result.Errors;
    std::vector<Capture*> open;
    for (Capture* c : {&output, &errors})
        if (c->From.Valid()) open.push_back(c);
    const std::size_t limit = options.CaptureLimit;
    std::vector<char> buf(1u << 16);
    auto nextTick = Clock::now() + kTick;
    auto tick = [&] {
        if (!options.WhileWaiting || Clock::now() < nextTick) return;
        options.WhileWaiting();
        nextTick = Clock::now() + kTick;
    };
    auto msToTick = [&] {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(nextTick - Clock::now());
        return static_cast<DWORD>(std::clamp<long long>(left.count(), 0, 1000));
    };

    for (;;) {
        bool gotSome = false;
        for (Capture* c : open)
            if (!Drain(*c, limit, buf, gotSome)) c->From.Reset();
        std::erase_if(open, [](Capture* c) { return !c->From.Valid(); });
        DWORD wait = INFINITE;
        if (!open.empty()) wait = gotSome ? 0 : kPollMs;
        if (options.WhileWaiting) wait = std::min(wait, std::max<DWORD>(msToTick(), 1));
        const DWORD waited = ::WaitForSingleObject(process.Get(), wait);
        if (waited == WAIT_FAILED) return result;
        if (waited == WAIT_OBJECT_0) {
            // Something the child started may keep its output open: take what is already
            // written and stop waiting for the rest.
            for (Capture* c : open)
                (void)Drain(*c, limit, buf, gotSome);
            break;
        }
        tick();
    }
    result.ExitCode = ExitCodeOf(process.Get());
    return result;
}

} // namespace gobshelf::platform
