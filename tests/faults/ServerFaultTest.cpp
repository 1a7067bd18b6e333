// The operator's job when the database server dies at the worst moments:
// killed (SIGKILL, as a crash or a power cut) while the pockets are being
// assigned, between the flow file and the block's log, before connecting,
// and between two steps. What the operator sees, what the database and the
// job folder hold afterwards, and that connecting again finishes the job.
#include <gtest/gtest.h>

#include "FaultServer.h"
#include "app/JobFixture.h"
#include "app/KroStepKeeper.h"

namespace {

constexpr const char* kFirstBlock = "OrvaxBlocco_001.NST";
// The program's words for a connection the server ended; the client
// library's own reason follows in brackets.
constexpr const char* kServerGone =
    "La connessione al database \xE8 stata chiusa dal server (inattivit\xE0 prolungata, riavvio "
    "del server o interruzione della rete): l'operazione non \xE8 stata eseguita.\r\n"
    "Premere il pulsante di connessione per ricollegarsi, poi ripetere l'operazione.\r\n(";
constexpr const char* kNotLogged =
    "Il blocco 1 non \xE8 stato registrato e il file di scarico non \xE8 stato scritto: "
    "ripetere lo scarico";

class ServerFaultTest : public JobTest {
protected:
    void SetUp() override {
        insert({document("2024-03-01", 10, 1), document("2024-03-01", 10, 2),
                document("2024-03-02", 11, 1), document("2024-03-03", 12, 1)});
        db.exec(std::string("UPDATE ") + kDocTable + " SET T1=9, T2=9, T3=9, T4=9");
    }

    void TearDown() override {
        view.onStatus = nullptr;
        view.onProgress = nullptr;
        if (serverKilled_) {
            FaultServer::restart();
        }
    }

    void killServer() {
        FaultServer::kill();
        serverKilled_ = true;
    }

    void restartServer() {
        FaultServer::restart();
        serverKilled_ = false;
        db.reconnect();
        users.reconnect();
    }

    std::string pockets() {
        return db.scalar(std::string("SELECT GROUP_CONCAT(CONCAT(T1, '/', T2, '/', T3, '/', T4) "
                                     "ORDER BY Num_Effetto) FROM ") +
                         kDocTable);
    }
    std::string batches() {
        return db.scalar(std::string("SELECT GROUP_CONCAT(IFNULL(Lotto_Pres, 0) ORDER BY "
                                     "Num_Effetto) FROM ") +
                         kDocTable);
    }
    std::string loggedBlocks() {
        return db.scalar("SELECT GROUP_CONCAT(Progr ORDER BY Progr) FROM Orvax");
    }
    std::string jobFile(const char* name) { return controller->pathManager()->jobPath() + name; }

    // The flow file of a block as its documents say it must be: a record for
    // each document stamped with the block, in the flow's order, with its
    // pockets.
    std::string flowOfDocuments(int block) {
        std::string flow;
        for (const auto& doc :
             db.rows("SELECT TRIM(Serial), LPAD(T1, 2, '0'), LPAD(T2, 2, '0'), LPAD(T3, 2, '0'), "
                     "LPAD(T4, 2, '0') FROM " +
                     std::string(kDocTable) + " WHERE Lotto_Pres = " + std::to_string(block) +
                     " ORDER BY Condizione, Data_Carico, Prg, Doc_Prg")) {
            flow += sorterFlowRecord(*doc[0], *doc[1], *doc[2], *doc[3], *doc[4]);
        }
        return flow;
    }

    // A box telling of a connection the server ended (the client library's
    // reason in brackets), and then what the step says of it.
    static bool tellsServerGone(const std::string& shown, const std::string& then = "") {
        return shown.starts_with(kServerGone) && shown.ends_with(")" + then);
    }

    // The window back at the connect step, as after a lost connection: one
    // press of the connect button connects again.
    void expectServerOff() {
        EXPECT_EQ(narrow(view.element("Control1").text), "Server OFF");
        EXPECT_EQ(controller->stepKeeper()->current(), 0);
        EXPECT_FALSE(view.element("Control4").enabled);  // the pockets' step
        EXPECT_FALSE(controller->dbUtils()->connected());
    }

    static constexpr const char* kAsBefore = "9/9/9/9,9/9/9/9,9/9/9/9,9/9/9/9";
    static constexpr const char* kAssigned = "2/2/2/2,2/2/2/2,3/3/3/3,4/4/4/4";

