// A block's life through the controller, as the operator meets it: a claim
// taken by another program while the operator paused before the writing,
// the claims ended when the operator disconnects or closes, and the turn
// that another workstation's claim never waits for while a block is stamped.
#include <gtest/gtest.h>

#include <thread>

#include "JobFixture.h"
#include "db/KroMy_DBUtils.h"
#include "flows/BlockClaims.h"
#include "flows/DocumentRange.h"
#include "flows/FlowListener.h"
#include "support/FaultRelay.h"
#include "support/RecordingMessageBox.h"

namespace {

class VaultConnectionBlockLifeTest : public JobTest {
protected:
    void SetUp() override {
        std::vector<Document> documents;
        for (int day = 1; day <= 4; ++day) {
            documents.push_back(document("2024-03-0" + std::to_string(day), 10 + day));
        }
        insert(documents);
    }

    std::string claims() {
        return db.scalar(
            "SELECT IFNULL(GROUP_CONCAT(Progr, ' ', Workstation ORDER BY Progr), '') "
            "FROM OrvaxClaims");
    }

    static bool fileExists(const std::string& path) { return Env::Default()->fileExists(path); }

    bool shown(const std::string& part) const {
        for (const std::string& text : view.messageTexts()) {
            if (text.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

// The operator paused between the pockets and the writing; meanwhile the
// claim lapsed and another program took the block. The writing is refused
// before anything is written; once the other is done, the operator repeats
// from the pocket step and the block is written.
TEST_F(VaultConnectionBlockLifeTest, AClaimTakenWhileTheOperatorPausedRefusesTheWriting) {
    connect();
    TfrmOutput& c = readyToWrite(u"01/03/2024", u"02/03/2024");
    ASSERT_EQ(c.stepKeeper()->current(), 5);
    db.exec("UPDATE OrvaxClaims SET Claimant='0123456789abcdef', Workstation='XYZ09 (altro-pc)'");
    view.shown.clear();
    c.act06UnloadExecute();
    EXPECT_TRUE(
        shown("La prenotazione del blocco 1 per le date di carico dal 01/03/2024 al "
              "02/03/2024 non c'"))
        << testing::PrintToString(view.messageTexts());
    EXPECT_TRUE(statusShown("Creazione flusso abortita"));
    EXPECT_FALSE(fileExists(flowPath(1)));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Orvax"), "0");
    EXPECT_EQ(db.scalar(std::string("SELECT COUNT(*) FROM ") + kDocTable +
                        " WHERE Lotto_Pres IS NOT NULL AND Lotto_Pres <> 0"),
              "0");
    EXPECT_EQ(claims(), "1 XYZ09 (altro-pc)");

    db.exec("DELETE FROM OrvaxClaims");
    view.shown.clear();
    runSteps(u"01/03/2024", u"02/03/2024");
    EXPECT_EQ(view.messageTexts(), Texts{});
    EXPECT_EQ(fileBytes(flowPath(1)).size(), 2u * 32);
    EXPECT_EQ(claims(), "");
}

// Disconnecting and closing the window end the program's claims: its dates
// are free at once for the others.
TEST_F(VaultConnectionBlockLifeTest, DisconnectingAndClosingEndTheClaims) {
    struct Case {
        const char* how;
    };
    for (const Case c : {Case{"disconnect"}, Case{"close"}}) {
        SCOPED_TRACE(c.how);
        TfrmOutput& controller = connect();
        type("tbDataIn", u"01/03/2024");
        type("tbDataOut", u"02/03/2024");
        controller.RadioButtonClick("RadioButton2");
        controller.act03AssTasExecute();
        ASSERT_NE(claims(), "");
        if (std::string(c.how) == "disconnect") {
            controller.act01_ConnectExecute();
            EXPECT_EQ(narrow(view.element("Control1").text), "Server OFF");
        } else {
            controller.act0EndExecute();
            controller.FormDestroy();
        }
        EXPECT_EQ(claims(), "");
        this->controller.reset();
    }
}

// The stamping of a block runs before its transaction takes the turn: while
// the stamping's answer is held back (the transaction open, the documents
// locked), another workstation claims its own range without waiting.
TEST_F(VaultConnectionBlockLifeTest, AnotherWorkstationClaimsWhileABlockIsStamped) {
    FaultRelay relay(testServer().host, testServer().port);
    ASSERT_TRUE(relay.start());
    suite.writeConnectionString(db.connectionStringThrough(relay.port()));
    connect();
    TfrmOutput& c = readyToWrite(u"01/03/2024", u"02/03/2024");
    relay.arm(FaultRelay::Fault::kHoldReply, "SET Lotto_Pres =");
    std::thread writing([&] { c.act06UnloadExecute(); });
    ASSERT_TRUE(relay.waitUntilFired(60));

    RecordingMessageBox box;
    KroMy_DBUtils other(box, 5, 0);
    ASSERT_TRUE(other.loadConnectionString(
        suite.write(SuiteTree::kParameters, "OTHER.CNS", db.connectionString())));
    ASSERT_NO_THROW(other.connect(true));
    // Waiting for a lock would end in a time-out here, not in a claim.
    ASSERT_TRUE(other.run("SET SESSION innodb_lock_wait_timeout=1", 0, true, -1, false));
    FlowListener quiet;
    const BlockClaims::Claim claim =
        BlockClaims(other, quiet, BlockClaims::newClaimant(), "XYZ09")
            .claim(DocumentRange(kDocTable, "CA", "2024-03-03", "2024-03-04"), 1);
    relay.release();
    writing.join();
    EXPECT_TRUE(claim.ok()) << box.shown.size() << " boxes shown";
    EXPECT_EQ(claim.block, 2);
    EXPECT_EQ(view.messageTexts(), Texts{});
    EXPECT_EQ(fileBytes(flowPath(1)).size(), 2u * 32);
    EXPECT_EQ(claims(), "2 XYZ09");
}

}  // namespace
