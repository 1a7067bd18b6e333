// The connect step against servers that are not as the program would like
// them, on the ordinary test server: encryption asked of a server that
// offers none, a connection the server closes while the operator is idle,
// and a look-up of the extraction log that fails. What the operator is
// told, and what is (not) left in the tables. The suites rebuild the
// operators' schema, so their names start with VaultConnection.
#include <gtest/gtest.h>

#include <mysql.h>

#include <chrono>
#include <thread>

#include "JobFixture.h"
#include "db/KroMy_DBUtils.h"
#include "db/KroQueryBase.h"
#include "platform/MySqlConnection.h"
#include "support/FaultRelay.h"

namespace {

class VaultConnectionServerTest : public JobTest {
protected:
    VaultConnectionServerTest() {
        insert({document("2024-03-01", 10, 1), document("2024-03-01", 10, 2),
                document("2024-03-02", 11, 1)});
        db.exec(std::string("UPDATE ") + kDocTable + " SET T1=9, T2=9, T3=9, T4=9");
    }

    std::string pockets() {
        return db.scalar(std::string("SELECT GROUP_CONCAT(T1 ORDER BY Num_Effetto) FROM ") +
                         kDocTable);
    }

    std::string tables() {
        return db.scalar(
            "SELECT GROUP_CONCAT(TABLE_NAME ORDER BY TABLE_NAME) FROM information_schema.TABLES "
            "WHERE TABLE_SCHEMA=DATABASE()");
    }

    // The program's connection, as the server numbers it.
    std::string connectionId() {
        return std::to_string(mysql_thread_id(controller->dbUtils()->connection().handle()));
    }

