// The units of a block's life - the claim, the pocket assignment and the
// block's log - run again from their start after a real conflict with
// another workstation's transaction, and give up after six attempts with
// nothing changed. The conflict is the server's own: another connection
// holds a row the unit needs and the unit's lock wait times out (1205) at
// once (innodb_lock_wait_timeout=0 on its session). The other transaction
// ends in one of the pauses between attempts, which are counted.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "db/KroQueryBase.h"
#include "db/KroTableCatalog.h"
#include "flows/BlockClaims.h"
#include "flows/BlockLifecycle.h"
#include "flows/PocketAssignment.h"
#include "records/KroTrack.h"
#include "support/PauseCountingEnv.h"
#include "support/RowLock.h"
#include "support/SorterTrack.h"
#include "support/SuiteRecords.h"

namespace {

// A unit's attempts before it gives up, written here rather than read from
// the code under test.
constexpr size_t kAttempts = 6;
constexpr const char* kFrom = "2024-03-01";
constexpr const char* kTo = "2024-03-05";
constexpr const char* kClaimant = "00000000000000c1";
constexpr const char* kLockWait = "Lock wait timeout exceeded; try restarting transaction";

class UnitRetryTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        ASSERT_TRUE(gateway.createTableFromLayout(KroTableCatalog::kExtractionLogTable,
                                                  dir.write("Orvax.TBL", extractionLogLayout())));
        ASSERT_TRUE(BlockClaims::prepareTables(gateway));
        ASSERT_TRUE(gateway.run("SET SESSION innodb_lock_wait_timeout=0", KroQueryBase::kExecute,
                                true, -1, false));
    }

    // A fresh start for the next run of a unit: nothing told, nothing paused.
    void anotherRun(std::function<void(int)> onPause) {
        listener = RecordingListener();
        box.shown.clear();
        env.pauses.clear();
        env.onPause = std::move(onPause);
    }
    // The other transaction ends in the given pause.
    void releaseInPause(int pause) {
        anotherRun([this, pause](int at) {
            if (at == pause) {
                other.release();
            }
        });
    }

    // Documents of three dossiers with their pockets, in the flow's order.
    void insertPocketed() {
        std::vector<Document> documents = {document(kFrom, 10), document(kFrom, 11),
                                           document("2024-03-02", 12)};
        for (size_t i = 0; i < documents.size(); ++i) {
            Document& d = documents[i];
            d.t[0] = d.t[1] = d.t[2] = d.t[3] = static_cast<int>(i) + 2;
            d.lottoPres = 0;
        }
        insert(documents);
    }

    std::string claims() {
        return db.scalar("SELECT GROUP_CONCAT(Progr, ':', Logged ORDER BY Progr) FROM OrvaxClaims");
    }
    std::string turns() { return db.scalar("SELECT IFNULL(MAX(Turns), 0) FROM OrvaxTurn"); }
    std::string batches() {
        return db.scalar("SELECT GROUP_CONCAT(Lotto_Pres ORDER BY Num_Effetto) FROM DOC");
    }
    std::vector<TestDatabase::Row> log() {
        return db.rows(
            "SELECT Progr, DataCaricoIn, DataCaricoFin, PraticaIn, PraticaFin, Num_Pratiche, "
            "Num_Documenti, NumPraticaIn, NumPraticaFin FROM Orvax ORDER BY Progr");
    }
    bool noStagedFile() {
        for (const std::string& name : Env::Default()->listDirectory(dir.path())) {
            if (name.ends_with(".part")) {
                return false;
            }
        }
        return true;
    }

    PauseCountingEnv env;
    RowLock other{db.name()};
    BlockClaims blockClaims{gateway, listener, kClaimant, "CAV01", &env};
};

}  // namespace

