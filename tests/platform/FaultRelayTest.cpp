/*
 * Tests a relay that sits between a client connection and the test server, counts the statements
 * that pass through it, and can be armed to strike one of them. Each test points MySqlConnection
 * objects at the relay's port through throughRelay, arms the relay or tells it which texts to
 * ignore, and runs statements. It then compares what the relay counted (texts, statements and the
 * onStatement callback) with what the server holds. The FaultCase table covers dropped replies,
 * cuts before and after forwarding, and ignored statements. Further tests cover two connections
 * sharing the relay, a reply held until another thread releases it, and cutAll.
 */
#include "support/FaultRelay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/MySqlConnection.h"
#include "platform/MySqlStatement.h"
#include "support/TestConnection.h"
#include "support/TestDatabase.h"

namespace {

using Fault = FaultRelay::Fault;

constexpr unsigned int kServerLost = 2013;  // CR_SERVER_LOST
constexpr unsigned int kServerGone = 2006;  // CR_SERVER_GONE_ERROR

// Points the connection at the test server through the relay, in the clear.
void throughRelay(MySqlConnection& connection, const TestDatabase& db, const FaultRelay& relay) {
    // useTestServer sets the account and the database, and the next lines then override the host
    // and port so that every packet goes through the relay.
    useTestServer(connection, db.name());
    connection.setServer("127.0.0.1");
    connection.setPort(relay.port());
    // The relay reads statement texts off the wire, which it could not do if the link were
    // encrypted.
    connection.setTls(MySqlConnection::TlsMode::kDisabled, "", "", "");
    connection.setReadTimeout(60);  // a guard against a relay that never answers
}

// A statement the relay struck must fail with one of these two client codes. Any other error, such
// as a server refusal, makes the test fail.
bool lostConnection(const MySqlConnection& connection) {
    return connection.lastErrorCode() == kServerLost || connection.lastErrorCode() == kServerGone;
}

// The statements every FaultCase runs, in order. FaultCase::failsAt is an index into this vector,
// and FaultCase::counted lists texts taken from it.
const std::vector<std::string> kTransaction = {
    "START TRANSACTION",
    "INSERT INTO t VALUES (1)",
    "INSERT INTO t VALUES (2)",
    "COMMIT",
};

struct FaultCase {
    const char* name;
    Fault fault;
    // The text the fault matches. The cases show that matching ignores case ("commit", "Commit"
    // and "COMMIT" all strike COMMIT) and that a leading part such as "insert INTO t" is enough.
    const char* armed;
    // How many matching statements pass before the fault fires. For example, skip 1 on "insert
    // INTO t" lets the first insert through and strikes the second, at index 2.
    int skip;
    const char* ignored;       // nullptr: nothing ignored
    int failsAt;               // the statement of kTransaction that loses the connection; -1: none
    const char* rowsOnServer;  // nullptr: the server may or may not have finished
    // The texts the relay must have counted, in order. A struck statement is still counted, while
    // ignored statements are not.
    std::vector<std::string> counted;
};

}  // namespace

