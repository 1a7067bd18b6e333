// TcpStream is a client's TCP connection that waits a bounded time for
// everything: connecting and each read. It sits on the system's sockets,
// POSIX or Winsock (the build picks platform/posix/ or platform/windows/),
// and is what MySqlGreeting reads a server's greeting through:
//
//   TcpStream stream;
//   if (!stream.connect("db.bank", 3306, 10000)) report(stream.error());
//   char header[4];
//   if (!stream.readExactly(header, sizeof header, 10000)) ...
//
// The connection closes when the object goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class TcpStream {
public:
    TcpStream() = default;
    ~TcpStream();
    TcpStream(const TcpStream&) = delete;
    TcpStream& operator=(const TcpStream&) = delete;

    // Connects to host:port (a name or an address, every address of the name
    // in turn), each attempt bounded by timeoutMs; false with error() set.
    bool connect(const std::string& host, int port, int timeoutMs);
    // Reads exactly size bytes, waiting at most timeoutMs for each part;
    // false when the time runs out or the peer closes first.
    bool readExactly(char* buffer, std::size_t size, int timeoutMs);
    // Why the last connect failed, in the system's words.
    const std::string& error() const { return error_; }

private:
    void close();

    // The socket: a descriptor on POSIX, a SOCKET on Windows; -1 when none.
    std::intptr_t socket_ = -1;
    std::string error_;
};