// The claim waits for another program's claim row (on another job, on
// another node: neither dropped nor in the way) after taking the turn.
TEST_F(UnitRetryTest, TheClaimRunsAgainAfterAConflictAndGivesUpAfterSixAttempts) {
    db.exec(
        "INSERT INTO OrvaxClaims (Progr, DocTable, TC, DataCaricoIn, DataCaricoFin, Workstation, "
        "Claimant, Logged, Node, Session, Account, ClaimedAt, RenewedAt) VALUES (7, 'ALTRO', "
        "'01', '2024-01-01', '2024-01-02', 'CAV09', '00000000000000e7', 0, 'altrove:3306', 0, "
        "'', UTC_TIMESTAMP(), UTC_TIMESTAMP())");
    other.hold("SELECT * FROM OrvaxClaims WHERE Progr = 7 FOR UPDATE");

    anotherRun([&](int) { EXPECT_EQ(turns(), "0"); });
    EXPECT_EQ(blockClaims.claim(range(kFrom, kTo), 1).outcome,
              BlockClaims::Claim::Outcome::kFailed);
    EXPECT_EQ(env.pauses.size(), kAttempts - 1);
    EXPECT_EQ(
        listener.errors,
        (Texts{kLockWait,
               "Impossibile riservare il numero del blocco: le tasche non sono state toccate"}));
    EXPECT_EQ(listener.monitor, Texts{});
    EXPECT_TRUE(box.shown.empty());  // told by the claim alone
    EXPECT_EQ(claims(), "7:0");
    EXPECT_EQ(turns(), "0");  // each attempt's turn undone

    releaseInPause(2);
    const BlockClaims::Claim claim = blockClaims.claim(range(kFrom, kTo), 1);
    ASSERT_TRUE(claim.ok()) << testing::PrintToString(listener.errors);
    EXPECT_EQ(claim.block, 1);
    EXPECT_EQ(env.pauses.size(), 2u);
    EXPECT_EQ(listener.errors, Texts{});
    EXPECT_EQ(listener.monitor, Texts{});
    EXPECT_EQ(claims(), "1:0,7:0");
    EXPECT_EQ(turns(), "1");
    EXPECT_TRUE(box.shown.empty());
    EXPECT_FALSE(gateway.inTransaction());
}

// The assignment clears and assigns, then its claim check waits for the
// claim's row: every attempt's pockets are undone before the next one.
TEST_F(UnitRetryTest, ThePocketAssignmentRunsAgainWholeAfterItsClaimCheckMetAConflict) {
    insert({document(kFrom, 1), document(kFrom, 2), document("2024-03-02", 3)});
    const Texts asBefore = {"9/9/9/9 1", "9/9/9/9 1", "9/9/9/9 1"};
    const Texts steps = {
        "Passi di selezione necessari: UNO!\r\nSvuota sempre le caselle man mano che si "
        "riempiono!!!"};
    ASSERT_TRUE(blockClaims.claim(range(kFrom, kTo), 1).ok());
    PocketAssignment pockets(gateway, listener, &env);
    pockets.setGuard([this](KroTransaction& tx, std::string& refusal) {
        return blockClaims.checkHeld(tx, range(kFrom, kTo), 1, refusal);
    });
    other.hold("SELECT * FROM OrvaxClaims FOR UPDATE");

    anotherRun([&](int) { EXPECT_EQ(pocketsByItem(), asBefore); });
    EXPECT_EQ(pockets.assignPockets(range(kFrom, kTo), 1, 22), -1);
    EXPECT_EQ(env.pauses.size(), kAttempts - 1);
    EXPECT_EQ(shownTexts(), Texts{kLockWait});  // the server's message, once
    EXPECT_EQ(listener.errors, Texts{"Errore nella query di ingresso n .1"});
    EXPECT_EQ(listener.monitor,
              (Texts{steps[0],
                     "(E) Assegnazione tasche annullata: le caselle del periodo sono rimaste "
                     "quelle di prima"}));
    EXPECT_EQ(pocketsByItem(), asBefore);

    releaseInPause(2);
    EXPECT_EQ(pockets.assignPockets(range(kFrom, kTo), 1, 22), 3);
    EXPECT_EQ(env.pauses.size(), 2u);
    EXPECT_EQ(listener.errors, Texts{});
    EXPECT_EQ(listener.monitor, steps);  // told once, not at every attempt
    EXPECT_EQ(pocketsByItem(), (Texts{"2/2/2/2 0", "3/3/3/3 0", "4/4/4/4 0"}));
    EXPECT_TRUE(box.shown.empty());
    EXPECT_FALSE(gateway.inTransaction());
}