    bool serverKilled_ = false;
};

// The old pockets are cleared in the same transaction before the new ones
// are written: the server dies between the two, with the clearing done and
// not committed.
TEST_F(ServerFaultTest, KilledDuringThePocketAssignmentLeavesThePocketsAsTheyWere) {
    TfrmOutput& c = connect();
    type("tbDataIn", u"01/03/2024");
    type("tbDataOut", u"05/03/2024");
    c.RadioButtonClick("RadioButton2");
    view.onStatus = [this](const std::string& text) {
        if (text.starts_with("Assegnazione tasche")) {
            killServer();
        }
    };
    c.act03AssTasExecute();
    view.onStatus = nullptr;
    const Texts shown = view.messageTexts();
    ASSERT_EQ(shown.size(), 2u) << testing::PrintToString(shown);
    EXPECT_TRUE(tellsServerGone(shown[0])) << shown[0];
    EXPECT_EQ(shown[1], "Errore nella query di ingresso n .1");
    EXPECT_TRUE(monitorHas(
        "(E) Assegnazione tasche annullata: le caselle del periodo sono rimaste quelle di prima"));
    expectServerOff();

    restartServer();
    EXPECT_EQ(pockets(), kAsBefore);
    reconnectAndRunTheJob();
    EXPECT_EQ(pockets(), kAssigned);
    EXPECT_EQ(loggedBlocks(), "1");
}

// The file is complete and closed when the server dies, before the block is
// logged and the batch stamped: the file does not take its name, the
// operator is told to run it again, and the run again logs the same block
// once and names its file.
TEST_F(ServerFaultTest, KilledBetweenTheFlowFileAndTheLogIsCompletedByARunAgain) {
    connect();
    TfrmOutput& c = readyToWrite(u"01/03/2024", u"05/03/2024");
    view.onProgress = [this](std::string_view name, int position, int maximum) {
        if (name == "ProgressBar" && maximum > 0 && position == maximum && !serverKilled_) {
            killServer();
        }
    };
    c.act06UnloadExecute();
    view.onProgress = nullptr;
    const Texts shown = view.messageTexts();
    ASSERT_EQ(shown.size(), 1u) << testing::PrintToString(shown);
    EXPECT_TRUE(tellsServerGone(shown[0], std::string("\r\n") + kNotLogged)) << shown[0];
    EXPECT_TRUE(monitorHas(std::string("(E) ") + kNotLogged));
    EXPECT_TRUE(statusShown("Creazione flusso abortita"));
    expectServerOff();
    EXPECT_FALSE(fileExists(jobFile(kFirstBlock)));

    restartServer();
    EXPECT_EQ(loggedBlocks(), "NULL");
    EXPECT_EQ(batches(), "0,0,0,0");
    reconnectAndRunTheJob();
    EXPECT_EQ(loggedBlocks(), "1");
    EXPECT_EQ(batches(), "1,1,1,1");
    const std::string expected = flowOfDocuments(1);
    EXPECT_EQ(expected.size(), 4 * 32u);
    EXPECT_EQ(fileBytes(jobFile(kFirstBlock)), expected);
}

TEST_F(ServerFaultTest, AServerDownAtConnectingIsReportedAndConnectingLaterWorks) {
    killServer();
    start().act01_ConnectExecute();
    // The client library's own words, naming the server it could not reach.
    const Texts shown = view.messageTexts();
    ASSERT_EQ(shown.size(), 1u) << testing::PrintToString(shown);
    EXPECT_TRUE(shown[0].starts_with("Can't connect to server on '127.0.0.1'")) << shown[0];
    expectServerOff();

    restartServer();
    reconnectAndRunTheJob();
    EXPECT_EQ(loggedBlocks(), "1");
}

// The server is restarted between two steps: the next one makes the
// connection again by itself, says so on the monitor, and the job goes on.
TEST_F(ServerFaultTest, AServerRestartedBetweenStepsIsReconnectedByItself) {
    TfrmOutput& c = connect();
    FaultServer::kill();
    FaultServer::restart();
    db.reconnect();
    users.reconnect();
    type("tbDataIn", u"01/03/2024");
    type("tbDataOut", u"05/03/2024");
    EXPECT_EQ(view.messageTexts(), Texts{});
    EXPECT_TRUE(monitorHas("(W) La connessione al server " + testServer().host + ":" +
                           std::to_string(testServer().port) +
                           " si \xE8 interrotta: mi sono ricollegato e il lavoro prosegue"));
    c.RadioButtonClick("RadioButton2");
    c.act03AssTasExecute();
    c.act05VerifyExecute();
    c.act06UnloadExecute();
    EXPECT_EQ(view.messageTexts(), Texts{});
    EXPECT_EQ(pockets(), kAssigned);
    EXPECT_EQ(loggedBlocks(), "1");
}

// The server is still down at the next step: the first count finds the
// connection gone and tells it, once; the window goes back to the connect
// step, so the pockets' step cannot be pressed. Connecting once it is back
// finishes the job.
TEST_F(ServerFaultTest, AServerStillDownAtTheNextStepIsReportedAndConnectingAgainWorks) {
    connect();
    killServer();
    type("tbDataIn", u"01/03/2024");
    type("tbDataOut", u"05/03/2024");
    const Texts shown = view.messageTexts();
    ASSERT_EQ(shown.size(), 1u) << testing::PrintToString(shown);
    EXPECT_TRUE(tellsServerGone(shown[0])) << shown[0];
    expectServerOff();

    restartServer();
    EXPECT_EQ(pockets(), kAsBefore);
    reconnectAndRunTheJob();
    EXPECT_EQ(pockets(), kAssigned);
    EXPECT_EQ(loggedBlocks(), "1");
}

}  // namespace
