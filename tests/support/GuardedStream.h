// A stdio stream over a real one whose writes pass through a policy of the
// test's: the disk fault Envs (FullDiskEnv, SizeLimitEnv) decide there how
// many bytes reach the disk and when a write fails. Reads, seeks and the
// close are the real stream's.
//
//   std::FILE* stream = guardedStream(real, mode, [&](std::FILE* real, const char* bytes,
//                                                     size_t size) -> ssize_t { ... });
//
// The policy returns the bytes written, or -1 with errno set. On failure the
// real stream is closed and nullptr returned.
#pragma once

#include <cstdio>
#include <functional>

#include <sys/types.h>

using StreamWrite = std::function<ssize_t(std::FILE* real, const char* bytes, size_t size)>;

inline std::FILE* guardedStream(std::FILE* real, const char* mode, StreamWrite write) {
    struct Cookie {
        std::FILE* real;
        StreamWrite write;

        static Cookie* as(void* self) { return static_cast<Cookie*>(self); }
        static ssize_t read(void* self, char* buffer, size_t size) {
            return static_cast<ssize_t>(std::fread(buffer, 1, size, as(self)->real));
        }
        static ssize_t written(void* self, const char* buffer, size_t size) {
            return as(self)->write(as(self)->real, buffer, size);
        }
        static int seek(void* self, off64_t* offset, int whence) {
            std::FILE* stream = as(self)->real;
            if (fseeko(stream, *offset, whence) != 0) {
                return -1;
            }
            *offset = ftello(stream);
            return 0;
        }
        static int close(void* self) {
            const int result = std::fclose(as(self)->real);
            delete as(self);
            return result;
        }
    };
    auto* cookie = new Cookie{real, std::move(write)};
    const cookie_io_functions_t functions{&Cookie::read, &Cookie::written, &Cookie::seek,
                                          &Cookie::close};
    std::FILE* stream = fopencookie(cookie, mode, functions);
    if (stream == nullptr) {
        std::fclose(real);
        delete cookie;
    }
    return stream;
}
