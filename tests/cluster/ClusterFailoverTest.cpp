// A node of the cluster killed (SIGKILL) in the middle of the operator's
// job, reached in the two ways a bank sets up: the connection string names
// the other nodes as failover servers, or its one address is the load
// balancer's in front of the cluster. The node dies while the pockets are
// assigned, while the documents are read, at the log's COMMIT, and (in the
// window) between two steps: the program reconnects by itself, says so
// once, and the job completes with its file, log row and stamps, exit 0.
//
// The program reaches node 2, or the balancer (which sends it to node 2),
// through a relay that lets the test kill node 2 at a chosen statement;
// the tests' own connection lives on node 1. Node 2 rejoins after each
// case, so each starts from a cluster of three.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "app/KroStepKeeper.h"
#include "batch/SharedVault.h"
#include "support/FaultRelay.h"
#include "support/TestCluster.h"
#include "support/TestDatabase.h"

namespace {

// The keeper's renewals come at any moment: never counted.
constexpr const char* kRenewal = "SET RenewedAt=UTC_TIMESTAMP(), Node";
constexpr int kKilled = 2;

enum class Route { kFailoverServers, kBalancer };

std::string address(const TestServer& server) {
    return server.host + ":" + std::to_string(server.port);
}

class ClusterFailoverTest : public SharedVaultTest {
protected:
    ClusterFailoverTest() {
        // The checks read what other nodes committed a moment ago.
        db.exec("SET SESSION wsrep_sync_wait=1");
    }

    void TearDown() override {
        if (relay_) {
            relay_->onStatement(nullptr);
        }
        view.onStatus = nullptr;
        bringBackTheKilledNode();
    }

    // The first workstation reaches the cluster by the route, through a
    // fresh relay.
    void reachBy(Route route) {
        if (route == Route::kBalancer) {
            TestCluster::waitUntilBalancerReaches(kKilled);
        }
        const TestServer target =
            route == Route::kBalancer ? TestCluster::balancer() : TestCluster::node(kKilled);
        relay_ = std::make_unique<FaultRelay>(target.host, target.port);
        ASSERT_TRUE(relay_->start());
        relay_->ignore(kRenewal);
        std::string connectionString = db.connectionStringThrough(relay_->port());
        if (route == Route::kFailoverServers) {
            connectionString += "Failover Servers=" + address(TestCluster::node(3)) + "\r\n";
        }
        pointFirstAt(connectionString);
        route_ = route;
    }

    void killTheNode() {
        TestCluster::kill(kKilled);
        killed_ = true;
    }

    void bringBackTheKilledNode() {
        if (killed_) {
            TestCluster::restart(kKilled);
            killed_ = false;
        }
    }

    std::string relayed() const { return "127.0.0.1:" + std::to_string(relay_->port()); }

    // The monitor's line for the reconnection, as far as it is plain
    // letters (the program writes UTF-8).
    std::vector<std::string> reconnectionTold() const {
        if (route_ == Route::kBalancer) {
            return {"(W) La connessione al server " + relayed() + " si ",
                    "interrotta: mi sono ricollegato e il lavoro prosegue"};
        }
        return {"(W) Il server " + relayed() + " non risponde pi",
                "il lavoro prosegue sul server " + address(TestCluster::node(3))};
    }

    void expectReconnectionTold(const std::string& out) const {
        for (const std::string& part : reconnectionTold()) {
            EXPECT_NE(out.find(part), std::string::npos) << part << "\n" << out;
        }
    }

    // Kills node 2 when the statement goes by; at the log's COMMIT, once
    // the cluster has the block (node 1 sees it) and before the program
    // learns it, so that the outcome is the program's to find out.
    void killAt(const std::string& statement, int blocksOnceCommitted) {
        const bool atTheLogCommit = statement == "COMMIT";
        loggedSeen_ = false;
        relay_->onStatement(
            [this, statement, atTheLogCommit, blocksOnceCommitted](int, const std::string& text) {
                if (killed_) {
                    return;
                }
                if (atTheLogCommit && text.find("SET Logged=1") != std::string::npos) {
                    loggedSeen_ = true;
                    relay_->arm(FaultRelay::Fault::kDropReply, "COMMIT");
                    return;
                }
                if (text.find(statement) == std::string::npos || (atTheLogCommit && !loggedSeen_)) {
                    return;
                }
                if (atTheLogCommit) {
                    waitForBlocks(blocksOnceCommitted);
                }
                killTheNode();
            });
    }

