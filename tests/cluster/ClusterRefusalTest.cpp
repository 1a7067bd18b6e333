// The cluster's own refusals, as the operator meets them: a node cut off
// from the others (not ready: it refuses the statements on tables, 1047)
// and a transaction larger than the cluster lets one node replicate
// (wsrep_max_ws_rows, wsrep_max_ws_size). The batch program says what
// happened and what to do, before the server's words; nothing is half done.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "batch/SharedVault.h"
#include "platform/MySqlConnection.h"
#include "support/TestCluster.h"
#include "support/TestConnection.h"
#include "support/TestDatabase.h"

namespace {

constexpr int kCutOff = 2;

std::string address(const TestServer& server) {
    return server.host + ":" + std::to_string(server.port);
}

class ClusterRefusalTest : public SharedVaultTest {
protected:
    ClusterRefusalTest() { db.exec("SET SESSION wsrep_sync_wait=1"); }

    void TearDown() override {
        db.exec("SET GLOBAL wsrep_max_ws_rows=DEFAULT");
        db.exec("SET GLOBAL wsrep_max_ws_size=DEFAULT");
        if (cutOff_) {
            isolate(false);
        }
    }

    std::string nodeConnectionString(int node, const std::string& extra = {}) const {
        const TestServer server = TestCluster::node(node);
        return "Provider=MySQL\r\nData Source=" + server.host + "\r\nInitial Catalog=" + db.name() +
               "\r\nUser ID=" + server.user + "\r\nPassword=" + server.password +
               "\r\nPort=" + std::to_string(server.port) + "\r\n" + extra;
    }

    // Cuts node 2 off from the others (or lets it back), and waits until it
    // knows: not ready while cut off; back, a synced member of three.
    void isolate(bool cutOff) {
        MySqlConnection node;
        useTestServer(node, "", TestCluster::node(kCutOff));
        ASSERT_TRUE(node.open()) << node.lastError();
        // Its status is read without waiting for the cluster it left.
        ASSERT_TRUE(node.run("SET SESSION wsrep_sync_wait=0")) << node.lastError();
        ASSERT_TRUE(node.run(std::string("SET GLOBAL wsrep_provider_options='gmcast.isolate=") +
                             (cutOff ? "1'" : "0'")))
            << node.lastError();
        cutOff_ = cutOff;
        std::string ready;
        std::string size;
        for (int i = 0; i < 300; ++i) {
            ASSERT_TRUE(node.showValue("SHOW GLOBAL STATUS LIKE 'wsrep_ready'", ready));
            ASSERT_TRUE(node.showValue("SHOW GLOBAL STATUS LIKE 'wsrep_cluster_size'", size));
            if (cutOff ? ready == "OFF" : ready == "ON" && size == "3") {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        FAIL() << "node 2 did not " << (cutOff ? "leave" : "rejoin") << " the cluster";
    }

    std::string pockets() {
        return db.scalar(std::string("SELECT GROUP_CONCAT(T1 ORDER BY Num_Effetto) FROM ") +
                         kDocTable);
    }

    bool cutOff_ = false;
};

// Node 2 cut off: with the others as failover servers the connect step
// passes it over; named alone, it is refused with what to do.
TEST_F(ClusterRefusalTest, ANodeCutOffFromTheClusterIsPassedOverOrExplained) {
    insertDays(4);
    isolate(true);

    pointFirstAt(nodeConnectionString(
        kCutOff, "Failover Servers=" + address(TestCluster::node(3)) + "\r\n"));
    const Run passedOver = runOne(first_, range(1, 2));
    EXPECT_EQ(passedOver.status, 0) << passedOver.err;
    EXPECT_NE(passedOver.out.find("Server del database: " + address(TestCluster::node(3))),
              std::string::npos)
        << passedOver.out;

    pointFirstAt(nodeConnectionString(kCutOff));
    const Run alone = runOne(first_, range(3, 4));
    EXPECT_EQ(alone.status, 1);
    // UTF-8 output: matched on its plain letters.
    EXPECT_NE(alone.err.find("Il nodo del cluster non "), std::string::npos) << alone.err;
    EXPECT_NE(alone.err.find(" pronto (fuori dal componente primario o non ancora "
                             "sincronizzato)"),
              std::string::npos)
        << alone.err;
    expectBlocksAgree(1);
}

// A pocket assignment larger than the cluster's limit for one transaction
// (in rows, or in bytes: the latter is met by the statement itself, which
// the server reports as replication not supported): refused at once,
// explained, the pockets as they were.
TEST_F(ClusterRefusalTest, ATransactionOverTheClustersLimitIsExplainedAndUndone) {
    struct Case {
        const char* limit;
    };
    const Case cases[] = {{"wsrep_max_ws_rows=8"}, {"wsrep_max_ws_size=4096"}};
    insertDays(4);
    db.exec(std::string("UPDATE ") + kDocTable + " SET T1=9");
    pointFirstAt(nodeConnectionString(1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        db.exec(std::string("SET GLOBAL ") + c.limit);
        const Run run = runOne(first_, range(1, 4));
        db.exec("SET GLOBAL wsrep_max_ws_rows=DEFAULT");
        db.exec("SET GLOBAL wsrep_max_ws_size=DEFAULT");
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("Il cluster ha rifiutato la transazione"), std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("wsrep_max_ws_rows"), std::string::npos) << run.err;
        EXPECT_EQ(pockets(), "9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9");
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Orvax"), "0");
    }
    const Run within = runOne(first_, range(1, 4));
    EXPECT_EQ(within.status, 0) << within.err;
    expectBlocksAgree(1);
}

}  // namespace
