/*
 * Opens a TCP connection with Winsock and reads exact byte counts from it, each wait bounded by a
 * time-out. connect resolves the host, tries each resolved address in turn with a non-blocking
 * connect and keeps the first socket that connects. The socket is stored as an integer handle,
 * with -1 meaning none. readExactly polls for readability before every recv and loops until the
 * whole count has arrived. Failures during connect leave a system message in error_, and close
 * runs before each new connect and in the destructor.
 */
#include "platform/TcpStream.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <memory>

namespace {

// Winsock must be started once per process before any call; the count it
// keeps is never taken down, as the process ends with it.
bool winsockStarted() {
    // A function-local static is initialised once, even when the first calls race, so WSAStartup
    // runs a single time and every later call returns its stored result.
    static const bool started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

// The handle is kept as std::intptr_t so the header needs no Winsock types; the cast only changes
// the integer type.
SOCKET asSocket(std::intptr_t handle) {
    return static_cast<SOCKET>(handle);
}

// The system's text for a Winsock error, without its line end.
std::string systemMessage(int code) {
    // Zeroed so the buffer holds nothing stale if FormatMessageA writes nothing.
    char text[256] = {};
    // FormatMessageA returns 0 when it has no text for the code, which leaves message empty and
    // selects the numeric fallback below.
    const DWORD length =
        ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                         static_cast<DWORD>(code), 0, text, sizeof text, nullptr);
    std::string message(text, length);
    // System messages end with CR LF; stripping them lets the text sit inside one line of a larger
    // message.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
        message.pop_back();
    }
    return message.empty() ? "Winsock error " + std::to_string(code) : message;
}

// Waits for the socket to be readable or writable; false on time-out.
bool waitFor(SOCKET socket, short events, int timeoutMs) {
    WSAPOLLFD poller{socket, events, 0};
    // WSAPoll returns 0 on time-out and a negative value on failure, and both give false. A wake
    // that carries only error or hang-up flags also gives false, because revents must contain one
    // of the asked events.
    return ::WSAPoll(&poller, 1, timeoutMs) > 0 && (poller.revents & events) != 0;
}

// A non-blocking connect bounded by the time-out; WSAGetLastError() says
// why it failed.
bool connectTo(SOCKET socket, const addrinfo& address, int timeoutMs) {
    // The socket stays non-blocking after a successful connect; readExactly depends on that by
    // polling before each recv.
    u_long nonBlocking = 1;
    if (::ioctlsocket(socket, FIONBIO, &nonBlocking) != 0) {
        return false;
    }
    // A connect can finish at once, for example to a local address, so success is checked before
    // waiting.
    if (::connect(socket, address.ai_addr, static_cast<int>(address.ai_addrlen)) == 0) {
        return true;
    }
    // WSAEWOULDBLOCK means the connect is in progress; any other error is left as the last error
    // for the caller to describe.
    if (::WSAGetLastError() != WSAEWOULDBLOCK) {
        return false;
    }
    WSAPOLLFD poller{socket, POLLWRNORM, 0};
    // Writability marks the end of the attempt, whether it succeeded or not. A time-out or a poll
    // failure is reported as WSAETIMEDOUT.
    if (::WSAPoll(&poller, 1, timeoutMs) <= 0) {
        ::WSASetLastError(WSAETIMEDOUT);
        return false;
    }
    int error = 0;
    int length = sizeof error;
    // SO_ERROR holds the outcome of the pending connect; a non-zero value is copied into the last
    // error so systemMessage describes the real reason.
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0 ||
        error != 0) {
        ::WSASetLastError(error);
        return false;
    }
    return true;
}

}  // namespace

TcpStream::~TcpStream() {
    close();
}

void TcpStream::close() {
    // -1 is the no-socket value, so close can be called any number of times.
    if (socket_ != -1) {
        ::closesocket(asSocket(socket_));
        socket_ = -1;
    }
}

bool TcpStream::connect(const std::string& host, int port, int timeoutMs) {
    // Any earlier socket is dropped before a new attempt, so a TcpStream holds at most one
    // connection.
    close();
    error_.clear();
    if (!winsockStarted()) {
        error_ = "Winsock non disponibile";
        return false;
    }
    addrinfo hints{};
    // AF_UNSPEC asks for both IPv4 and IPv6 results, which the loop below tries in the resolver's
    // order.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int code = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); code != 0) {
        error_ = systemMessage(code);
        return false;
    }
    // The list is freed on every return, including the success path inside the loop.
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, ::freeaddrinfo);
    for (const addrinfo* address = found; address != nullptr; address = address->ai_next) {
        const SOCKET socket =
            ::socket(address->ai_family, address->ai_socktype, address->ai_protocol);
        if (socket != INVALID_SOCKET && connectTo(socket, *address, timeoutMs)) {
            socket_ = static_cast<std::intptr_t>(socket);
            return true;
        }
        // The error is read before closesocket, which may set a last error of its own. When every
        // address fails, error_ holds the text of the last one.
        error_ = systemMessage(::WSAGetLastError());
        if (socket != INVALID_SOCKET) {
            ::closesocket(socket);
        }
    }
    return false;
}

bool TcpStream::readExactly(char* buffer, std::size_t size, int timeoutMs) {
    std::size_t done = 0;
    while (done < size) {
        // The time-out bounds each wait, not the whole read: a message arriving in three pieces,
        // each just under timeoutMs apart, still succeeds.
        if (socket_ == -1 || !waitFor(asSocket(socket_), POLLRDNORM, timeoutMs)) {
            return false;
        }
        const int n = ::recv(asSocket(socket_), buffer + done, static_cast<int>(size - done), 0);
        // 0 means the peer closed and a negative value is an error; in both cases bytes already
        // copied stay in buffer but the call reports false.
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}
