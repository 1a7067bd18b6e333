/*
 * Copies a TestServer's host, port, user and password, and the given database, into a
 * MySqlConnection with a five-second connection timeout; the two-argument form uses the run's
 * server from testServer().
 */
#include "support/TestConnection.h"

#include "platform/MySqlConnection.h"
#include "support/TestDatabase.h"

void useTestServer(MySqlConnection& connection, const std::string& database) {
    useTestServer(connection, database, testServer());
}

void useTestServer(MySqlConnection& connection, const std::string& database,
                   const TestServer& server) {
    connection.setServer(server.host);
    connection.setPort(server.port);
    connection.setUsername(server.user);
    connection.setPassword(server.password);
    connection.setDatabase(database);
    connection.setConnectionTimeout(5);
}
