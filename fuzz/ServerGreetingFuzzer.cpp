// Fuzzes the reading of a server's greeting (MySqlGreeting::parse), the
// bytes a server - or anything listening on its port - sends before the
// client says a word. A greeting read holds a version taken from the input,
// without its terminating NUL, and an answer about TLS that parsing the same
// bytes again repeats.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/MySqlGreeting.h"

namespace {

void check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string payload(reinterpret_cast<const char*>(data), size);
    MySqlGreeting greeting;
    if (!greeting.parse(payload)) {
        check(!greeting.offersTls());
        return 0;
    }
    const std::string& version = greeting.serverVersion();
    check(version.size() < payload.size() && payload.compare(1, version.size(), version) == 0);
    check(version.find('\0') == std::string::npos);
    const bool tls = greeting.offersTls();
    MySqlGreeting again;
    check(again.parse(payload) && again.offersTls() == tls && again.serverVersion() == version);
    return 0;
}
