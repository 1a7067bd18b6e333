#include "platform/MySqlGreeting.h"

#include <algorithm>

#include "platform/TcpStream.h"

namespace {

constexpr unsigned char kProtocolVersion = 10;
constexpr unsigned int kClientSsl = 0x800;
constexpr int kDefaultTimeout = 10;
// A greeting is short; a longer packet is no greeting.
constexpr size_t kMaxGreeting = 1024;

}  // namespace

bool MySqlGreeting::read(const std::string& host, int port, int timeoutSeconds) {
    offersTls_ = false;
    serverVersion_.clear();
    error_.clear();
    const int timeoutMs = 1000 * (timeoutSeconds > 0 ? timeoutSeconds : kDefaultTimeout);
    TcpStream stream;
    if (!stream.connect(host, port > 0 ? port : 3306, timeoutMs)) {
        error_ = stream.error();
        return false;
    }
    char header[4];
    if (!stream.readExactly(header, sizeof header, timeoutMs)) {
        error_ = "nessun saluto dal server";
        return false;
    }
    const size_t length = static_cast<unsigned char>(header[0]) |
                          static_cast<size_t>(static_cast<unsigned char>(header[1])) << 8 |
                          static_cast<size_t>(static_cast<unsigned char>(header[2])) << 16;
    std::string payload(std::min(length, kMaxGreeting), '\0');
    if (length > kMaxGreeting || !stream.readExactly(payload.data(), payload.size(), timeoutMs) ||
        !parse(payload)) {
        error_ = "saluto del server non riconosciuto";
        return false;
    }
    return true;
}

bool MySqlGreeting::parse(const std::string& payload) {
    offersTls_ = false;
    serverVersion_.clear();
    // Protocol 10: the version, the version text up to a NUL, the thread id
    // (4 bytes), the first 8 bytes of the scramble, a filler byte, then the
    // lower two bytes of the capability flags. An error packet (0xFF) is
    // none.
    if (payload.empty() || static_cast<unsigned char>(payload[0]) != kProtocolVersion) {
        return false;
    }
    const size_t end = payload.find('\0', 1);
    if (end == std::string::npos) {
        return false;
    }
    const size_t flags = end + 1 + 4 + 8 + 1;
    if (payload.size() < flags + 2) {
        return false;
    }
    serverVersion_ = payload.substr(1, end - 1);
    const unsigned int capabilities =
        static_cast<unsigned char>(payload[flags]) |
        static_cast<unsigned int>(static_cast<unsigned char>(payload[flags + 1])) << 8;
    offersTls_ = (capabilities & kClientSsl) != 0;
    return true;
}