    void waitForBlocks(int blocks) {
        for (int i = 0; i < 300; ++i) {
            if (db.scalar("SELECT COUNT(*) FROM Orvax") == std::to_string(blocks)) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ADD_FAILURE() << "the cluster never had block " << blocks;
    }

    // For each place of the job in turn, a range of its own: node 2 killed
    // there, the batch run completes, node 2 rejoins.
    void killMidJobAtEachPlace(Route route) {
        struct Place {
            const char* name;
            const char* statement;
        };
        const Place places[] = {
            {"the pockets being assigned", "SET doc.T1=pocket.Pocket"},
            {"the documents being read", "ORDER BY Condizione"},
            {"the log's COMMIT", "COMMIT"},
        };
        insertDays(2 * 3);
        int block = 0;
        for (const Place& place : places) {
            SCOPED_TRACE(place.name);
            reachBy(route);
            ++block;
            killAt(place.statement, block);
            const Run run = runOne(first_, range(2 * block - 1, 2 * block));
            EXPECT_TRUE(killed_);
            EXPECT_EQ(run.status, 0) << run.err;
            expectReconnectionTold(run.out);
            if (std::string(place.statement) == "COMMIT") {
                EXPECT_NE(run.out.find("Il blocco " + std::to_string(block) +
                                       " risulta registrato: il file va al suo posto"),
                          std::string::npos)
                    << run.out;
            }
            expectBlocksAgree(static_cast<size_t>(block));
            relay_->onStatement(nullptr);
            bringBackTheKilledNode();
            if (HasFailure()) {
                break;
            }
        }
    }

    std::unique_ptr<FaultRelay> relay_;
    Route route_ = Route::kFailoverServers;
    std::atomic<bool> killed_{false};
    std::atomic<bool> loggedSeen_{false};  // the relay's thread's (its callback is copied)
};

TEST_F(ClusterFailoverTest, WithFailoverServersANodeKilledMidJobIsNotTheEndOfTheJob) {
    killMidJobAtEachPlace(Route::kFailoverServers);
}

TEST_F(ClusterFailoverTest, BehindTheBalancerANodeKilledMidJobIsNotTheEndOfTheJob) {
    killMidJobAtEachPlace(Route::kBalancer);
}

// In the window: the node dies after the pockets, while the operator looks
// at the verification; the writing step reconnects by itself, nothing is
// shown in a box, and the block is whole.
TEST_F(ClusterFailoverTest, ANodeKilledBetweenTwoStepsInTheWindowIsNotTheEndOfTheJob) {
    insertDays(2 * 2);
    int block = 0;
    for (const Route route : {Route::kFailoverServers, Route::kBalancer}) {
        SCOPED_TRACE(route == Route::kBalancer ? "behind the balancer" : "failover servers");
        reachBy(route);
        ++block;
        view = RecordingView();
        connect();
        const std::u16string from = text::toWide(date(2 * block - 1, "GG/MM/AAAA"));
        const std::u16string to = text::toWide(date(2 * block, "GG/MM/AAAA"));
        TfrmOutput& c = readyToWrite(from, to);
        killTheNode();
        c.act06UnloadExecute();
        EXPECT_EQ(view.messageTexts(), Texts{});
        EXPECT_EQ(c.stepKeeper()->current(), 6);
        std::string monitor;
        for (const auto& line : view.monitorLines) {
            monitor += narrow(line) + "\n";
        }
        // The window's lines are in the suite's code page: the parts are plain letters.
        for (const std::string& part : reconnectionTold()) {
            EXPECT_NE(monitor.find(part), std::string::npos) << part << "\n" << monitor;
        }
        controller.reset();
        expectBlocksAgree(static_cast<size_t>(block));
        bringBackTheKilledNode();
        if (HasFailure()) {
            break;
        }
    }
}

}  // namespace