// The log stamps the batch and writes its row, then waits for the turn's
// row. The claim is made by BlockClaims for the lifecycle's claimant: the
// lifecycle's own claim would start its keeper, whose connection renews the
// claim's row at moments of its own and, with no lock wait allowed, could
// make a conflict the test did not ask for.
TEST_F(UnitRetryTest, TheBlocksLogRunsAgainAfterAConflictAndGivesUpAfterSixAttempts) {
    insertPocketed();
    const DocumentRange dates = range(kFrom, kTo);
    const DocumentCounts counts{3, 10, 12, 3};
    const std::string flowPath = dir.file("OrvaxBlocco_001.NST");
    BlockLifecycle blocks(gateway, "CAV01", &env, kClaimant);
    KroTrack track(&box, &env);
    ASSERT_TRUE(track.load(writeSorterTrack(dir.path(), SorterTrackFields())));
    const auto write = [&] {
        track.setMode(KroFile::kCreate);
        track.setStagedWriting(true);
        track.setStagingTag(blocks.stagingTag(dates, 1));
        track.setFileName(flowPath);
        EXPECT_NO_THROW(track.openOrThrow(true));
        return blocks.write(listener, track, dates, counts, 1);
    };
    ASSERT_TRUE(blockClaims.claim(dates, 1).ok());
    other.hold("SELECT * FROM OrvaxTurn FOR UPDATE");

    anotherRun([&](int) { EXPECT_EQ(batches(), "0,0,0"); });
    const BlockLifecycle::Result failed = write();
    EXPECT_EQ(failed.outcome, BlockLifecycle::Outcome::kNotLogged);
    EXPECT_EQ(env.pauses.size(), kAttempts - 1);
    const std::string told =
        "Il blocco 1 non è stato registrato e il file di scarico non è stato scritto: ripetere "
        "lo scarico";
    EXPECT_EQ(listener.errors, Texts{std::string(kLockWait) + "\r\n" + told});
    EXPECT_EQ(listener.monitor, Texts{"(E) " + told});
    EXPECT_TRUE(box.shown.empty());
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(batches(), "0,0,0");
    EXPECT_EQ(claims(), "1:0");
    EXPECT_FALSE(fileExists(flowPath));
    EXPECT_TRUE(noStagedFile());

    releaseInPause(2);
    const BlockLifecycle::Result logged = write();
    ASSERT_TRUE(logged.ok()) << testing::PrintToString(listener.errors);
    EXPECT_EQ(logged.loggedBlock, 1);
    EXPECT_EQ(env.pauses.size(), 2u);
    EXPECT_EQ(listener.errors, Texts{});
    EXPECT_EQ(listener.monitor, Texts{});
    EXPECT_EQ(readBytes(flowPath), sorterFlowRecord("S1001", "02", "02", "02", "02") +
                                       sorterFlowRecord("S1002", "03", "03", "03", "03") +
                                       sorterFlowRecord("S1003", "04", "04", "04", "04"));
    EXPECT_EQ(
        log(),
        (std::vector<TestDatabase::Row>{{"1", kFrom, kTo, "10", "12", "3", "3", "P10", "P12"}}));
    EXPECT_EQ(batches(), "1,1,1");
    EXPECT_EQ(claims(), "NULL");  // logged and ended once the file was in place
    EXPECT_TRUE(noStagedFile());
    EXPECT_TRUE(box.shown.empty());
    EXPECT_FALSE(gateway.inTransaction());
}
