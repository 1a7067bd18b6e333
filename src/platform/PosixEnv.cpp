/*
 * Env for POSIX, built on std::filesystem and system calls. Each path goes through systemPath,
 * which turns the suite's narrow text into a UTF-8 file name, and names coming back go through
 * suitePath in the other direction. Most methods treat an empty path as failure. Errors come back
 * as false, -1 or an empty result, never as exceptions, because every filesystem call takes an
 * error_code. Env::Default hands out one static instance.
 */
#include "platform/PosixEnv.h"

#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <thread>

#include "core/Text.h"

namespace fs = std::filesystem;

namespace {

// Goes from the suite's narrow text to wide text, then to UTF-8 bytes held as a u8string so that
// std::filesystem reads them as UTF-8.
fs::path systemPath(const std::string& path) {
    const std::string utf8 = text::toUtf8(text::toWide(path));
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// The reverse of systemPath, from the UTF-8 file name back to the suite's narrow text.
std::string suitePath(const fs::path& path) {
    const std::u8string utf8 = path.u8string();
    return text::toNarrow(text::fromUtf8(std::string(utf8.begin(), utf8.end())));
}

}  // namespace

// A function-local static, built on the first call; every call returns the same pointer.
Env* Env::Default() {
    static PosixEnv env;
    return &env;
}

bool PosixEnv::fileExists(const std::string& path) {
    std::error_code error;
    // With the error_code overload, a path that cannot be examined counts as absent instead of
    // throwing.
    return !path.empty() && fs::exists(systemPath(path), error);
}

int64_t PosixEnv::fileSize(const std::string& path) {
    std::error_code error;
    const fs::path target = systemPath(path);
    // A missing path, a directory or any other file that is not regular all give -1.
    if (path.empty() || !fs::is_regular_file(target, error)) {
        return -1;
    }
    const auto size = fs::file_size(target, error);
    return error ? -1 : static_cast<int64_t>(size);
}

bool PosixEnv::deleteFile(const std::string& path) {
    std::error_code error;
    // fs::remove returns false when nothing was there, so deleting a missing file reports failure.
    return !path.empty() && fs::remove(systemPath(path), error);
}

bool PosixEnv::renameFile(const std::string& from, const std::string& to) {
    std::error_code error;
    if (from.empty() || to.empty()) {
        return false;
    }
    // std::filesystem rename replaces an existing target file.
    fs::rename(systemPath(from), systemPath(to), error);
    return !error;
}

// renameat2's no-replace flag where the file system has it; elsewhere a
// second link made under the new name, which also fails when the name is
// taken, and the old name removed.
bool PosixEnv::renameFileNoReplace(const std::string& from, const std::string& to) {
    if (from.empty() || to.empty()) {
        return false;
    }
    // On POSIX, string() gives the UTF-8 bytes the C calls need.
    const std::string source = systemPath(from).string();
    const std::string target = systemPath(to).string();
    // RENAME_NOREPLACE makes the check and the move one step and fails with EEXIST when the target
    // exists.
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    // Only EINVAL (the file system lacks the flag) and ENOSYS (the kernel lacks the call) fall
    // back; EEXIST and every other error are final.
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // link fails with EEXIST when the name is taken, and unlink runs only after link succeeded. If
    // unlink fails, the file keeps both names and the result is false.
    return ::link(source.c_str(), target.c_str()) == 0 && ::unlink(source.c_str()) == 0;
}

namespace {

bool syncPath(const fs::path& path, int flags) {
    // O_CLOEXEC keeps the descriptor from passing to a child process started meanwhile.
    const int descriptor = ::open(path.c_str(), flags | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    const bool synced = ::fsync(descriptor) == 0;
    // The descriptor is closed even when fsync failed, and both steps must succeed.
    return ::close(descriptor) == 0 && synced;
}

}  // namespace

bool PosixEnv::syncFile(const std::string& path) {
    return !path.empty() && syncPath(systemPath(path), O_RDONLY);
}

bool PosixEnv::syncDirectory(const std::string& path) {
    // An empty path syncs the current directory. O_DIRECTORY makes the open fail when the path is
    // not a directory.
    return syncPath(systemPath(path.empty() ? "." : path), O_RDONLY | O_DIRECTORY);
}

// The copy is made under a name of its own beside the destination and takes
// the destination's name only when complete: a reader of the folder (the
// sorter) never sees half a file, and a failed copy leaves whatever was there.
bool PosixEnv::copyFile(const std::string& from, const std::string& to, bool failIfExists) {
    if (from.empty() || to.empty()) {
        return false;
    }
    const fs::path target = systemPath(to);
    // Example: /data/out.dat is staged as /data/out.dat.copy-4242; the process id keeps two
    // processes copying to one name apart.
    fs::path staging = target;
    staging += ".copy-";
    staging += std::to_string(::getpid());
    std::error_code error;
    // overwrite_existing replaces a staging file left over by an earlier run that had the same
    // process id.
    fs::copy_file(systemPath(from), staging, fs::copy_options::overwrite_existing, error);
    if (!error) {
        if (failIfExists) {
            // link() refuses a name that exists, where rename() would replace it.
            if (::link(staging.c_str(), target.c_str()) != 0) {
                error = std::error_code(errno, std::generic_category());
            }
        } else {
            fs::rename(staging, target, error);
        }
    }
    std::error_code ignored;
    // Runs on every path: after link it removes the extra name, after rename there is nothing
    // left, and after a failure it removes the partial copy.
    fs::remove(staging, ignored);
    return !error;
}

bool PosixEnv::sameFile(const std::string& first, const std::string& second) {
    struct stat one {};
    struct stat other {};
    if (first.empty() || second.empty() || ::stat(systemPath(first).c_str(), &one) != 0 ||
        ::stat(systemPath(second).c_str(), &other) != 0) {
        return false;
    }
    // The same device and inode mean one file whatever the spelling; stat follows symbolic links,
    // so a link and its target compare equal.
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// By the permission bits, not access(): root may write anything, yet a file
// made read-only is not to be replaced.
bool PosixEnv::isReadOnlyFile(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(systemPath(path).c_str(), &info) != 0) {
        return false;
    }
    // Only regular files count, so a directory without write bits gives false.
    return S_ISREG(info.st_mode) && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool PosixEnv::isDirectory(const std::string& path) {
    std::error_code error;
    return !path.empty() && fs::is_directory(systemPath(path), error);
}

bool PosixEnv::createDirectory(const std::string& path) {
    std::error_code error;
    fs::create_directory(systemPath(path), error);
    // The result comes from isDirectory, so a directory that already existed counts as success.
    return isDirectory(path);
}

std::vector<std::string> PosixEnv::listDirectory(const std::string& path) {
    std::vector<std::string> names;
    std::error_code error;
    // Iteration stops at the first error and returns the names gathered so far; directory_iterator
    // never yields "." or "..".
    for (fs::directory_iterator it(systemPath(path), error), end; !error && it != end;
         it.increment(error)) {
        names.push_back(suitePath(it->path().filename()));
    }
    return names;
}

std::string PosixEnv::currentDirectory() {
    std::error_code error;
    const fs::path current = fs::current_path(error);
    // An empty string means the working directory could not be read.
    return error ? std::string() : suitePath(current);
}

std::FILE* PosixEnv::openStream(const std::string& path, const char* mode) {
    if (path.empty()) {
        return nullptr;
    }
    return std::fopen(systemPath(path).c_str(), mode);
}

UtcTime PosixEnv::nowUtc() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    // gmtime_r fills a buffer owned by the caller. tm_year counts from 1900 and tm_mon from 0,
    // hence the +1900 and +1.
    gmtime_r(&now, &parts);
    return UtcTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                   parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

std::u16string PosixEnv::loginName() {
    // Uses the effective uid, so a process running as another user reports that user.
    const passwd* entry = getpwuid(geteuid());
    if (entry == nullptr || entry->pw_name == nullptr) {
        return std::u16string();
    }
    return text::fromUtf8(entry->pw_name);
}

std::string PosixEnv::hostName() {
    // The zeroed buffer with one byte held back keeps the name NUL-terminated even when
    // gethostname truncates it.
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) {
        return std::string();
    }
    return name;
}

void PosixEnv::sleepForMilliseconds(int milliseconds) {
    // sleep_for returns at once for zero or negative values.
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
