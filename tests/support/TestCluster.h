// The three-node MariaDB Galera cluster of the cluster tests, and what a
// test may do to its nodes.
//
// CTest starts the cluster before the first cluster test and stops it after
// the last (tests/server/cluster-start.sh, cluster-stop.sh). The tests find
// its state folder through ORVAX_TEST_CLUSTER; ORVAX_TEST_SERVER names node
// 1, so a TestDatabase lives on node 1 and reaches the others by replication.
// Auto-increment values step by 3 there, from a different offset on each
// node, and a read on one node may not see yet what another committed a
// moment ago unless the session asks for it (wsrep_sync_wait).
//
//   TestDatabase db;                                     // on node 1
//   MySqlConnection second;
//   useTestServer(second, db.name(), TestCluster::node(2));
//
// A test that kills a node starts it again before it ends, so that the tests
// after it find three nodes (the cluster tests run one at a time):
//
//   TestCluster::kill(2);      // SIGKILL; returns when the process is gone
//   ... the job goes on against node 1 ...
//   TestCluster::restart(2);   // rejoins with a copy of the others' data,
//                              // on the same port
#pragma once

#include <string>

struct TestServer;

class TestCluster {
public:
    static constexpr int kNodes = 3;

    // The file with node N's address (1 to kNodes), as server.info.
    static std::string infoPath(int node);
    // Node N's address; a test fails when the cluster is not running.
    static TestServer node(int node);
    // The load balancer's address: it sends a connection to node 2 while
    // node 2 answers, else to node 3, else to node 1.
    static TestServer balancer();
    // Waits until the balancer sends new connections to node N again (a
    // node that rejoined is taken back after two health checks); the test
    // fails when it does not within a minute.
    static void waitUntilBalancerReaches(int node);

    // Kills node N's server (SIGKILL) and waits until the process is gone.
    static void kill(int node);
    // Starts node N again and waits until it is a synced member of the
    // three-node cluster; the test fails when it does not come back.
    static void restart(int node);

private:
    static std::string stateFolder();
};
