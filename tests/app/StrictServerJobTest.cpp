// The operator's whole job, all three flows, on a server set up the strict
// way many administrators leave it: sql_mode with ONLY_FULL_GROUP_BY,
// STRICT_ALL_TABLES, NO_ZERO_DATE, NO_ZERO_IN_DATE and
// ERROR_FOR_DIVISION_BY_ZERO, tables in utf8mb4. Names with accents reach
// the files as the code page's bytes; a character the code page lacks
// becomes "?". The suites named StrictServer run on that server.
#include <gtest/gtest.h>

#include "JobFixture.h"

namespace {

// Fixture for the three flows on the strict server, with documents chosen so each flow meets a
// name with accents, a name with characters the code page lacks, a document with no serial and a
// document outside the date range.
class StrictServerJobTest : public JobTest {
protected:
    // The distribution table the remittance test makes; its name is the job's document table name
    // with DIST where the document table has DOC.
    static constexpr const char* kListTable = "EFFETTI01_CA_240531_GUI_DIST";

    StrictServerJobTest() {
        Document accented = document("2024-03-01", 10, 1);
        accented.debRagSoc = "CAFFÈ PERCHÉ";
        Document noSerial = document("2024-03-01", 10, 2);
        // With its serial gone, this document is expected in the outputs as "0000001002" where the
        // others appear as "S1001" and "S1003".
        noSerial.serial.reset();
        // The documents dated 1 and 2 March fall inside the 01/03/2024 to 05/03/2024 range the
        // tests use; the one dated 20 March stays outside it.
        insert({accented, noSerial, document("2024-03-02", 11, 1), document("2024-03-20", 13, 1)});
        // Ł and Ź are not in the code page; Ó is.
        db.exec(std::string("UPDATE ") + kDocTable +
                " SET Deb_RagSoc=CONCAT(_utf8mb4 X'C581C393', 'D', _utf8mb4 X'C5B9') WHERE Prg=11");
    }

    // Called first so that a test run against a lenient server fails here instead of passing for
    // the wrong reason.
    void expectTheStrictServer() {
        EXPECT_EQ(db.scalar("SELECT @@character_set_server"), "utf8mb4");
        // Compared as one exact string, so an added or missing mode fails the check as well.
        EXPECT_EQ(db.scalar("SELECT @@sql_mode"),
                  "ONLY_FULL_GROUP_BY,STRICT_ALL_TABLES,NO_ZERO_IN_DATE,NO_ZERO_DATE,"
                  "ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION");
        EXPECT_EQ(db.scalar("SELECT CHARACTER_SET_NAME FROM information_schema.COLUMNS WHERE "
                            "TABLE_SCHEMA=DATABASE() AND COLUMN_NAME='Deb_RagSoc'"),
                  "utf8mb4");
    }
};

TEST_F(StrictServerJobTest, TheRecalledItemsFlowIsWrittenAndLogged) {
    expectTheStrictServer();
    TfrmOutput& c = runJob(u"01/03/2024", u"05/03/2024");
    EXPECT_EQ(view.messageTexts(), Texts{});
    // Step 6 is the last of the seven steps the keeper counts, so the job ran to its end.
    EXPECT_EQ(c.stepKeeper()->current(), 6);
    expectTheSmallJobsBlock("0000001002");
}

TEST_F(StrictServerJobTest, TheSelectionFlowIsWritten) {
    db.exec(std::string("ALTER TABLE ") + kDocTable + " ADD FRZ_Z1 INT DEFAULT 0");
    db.exec("CREATE TABLE CAVEAU_RR_VER (SERIAL VARCHAR(12), SCADENZA DATE, TC VARCHAR(2))");
    // R2 has no due date, and only R1 appears in the expected file.
    db.exec("INSERT INTO CAVEAU_RR_VER VALUES ('R1', '2024-06-30', 'CA'), ('R2', NULL, 'CA')");
    connect();
    TfrmOutput& c = readyToWrite(u"01/03/2024", u"05/03/2024", "RadioButton1");
    c.act06UnloadExecute();
    EXPECT_EQ(view.messageTexts(), Texts{});
    EXPECT_EQ(c.stepKeeper()->current(), 6);
    // The file holds the three documents in range, the serial-less one among them, followed by the
    // record for R1.
    EXPECT_EQ(fileBytes(c.pathManager()->jobPath() + "EFFETTI01_CA_GGG.NST"),
              sorterFlowRecord("S1001", "02", "00", "00", "00", "2") +
                  sorterFlowRecord("0000001002", "02", "00", "00", "00", "2") +
                  sorterFlowRecord("S1003", "03", "00", "00", "00", "2") +
                  sorterFlowRecord("R1", "24", "00", "00", "00"));
}

TEST_F(StrictServerJobTest, TheRemittanceReportCarriesTheNamesInTheCodePage) {
    db.exec(std::string("CREATE TABLE ") + kListTable + " (Lotto_Pres INT)");
    // The list table names batch 3, the batch the report is written for.
    db.exec(std::string("INSERT INTO ") + kListTable + " VALUES (3)");
    db.exec(
        "CREATE TABLE CAVEAU_CA_DOC (Serial VARCHAR(10), Lotto_Pres INT, Data_Pres DATE, Prg1 INT, "
        "Prg2 INT)");
    // Only the two documents with serials get a row here; the serial-less one has none.
    db.exec("INSERT INTO CAVEAU_CA_DOC (Serial) VALUES ('S1001'), ('S1003')");
    // Prg<13 puts the three documents in range into batch 3 and leaves Prg 13 out, which is why
    // the report counts 3.
    db.exec(std::string("UPDATE ") + kDocTable +
            " SET Lotto_Pres=3, Prg1=Prg, Prg2=1 WHERE Prg<13");
    TfrmOutput& c = connect();
    c.RadioButtonClick("RadioButton3");
    c.act05VerifyExecute();
    c.act06UnloadExecute();
    EXPECT_EQ(view.messageTexts(), Texts{});
    EXPECT_EQ(c.stepKeeper()->current(), 6);
    const std::string report = fileBytes(c.pathManager()->jobPath() + "EFFETTI01_CA_REP_152.TXT");
    EXPECT_NE(report.find("Num. Effetti          3\r\n"), std::string::npos) << report;
    EXPECT_NE(report.find("30/06/24  CAFF\xC8 PERCH\xC9  \r\n"), std::string::npos) << report;
    // The literal is split because a hex escape takes every hex digit that follows it, so "\xD3D"
    // would be read as one escape.
    EXPECT_NE(report.find("30/06/24  ?\xD3"
                          "D?  \r\n"),
              std::string::npos)
        << report;
    // Both rows now carry batch 3 and the job's date.
    EXPECT_EQ(db.rows("SELECT Serial, Lotto_Pres, Data_Pres FROM CAVEAU_CA_DOC ORDER BY Serial"),
              (std::vector<TestDatabase::Row>{{"S1001", "3", "2024-05-31"},
                                              {"S1003", "3", "2024-05-31"}}));
}

}  // namespace
