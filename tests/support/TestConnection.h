// Points a MySqlConnection of the program's MySQL layer at a database of the
// private test server (tests that exercise the layer itself use it; the
// fixtures' own statements go through TestDatabase), or of another server
// the test names, such as a node of the test cluster (TestCluster::node).
#pragma once

#include <string>

class MySqlConnection;
struct TestServer;

void useTestServer(MySqlConnection& connection, const std::string& database);
void useTestServer(MySqlConnection& connection, const std::string& database,
                   const TestServer& server);
