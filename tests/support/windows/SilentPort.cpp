/*
 * Winsock form of the same loopback listener on a system-chosen port. Each instance calls
 * WSAStartup before creating its socket, and its destructor calls WSACleanup after closesocket, so
 * every constructor call is paired with one cleanup.
 */
#include "support/SilentPort.h"

#include <winsock2.h>
#include <ws2tcpip.h>

SilentPort::SilentPort() {
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
    const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // The SOCKET handle is stored in the portable std::intptr_t field and cast back to SOCKET for
    // closesocket.
    socket_ = static_cast<std::intptr_t>(listener);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Winsock's getsockname takes an int length rather than a socklen_t.
    int length = sizeof address;
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, 4);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
}

SilentPort::~SilentPort() {
    ::closesocket(static_cast<SOCKET>(socket_));
    ::WSACleanup();
}
