// The flow file, the log row and the stamps agree whatever fails: the batch
// program talks to the server through a relay that loses the answer of the
// log's COMMIT, cuts the connection, or lets the test kill the program right
// after a chosen statement; then the operator does what comes next (runs the
// next range, repeats the range cut short) and the folder and the tables are
// checked together.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "batch/SharedVault.h"
#include "support/FaultRelay.h"
#include "support/TestDatabase.h"

namespace {

using Fault = FaultRelay::Fault;

// The keeper's renewals come at any moment: never counted.
constexpr const char* kRenewal = "SET RenewedAt=UTC_TIMESTAMP(), Node";
constexpr const char* kLogged = "SET Logged=1";

class VaultConnectionAgreementTest : public SharedVaultTest {
protected:
    VaultConnectionAgreementTest() {
        EXPECT_TRUE(relay.start());
        relay.ignore(kRenewal);
        pointFirstAt(db.connectionStringThrough(relay.port()));
    }

    // Arms the fault on the COMMIT of the log's transaction, the one after
    // the claim is marked logged.
    void armAtTheLogCommit(Fault fault, bool refuseAfterwards = false) {
        relay.onStatement([this, fault, refuseAfterwards](int, const std::string& text) {
            if (text.find(kLogged) != std::string::npos) {
                relay.arm(fault, "COMMIT");
                if (refuseAfterwards) {
                    relay.refuseNewConnections(true);
                }
            }
        });
    }

    std::vector<std::string> stagedFiles() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(jobFolder())) {
            if (entry.path().extension() == ".part") {
                names.push_back(entry.path().filename().string());
            }
        }
        return names;
    }

    FaultRelay relay{testServer().host, testServer().port};
};

// The COMMIT reached the server, its answer never came back: the program
// connects again, finds its block logged, puts the file in place.
TEST_F(VaultConnectionAgreementTest, ALostAnswerOfTheLogCommitIsFoundOutAndTheFilePlaced) {
    insertDays(2);
    armAtTheLogCommit(Fault::kDropReply);
    const Run run = runOne(first_, range(1, 2));
    EXPECT_TRUE(relay.fired());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Il blocco 1 risulta registrato: il file va al suo posto"),
              std::string::npos)
        << run.out;
    expectBlocksAgree(1);
}

// The COMMIT never reached the server: nothing is logged, the file is
// removed, and repeating the range makes the block once.
TEST_F(VaultConnectionAgreementTest, ACommitThatNeverArrivedLeavesNothingAndTheRunAgainWorks) {
    insertDays(2);
    armAtTheLogCommit(Fault::kCutBeforeForward);
    const Run run = runOne(first_, range(1, 2));
    EXPECT_TRUE(relay.fired());
    EXPECT_EQ(run.status, 1);
    // The program's output is UTF-8: its texts are matched on their plain letters.
    EXPECT_NE(run.err.find("stato registrato e il file di scarico non"), std::string::npos)
        << run.err;
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Orvax"), "0");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM " + std::string(kDocTable) +
                        " WHERE Lotto_Pres IS NOT NULL AND Lotto_Pres <> 0"),
              "0");
    EXPECT_TRUE(stagedFiles().empty());
    relay.onStatement(nullptr);
    const Run again = runOne(first_, range(1, 2));
    EXPECT_EQ(again.status, 0) << again.err;
    expectBlocksAgree(1);
}

// No server answers after the answer was lost: the program does not guess.
// It keeps the staged file and says the outcome is not known yet; the next
// connection (the next range) finds the block logged and puts its file in place.
TEST_F(VaultConnectionAgreementTest,
       WithoutAServerTheOutcomeIsLeftOpenAndTheNextConnectionSettlesIt) {
    insertDays(4);
    armAtTheLogCommit(Fault::kDropReply, true);
    const Run run = runOne(first_, range(1, 2));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("ancora possibile sapere se il blocco 1"), std::string::npos) << run.err;
    EXPECT_EQ(stagedFiles().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(jobFolder() + "OrvaxBlocco_001.NST"));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Orvax"), "1");  // it was logged after all

    relay.onStatement(nullptr);
    relay.refuseNewConnections(false);
    const Run next = runOne(first_, range(3, 4));
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_NE(next.out.find("Il file del blocco 1"), std::string::npos) << next.out;
    expectBlocksAgree(2);
}

// The answers of the other COMMITs lost: the claim's and the pockets'. The
// step fails and says so; repeating the range completes the block once.
TEST_F(VaultConnectionAgreementTest, ALostAnswerOfTheClaimOrThePocketsCommitIsRepeatedSafely) {
    struct Case {
        const char* after;  // the statement after which the next COMMIT's answer is lost
    };
    const Case cases[] = {{"INSERT INTO OrvaxClaims"}, {"Update " /* the pockets cleared */}};
    insertDays(2 * 2);
    int day = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        bool armed = false;
        relay.onStatement([&](int, const std::string& text) {
            if (!armed && text.starts_with(c.after)) {
                armed = true;
                relay.arm(Fault::kDropReply, "COMMIT");
            }
        });
        const Run lost = runOne(first_, range(day, day + 1));
        EXPECT_TRUE(relay.fired());
        EXPECT_EQ(lost.status, 1) << lost.out;
        relay.onStatement(nullptr);
        const Run again = runOne(first_, range(day, day + 1));
        EXPECT_EQ(again.status, 0) << again.err;
        day += 2;
    }
    expectBlocksAgree(2);
}

