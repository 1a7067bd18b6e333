// The operator's job on a three-node Galera cluster: the same bytes and rows
// as on one server, two workstations on two nodes extracting at once, and a
// node killed in the middle of the job, after which the connection string
// points at another node and the job completes, nothing lost, nothing
// doubled.
#include <gtest/gtest.h>

#include "app/KroStepKeeper.h"
#include "batch/SharedVault.h"
#include "support/TestCluster.h"
#include "support/TestDatabase.h"

namespace {

// The program's words for a connection its node ended; the client
// library's reason follows in brackets.
constexpr const char* kServerGone =
    "La connessione al database \xE8 stata chiusa dal server (inattivit\xE0 prolungata, riavvio "
    "del server o interruzione della rete): l'operazione non \xE8 stata eseguita.\r\n"
    "Premere il pulsante di connessione per ricollegarsi, poi ripetere l'operazione.\r\n(";

class ClusterJobTest : public SharedVaultTest {
protected:
    ClusterJobTest() {
        // The checks read what other nodes committed a moment ago.
        db.exec("SET SESSION wsrep_sync_wait=1");
        pointSecondAt(nodeConnectionString(2));
    }

    void TearDown() override {
        view.onStatus = nullptr;
        view.onProgress = nullptr;
        if (killed_ != 0) {
            TestCluster::restart(killed_);
        }
    }

    std::string nodeConnectionString(int node) const {
        const TestServer server = TestCluster::node(node);
        return "Provider=MySQL\r\nData Source=" + server.host + "\r\nInitial Catalog=" + db.name() +
               "\r\nUser ID=" + server.user + "\r\nPassword=" + server.password +
               "\r\nPort=" + std::to_string(server.port) + "\r\n";
    }

    void kill(int node) {
        TestCluster::kill(node);
        killed_ = node;
    }

    std::string column(const std::string& expression) {
        return db.scalar("SELECT GROUP_CONCAT(" + expression + " ORDER BY Num_Effetto) FROM " +
                         kDocTable);
    }

    int killed_ = 0;
};

// Blocks logged on two nodes are numbered 1 and 2, as on one server, though
// the nodes' counters step by 3 from offsets of their own.
TEST_F(ClusterJobTest, TheJobGivesTheSameBytesAndRowsAsOnOneServer) {
    insertDays(4);
    pointFirstAt(nodeConnectionString(1));
    const Run first = runOne(first_, range(1, 2));
    ASSERT_EQ(first.status, 0) << first.err;
    const Run second = runOne(second_, range(3, 4));
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(db.rows("SELECT Progr, DataCaricoIn, DataCaricoFin, PraticaIn, PraticaFin, "
                      "Num_Pratiche, Num_Documenti, NumPraticaIn, NumPraticaFin FROM Orvax ORDER "
                      "BY Progr"),
              (std::vector<TestDatabase::Row>{
                  {"1", "2024-03-01", "2024-03-02", "3", "8", "6", "12", "P3", "P8"},
                  {"2", "2024-03-03", "2024-03-04", "9", "14", "6", "12", "P9", "P14"}}));
    EXPECT_EQ(column("T1"), "2,2,3,3,4,4,5,5,6,6,7,7,2,2,3,3,4,4,5,5,6,6,7,7");
    EXPECT_EQ(column("Lotto_Pres"), "1,1,1,1,1,1,1,1,1,1,1,1,2,2,2,2,2,2,2,2,2,2,2,2");
    expectBlocksAgree(2);
}

TEST_F(ClusterJobTest, TwoWorkstationsOnTwoNodesNeverShareABlock) {
    extractDisjointRangesTogether(first_, second_);
}

TEST_F(ClusterJobTest, TwoWorkstationsOnTwoNodesOnTheSameDatesNeverMakeTwoBlocks) {
    extractTheSameRangeTogether(first_, second_);
}

// The node dies while the pockets are being assigned: they stay as they
// were, the operator is told; on another node the job completes as block 1.
TEST_F(ClusterJobTest, ANodeKilledDuringThePocketAssignmentLeavesNothingHalfDone) {
    insertDays(2);
    db.exec(std::string("UPDATE ") + kDocTable + " SET T1=9, T2=9, T3=9, T4=9");
    pointFirstAt(nodeConnectionString(2));
    TfrmOutput& c = connect();
    ASSERT_EQ(narrow(view.element("Control1").text), "Server ON")
        << testing::PrintToString(view.messageTexts());
    type("tbDataIn", u"01/03/2024");
    type("tbDataOut", u"02/03/2024");
    c.RadioButtonClick("RadioButton2");
    view.onStatus = [this](const std::string& text) {
        if (text.starts_with("Assegnazione tasche")) {
            kill(2);
        }
    };
    c.act03AssTasExecute();
    view.onStatus = nullptr;
    const Texts shown = view.messageTexts();
    ASSERT_EQ(shown.size(), 2u) << testing::PrintToString(shown);
    EXPECT_TRUE(shown[0].starts_with(kServerGone)) << shown[0];
    EXPECT_EQ(shown[1], "Errore nella query di ingresso n .1");
    EXPECT_EQ(c.stepKeeper()->current(), 0);  // back to connecting: the verification out of reach
    EXPECT_EQ(column("T1"), "9,9,9,9,9,9,9,9,9,9,9,9");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Orvax"), "0");

    pointFirstAt(nodeConnectionString(3));
    reconnectAndRunTheJob(u"01/03/2024", u"02/03/2024");
    EXPECT_EQ(column("T1"), "2,2,3,3,4,4,5,5,6,6,7,7");
    expectBlocksAgree(1);
}

// The node dies once the file is written and before the block is logged:
// no flow file takes its name, nothing is logged or stamped; on another
// node the run again makes block 1 once.
TEST_F(ClusterJobTest, ANodeKilledBetweenTheFileAndTheLogLeavesNothingHalfDone) {
    insertDays(2);
    pointFirstAt(nodeConnectionString(2));
    connect();
    TfrmOutput& c = readyToWrite(u"01/03/2024", u"02/03/2024");
    view.onProgress = [this](std::string_view name, int position, int maximum) {
        if (name == "ProgressBar" && maximum > 0 && position == maximum && killed_ == 0) {
            kill(2);
        }
    };
    c.act06UnloadExecute();
    view.onProgress = nullptr;
    const Texts shown = view.messageTexts();
    ASSERT_EQ(shown.size(), 1u) << testing::PrintToString(shown);
    EXPECT_TRUE(shown[0].starts_with(kServerGone)) << shown[0];
    EXPECT_TRUE(shown[0].ends_with(
        ")\r\nIl blocco 1 non \xE8 stato registrato e il file di scarico non \xE8 stato scritto: "
        "ripetere lo scarico"))
        << shown[0];
    EXPECT_TRUE(statusShown("Creazione flusso abortita"));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Orvax"), "0");
    EXPECT_EQ(column("IFNULL(Lotto_Pres, 0)"), "0,0,0,0,0,0,0,0,0,0,0,0");
    EXPECT_FALSE(fileExists(jobFolder() + "OrvaxBlocco_001.NST"));

    pointFirstAt(nodeConnectionString(3));
    reconnectAndRunTheJob(u"01/03/2024", u"02/03/2024");
    expectBlocksAgree(1);
}

}  // namespace
