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
        auto* cookie = new Cookie{real, this, path};
        const cookie_io_functions_t functions{&Cookie::read, &Cookie::write, &Cookie::seek,
                                              &Cookie::close};
        std::FILE* stream = fopencookie(cookie, mode, functions);
        if (stream == nullptr) {
            std::fclose(real);
            delete cookie;
        }
        return stream;
    }

    // The bytes that reached the disk through limited streams on the path.
    int64_t written(const std::string& path) const {
        const auto found = written_.find(path);
        return found != written_.end() ? found->second : 0;
    }

    std::string limitedPrefix;
    int64_t limit = -1;

private:
    struct Cookie {
        std::FILE* real;
        SizeLimitEnv* disk;
        std::string path;

        static ssize_t read(void* self, char* buffer, size_t size) {
            return static_cast<ssize_t>(std::fread(buffer, 1, size, as(self)->real));
        }
        // What fits is written, the rest refused: the stream sees a short
        // write and reports the error at that write or at the flush.
        static ssize_t write(void* self, const char* buffer, size_t size) {
            Cookie& cookie = *as(self);
            int64_t& written = cookie.disk->written_[cookie.path];
            const int64_t room = cookie.disk->limit - written;
            const size_t fits = room <= 0 ? 0 : std::min(size, static_cast<size_t>(room));
            const size_t done = std::fwrite(buffer, 1, fits, cookie.real);
            written += static_cast<int64_t>(done);
            if (std::fflush(cookie.real) != 0 || (done == 0 && size > 0)) {
                errno = EFBIG;
                return -1;
            }
            return static_cast<ssize_t>(done);
        }
        static int seek(void* self, off64_t* offset, int whence) {
            std::FILE* real = as(self)->real;
            if (fseeko(real, *offset, whence) != 0) {
                return -1;
            }
            *offset = ftello(real);
            return 0;
        }
        static int close(void* self) {
            const int result = std::fclose(as(self)->real);
            delete as(self);
            return result;
        }
        static Cookie* as(void* self) { return static_cast<Cookie*>(self); }
    };

    std::map<std::string, int64_t> written_;
};
