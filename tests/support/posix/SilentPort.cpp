/*
 * Opens a TCP listener on the loopback address with port 0, so the system picks a free port, then
 * reads that port back with getsockname; the socket stays open until destruction and nothing here
 * accepts a connection.
 */
#include "support/SilentPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

SilentPort::SilentPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    socket_ = fd;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(fd, 4);
    // The bind above left sin_port at 0; getsockname overwrites address with the port the system
    // actually assigned.
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
}

SilentPort::~SilentPort() {
    close(static_cast<int>(socket_));
}
