// Two workstations connecting to a new vault at the same moment both make
// sure the extraction log and the claims' tables exist: both succeed, with
// nothing shown, one log made, and nothing of it dropped.
#include <gtest/gtest.h>

#include "app/VaultTables.h"
#include "core/KroDate.h"
#include "db/KroMy_DBUtils.h"
#include "db/KroQueryBase.h"
#include "platform/MySqlDataSet.h"
#include "platform/MySqlField.h"
#include "support/BarrierStart.h"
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
    // The RENAME TABLE statements its own connection sent, refused ones
    // included (the server counts a statement before it runs it).
    int renames() {
        EXPECT_TRUE(gateway.run("SHOW SESSION STATUS LIKE 'Com_rename_table'", KroQueryBase::kOpen,
                                true, -1, false));
        return static_cast<int>(gateway.utilityDataSet()->fieldByName("Value").asInteger());
    }

    RecordingView view;
    KroMy_DBUtils gateway{view, 5, 0};
};

// Rounds go on until both workstations renamed a log of their own onto
// Orvax in one round, within a bound: the second rename is then the one
// refused, and its workstation went on with the log of the first. A race
// that never happened proves nothing.
TEST(VaultTablesRaceTest, TwoWorkstationsMakingTheLogAtOnceBothGoOn) {
    constexpr int kLeastRounds = 5;
    constexpr int kMostRounds = 60;
    TestDatabase db;
    TempDir dir;
    db.exec(documentTableStatement("DOC"));
    dir.write("Orvax.TBL", extractionLogLayout());
    Workstation first(db, dir, "FIRST");
    Workstation second(db, dir, "SECOND");
    int lostRenames = 0;
    int round = 0;
    for (; round < kMostRounds && (round < kLeastRounds || lostRenames == 0); ++round) {
        db.exec("DROP TABLE IF EXISTS Orvax");
        const int renamesBefore = first.renames() + second.renames();
        bool firstOk = false;
        bool secondOk = false;
        startTogether([&] { firstOk = first.open(dir.path()); },
                      [&] { secondOk = second.open(dir.path()); });
        lostRenames += first.renames() + second.renames() - renamesBefore == 2 ? 1 : 0;
        EXPECT_TRUE(firstOk && secondOk) << "round " << round;
        EXPECT_EQ(first.view.messageTexts(), std::vector<std::string>{}) << "round " << round;
        EXPECT_EQ(second.view.messageTexts(), std::vector<std::string>{}) << "round " << round;
        // A row the first logs at once is not lost to the second's making.
        db.exec("INSERT INTO Orvax (Progr) VALUES (1)");
        EXPECT_TRUE(second.open(dir.path()));
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Orvax"), "1");
    }
    EXPECT_GT(lostRenames, 0) << "no rename was ever refused in " << round << " rounds";
    // The refused one's own table went too.
    EXPECT_EQ(db.scalar("SELECT GROUP_CONCAT(TABLE_NAME ORDER BY TABLE_NAME) FROM "
                        "information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()"),
              "doc,orvax,orvaxclaims,orvaxturn");
}

}  // namespace
