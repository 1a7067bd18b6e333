#include "platform/WindowsEnv.h"

#include <windows.h>

#include <cwchar>
#include <memory>

namespace {

// The suite's code page, whatever the workstation's ANSI code page is.
constexpr UINT kSuiteCodePage = 1252;

// A narrow text of the suite as UTF-16 for the W calls.
std::wstring wide(const std::string& narrow) {
    if (narrow.empty()) {
        return std::wstring();
    }
    const int size = static_cast<int>(narrow.size());
    const int length = ::MultiByteToWideChar(kSuiteCodePage, 0, narrow.data(), size, nullptr, 0);
    std::wstring out(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(kSuiteCodePage, 0, narrow.data(), size, out.data(), length);
    return out;
}

// A UTF-16 text of the system in the suite's code page ('?' where it lacks
// a character).
std::string narrow(const wchar_t* text, size_t size) {
    if (size == 0) {
        return std::string();
    }
    const int length = ::WideCharToMultiByte(kSuiteCodePage, 0, text, static_cast<int>(size),
                                             nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(kSuiteCodePage, 0, text, static_cast<int>(size), out.data(), length,
                          nullptr, nullptr);
    return out;
}

DWORD attributes(const std::string& path) {
    return path.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(wide(path).c_str());
}

// A handle closed when it goes.
struct HandleCloser {
    void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// Opens an existing file or folder for the given access, sharing it with
// everybody (a reader, a writer, a rename) so that the open itself takes
// nothing from other programs; empty when it cannot.
Handle openExisting(const std::string& path, DWORD access) {
    const HANDLE handle = ::CreateFileW(
        wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    return Handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

// A handle another program holds on the destination (a reader that did not
// share deletion, an indexer, another program putting a file under the same
// name at this very moment) makes the move fail with access denied or a
// sharing violation, where POSIX would replace the name. Such holds are
// short as a rule: the move is tried again for about a second before it
// fails, and a failed move leaves both files as they were.
constexpr int kMoveAttempts = 40;
constexpr DWORD kMovePauseMs = 25;

bool moveFile(const std::string& from, const std::string& to, DWORD flags) {
    if (from.empty() || to.empty()) {
        return false;
    }
    const std::wstring source = wide(from);
    const std::wstring target = wide(to);
    for (int attempt = 1;; ++attempt) {
        if (::MoveFileExW(source.c_str(), target.c_str(), flags | MOVEFILE_WRITE_THROUGH) != 0) {
            return true;
        }
        const DWORD error = ::GetLastError();
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) ||
            attempt == kMoveAttempts) {
            return false;
        }
        ::Sleep(kMovePauseMs);
    }
}

}  // namespace

Env* Env::Default() {
    static WindowsEnv env;
    return &env;
}

bool WindowsEnv::fileExists(const std::string& path) {
    return attributes(path) != INVALID_FILE_ATTRIBUTES;
}

int64_t WindowsEnv::fileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (path.empty() || !::GetFileAttributesExW(wide(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return -1;
    }
    return static_cast<int64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

bool WindowsEnv::deleteFile(const std::string& path) {
    return !path.empty() && ::DeleteFileW(wide(path).c_str()) != 0;
}

bool WindowsEnv::renameFile(const std::string& from, const std::string& to) {
    return moveFile(from, to, MOVEFILE_REPLACE_EXISTING);
}

// Without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken.
bool WindowsEnv::renameFileNoReplace(const std::string& from, const std::string& to) {
    return moveFile(from, to, 0);
}

// FlushFileBuffers needs a handle that may write.
bool WindowsEnv::syncFile(const std::string& path) {
    const Handle file = path.empty() ? Handle() : openExisting(path, GENERIC_WRITE);
    return file && ::FlushFileBuffers(file.get()) != 0;
}

// The names a folder gains are put on the disk by the moves themselves
// (MOVEFILE_WRITE_THROUGH); Windows offers no flush of a folder to a
// program without backup privileges.
bool WindowsEnv::syncDirectory(const std::string&) {
    return true;
}

// The copy is made under a name of its own beside the destination and
// moved to the destination's name only when complete: a reader of the
// folder (the sorter) never sees half a file, and a failed copy leaves
// whatever was there, also a destination another program holds open.
bool WindowsEnv::copyFile(const std::string& from, const std::string& to, bool failIfExists) {
    if (from.empty() || to.empty()) {
        return false;
    }
    const std::string staging = to + ".copy-" + std::to_string(::GetCurrentProcessId());
    const bool copied = ::CopyFileW(wide(from).c_str(), wide(staging).c_str(), FALSE) != 0 &&
                        moveFile(staging, to, failIfExists ? 0 : MOVEFILE_REPLACE_EXISTING);
    ::DeleteFileW(wide(staging).c_str());
    return copied;
}

// One file is one volume serial number and one file index, whatever the
// spelling: case, "\.\", a mapped drive or a share of the same folder.
bool WindowsEnv::sameFile(const std::string& first, const std::string& second) {
    if (first.empty() || second.empty()) {
        return false;
    }
    const Handle one = openExisting(first, 0);
    const Handle other = openExisting(second, 0);
    BY_HANDLE_FILE_INFORMATION a{};
    BY_HANDLE_FILE_INFORMATION b{};
    if (!one || !other || !::GetFileInformationByHandle(one.get(), &a) ||
        !::GetFileInformationByHandle(other.get(), &b)) {
        return false;
    }
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

bool WindowsEnv::isReadOnlyFile(const std::string& path) {
    const DWORD found = attributes(path);
    return found != INVALID_FILE_ATTRIBUTES && (found & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
           (found & FILE_ATTRIBUTE_READONLY) != 0;
}

bool WindowsEnv::isDirectory(const std::string& path) {
    const DWORD found = attributes(path);
    return found != INVALID_FILE_ATTRIBUTES && (found & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool WindowsEnv::createDirectory(const std::string& path) {
    if (!path.empty()) {
        ::CreateDirectoryW(wide(path).c_str(), nullptr);
    }
    return isDirectory(path);
}

std::vector<std::string> WindowsEnv::listDirectory(const std::string& path) {
    std::vector<std::string> names;
    const bool endsWithSeparator = !path.empty() && (path.back() == '\\' || path.back() == '/');
    const std::string pattern = (path.empty() ? "." : path) + (endsWithSeparator ? "*" : "\\*");
    WIN32_FIND_DATAW entry{};
    const HANDLE search = ::FindFirstFileW(wide(pattern).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        const std::string name = narrow(entry.cFileName, std::wcslen(entry.cFileName));
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
    return names;
}

// A drive's root keeps its backslash ("C:\"): "C:" alone is another folder.
std::string WindowsEnv::currentDirectory() {
    const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
    std::wstring current(size, L'\0');
    const DWORD length = ::GetCurrentDirectoryW(size, current.data());
    if (length == 0 || length >= size) {
        return std::string();
    }
    current.resize(length);
    if (current.size() > 3 && current.back() == L'\\') {
        current.pop_back();
    }
    return narrow(current.data(), current.size());
}

std::FILE* WindowsEnv::openStream(const std::string& path, const char* mode) {
    if (path.empty()) {
        return nullptr;
    }
    return ::_wfopen(wide(path).c_str(), wide(mode).c_str());
}

UtcTime WindowsEnv::nowUtc() {
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    SYSTEMTIME parts{};
    ::FileTimeToSystemTime(&now, &parts);
    return UtcTime{parts.wYear, parts.wMonth,  parts.wDay,
                   parts.wHour, parts.wMinute, parts.wSecond};
}

std::u16string WindowsEnv::loginName() {
    wchar_t name[257] = {};  // UNLEN + 1
    DWORD size = sizeof name / sizeof name[0];
    if (!::GetUserNameW(name, &size) || size == 0) {
        return std::u16string();
    }
    // size counts the terminating NUL; wchar_t is UTF-16 on Windows.
    return std::u16string(reinterpret_cast<const char16_t*>(name), size - 1);
}

std::string WindowsEnv::hostName() {
    wchar_t name[256] = {};
    DWORD size = sizeof name / sizeof name[0];
    if (!::GetComputerNameExW(ComputerNameDnsHostname, name, &size)) {
        return std::string();
    }
    return narrow(name, size);
}

void WindowsEnv::sleepForMilliseconds(int milliseconds) {
    ::Sleep(static_cast<DWORD>(milliseconds > 0 ? milliseconds : 0));
}
