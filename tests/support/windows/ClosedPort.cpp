// closedPort (support/TestDatabase.h) on Winsock.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "support/TestDatabase.h"

int closedPort() {
    // A port the system hands out and that is closed again at once.
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
    const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    ::closesocket(socket);
    ::WSACleanup();
    return ntohs(address.sin_port);
}
