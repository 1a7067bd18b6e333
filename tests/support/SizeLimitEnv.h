// The test Env on a disk where a file stops growing at a size limit, as on
// a share over its quota: a stream opened for writing on a path that starts
// with limitedPrefix takes the bytes that fit, puts them on the disk, and
// then fails the write (EFBIG) - half way through, not at the open. Reads
// and every other file are the real system's.
//
//   SizeLimitEnv disk;
//   disk.limitedPrefix = sorterFolder;   // "" limits every file written
//   disk.limit = 100;                    // bytes per file; -1 without limit
//   ... a copy into sorterFolder fails after 100 bytes ...
//   EXPECT_EQ(disk.written(path), 100);  // what had reached the disk
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "support/GuardedStream.h"
#include "support/TestEnv.h"

class SizeLimitEnv : public TestEnv {
public:
    std::FILE* openStream(const std::string& path, const char* mode) override {
        std::FILE* real = TestEnv::openStream(path, mode);
        if (real == nullptr || limit < 0 || !path.starts_with(limitedPrefix) ||
            std::string(mode).find_first_of("wa+") == std::string::npos) {
            return real;
        }
        if (std::string(mode).find('w') != std::string::npos) {
            written_[path] = 0;  // emptied by the open
        }
        return guardedStream(
            real, mode, [this, path](std::FILE* stream, const char* bytes, size_t size) -> ssize_t {
                return writeWithin(written_[path], stream, bytes, size);
            });
    }

    // The bytes that reached the disk through limited streams on the path.
    int64_t written(const std::string& path) const {
        const auto found = written_.find(path);
        return found != written_.end() ? found->second : 0;
    }

    std::string limitedPrefix;
    int64_t limit = -1;

private:
    // What fits is written, the rest refused: the stream sees a short write
    // and reports the error at that write or at the flush.
    ssize_t writeWithin(int64_t& written, std::FILE* stream, const char* bytes, size_t size) {
        const int64_t room = limit - written;
        const size_t fits = room <= 0 ? 0 : std::min(size, static_cast<size_t>(room));
        const size_t done = std::fwrite(bytes, 1, fits, stream);
        written += static_cast<int64_t>(done);
        if (std::fflush(stream) != 0 || (done == 0 && size > 0)) {
            errno = EFBIG;
            return -1;
        }
        return static_cast<ssize_t>(done);
    }

    std::map<std::string, int64_t> written_;
};
