// MySqlGreeting reads the greeting a MySQL or MariaDB server sends as soon as
// a client connects, and closes the socket without answering it: nothing of
// the client, its user name or password least of all, reaches the server.
// The connection uses it when encryption is required, to refuse a server
// that does not offer it before the client library sends the credentials
// (MariaDB Connector/C 3.3 sends them in the clear to such a server unless
// the certificate is verified as well):
//
//   MySqlGreeting greeting;
//   if (greeting.read("db.bank", 3306, 10) && !greeting.offersTls()) refuse();
//
// read() is false (and error() says why) when the server cannot be reached
// or its greeting cannot be read; the caller then lets the client library
// connect and report the failure in its own words.
#pragma once

#include <string>

class MySqlGreeting {
public:
    // Connects to host:port (a name or an address), waits at most
    // timeoutSeconds (0: 10) for the greeting and reads it.
    bool read(const std::string& host, int port, int timeoutSeconds);

    // The server's capability flags say it can switch to TLS.
    bool offersTls() const { return offersTls_; }
    // The version the server announces ("10.11.6-MariaDB").
    const std::string& serverVersion() const { return serverVersion_; }
    const std::string& error() const { return error_; }

    // The greeting's payload (without the 4-byte packet header) read into
    // the fields; false when it is no protocol-10 greeting. For the tests.
    bool parse(const std::string& payload);

private:
    bool offersTls_ = false;
    std::string serverVersion_;
    std::string error_;
};
