// The unattended run on a suite tree and the test server: exit codes and
// what goes to standard output and standard error.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "app/JobFixture.h"
#include "batch/BatchRun.h"
#include "core/ProductVersion.h"
#include "platform/Env.h"

namespace {

// Runs the unattended program against the job fixture's tree and server, capturing both of its
// output streams.
class VaultConnectionBatchTest : public JobTest {
protected:
    VaultConnectionBatchTest() {
        // The batch run works as the user running the tests.
        users.exec("INSERT INTO auth_users VALUES ('" +
                   text::toNarrow(Env::Default()->loginName()) + "', 'Batch')");
        // Both documents fall inside the 01/03/2024 to 05/03/2024 range the flow tests pass.
        insert({document("2024-03-01", 10), document("2024-03-02", 11)});
    }

    // The program name goes first, as argv[0]; the other pointers point into arguments, which is
    // held by value and so outlives the call to main.
    int run(std::vector<std::string> arguments) {
        std::vector<const char*> argv = {"ExportOrvaxBatch"};
        for (const std::string& argument : arguments) {
            argv.push_back(argument.c_str());
        }
        return BatchRun(out, err).main(static_cast<int>(argv.size()), argv.data());
    }

    // Fresh streams for each test, so each check sees only that run's output.
    std::ostringstream out;
    std::ostringstream err;
};

// Flow 1: exit 0, an empty error stream, and one row added to the extraction log.
TEST_F(VaultConnectionBatchTest, WritesTheRecalledItemsFlow) {
    EXPECT_EQ(
        run({"--flow", "1", "--home", suite.home(), "--from", "01/03/2024", "--to", "05/03/2024"}),
        0);
    EXPECT_EQ(err.str(), "");
    EXPECT_NE(out.str().find("Flusso Selez. Resi scaricato regolarmente\n"), std::string::npos);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Orvax"), "1");
}

TEST_F(VaultConnectionBatchTest, WritesTheRemittanceReport) {
    // The distribution table names batch 5, and every document is put into that batch.
    db.exec("CREATE TABLE EFFETTI01_CA_240531_GUI_DIST (Lotto_Pres INT)");
    db.exec("INSERT INTO EFFETTI01_CA_240531_GUI_DIST VALUES (5)");
    db.exec(std::string("UPDATE ") + kDocTable + " SET Lotto_Pres=5, Prg1=Num_Effetto, Prg2=1");
    db.exec(
        "CREATE TABLE CAVEAU_CA_DOC (Serial VARCHAR(10), Lotto_Pres INT, Data_Pres DATE, "
        "Prg1 INT, Prg2 INT)");
    EXPECT_EQ(run({"--flow", "2", "--home", suite.home()}), 0);
    EXPECT_EQ(err.str(), "");
    // Both fixture documents are counted in the message.
    EXPECT_NE(out.str().find("Sono stati scaricati  2 effetti\n"), std::string::npos);
    const std::string report =
        fileBytes(suite.folder(SuiteTree::kWork) + "/EFFETTI01_CA/240531/EFFETTI01_CA_REP_152.TXT");
    // rfind from position 0 tests that the report starts with the batch heading.
    EXPECT_EQ(report.rfind("Rimessa effetti N. 5\r\n", 0), 0u) << report;
}

TEST_F(VaultConnectionBatchTest, WritesTheSelectionFlow) {
    // The table of recalled items is left empty, so the selection file holds only the two
    // documents' records.
    db.exec("CREATE TABLE CAVEAU_RR_VER (SERIAL VARCHAR(12), SCADENZA DATE, TC VARCHAR(2))");
    EXPECT_EQ(
        run({"--flow", "0", "--home", suite.home(), "--from", "01/03/2024", "--to", "05/03/2024"}),
        0);
    EXPECT_EQ(err.str(), "");
    const std::string flow =
        fileBytes(suite.folder(SuiteTree::kWork) + "/EFFETTI01_CA/240531/EFFETTI01_CA_GGG.NST");
    EXPECT_EQ(flow, sorterFlowRecord("S1001", "02", "00", "00", "00", "2") +
                        sorterFlowRecord("S1002", "03", "00", "00", "00", "2"));
}

// January 2023 holds no documents, so the run exits 1 with both errors on the error stream, each
// preceded by its caption in brackets, and the log stays empty.
TEST_F(VaultConnectionBatchTest, AnEmptyRangeFailsWithItsMessages) {
    EXPECT_EQ(run({"--flow", "1", "--home", suite.home(), "--from", "01/01/2023", "--to",
                   "31/01/2023", "--verbose"}),
              1);
    EXPECT_NE(err.str().find("[Errore!] Nessuna pratica estratta\n"), std::string::npos);
    EXPECT_NE(err.str().find("[Errore!] Errori in fase di estrazione\n"), std::string::npos);
    // Only --verbose sends monitor lines such as this one to the error stream.
    EXPECT_NE(err.str().find("Connessione al database\n"), std::string::npos);  // --verbose
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Orvax"), "0");
}

TEST_F(VaultConnectionBatchTest, AStartUpThatStopsFails) {
    // An empty paths file makes start-up stop, and the run exits 1 before any flow is tried.
    suite.writeInHome("PERCORSI.PAT", "");
    EXPECT_EQ(run({"--flow", "1", "--home", suite.home(), "--to", "05/03/2024"}), 1);
    // The stop's message shows on the error stream with its caption in brackets.
    EXPECT_NE(err.str().find('['), std::string::npos);
}

TEST(BatchUsageTest, UsageErrorsAndHelp) {
    // A missing flow, a flow number out of range, missing arguments, a bad value for --answer and
    // an unknown option each give exit 2 and the usage text on the error stream.
    const std::vector<std::vector<std::string>> wrong = {
        {}, {"--flow", "3"}, {"--flow", "1"}, {"--flow", "2", "--answer", "forse"}, {"--bogus"}};
    for (const auto& arguments : wrong) {
        std::ostringstream out;
        std::ostringstream err;
        std::vector<const char*> argv = {"ExportOrvaxBatch"};
        for (const std::string& argument : arguments) {
            argv.push_back(argument.c_str());
        }
        EXPECT_EQ(BatchRun(out, err).main(static_cast<int>(argv.size()), argv.data()), 2);
        EXPECT_NE(err.str().find("usage: ExportOrvaxBatch --flow N"), std::string::npos);
    }
    std::ostringstream out;
    std::ostringstream err;
    const char* help[] = {"ExportOrvaxBatch", "--help"};
    // --help instead exits 0 and prints the usage at the start of standard output.
    EXPECT_EQ(BatchRun(out, err).main(2, help), 0);
    EXPECT_EQ(out.str().rfind("usage: ExportOrvaxBatch", 0), 0u);
}

// --version wins over everything else on the line, even a usage error after
// it, and names the program with a dotted version (the install test checks
// that it is the build's version).
TEST(BatchUsageTest, VersionPrintsTheNameAndVersionOnly) {
    for (const std::vector<const char*>& argv :
         {std::vector<const char*>{"ExportOrvaxBatch", "--version"},
          std::vector<const char*>{"ExportOrvaxBatch", "--version", "--bogus"}}) {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(BatchRun(out, err).main(static_cast<int>(argv.size()), argv.data()), 0);
        const std::string printed = out.str();
        EXPECT_EQ(printed, std::string("ExportOrvaxBatch ") + ProductVersion::text() + "\n");
        // Two dots mean the version has three parts.
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '.'), 2) << printed;
        EXPECT_EQ(err.str(), "");
    }
}

}  // namespace
