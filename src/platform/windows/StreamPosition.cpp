/*
 * Gives 64-bit tell and seek on C streams through the Windows CRT, so offsets beyond the range of
 * long work.
 */
#include "platform/StreamPosition.h"

#include <stdio.h>

int64_t StreamPosition::tell(std::FILE* stream) {
    return _ftelli64(stream);
}

bool StreamPosition::seek(std::FILE* stream, int64_t offset, int origin) {
    return _fseeki64(stream, offset, origin) == 0;
}
