// Two workstations connecting to a new vault at the same moment both make
// sure the extraction log and the claims' tables exist: both succeed, with
// nothing shown, one log made, and nothing of it dropped.
#include <gtest/gtest.h>

#include <barrier>
#include <memory>
#include <thread>

#include "app/VaultTables.h"
#include "core/KroDate.h"
#include "db/KroMy_DBUtils.h"
#include "support/DocumentTable.h"
#include "support/RecordingView.h"
#include "support/SuiteRecords.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

namespace {

struct Workstation {
    Workstation(const TestDatabase& db, const TempDir& dir, const std::string& name) {
        EXPECT_TRUE(gateway.loadConnectionString(dir.write(name + ".CNS", db.connectionString())));
        EXPECT_NO_THROW(gateway.connect(true));
    }
    bool open(const std::string& patterns) {
        return VaultTables(gateway, view).open("DOC", patterns);
    }

    RecordingView view;
    KroMy_DBUtils gateway{view, 5, 0};
};

TEST(VaultTablesRaceTest, TwoWorkstationsMakingTheLogAtOnceBothGoOn) {
    TestDatabase db;
    TempDir dir;
    db.exec(documentTableStatement("DOC"));
    dir.write("Orvax.TBL", extractionLogLayout());
    Workstation first(db, dir, "FIRST");
    Workstation second(db, dir, "SECOND");
    for (int round = 0; round < 5; ++round) {
        db.exec("DROP TABLE IF EXISTS Orvax");
        bool firstOk = false;
        bool secondOk = false;
        std::barrier start(2);
        std::thread other([&] {
            start.arrive_and_wait();
            secondOk = second.open(dir.path());
        });
        start.arrive_and_wait();
        firstOk = first.open(dir.path());
        other.join();
        EXPECT_TRUE(firstOk && secondOk) << "round " << round;
        EXPECT_EQ(first.view.messageTexts(), std::vector<std::string>{}) << "round " << round;
        EXPECT_EQ(second.view.messageTexts(), std::vector<std::string>{}) << "round " << round;
        // A row the first logs at once is not lost to the second's making.
        db.exec("INSERT INTO Orvax (Progr) VALUES (1)");
        EXPECT_TRUE(second.open(dir.path()));
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Orvax"), "1");
    }
    EXPECT_EQ(db.scalar("SELECT GROUP_CONCAT(TABLE_NAME ORDER BY TABLE_NAME) FROM "
                        "information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()"),
              "doc,orvax,orvaxclaims,orvaxturn");
}

}  // namespace
