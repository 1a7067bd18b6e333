// StreamPosition reads and moves the position of a stdio stream with 64-bit
// offsets, for record files past 2 GB: ftello and fseeko on POSIX,
// _ftelli64 and _fseeki64 on Windows (whose long is 32 bits). The build
// picks the source (platform/posix/ or platform/windows/).
//
//   const int64_t at = StreamPosition::tell(stream);
//   if (!StreamPosition::seek(stream, at, SEEK_SET)) ...
#pragma once

#include <cstdint>
#include <cstdio>

class StreamPosition {
public:
    // The position in bytes from the start; -1 on failure.
    static int64_t tell(std::FILE* stream);
    // Moves as fseek does (SEEK_SET, SEEK_CUR, SEEK_END); false on failure.
    static bool seek(std::FILE* stream, int64_t offset, int origin);
};
