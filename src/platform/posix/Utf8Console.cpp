#include "platform/Utf8Console.h"

#include <unistd.h>

// A terminal shows what the locale says, UTF-8 on the workstations: the
// output goes as it is.
struct Utf8Console::Redirection {};

Utf8Console::Utf8Console() = default;

Utf8Console::~Utf8Console() = default;

bool Utf8Console::outputIsConsole() {
    return ::isatty(STDOUT_FILENO) == 1;
}
