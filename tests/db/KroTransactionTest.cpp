// A unit of statements run again after a conflict, and only then: the
// conflicts are signalled by a procedure with the server's own error numbers
// (1213, 1205), counted in a table that a rollback does not undo.
#include "db/KroTransaction.h"

#include <gtest/gtest.h>

#include "GatewayFixture.h"

namespace {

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
        {1213, KroTransaction::kAttempts, false, KroTransaction::kAttempts},
        {1146, 1, false, 1},  // not a conflict: never run again
    };
    for (const Case& c : cases) {
        db.exec("DROP PROCEDURE IF EXISTS conflict");
        db.exec("DELETE FROM kept");
        db.exec("UPDATE calls SET Calls = 0");
        conflictFirst(c.failures, c.error);
        KroTransaction unit(gateway);
        EXPECT_EQ(runUnit(unit), c.committed) << c.error;
        EXPECT_EQ(unit.attempts(), c.attempts) << c.error;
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
