// Two workstations on one vault: two ExportOrvaxBatch processes, each with
// a suite home of its own (its station, its connection string) and the same
// work folder, started at the same moment again and again on one job. What
// must hold whatever the timing: every block has one number, and its flow
// file, its log row and the batch stamped on its documents agree.
#include <gtest/gtest.h>

#include "batch/SharedVault.h"

namespace {

class VaultConnectionSharedTest : public SharedVaultTest {};

TEST_F(VaultConnectionSharedTest, TwoWorkstationsExtractingAtOnceNeverShareABlock) {
    extractDisjointRangesTogether(first_, second_);
}

TEST_F(VaultConnectionSharedTest, TwoWorkstationsOnTheSameDatesNeverMakeTwoBlocks) {
    extractTheSameRangeTogether(first_, second_);
}

// Two processes from one suite home: one workstation name, two programs.
TEST_F(VaultConnectionSharedTest, TwoProcessesOfOneSuiteHomeNeverShareABlock) {
    extractDisjointRangesTogether(first_, firstAgain_);
}

TEST_F(VaultConnectionSharedTest, TwoProcessesOfOneSuiteHomeOnTheSameDatesNeverMakeTwoBlocks) {
    extractTheSameRangeTogether(first_, firstAgain_);
}

// Another workstation's claim on the dates: refused, told which workstation
// and which dates, the pockets untouched; once the claim lapses, the range
// can be extracted.
TEST_F(VaultConnectionSharedTest, ARangeClaimedElsewhereIsRefusedUntilTheClaimLapses) {
    insertDays(4);
    ASSERT_EQ(runOne(first_, range(1, 1)).status, 0);  // the tables exist from here on
    db.exec("UPDATE " + std::string(kDocTable) +
            " SET T1=7, T2=7, T3=7, T4=7 WHERE Data_Carico > '2024-03-01'");
    // The claim of a program alive on this server: the test's own connection keeps it.
    db.exec(
        "INSERT INTO OrvaxClaims (Progr, DocTable, TC, DataCaricoIn, DataCaricoFin, Workstation, "
        "ClaimedAt, RenewedAt, Claimant, Node, Session, Account) VALUES (2, "
        "'EFFETTI01_CA_240531_GUI_DOC', 'CA', '2024-03-02', '2024-03-03', 'XYZ09 (altro-pc)', "
        "UTC_TIMESTAMP(), UTC_TIMESTAMP(), 'abcdef0123456789', CONCAT(@@hostname, ':', @@port), "
        "CONNECTION_ID(), SUBSTRING_INDEX(CURRENT_USER(), '@', 1))");
    const Run refused = runOne(second_, range(3, 4));
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("[Errore!] La postazione XYZ09 (altro-pc) sta estraendo il blocco "
                               "2, date di carico dal 02/03/2024 al 03/03/2024"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM " + std::string(kDocTable) +
                        " WHERE T1 <> 7 AND Data_Carico > '2024-03-01'"),
              "0");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Orvax"), "1");

    db.exec("UPDATE OrvaxClaims SET RenewedAt = RenewedAt - INTERVAL 1 DAY");
    const Run later = runOne(second_, range(3, 4));
    EXPECT_EQ(later.status, 0) << later.err;
    expectBlocksAgree(2);
}

}  // namespace
