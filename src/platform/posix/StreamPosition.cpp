/*
 * POSIX side of StreamPosition: ftello and fseeko on off_t offsets; ftello's -1 failure passes
 * through.
 */
#include "platform/StreamPosition.h"

#include <stdio.h>
#include <sys/types.h>

int64_t StreamPosition::tell(std::FILE* stream) {
    return ftello(stream);
}

bool StreamPosition::seek(std::FILE* stream, int64_t offset, int origin) {
    return fseeko(stream, static_cast<off_t>(offset), origin) == 0;
}
