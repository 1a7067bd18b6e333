// The real Env on a disk that fills up: every stream opened for writing
// shares one budget of bytes, and a write that would pass it fails as a
// full disk does (ENOSPC), at the write or at the flush that carries it.
// Reads, seeks and everything else are the real system's.
//
//   FullDiskEnv disk(4096);          // 4 KB left on the disk
//   KroFile file(true, &disk);       // writes past 4 KB fail
//   disk.capacity = -1;              // room again
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

#include "support/GuardedStream.h"
#include "support/TestEnv.h"

class FullDiskEnv : public TestEnv {
public:
    // capacity: bytes that may still be written; -1 without limit.
    explicit FullDiskEnv(int64_t capacity) : capacity(capacity) {}

    std::FILE* openStream(const std::string& path, const char* mode) override {
        std::FILE* real = TestEnv::openStream(path, mode);
        if (real == nullptr || std::string(mode).find_first_of("wa+") == std::string::npos) {
            return real;
        }
        return guardedStream(
            real, mode, [this](std::FILE* stream, const char* bytes, size_t size) -> ssize_t {
                if (capacity >= 0 && written + static_cast<int64_t>(size) > capacity) {
                    errno = ENOSPC;
                    return -1;
                }
                const size_t done = std::fwrite(bytes, 1, size, stream);
                written += static_cast<int64_t>(done);
                return std::fflush(stream) == 0 ? static_cast<ssize_t>(done) : -1;
            });
    }

    int64_t capacity;
    int64_t written = 0;
};
