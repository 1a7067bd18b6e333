// The connect step on the test server that takes encrypted connections only
// and tells table names apart by letter case (lower_case_table_names=0), as
// a Linux server left at its defaults does. The program's statements write
// the extraction log as Orvax, ORVAX and orvax: the step refuses such a
// server before anything is read or changed. The suites named TlsServer run
// on that server.
#include <gtest/gtest.h>

#include "JobFixture.h"
#include "db/KroMy_DBUtils.h"
#include "platform/Env.h"

namespace {

class TlsServerConnectStepTest : public JobTest {
protected:
    TlsServerConnectStepTest() {
        insert({document("2024-03-01", 10, 1)});
        suite.writeConnectionString(db.connectionString() +
                                    "SslMode=VERIFY_IDENTITY\r\nSslCa=" + testServer().ca + "\r\n");
    }
};

TEST_F(TlsServerConnectStepTest, ACaseSensitiveServerIsRefusedBeforeAnythingChanges) {
    TfrmOutput& c = connect();
    ASSERT_EQ(view.monitorLines.size(), 1u);
    EXPECT_EQ(narrow(view.monitorLines[0]).rfind("Connessione al database cifrata (TLSv1.", 0), 0u)
        << narrow(view.monitorLines[0]);
    EXPECT_EQ(view.messageTexts(),
              Texts{"Il server di database distingue maiuscole e minuscole nei nomi delle tabelle "
                    "(lower_case_table_names=0).\r\nServe lower_case_table_names=1 nella "
                    "configurazione del server: impossibile continuare"});
    EXPECT_EQ(narrow(view.shown[0].caption), "Errore!");
    EXPECT_EQ(narrow(view.element("Control1").text), "Server OFF");
    EXPECT_EQ(c.stepKeeper()->current(), 0);
    EXPECT_FALSE(c.dbUtils()->connected());
    EXPECT_EQ(view.terminateRequests, 0);  // the operators were not even looked up
    // No extraction log, nothing in the job folder.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM information_schema.TABLES WHERE "
                        "TABLE_SCHEMA=DATABASE()"),
              "1");
    EXPECT_EQ(Env::Default()->listDirectory(c.pathManager()->jobPath()),
              std::vector<std::string>{});
}

}  // namespace