TEST(FaultRelay, StrikesTheChosenStatementOfATransaction) {
    const std::vector<std::string>& all = kTransaction;
    const std::vector<std::string> firstThree(all.begin(), all.begin() + 3);
    // Worked case "inserts ignored": "" with skip 1 matches any counted statement, and ignored
    // inserts do not count toward skip. START TRANSACTION therefore passes and COMMIT (index 3) is
    // cut, so no row exists. Where the commit is cut after forwarding, the row count is left
    // unchecked.
    const FaultCase cases[] = {
        {"no fault", Fault::kNone, "", 0, nullptr, -1, "2", all},
        {"commit's reply dropped", Fault::kDropReply, "commit", 0, nullptr, 3, "2", all},
        {"commit cut before the server", Fault::kCutBeforeForward, "Commit", 0, nullptr, 3, "0",
         all},
        {"commit cut after the server", Fault::kCutAfterForward, "COMMIT", 0, nullptr, 3, nullptr,
         all},
        {"second insert cut", Fault::kCutBeforeForward, "insert INTO t", 1, nullptr, 2, "0",
         firstThree},
        {"inserts ignored", Fault::kCutBeforeForward, "", 1, "into T", 3, "0", {all[0], all[3]}},
    };
    // Each case gets its own database, relay and connection, so a link cut in one case cannot
    // reach the next.
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestDatabase db;
        db.exec("CREATE TABLE t (id INT PRIMARY KEY) ENGINE=InnoDB");
        FaultRelay relay(testServer().host, testServer().port);
        ASSERT_TRUE(relay.start());
        MySqlConnection connection;
        throughRelay(connection, db, relay);
        ASSERT_TRUE(connection.open()) << connection.lastError();
        if (c.ignored != nullptr) {
            relay.ignore(c.ignored);
        }
        // The onStatement callback is guarded by a mutex, so told is written and later compared
        // under the same lock.
        std::mutex toldMutex;
        std::vector<std::pair<int, std::string>> told;
        relay.onStatement([&](int index, const std::string& text) {
            std::lock_guard<std::mutex> lock(toldMutex);
            told.emplace_back(index, text);
        });
        relay.arm(c.fault, c.armed, c.skip);

        int failedAt = -1;
        // The loop stops at the first failure, because the link is gone. This is why "second
        // insert cut" counts only the first three statements.
        for (size_t i = 0; i < kTransaction.size() && failedAt < 0; ++i) {
            if (!connection.run(kTransaction[i])) {
                failedAt = static_cast<int>(i);
                EXPECT_TRUE(lostConnection(connection))
                    << connection.lastErrorCode() << ' ' << connection.lastError();
            }
        }
        EXPECT_EQ(failedAt, c.failsAt);
        // The relay reports fired exactly when a statement failed, so the no-fault case expects
        // false.
        EXPECT_EQ(relay.fired(), c.failsAt >= 0);
        if (c.rowsOnServer != nullptr) {
            EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM t"), c.rowsOnServer);
        }
        EXPECT_EQ(relay.texts(), c.counted);
        EXPECT_EQ(relay.statements(), static_cast<int>(c.counted.size()));
        // The callback's indexes start at 1 and follow the counted order. For "inserts ignored"
        // that gives (1, START TRANSACTION) and (2, COMMIT).
        std::vector<std::pair<int, std::string>> expected;
        for (const std::string& text : c.counted) {
            expected.emplace_back(static_cast<int>(expected.size()) + 1, text);
        }
        std::lock_guard<std::mutex> lock(toldMutex);
        EXPECT_EQ(told, expected);
    }
}

// Both connections share one relay. Their statements are counted in the order they were sent, and
// a statement much longer than one read is counted as a single text.
TEST(FaultRelay, CountsTheStatementsOfAllConnectionsWholeAndInOrder) {
    TestDatabase db;
    FaultRelay relay(testServer().host, testServer().port);
    ASSERT_TRUE(relay.start());
    // The keepalive select on the second connection is left uncounted, which is why four texts are
    // expected for five statements run.
    relay.ignore("orvax_keepalive");
    MySqlConnection first;
    MySqlConnection second;
    throughRelay(first, db, relay);
    throughRelay(second, db, relay);
    ASSERT_TRUE(first.open()) << first.lastError();
    ASSERT_TRUE(second.open()) << second.lastError();

    // A statement far longer than one read of the relay, and its echo.
    const std::string longText(200000, 'x');
    const std::string longSelect = "SELECT '" + longText + '\'';
    MySqlResult echoed;
    MySqlResult prepared;
    EXPECT_TRUE(first.run("SELECT 1"));
    EXPECT_TRUE(second.run("SELECT 'orvax_keepalive'"));
    // The prepared statement is expected to appear twice: as its text with ":v" turned into "?",
    // and then as a separate "<execute>" entry.
    EXPECT_TRUE(MySqlStatement("SELECT :v").run(second, {MySqlValue("7")}, prepared))
        << second.lastError();
    EXPECT_TRUE(MySqlStatement(longSelect).run(first, {}, echoed)) << first.lastError();

    std::vector<std::string> texts = relay.texts();
    ASSERT_EQ(texts.size(), 4u);
    // EXPECT_TRUE with == is used instead of EXPECT_EQ so that a failure prints only the size and
    // not 200000 characters.
    EXPECT_TRUE(texts.back() == longSelect) << texts.back().size() << " characters";
    texts.pop_back();
    EXPECT_EQ(texts, (std::vector<std::string>{"SELECT 1", "SELECT ?", "<execute>"}));
    ASSERT_EQ(prepared.rows.size(), 1u);
    EXPECT_EQ(prepared.rows[0][0], MySqlValue("7"));
    ASSERT_EQ(echoed.rows.size(), 1u);
    EXPECT_EQ(echoed.rows[0][0], MySqlValue(longText));
    EXPECT_FALSE(relay.fired());
}

