// SilentPort is a port on the loopback that accepts connections and never
// says a word, as a server that hangs; the build picks its POSIX or Winsock
// source (support/posix/, support/windows/).
//
//   SilentPort silent;
//   connection.setPort(silent.port());   // connects, then waits for nothing
#pragma once

#include <cstdint>

class SilentPort {
public:
    SilentPort();
    ~SilentPort();
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;

    int port() const { return port_; }

private:
    // A descriptor on POSIX, a SOCKET on Windows.
    std::intptr_t socket_ = -1;
    int port_ = 0;
};
