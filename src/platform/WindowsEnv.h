// WindowsEnv is Env on Windows, made of the Windows calls the program was
// designed on: GetUserNameW, GetSystemTimeAsFileTime, GetComputerNameExW,
// CreateDirectoryW, FindFirstFileW, CopyFileW, MoveFileExW with
// write-through, FlushFileBuffers, and a file's volume serial number and
// file index for sameFile. Narrow paths in the suite's code page become
// UTF-16 for the W calls (MultiByteToWideChar with code page 1252, whatever
// the machine's ANSI code page), so a name with "è" is the same file from
// every workstation. Env::Default() is a WindowsEnv in the Windows build.
//
// What differs from POSIX, and why:
// - file names are compared without regard to case by the file system, so
//   "Defdata.dat" and "DEFDATA.DAT" are one file;
// - a file another program holds open without delete sharing (the sorter
//   reading a flow file) can be neither replaced nor removed: renameFile
//   and copyFile try again for about a second (most such holds are short:
//   an indexer, another program saving the same name), then fail, and
//   deleteFile fails at once; the file stays as it was;
// - syncDirectory does nothing: MoveFileExW with MOVEFILE_WRITE_THROUGH
//   returns only once the new name is on the disk, which is what the
//   folder's flush gives on POSIX.
#pragma once

#include "platform/Env.h"

class WindowsEnv : public Env {
public:
    bool fileExists(const std::string& path) override;
    int64_t fileSize(const std::string& path) override;
    bool deleteFile(const std::string& path) override;
    bool renameFile(const std::string& from, const std::string& to) override;
    bool renameFileNoReplace(const std::string& from, const std::string& to) override;
    bool syncFile(const std::string& path) override;
    bool syncDirectory(const std::string& path) override;
    bool copyFile(const std::string& from, const std::string& to, bool failIfExists) override;
    bool sameFile(const std::string& first, const std::string& second) override;
    bool isReadOnlyFile(const std::string& path) override;
    bool isDirectory(const std::string& path) override;
    bool createDirectory(const std::string& path) override;
    std::vector<std::string> listDirectory(const std::string& path) override;
    std::string currentDirectory() override;
    std::FILE* openStream(const std::string& path, const char* mode) override;
    UtcTime nowUtc() override;
    std::u16string loginName() override;
    std::string hostName() override;
    void sleepForMilliseconds(int milliseconds) override;
};