    // Waits until the server has closed the connection (its wait_timeout).
    void waitUntilClosed(const std::string& id) {
        for (int i = 0; i < 300; ++i) {
            if (db.scalar("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID=" + id) ==
                "0") {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        FAIL() << "the server kept connection " << id;
    }

    void expectServerOff() {
        EXPECT_EQ(narrow(view.element("Control1").text), "Server OFF");
        EXPECT_FALSE(view.element("Control2").enabled);
        EXPECT_EQ(controller->stepKeeper()->current(), 0);
        EXPECT_FALSE(controller->dbUtils()->connected());
    }

    // Has the server close the program's connection for idleness, as
    // wait_timeout (or a proxy restarted) does, and waits until it has.
    void idleTooLong() {
        ASSERT_TRUE(controller->dbUtils()->run("SET SESSION wait_timeout=1", KroQueryBase::kExecute,
                                               true, -1, false));
        waitUntilClosed(connectionId());
    }

    // The step went on by itself on a new connection: nothing shown, the
    // monitor says so, the server still on.
    void expectCarriedOn(const std::string& idleId) {
        EXPECT_EQ(view.messageTexts(), Texts{});
        EXPECT_TRUE(monitorHas("(W) La connessione al server " + testServer().host + ":" +
                               std::to_string(testServer().port) +
                               " si \xE8 interrotta: mi sono ricollegato e il lavoro prosegue"));
        EXPECT_EQ(narrow(view.element("Control1").text), "Server ON");
        EXPECT_NE(connectionId(), idleId);
    }

    // The steps after the pockets', to the job's end.
    void runTheRest() {
        controller->act05VerifyExecute();
        controller->act06UnloadExecute();
        EXPECT_EQ(view.messageTexts(), Texts{});
        EXPECT_EQ(pockets(), "2,2,3");
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Orvax"), "1");
    }

    static constexpr const char* kClosedByServer =
        "La connessione al database \xE8 stata chiusa dal server (inattivit\xE0 prolungata, "
        "riavvio "
        "del server o interruzione della rete): l'operazione non \xE8 stata eseguita.\r\n"
        "Premere il pulsante di connessione per ricollegarsi, poi ripetere l'operazione.";
};

TEST_F(VaultConnectionServerTest, TheMonitorSaysTheConnectionIsNotEncrypted) {
    connect();
    EXPECT_EQ(view.messageTexts(), Texts{});
    EXPECT_TRUE(monitorHas("Connessione al database non cifrata"));
}

TEST_F(VaultConnectionServerTest, EncryptionRequiredOfAServerWithoutItStopsBeforeAnyChange) {
    suite.writeConnectionString(db.connectionString() + "SslMode=REQUIRED\r\n");
    connect();
    EXPECT_EQ(view.messageTexts(),
              Texts{"Connessione cifrata con il server 127.0.0.1 non riuscita (SslMode=REQUIRED)"
                    "\r\nIl server 127.0.0.1 non offre connessioni cifrate, richieste dalla "
                    "stringa di connessione: credenziali non inviate"});
    EXPECT_EQ(narrow(view.shown[0].caption), "Errore!");
    expectServerOff();
    EXPECT_EQ(tables(), "effetti01_ca_240531_gui_doc");  // no extraction log made
    EXPECT_EQ(view.terminateRequests, 0);
}

TEST_F(VaultConnectionServerTest, AnUnknownSslModeStopsTheConnectStep) {
    suite.writeConnectionString(db.connectionString() + "SslMode=SI\r\n");
    connect();
    EXPECT_EQ(view.messageTexts(),
              Texts{"Valore di SslMode non ammesso nella stringa di connessione: \"SI\"\r\nValori "
                    "ammessi: DISABLED, PREFERRED, REQUIRED, VERIFY_CA, VERIFY_IDENTITY"});
    expectServerOff();
}

// The server closes the idle connection (its wait_timeout, a proxy
// restarted): the next step makes it again by itself and goes on, whether
// it is the pockets' step or the count that leaving a date box starts.
TEST_F(VaultConnectionServerTest, AConnectionClosedBeforeThePocketsIsMadeAgainByItself) {
    TfrmOutput& c = connect();
    type("tbDataIn", u"01/03/2024");
    type("tbDataOut", u"05/03/2024");
    c.RadioButtonClick("RadioButton2");
    const std::string idle = connectionId();
    idleTooLong();
    c.act03AssTasExecute();
    expectCarriedOn(idle);
    runTheRest();
}

TEST_F(VaultConnectionServerTest, AConnectionClosedBeforeADateIsTypedIsMadeAgainByItself) {
    TfrmOutput& c = connect();
    const std::string idle = connectionId();
    idleTooLong();
    type("tbDataIn", u"01/03/2024");
    type("tbDataOut", u"05/03/2024");  // leaving the box counts the documents
    EXPECT_EQ(narrow(view.element("tbPraticheCount").text), "2");
    expectCarriedOn(idle);
    c.RadioButtonClick("RadioButton2");
    c.act03AssTasExecute();
    runTheRest();
}

// The server goes right after the load dates were listed: the look-up of
// the extraction log fails, and the log is neither made nor dropped nor
// listed.
TEST_F(VaultConnectionServerTest, AFailedLookUpOfTheLogStopsWithoutTouchingIt) {
    FaultRelay relay(testServer().host, testServer().port);
    ASSERT_TRUE(relay.start());
    suite.writeConnectionString(db.connectionStringThrough(relay.port()));
    for (const bool logExists : {false, true}) {
        SCOPED_TRACE(logExists ? "the log exists" : "no log yet");
        if (logExists) {
            db.exec("CREATE TABLE Orvax (Progr INT NOT NULL PRIMARY KEY, DataCaricoFin DATE)");
            db.exec("INSERT INTO Orvax VALUES (1, '2024-02-29')");
        }
        view = RecordingView();
        view.onBind = [&relay](std::string_view grid) {
            if (grid == "dbgDateCarico") {
                relay.refuseNewConnections(true);
                relay.cutAll();
            }
        };
        connect();
        view.onBind = nullptr;
        relay.refuseNewConnections(false);
        const Texts shown = view.messageTexts();
        ASSERT_EQ(shown.size(), 1u) << testing::PrintToString(shown);
        EXPECT_EQ(shown[0].rfind(kClosedByServer, 0), 0u) << shown[0];
        EXPECT_FALSE(view.element("dbgOrvax").bound);
        expectServerOff();
        if (logExists) {
            EXPECT_EQ(db.scalar("SELECT GROUP_CONCAT(Progr) FROM Orvax"), "1");
        }
        EXPECT_EQ(tables(),
                  logExists ? "effetti01_ca_240531_gui_doc,orvax" : "effetti01_ca_240531_gui_doc");
        controller.reset();
    }
}

}  // namespace
