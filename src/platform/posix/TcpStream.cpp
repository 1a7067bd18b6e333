/*
 * POSIX side of TcpStream. connect resolves the host with getaddrinfo and tries each address on a
 * non-blocking socket, its connect bounded by poll, keeping the first success in socket_.
 * readExactly polls before each recv until the buffer is full. The socket stays non-blocking
 * throughout, and it closes on destruction or on the next connect.
 */
#include "platform/TcpStream.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// Waits for fd to become ready for events; false on time-out or error.
bool waitFor(int fd, short events, int timeoutMs) {
    // poll is retried on EINTR with the full time-out again. A time-out returns 0, so the result
    // is false; poll reporting an error or hang-up still counts as ready.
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
    // A non-blocking socket normally answers EINPROGRESS. Writability then means the attempt has
    // ended, whether it succeeded or not.
    if (errno != EINPROGRESS || !waitFor(fd, POLLOUT, timeoutMs)) {
        return false;
    }
    int error = 0;
    socklen_t length = sizeof error;
    // SO_ERROR holds the attempt's outcome. Copying it into errno lets connect report it through
    // strerror.
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
        errno = error;
        return false;
    }
    return true;
}

}  // namespace

TcpStream::~TcpStream() {
    close();
}

void TcpStream::close() {
    if (socket_ >= 0) {
        ::close(static_cast<int>(socket_));
        socket_ = -1;
    }
}

bool TcpStream::connect(const std::string& host, int port, int timeoutMs) {
    // A new connect drops any earlier connection first.
    close();
    error_.clear();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int code = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); code != 0) {
        error_ = ::gai_strerror(code);
        return false;
    }
    // freeaddrinfo runs on every way out of the loop.
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, ::freeaddrinfo);
    for (const addrinfo* address = found; address != nullptr; address = address->ai_next) {
        const int fd =
            ::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                     address->ai_protocol);
        if (fd >= 0 && connectTo(fd, *address, timeoutMs)) {
            socket_ = fd;
            return true;
        }
        // error_ is overwritten for each address, so it keeps the last address's failure.
        error_ = std::strerror(errno);
        if (fd >= 0) {
            ::close(fd);
        }
    }
    return false;
}

bool TcpStream::readExactly(char* buffer, std::size_t size, int timeoutMs) {
    const int fd = static_cast<int>(socket_);
    std::size_t done = 0;
    while (done < size) {
        // The time-out applies to each wait, not to the whole read: with 10000 ms, four bytes
        // arriving one every 9 seconds still succeed.
        if (fd < 0 || !waitFor(fd, POLLIN, timeoutMs)) {
            return false;
        }
        const ssize_t n = ::recv(fd, buffer + done, size - done, 0);
        // recv returns 0 when the peer has closed; only an EINTR interruption is retried.
        if (n <= 0) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}
