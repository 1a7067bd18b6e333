/*
 * Finds the test cluster through the state folder named in ORVAX_TEST_CLUSTER: node and balancer
 * addresses come from the .info files there, and a node's process id from nodeN/server.pid. kill
 * and restart act on one node's server process, and waitUntilBalancerReaches polls with fresh
 * connections. The gtest assertions in these void functions return from the function only, so the
 * calling test keeps running after a failure.
 */
#include "support/TestCluster.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "platform/MySqlConnection.h"
#include "support/TestConnection.h"
#include "support/TestDatabase.h"

std::string TestCluster::stateFolder() {
    const char* folder = std::getenv("ORVAX_TEST_CLUSTER");
    if (folder == nullptr) {
        throw std::runtime_error(
            "ORVAX_TEST_CLUSTER is not set: run the cluster tests through ctest, which starts "
            "the test cluster");
    }
    return folder;
}

std::string TestCluster::infoPath(int node) {
    return stateFolder() + "/node" + std::to_string(node) + ".info";
}

TestServer TestCluster::node(int node) {
    return readTestServer(infoPath(node));
}

TestServer TestCluster::balancer() {
    return readTestServer(stateFolder() + "/balancer.info");
}

void TestCluster::waitUntilBalancerReaches(int node) {
    const std::string port = std::to_string(TestCluster::node(node).port);
    std::string reached;
    // Up to 600 pauses of 100 ms, a minute plus the time the connections take. Each try opens a
    // new connection, so the balancer chooses a node again.
    for (int i = 0; i < 600; ++i) {
        MySqlConnection connection;
        useTestServer(connection, "", balancer());
        if (connection.open() && connection.showValue("SHOW VARIABLES LIKE 'port'", reached) &&
            reached == port) {
            return;
        }
        usleep(100 * 1000);
    }
    FAIL() << "the balancer does not send connections to node " << node << " (port " << port
           << "); the last one went to port " << reached;
}

void TestCluster::kill(int node) {
    std::ifstream file(stateFolder() + "/node" + std::to_string(node) + "/server.pid");
    pid_t pid = 0;
    // pid stays 0 when the file is missing or does not hold a number, and the next check reports
    // that.
    file >> pid;
    ASSERT_GT(pid, 0) << "node " << node << " of the test cluster is not running";
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    // The server is not our child: wait until the process is gone.
    for (int i = 0; i < 600 && ::kill(pid, 0) == 0; ++i) {
        usleep(50 * 1000);
    }
    ASSERT_NE(::kill(pid, 0), 0) << "node " << node << " survived SIGKILL";
}

void TestCluster::restart(int node) {
    const std::string command = ORVAX_SERVER_SCRIPTS "/cluster-start.sh '" + stateFolder() +
                                "' --node " + std::to_string(node) + " >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0)
        << "node " << node << " of the test cluster did not join again";
}
