// A write on another node that conflicts with one of the program's units
// while it is about to commit: the claim, the pockets, the log. Galera
// reports such a conflict at the COMMIT (the unit was aborted by the
// other node's write, or fails certification): the unit runs again from
// its start and the job completes, told nothing but a normal run. The
// node's own counters show that the conflict happened.
#include <gtest/gtest.h>

#include <atomic>

#include "batch/SharedVault.h"
#include "platform/MySqlConnection.h"
#include "support/FaultRelay.h"
#include "support/TestCluster.h"
#include "support/TestConnection.h"
#include "support/TestDatabase.h"

namespace {

constexpr const char* kRenewal = "SET RenewedAt=UTC_TIMESTAMP(), Node";
// The turn every decision on block numbers takes, taken on node 2 (the
// row may not be there before the first claim).
constexpr const char* kTurn =
    "INSERT INTO OrvaxTurn (Id, Turns) VALUES (1, 1) ON DUPLICATE KEY UPDATE Turns = Turns + 1";

class ClusterConflictTest : public SharedVaultTest {
protected:
    ClusterConflictTest() {
        db.exec("SET SESSION wsrep_sync_wait=1");
        EXPECT_TRUE(relay.start());
        relay.ignore(kRenewal);
        pointFirstAt(db.connectionStringThrough(relay.port()));
        useTestServer(otherNode, db.name(), TestCluster::node(2));
        EXPECT_TRUE(otherNode.open()) << otherNode.lastError();
    }

    void TearDown() override { relay.onStatement(nullptr); }

    // Conflicts aborted or refused on node 1, where the program works.
    long conflicts() {
        long total = 0;
        for (const auto& row : db.rows("SHOW GLOBAL STATUS WHERE Variable_name IN "
                                       "('wsrep_local_bf_aborts', 'wsrep_local_cert_failures')")) {
            total += std::stol(row[1].value_or("0"));
        }
        return total;
    }

    int seen(const std::string& statement) const {
        int count = 0;
        for (const std::string& text : relay.texts()) {
            count += text.find(statement) != std::string::npos;
        }
        return count;
    }

    FaultRelay relay{testServer().host, testServer().port};
    MySqlConnection otherNode;  // node 2
};

TEST_F(ClusterConflictTest, AUnitInConflictAtItsCommitRunsAgainAndTheJobCompletes) {
    struct Case {
        const char* unit;
        const char* last;   // the unit's last statement before its COMMIT
        const char* write;  // on node 2, on a row the unit has written
    };
    const Case cases[] = {
        {"the claim", "INSERT INTO OrvaxClaims", kTurn},
        {"the pockets", "AS Held FROM OrvaxClaims", nullptr},
        {"the log", "SET Logged=1", kTurn},
    };
    insertDays(2 * 3);
    int block = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        ++block;
        const Range dates = range(2 * block - 1, 2 * block);
        // The pockets' write: the range's first document, which the unit
        // has just given its pocket.
        const std::string write = c.write != nullptr
                                      ? std::string(c.write)
                                      : "UPDATE " + std::string(kDocTable) +
                                            " SET T1 = 77 WHERE Data_Carico = '" +
                                            date(2 * block - 1, "AAAA-MM-GG") + "' LIMIT 1";
        std::atomic<bool> written{false};
        relay.onStatement([&](int, const std::string& text) {
            if (!written && text.find(c.last) != std::string::npos) {
                written = true;
                EXPECT_TRUE(otherNode.run(write)) << otherNode.lastError();
            }
        });
        const int before = seen(c.last);
        const long conflictsBefore = conflicts();
        const Run run = runOne(first_, dates);
        relay.onStatement(nullptr);
        EXPECT_TRUE(written);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_GT(conflicts(), conflictsBefore);
        // Ran once, was aborted, ran again (the pockets' check also runs
        // at the writing step).
        EXPECT_EQ(seen(c.last) - before, std::string(c.unit) == "the pockets" ? 3 : 2);
        // The other node's pocket was overwritten by the unit run again.
        EXPECT_EQ(
            db.scalar("SELECT GROUP_CONCAT(T1 ORDER BY Num_Effetto) FROM " +
                      std::string(kDocTable) + " WHERE Lotto_Pres = " + std::to_string(block)),
            "2,2,3,3,4,4,5,5,6,6,7,7");
        expectBlocksAgree(static_cast<size_t>(block));
        if (HasFailure()) {
            break;
        }
    }
}

}  // namespace
