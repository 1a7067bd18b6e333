// A unit of statements run again after a conflict, and only then: the
// conflicts are signalled by a procedure with the server's own error numbers
// (1213, 1205), counted in a table that a rollback does not undo, or come
// from a real deadlock with another connection. The attempts are counted by
// the pauses between them.
#include "db/KroTransaction.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "GatewayFixture.h"
#include "support/PauseCountingEnv.h"
#include "support/RowLock.h"

namespace {

// The attempts a unit makes before it gives up, written here rather than
// read from the code under test.
constexpr int kAttempts = 6;

class KroTransactionTest : public GatewayTest {
protected:
    void SetUp() override {
        db.exec("CREATE TABLE kept (Id INT PRIMARY KEY)");
        db.exec("CREATE TABLE calls (Calls INT) ENGINE=Aria");
        db.exec("INSERT INTO calls VALUES (0)");
        connect();
    }

    // A procedure that fails with the error the first `failures` times.
    void conflictFirst(int failures, int error) {
        db.exec(
            "CREATE PROCEDURE conflict() BEGIN UPDATE calls SET Calls = Calls + 1; IF (SELECT "
            "Calls FROM calls) <= " +
            std::to_string(failures) + " THEN SIGNAL SQLSTATE '40001' SET MYSQL_ERRNO = " +
            std::to_string(error) + ", MESSAGE_TEXT = 'in conflitto'; END IF; END");
    }

    bool runUnit(KroTransaction& unit) {
        return unit.run([](KroTransaction& tx) {
            return tx.execute("INSERT INTO kept VALUES (1)") && tx.execute("CALL conflict()");
        });
    }

    PauseCountingEnv env;
};

TEST_F(KroTransactionTest, AConflictRunsTheWholeUnitAgain) {
    struct Case {
        int error;
        int failures;
        bool committed;
        int attempts;
    };
    const Case cases[] = {
        {1213, 2, true, 3},
        {1205, 1, true, 2},
        {1213, kAttempts, false, kAttempts},
        {1146, 1, false, 1},  // not a conflict: never run again
    };
    for (const Case& c : cases) {
        db.exec("DROP PROCEDURE IF EXISTS conflict");
        db.exec("DELETE FROM kept");
        db.exec("UPDATE calls SET Calls = 0");
        conflictFirst(c.failures, c.error);
        env.pauses.clear();
        KroTransaction unit(gateway, &env);
        EXPECT_EQ(runUnit(unit), c.committed) << c.error;
        EXPECT_EQ(unit.attempts(), c.attempts) << c.error;
        EXPECT_EQ(env.pauses.size(), static_cast<size_t>(c.attempts - 1)) << c.error;
        EXPECT_EQ(unit.failed(), !c.committed) << c.error;
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM kept"), c.committed ? "1" : "0") << c.error;
        if (!c.committed) {
            EXPECT_EQ(unit.errorCode(), static_cast<unsigned>(c.error));
            EXPECT_EQ(unit.errorText(), "in conflitto");
        }
        EXPECT_FALSE(gateway.inTransaction());
    }
    EXPECT_EQ(box.shown.size(), 2u);  // each failure for good, as the gateway shows its own
}

TEST_F(KroTransactionTest, ABodyThatDeclinesIsRolledBackWithoutAnError) {
    KroTransaction unit(gateway);
    EXPECT_FALSE(unit.run([](KroTransaction& tx) {
        return tx.execute("INSERT INTO kept VALUES (1)") && tx.rowsAffected() == 2;
    }));
    EXPECT_FALSE(unit.failed());
    EXPECT_EQ(unit.attempts(), 1);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM kept"), "0");
    EXPECT_FALSE(gateway.inTransaction());
}

}  // namespace

// A real deadlock: the unit holds row 1 and asks for row 2, while another
// transaction holds row 2 and asks for row 1, whichever asks first. The
// server gives up the lighter of the two - the unit, as the other changed
// many rows - with 1213; the unit's attempt is undone and it runs again
// once the other has ended.
TEST_F(KroTransactionTest, ARealDeadlockRunsTheUnitAgainAfterTheOtherEnds) {
    db.exec("CREATE TABLE pair (Id INT PRIMARY KEY, Uses INT)");
    db.exec("INSERT INTO pair VALUES (1, 0), (2, 0)");
    db.exec("CREATE TABLE heavy (Id INT PRIMARY KEY, Uses INT)");
    db.exec("INSERT INTO heavy SELECT seq, 0 FROM seq_1_to_200");
    RowLock other(db.name());
    other.hold("UPDATE heavy SET Uses = Uses + 1");
    ASSERT_EQ(other.run("SELECT * FROM pair WHERE Id = 2 FOR UPDATE"), 0u);
    unsigned int otherError = 1;
    std::jthread waiting;
    env.onPause = [&](int) {
        waiting.join();  // the other got row 1 once the unit let it go
        other.release();
    };
    KroTransaction unit(gateway, &env);
    EXPECT_TRUE(unit.run([&](KroTransaction& tx) {
        if (!tx.execute("UPDATE pair SET Uses = Uses + 1 WHERE Id = 1")) {
            return false;
        }
        if (unit.attempts() == 1) {
            waiting = std::jthread(
                [&] { otherError = other.run("SELECT * FROM pair WHERE Id = 1 FOR UPDATE"); });
        }
        return tx.execute("UPDATE pair SET Uses = Uses + 1 WHERE Id = 2");
    })) << unit.errorText();
    if (waiting.joinable()) {
        waiting.join();
    }
    EXPECT_EQ(unit.attempts(), 2);
    EXPECT_EQ(env.pauses.size(), 1u);
    EXPECT_EQ(otherError, 0u);  // the other was not the one given up
    EXPECT_EQ(db.scalar("SELECT GROUP_CONCAT(Uses ORDER BY Id) FROM pair"), "1,1");
    EXPECT_EQ(db.scalar("SELECT SUM(Uses) FROM heavy"), "0");  // the other rolled back
    EXPECT_TRUE(box.shown.empty());
    EXPECT_FALSE(gateway.inTransaction());
}