TEST(FaultRelay, AHeldReplyReachesTheClientOnlyAfterRelease) {
    TestDatabase db;
    db.exec("CREATE TABLE t (id INT PRIMARY KEY) ENGINE=InnoDB");
    FaultRelay relay(testServer().host, testServer().port);
    ASSERT_TRUE(relay.start());
    MySqlConnection connection;
    throughRelay(connection, db, relay);
    ASSERT_TRUE(connection.open()) << connection.lastError();
    // A held reply is one the server has already sent but that the relay keeps from the client
    // until release() is called.
    relay.arm(Fault::kHoldReply, "insert");

    std::atomic<bool> releasing{false};
    bool inserted = false;
    bool answeredAfterRelease = false;
    // run blocks until the held reply arrives, so it runs on its own thread while the main thread
    // inspects the server and then releases the reply.
    std::thread client([&] {
        inserted = connection.run("INSERT INTO t VALUES (1)");
        answeredAfterRelease = releasing.load();
    });
    // Fired: the server's reply is at the relay, so the row is committed.
    const bool held = relay.waitUntilFired(30);
    // The count comes from db's own connection, so it shows the server finished the insert while
    // the client was still waiting.
    const std::string rowsWhileHeld = db.scalar("SELECT COUNT(*) FROM t");
    // releasing is set before release(). The client can therefore see true only if its reply came
    // after release was called.
    releasing = true;
    relay.release();
    // The join comes before reading inserted and answeredAfterRelease, which makes the plain bools
    // safe to read.
    client.join();

    EXPECT_TRUE(held);
    EXPECT_EQ(rowsWhileHeld, "1");
    EXPECT_TRUE(inserted) << connection.lastError();
    EXPECT_TRUE(answeredAfterRelease);
    // The connection goes on as before.
    EXPECT_TRUE(connection.run("INSERT INTO t VALUES (2)")) << connection.lastError();
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM t"), "2");
}

TEST(FaultRelay, CutAllClosesEveryConnectionAndKeepsListening) {
    TestDatabase db;
    FaultRelay relay(testServer().host, testServer().port);
    ASSERT_TRUE(relay.start());
    MySqlConnection connections[2];
    for (MySqlConnection& connection : connections) {
        throughRelay(connection, db, relay);
        ASSERT_TRUE(connection.open()) << connection.lastError();
    }
    // Every open link through the relay is closed at once, so each connection's next statement
    // must fail with a lost-connection code.
    relay.cutAll();
    for (MySqlConnection& connection : connections) {
        EXPECT_FALSE(connection.run("SELECT 1"));
        EXPECT_TRUE(lostConnection(connection))
            << connection.lastErrorCode() << ' ' << connection.lastError();
    }
    // Reopening through the same port must work, which shows the relay is still accepting
    // connections after cutAll.
    ASSERT_TRUE(connections[0].open()) << connections[0].lastError();
    EXPECT_TRUE(connections[0].run("SELECT 1")) << connections[0].lastError();
}
