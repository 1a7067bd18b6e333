// The operator's job on the two test servers set up otherwise than the
// ordinary one. On the server that takes encrypted connections only
// (require_secure_transport=ON), the suites named TlsServer run the whole
// job over a connection whose certificate is checked against the CA and the
// server's name. On the server that tells table names apart by letter case
// (lower_case_table_names=0, as a Linux server left at its defaults does),
// the suites named CaseSensitiveServer see the connect step refuse it before
// anything is read or changed: the program's statements write the
// extraction log as Orvax, ORVAX and orvax.
#include <gtest/gtest.h>

#include "JobFixture.h"
#include "db/KroMy_DBUtils.h"
#include "platform/Env.h"

namespace {

class TlsServerJobTest : public JobTest {
protected:
    TlsServerJobTest() {
        insert({document("2024-03-01", 10, 1), document("2024-03-01", 10, 2),
                document("2024-03-02", 11, 1), document("2024-03-20", 13, 1)});
        suite.writeConnectionString(db.connectionString() +
                                    "SslMode=VERIFY_IDENTITY\r\nSslCa=" + testServer().ca + "\r\n");
    }
};

// The server refuses every connection in the clear, so a job that ran there
// ran encrypted from the connect step to the log.
TEST_F(TlsServerJobTest, TheRecalledItemsJobRunsOverTheEncryptedConnection) {
    TfrmOutput& c = runJob(u"01/03/2024", u"05/03/2024");
    EXPECT_EQ(view.messageTexts(), Texts{});
    ASSERT_FALSE(view.monitorLines.empty());
    EXPECT_EQ(narrow(view.monitorLines[0]).rfind("Connessione al database cifrata (TLSv1.", 0), 0u)
        << narrow(view.monitorLines[0]);
    EXPECT_EQ(c.stepKeeper()->current(), 6);
    expectTheSmallJobsBlock("S1002");
}

class CaseSensitiveServerConnectStepTest : public JobTest {
protected:
    CaseSensitiveServerConnectStepTest() { insert({document("2024-03-01", 10, 1)}); }
};

TEST_F(CaseSensitiveServerConnectStepTest, IsRefusedBeforeAnythingChanges) {
    TfrmOutput& c = connect();
    ASSERT_EQ(view.monitorLines.size(), 1u);
    EXPECT_EQ(narrow(view.monitorLines[0]), "Connessione al database non cifrata");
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