// A date n days after 1 March 2024, as "AAAA-MM-GG" or "GG/MM/AAAA".
std::string dayAfter(int n, bool forSql) {
    using namespace std::chrono;
    const year_month_day ymd{sys_days{2024y / March / 1} + days{n}};
    char text[16];
    if (forSql) {
        std::snprintf(text, sizeof text, "%.4d-%.2u-%.2u", static_cast<int>(ymd.year()),
                      static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    } else {
        std::snprintf(text, sizeof text, "%.2u/%.2u/%.4d", static_cast<unsigned>(ymd.day()),
                      static_cast<unsigned>(ymd.month()), static_cast<int>(ymd.year()));
    }
    return text;
}

// The program killed right after each statement it sends during a whole
// job, in turn; after each crash the operator runs the next range, then the
// crashed range again cut short to its first day. In the end every logged
// block has its file with exactly its documents and stamps, one log row per
// range, no claim and no stray file.
TEST_F(VaultConnectionAgreementTest, ACrashAfterAnyStatementLeavesEveryBlockWithItsFile) {
    auto rangeOf = [](int first, int last) {
        return Range{dayAfter(first, false), dayAfter(last, false)};
    };
    // How many statements a whole job sends (its first run makes the tables).
    std::vector<Document> documents;
    auto addDays = [&](int first, int count) {
        for (int day = first; day < first + count; ++day) {
            for (int doc = 1; doc <= 2; ++doc) {
                documents.push_back(document(dayAfter(day, true), 10 + day, doc));
            }
        }
    };
    addDays(0, 1);
    insert(documents);
    ASSERT_EQ(runOne(first_, rangeOf(0, 0)).status, 0);
    const int before = relay.statements();
    documents.clear();
    addDays(1, 1);
    insert(documents);
    ASSERT_EQ(runOne(first_, rangeOf(1, 1)).status, 0);
    const int statements = relay.statements() - before;
    ASSERT_GT(statements, 10);

    documents.clear();
    const int firstDay = 2;
    addDays(firstDay, 3 * statements);
    insert(documents);
    size_t blocks = 2;
    for (int k = 1; k <= statements; ++k) {
        SCOPED_TRACE("killed after statement " + std::to_string(k));
        const int day = firstDay + 3 * (k - 1);
        std::atomic<pid_t> program{0};
        const int start = relay.statements();
        relay.onStatement([&](int index, const std::string&) {
            if (index - start != k) {
                return;
            }
            // The program may speak before its starter has learnt its pid.
            while (program.load() == 0) {
                std::this_thread::yield();
            }
            ::kill(program.load(), SIGKILL);
        });
        const Run crashed =
            runOne(first_, rangeOf(day, day + 1), [&](pid_t pid) { program = pid; });
        relay.onStatement(nullptr);
        EXPECT_EQ(crashed.status, -1) << crashed.out;
        const Run next = runOne(first_, rangeOf(day + 2, day + 2));
        EXPECT_EQ(next.status, 0) << next.err;
        const Run cutShort = runOne(first_, rangeOf(day, day));
        EXPECT_EQ(cutShort.status, 0) << cutShort.err;
        blocks += 2;
        if (HasFailure()) {
            break;
        }
    }
    expectBlocksAgree(blocks);
}

}  // namespace

namespace {

// A connection string whose first server is the relay and whose failover
// server is the test server itself, reached directly.
class VaultConnectionFailoverTest : public VaultConnectionAgreementTest {
protected:
    VaultConnectionFailoverTest() {
        pointFirstAt(db.connectionStringThrough(relay.port()) + "Failover Servers=" + direct() +
                     "\r\n");
    }

    std::string direct() const {
        return testServer().host + ":" + std::to_string(testServer().port);
    }
    std::string relayed() const { return testServer().host + ":" + std::to_string(relay.port()); }
};

// The first server goes in the middle of the job: inside a unit (the
// pockets), outside one (the verification's count), while the documents
// are read, and at the log's COMMIT. The program goes on on the failover
// server, says so once, and the job completes with its file, row and stamps.
TEST_F(VaultConnectionFailoverTest, ALostServerIsNotTheEndOfTheJob) {
    struct Case {
        const char* statement;
        Fault fault;
    };
    const Case cases[] = {
        {"Update ", Fault::kCutBeforeForward},                // the pockets' unit
        {"SELECT Count(*) as NAG", Fault::kCutAfterForward},  // a statement of its own
        {"ORDER BY Condizione", Fault::kCutAfterForward},     // the documents being read
        {"COMMIT", Fault::kDropReply},                        // the log's COMMIT (armed below)
    };
    insertDays(2 * 4);
    int day = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        if (std::string(c.statement) == "COMMIT") {
            armAtTheLogCommit(c.fault);
        } else {
            relay.onStatement(nullptr);
            relay.arm(c.fault, c.statement);
        }
        const Run run = runOne(first_, range(day, day + 1));
        EXPECT_TRUE(relay.fired());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("Server del database: " + relayed()), std::string::npos) << run.out;
        const std::string moved = "(W) Il server " + relayed() + " non risponde pi";  // UTF-8 after
        EXPECT_NE(run.out.find(moved), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("il lavoro prosegue sul server " + direct()), std::string::npos);
        day += 2;
    }
    expectBlocksAgree(4);
}

// The first server of the list does not answer at all (refused, or it
// closes every connection at once): the connect step goes on to the next.
TEST_F(VaultConnectionFailoverTest, AFirstServerThatDoesNotAnswerIsPassedOver) {
    insertDays(2);
    relay.refuseNewConnections(true);
    const Run run = runOne(first_, range(1, 2));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Server del database: " + direct()), std::string::npos) << run.out;
    expectBlocksAgree(1);
}

}  // namespace
