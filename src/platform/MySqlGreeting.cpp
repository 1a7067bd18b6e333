#include "platform/MySqlGreeting.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

constexpr unsigned char kProtocolVersion = 10;
constexpr unsigned int kClientSsl = 0x800;
constexpr int kDefaultTimeout = 10;
// A greeting is short; a longer packet is no greeting.
constexpr size_t kMaxGreeting = 1024;

class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// Waits for fd to become ready for events; false on time-out or error.
bool waitFor(int fd, short events, int timeoutMs) {
    pollfd poller{fd, events, 0};
    int ready;
    do {
        ready = ::poll(&poller, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

// A non-blocking connect bounded by the time-out.
bool connectTo(int fd, const addrinfo& address, int timeoutMs) {
    if (::connect(fd, address.ai_addr, address.ai_addrlen) == 0) {
        return true;
    }
    if (errno != EINPROGRESS || !waitFor(fd, POLLOUT, timeoutMs)) {
        return false;
    }
    int error = 0;
    socklen_t length = sizeof error;
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

bool readExactly(int fd, char* buffer, size_t size, int timeoutMs) {
    size_t done = 0;
    while (done < size) {
        if (!waitFor(fd, POLLIN, timeoutMs)) {
            return false;
        }
        const ssize_t n = ::recv(fd, buffer + done, size - done, 0);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool MySqlGreeting::read(const std::string& host, int port, int timeoutSeconds) {
    offersTls_ = false;
    serverVersion_.clear();
    error_.clear();
    const int timeoutMs = 1000 * (timeoutSeconds > 0 ? timeoutSeconds : kDefaultTimeout);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port > 0 ? port : 3306);
    if (const int code = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); code != 0) {
        error_ = ::gai_strerror(code);
        return false;
    }
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, ::freeaddrinfo);
    for (const addrinfo* address = found; address != nullptr; address = address->ai_next) {
        Socket socket(::socket(address->ai_family,
                               address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                               address->ai_protocol));
        if (socket.fd() < 0 || !connectTo(socket.fd(), *address, timeoutMs)) {
            error_ = std::strerror(errno);
            continue;
        }
        char header[4];
        if (!readExactly(socket.fd(), header, sizeof header, timeoutMs)) {
            error_ = "nessun saluto dal server";
            return false;
        }
        const size_t length = static_cast<unsigned char>(header[0]) |
                              static_cast<size_t>(static_cast<unsigned char>(header[1])) << 8 |
                              static_cast<size_t>(static_cast<unsigned char>(header[2])) << 16;
        std::string payload(std::min(length, kMaxGreeting), '\0');
        if (length > kMaxGreeting ||
            !readExactly(socket.fd(), payload.data(), payload.size(), timeoutMs) ||
            !parse(payload)) {
            error_ = "saluto del server non riconosciuto";
            return false;
        }
        return true;
    }
    return false;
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
