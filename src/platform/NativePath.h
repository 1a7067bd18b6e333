// NativePath holds what file names look like on the system the program was
// built for: the separator the system writes, whether an absolute path may
// begin with "/" (POSIX) or needs a drive or network root (Windows), and
// where a folder picker starts. The path rules of records/ and environment/
// ask it rather than testing the platform themselves:
//
//   folder += NativePath::kSeparator;
//   if (NativePath::kSlashRooted && path.front() == '/') ...
//
// The values come from the standard library's own idea of the platform, so
// no source outside platform/ needs a preprocessor test.
#pragma once

#include <filesystem>

struct NativePath {
    // '\\' on Windows, '/' on POSIX.
    static constexpr char kSeparator =
        static_cast<char>(std::filesystem::path::preferred_separator);
    // POSIX roots every absolute path at "/"; Windows wants C:\ or \\server.
    static constexpr bool kSlashRooted = kSeparator == '/';
    // The root a folder picker starts from.
    static constexpr const char16_t* kPickerStart = kSlashRooted ? u"/" : u"C:\\";
};
