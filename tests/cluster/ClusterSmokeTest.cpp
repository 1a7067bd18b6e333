// The test cluster itself: what the cluster tests take for granted about it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <string>

#include "platform/MySqlConnection.h"
#include "platform/MySqlQuery.h"
#include "support/TestCluster.h"
#include "support/TestConnection.h"
#include "support/TestDatabase.h"

namespace {

class ClusterSmokeTest : public testing::Test {
protected:
    void SetUp() override {
        // Reads on node 1 wait for what the other nodes committed before.
        db.exec("SET SESSION wsrep_sync_wait = 1");
    }

    // Connects to the test's database on node N through the program's
    // MySQL layer, with the same causal reads.
    void open(MySqlConnection& connection, int node) {
        useTestServer(connection, "", TestCluster::node(node));
        ASSERT_TRUE(connection.open()) << connection.lastError();
        ASSERT_TRUE(connection.run("SET SESSION wsrep_sync_wait = 1")) << connection.lastError();
        ASSERT_TRUE(connection.setDatabase(db.name())) << connection.lastError();
    }

    static std::string scalar(MySqlConnection& connection, const std::string& sql) {
        MySqlQuery query(&connection);
        query.setSql(sql);
        if (!query.open()) {
            ADD_FAILURE() << sql << ": " << query.lastError();
            return "";
        }
        return query.eof() ? "" : query.field(0).asString();
    }

    // Waits until node 1 sees SIZE members (a killed node leaves the
    // cluster once the others stop waiting for it).
    void waitForClusterSize(const std::string& size) {
        for (int i = 0; i < 600 && db.scalar(kClusterSize) != size; ++i) {
            usleep(100 * 1000);
        }
        ASSERT_EQ(db.scalar(kClusterSize), size) << "members seen by node 1";
    }

    static constexpr const char* kClusterSize =
        "SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS "
        "WHERE VARIABLE_NAME = 'WSREP_CLUSTER_SIZE'";

    TestDatabase db;
};

}  // namespace

TEST_F(ClusterSmokeTest, WritesOfEachNodeReachTheOthers) {
    db.exec("CREATE TABLE doc (Id INT AUTO_INCREMENT PRIMARY KEY, Serial VARCHAR(10))");
    db.exec("INSERT INTO doc (Serial) VALUES ('A1'), ('A2')");
    MySqlConnection second;
    ASSERT_NO_FATAL_FAILURE(open(second, 2));
    EXPECT_EQ(scalar(second, "SELECT GROUP_CONCAT(Serial ORDER BY Id) FROM doc"), "A1,A2");

    ASSERT_TRUE(second.run("INSERT INTO doc (Serial) VALUES ('B1')")) << second.lastError();
    MySqlConnection third;
    ASSERT_NO_FATAL_FAILURE(open(third, 3));
    EXPECT_EQ(scalar(third, "SELECT GROUP_CONCAT(Serial ORDER BY Serial) FROM doc"), "A1,A2,B1");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM doc WHERE Serial = 'B1'"), "1");
}

// The condition the program must handle: on three nodes AUTO_INCREMENT
// values step by 3, from a different offset on each node, so consecutive
// rows do not get consecutive numbers.
TEST_F(ClusterSmokeTest, AutoIncrementStepsByTheClusterSize) {
    db.exec("CREATE TABLE doc (Id INT AUTO_INCREMENT PRIMARY KEY, Serial VARCHAR(10))");
    std::set<std::string> offsets;
    for (int node = 1; node <= TestCluster::kNodes; ++node) {
        MySqlConnection connection;
        ASSERT_NO_FATAL_FAILURE(open(connection, node));
        EXPECT_EQ(scalar(connection, "SELECT @@auto_increment_increment"), "3") << "node " << node;
        offsets.insert(scalar(connection, "SELECT @@auto_increment_offset"));
        ASSERT_TRUE(
            connection.run("INSERT INTO doc (Serial) VALUES ('N" + std::to_string(node) + "')"))
            << connection.lastError();
    }
    EXPECT_EQ(offsets, (std::set<std::string>{"1", "2", "3"}));

    db.exec("INSERT INTO doc (Serial) VALUES ('A'), ('B')");
    EXPECT_EQ(db.scalar("SELECT MAX(Id) - MIN(Id) FROM doc WHERE Serial IN ('A', 'B')"), "3");
    EXPECT_EQ(db.scalar("SELECT COUNT(DISTINCT Id % 3) FROM doc WHERE Serial LIKE 'N_'"), "3");
}

// A killed node leaves the others working; started again it rejoins on its
// port with what was committed while it was down.
TEST_F(ClusterSmokeTest, KilledNodeRejoinsWithWhatItMissed) {
    db.exec("CREATE TABLE doc (Serial VARCHAR(10))");
    const int port = TestCluster::node(3).port;
    ASSERT_NO_FATAL_FAILURE(TestCluster::kill(3));
    ASSERT_NO_FATAL_FAILURE(waitForClusterSize("2"));
    db.exec("INSERT INTO doc VALUES ('while-down')");

    ASSERT_NO_FATAL_FAILURE(TestCluster::restart(3));
    EXPECT_EQ(TestCluster::node(3).port, port);
    MySqlConnection third;
    ASSERT_NO_FATAL_FAILURE(open(third, 3));
    EXPECT_EQ(scalar(third, "SELECT GROUP_CONCAT(Serial) FROM doc"), "while-down");
    EXPECT_EQ(scalar(third, kClusterSize), "3");
    EXPECT_EQ(scalar(third, "SELECT @@auto_increment_increment"), "3");
}
