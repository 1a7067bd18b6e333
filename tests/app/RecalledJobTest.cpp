// The recalled-items job end to end through the controller, on the test
// server: the date boxes, the flow choice, the pockets, the verification
// and the writing, with the flow file compared byte for byte.
#include <gtest/gtest.h>

#include "JobFixture.h"
#include "db/KroMy_DBUtils.h"
#include "support/SizeLimitEnv.h"
#include "support/TempDir.h"

namespace {

// Adds the range's documents to the job fixture, together with the flow file expected from them.
class VaultConnectionJobTest : public JobTest {
protected:
    // Dossiers 10, 11, 12 in the range (12 loaded across two days), one
    // document without a serial, one outside the range.
    void insertRange() {
        // This document is built first and takes item 1001 before its number is replaced by 4711.
        // The list below therefore holds items 1002 to 1006, with dossier 13 as item 1006.
        Document noSerial = document("2024-03-01", 10, 2);
        noSerial.numEffetto = 4711;
        noSerial.serial.reset();
        insert({document("2024-03-01", 10, 1), noSerial, document("2024-03-02", 11, 1),
                document("2024-03-02", 12, 1), document("2024-03-03", 12, 2),
                document("2024-03-20", 13, 1)});
    }

    // The range's flow: in the order Condizione, Data_Carico, Prg, Doc_Prg;
    // the serial filled from the item number.
    static std::string rangeFlow() {
        // Dossier 10's two documents come first (1002, then 4711 with its serial padded to ten
        // digits), followed by 11 and then 12's two. The four values step up once per dossier: 02,
        // 03, 04.
        return sorterFlowRecord("S1002", "02", "02", "02", "02") +
               sorterFlowRecord("0000004711", "02", "02", "02", "02") +
               sorterFlowRecord("S1003", "03", "03", "03", "03") +
               sorterFlowRecord("S1004", "04", "04", "04", "04") +
               sorterFlowRecord("S1005", "04", "04", "04", "04");
    }
};

TEST_F(VaultConnectionJobTest, WritesTheFlowLogsTheBlockAndStampsTheBatch) {
    insertRange();
    // "1/3/24" comes back as 01/03/2024. The range holds three dossiers and five documents,
    // dossier 13 being outside it. "Tasche: 20" is pockets 3 to 22 from the defaults.
    TfrmOutput& c = runJob(u"1/3/24", u"05/03/2024");
    EXPECT_EQ(view.messageTexts(), Texts{});
    EXPECT_EQ(narrow(view.element("tbDataIn").text), "01/03/2024");
    EXPECT_EQ(narrow(view.element("tbPraticheCount").text), "3");
    EXPECT_EQ(narrow(view.element("tbAgg").text), "5");
    EXPECT_EQ(narrow(view.element("lblPkts").text), "Tasche: 20");
    EXPECT_EQ(narrow(view.element("lblCavMode").text), "Flusso di selezione dei richiamati");
    EXPECT_EQ(narrow(view.element("tbTrack").text), "SORTER");
    EXPECT_TRUE(view.element("chkAssTasche").visible);
    EXPECT_EQ(narrow(view.element("tbDstFile").text), flowPath(1));
    EXPECT_TRUE(monitorHas("Sono stati attribuiti 1 serial=Num_Effetto"));
    EXPECT_TRUE(monitorHas("Crea il flusso di selezione"));
    EXPECT_TRUE(monitorHas("Flusso Selez. Resi scaricato regolarmente"));
    EXPECT_EQ(c.stepKeeper()->current(), 6);

    EXPECT_EQ(fileBytes(flowPath(1)), rangeFlow());
    using Row = TestDatabase::Row;
    EXPECT_EQ(
        db.rows("SELECT Progr, DataCaricoIn, DataCaricoFin, PraticaIn, PraticaFin, "
                "Num_Pratiche, Num_Documenti, NumPraticaIn, NumPraticaFin FROM Orvax"),
        (std::vector<Row>{{"1", "2024-03-01", "2024-03-05", "10", "12", "3", "5", "P10", "P12"}}));
    // In item order 1002, 1003, 1004, 1005, 1006, 4711, only item 1006 (dossier 13, 20 March)
    // stays unstamped, giving 1,1,1,1,N,1.
    EXPECT_EQ(db.scalar(std::string("SELECT GROUP_CONCAT(IFNULL(Lotto_Pres, 'N') ORDER BY "
                                    "Num_Effetto) FROM ") +
                        kDocTable),
              "1,1,1,1,N,1");
}

TEST_F(VaultConnectionJobTest, ASecondRunFromTheSameDateRewritesTheSameBlock) {
    insertRange();
    runJob(u"01/03/2024", u"05/03/2024");
    // The controller and view are dropped and rebuilt, so the second run starts as a new program
    // would.
    controller->FormDestroy();
    controller.reset();
    view = RecordingView();
    // Moving dossier 13 to 6 March brings it into the wider second range. The block keeps number 1
    // because the run starts from the same date, and it now counts six documents.
    db.exec(std::string("UPDATE ") + kDocTable + " SET Data_Carico='2024-03-06' WHERE Prg=13");
    runJob(u"01/03/2024", u"06/03/2024");
    EXPECT_EQ(view.messageTexts(), Texts{});
    EXPECT_EQ(controller->blockNumber(), 1);
    EXPECT_EQ(narrow(view.element("tbDstFile").text), flowPath(1));
    EXPECT_EQ(db.rows("SELECT Progr, DataCaricoFin, Num_Documenti, NumPraticaIn, NumPraticaFin "
                      "FROM Orvax"),
              (std::vector<TestDatabase::Row>{{"1", "2024-03-06", "6", "P10", "P12"}}));
}

TEST_F(VaultConnectionJobTest, ALaterRangeMakesTheNextBlock) {
    insertRange();
    runJob(u"01/03/2024", u"05/03/2024");
    controller->FormDestroy();
    controller.reset();
    view = RecordingView();
    // The later range holds only dossier 13 (item 1006, 20 March), so block 2 gets a single record
    // and Orvax gets a second row.
    TfrmOutput& c = runJob(u"06/03/2024", u"31/03/2024");
    EXPECT_EQ(view.messageTexts(), Texts{});
    EXPECT_EQ(c.blockNumber(), 2);
    EXPECT_EQ(fileBytes(flowPath(2)), sorterFlowRecord("S1006", "02", "02", "02", "02"));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Orvax"), "2");
}

TEST_F(VaultConnectionJobTest, TheStepStopsOnMissingDatesAndEmptyRanges) {
    insertRange();
    TfrmOutput& c = connect();
    c.RadioButtonClick("RadioButton2");
    // With the final date empty, the step stops with its message and stays at step 3.
    view.setText("tbDataOut", u"");
    c.act03AssTasExecute();
    EXPECT_EQ(view.messageTexts(), Texts{"Attribuisci la data carico finale"});
    EXPECT_EQ(c.stepKeeper()->current(), 3);
    // The serials are filled before the dates are looked at.
    EXPECT_EQ(db.scalar(std::string("SELECT Serial FROM ") + kDocTable + " WHERE Num_Effetto=4711"),
              "0000004711");

    view.shown.clear();
    // Both boxes are now empty and the message asks for the initial date, so that date is checked
    // before the final one.
    view.setText("tbDataIn", u"");
    c.act03AssTasExecute();
    EXPECT_EQ(view.messageTexts(), Texts{"Attribuisci la data carico iniziale"});

    view.shown.clear();
    // A range with no dossiers gives two messages, sends the job back to step 1 and puts the focus
    // on the first date box.
    view.setText("tbDataIn", u"01/01/2023");
    view.setText("tbDataOut", u"31/01/2023");
    c.act03AssTasExecute();
    EXPECT_EQ(view.messageTexts(),
              (Texts{"Nessuna pratica estratta", "Errori in fase di estrazione"}));
    EXPECT_EQ(c.stepKeeper()->current(), 1);
    EXPECT_EQ(view.focus, "tbDataIn");
}

TEST_F(VaultConnectionJobTest, TheDateBoxesCheckWhatIsTyped) {
    insertRange();
    TfrmOutput& c = connect();
    view.setText("tbDataOut", u"");
    // A text that is not a date is cleared and keeps the focus, so the operator must type again.
    type("tbDataIn", u"0102");
    EXPECT_EQ(view.messageTexts(), Texts{"Data non valida"});
    EXPECT_EQ(narrow(view.element("tbDataIn").text), "");
    EXPECT_EQ(view.focus, "tbDataIn");

    view.shown.clear();
    // A short date is written back in full, and the focus moves on to the other box.
    type("tbDataIn", u"5/3/24");
    EXPECT_EQ(view.messageTexts(), Texts{});
    EXPECT_EQ(narrow(view.element("tbDataIn").text), "05/03/2024");
    EXPECT_EQ(view.focus, "tbDataOut");  // the other box is empty: no message

    type("tbDataIn", u"01/03/2024");
    // Over 1 and 2 March there are dossiers 10, 11 and 12 (12 by its first document) and four
    // documents: 1002, 4711, 1003, 1004. startDoc and endDoc hold the first and last dossier.
    type("tbDataOut", u"02/03/2024");
    EXPECT_EQ(narrow(view.element("tbPraticheCount").text), "3");
    EXPECT_EQ(narrow(view.element("tbAgg").text), "4");
    EXPECT_EQ(c.counts().startDoc, 10);
    EXPECT_EQ(c.counts().endDoc, 12);
}

TEST_F(VaultConnectionJobTest, FewerThanEightPocketsAreRefused) {
    insertRange();
    TfrmOutput& c = connect();
    type("tbDataIn", u"01/03/2024");
    type("tbDataOut", u"05/03/2024");
    c.RadioButtonClick("RadioButton2");
    // Pockets 16 to 22 are seven, one short of eight. The step is refused, stays at 3, turns its
    // panel yellow and assigns no pocket.
    view.setPosition("udFirst", 16);
    c.act03AssTasExecute();
    EXPECT_EQ(view.messageTexts(),
              Texts{"I dati relativi alle tasche di selezione nelle impostazioni del programma "
                    "sono sbagliati"});
    EXPECT_EQ(c.stepKeeper()->current(), 3);
    EXPECT_EQ(view.element("pnlStato4").colour, OutputView::Colour::Yellow);
    EXPECT_EQ(db.scalar(std::string("SELECT MAX(T1) FROM ") + kDocTable), "0");

    view.shown.clear();
    // Pockets 15 to 22 are exactly eight, which the step accepts before moving to step 4.
    view.setPosition("udFirst", 15);
    c.act03AssTasExecute();
    EXPECT_EQ(view.messageTexts(), Texts{});
    EXPECT_EQ(narrow(view.element("lblPkts").text), "Tasche: 8");
    EXPECT_EQ(c.stepKeeper()->current(), 4);
}

TEST_F(VaultConnectionJobTest, ALayoutWithoutTheFourthPocketStopsTheWriting) {
    insertRange();
    SorterTrackFields noT4;
    // The layout loses the field at index 4, which is the one the error names as SRT_T4.
    noT4.fields.erase(noT4.fields.begin() + 4);
    writeSorterTrack(suite.folder(SuiteTree::kPatterns), noT4);
    runJob(u"01/03/2024", u"05/03/2024");
    const Texts messages = view.messageTexts();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].find("SRT_T4"), std::string::npos);
    EXPECT_EQ(messages[1], "ERRORE DURANTE LA SCRITTURA DELL'USCITA");
    EXPECT_EQ(view.statusText(), "Fine lavoro");
    EXPECT_FALSE(monitorHas("Flusso Selez. Resi scaricato regolarmente"));
    // Nothing is written for the block: the flow file reads back empty and no Orvax row is logged.
    EXPECT_EQ(fileBytes(flowPath(1)), "");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Orvax"), "0");
}

TEST_F(VaultConnectionJobTest, AMissingLayoutStopsBeforeAnythingIsWritten) {
    insertRange();
    // Renaming this work-mode entry to NOSUCH makes the layout fail to load. The job stops before
    // any file is made or any block is logged.
    suite.workMode.names[13] = "NOSUCH";
    suite.writeWorkMode();
    runJob(u"01/03/2024", u"05/03/2024");
    EXPECT_EQ(view.messageTexts(), (Texts{"Impossibile caricare il Tracciato Record",
                                          "Impossibile creare il file di scarico"}));
    EXPECT_EQ(view.shown.back().caption, u"Errore");
    EXPECT_TRUE(monitorHas("(E)CREAZIONE FLUSSO GUIDA ABORTITA!"));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Orvax"), "0");
}

TEST_F(VaultConnectionJobTest, TheVerificationCountsUnlinkedDocuments) {
    insertRange();
    TfrmOutput& c = connect();
    // Clearing dossier 13's serial makes a second unlinked document besides 4711. The check still
    // returns true and only warns.
    db.exec(std::string("UPDATE ") + kDocTable + " SET Serial=NULL WHERE Prg=13");
    EXPECT_TRUE(c.VerifyRecalledFlow());  // that one and 4711, not filled yet
    EXPECT_TRUE(monitorHas("Esistono in lavorazione 2 effetti non agganciati!"));
    EXPECT_TRUE(monitorHas("Gli effetti non agganciati non verranno scaricati"));
    EXPECT_EQ(view.statusText(), "Estrazione Effetti");
}

TEST_F(VaultConnectionJobTest, ACaveauCheckJobCountsItsDocumentsNotInStateJ) {
    // A job named EFFETTICC_CA switches the check to the caveau table, so the witness, work mode
    // and connection string are written again for it.
    suite.witness.jobName = "EFFETTICC_CA";
    suite.writeWitness();
    suite.writeWorkMode();
    suite.writeConnectionString(db.connectionString());
    db.exec(documentTableStatement("EFFETTICC_CA_240531_GUI_DOC"));
    db.exec("CREATE TABLE EFFETTICC_CA_DOC (Stat CHAR(1))");
    // Of the three rows, only A and B are not in state J, which gives the two documents reported.
    db.exec("INSERT INTO EFFETTICC_CA_DOC VALUES ('J'), ('A'), ('B')");
    TfrmOutput& c = connect();
    EXPECT_TRUE(c.VerifyRecalledFlow());
    EXPECT_TRUE(monitorHas("Output del controllo di caveau"));
    EXPECT_TRUE(monitorHas("Esistono in lavorazione 2 effetti non agganciati!"));

    // With the caveau table gone, the check returns false and reports the failed extraction both
    // as a message and on the monitor.
    db.exec("DROP TABLE EFFETTICC_CA_DOC");
    view.shown.clear();
    EXPECT_FALSE(c.VerifyRecalledFlow());
    ASSERT_FALSE(view.messageTexts().empty());
    EXPECT_EQ(view.messageTexts().back(), "(E) ERRORE DURANTE L'ESTRAZIONE EFFETTI NON AGGANCIATI");
    EXPECT_TRUE(monitorHas("(E) ERRORE DURANTE L'ESTRAZIONE EFFETTI NON AGGANCIATI"));
}

TEST_F(VaultConnectionJobTest, TheFlowFileIsCopiedToTheSorterFolderWhenAsked) {
    insertRange();
    const std::string sorter = suite.folder(SuiteTree::kAuxiliary) + "/";
    connect();
    // The copy is asked for after connecting and before the steps run. The flow must then match in
    // both folders.
    view.setChecked("chkCopyPath", true);
    view.setText("tbCopyPath", text::toWide(suite.folder(SuiteTree::kAuxiliary)));
    runSteps(u"01/03/2024", u"05/03/2024");
    EXPECT_TRUE(monitorHas("File copiato nella seconda cartella di scarico"));
    EXPECT_EQ(fileBytes(sorter + "OrvaxBlocco_001.NST"), rangeFlow());
    EXPECT_EQ(fileBytes(flowPath(1)), rangeFlow());
}

// The sorter's share fills up half way through the copy (the system's own
// copy refused, the copy by hand stopped at 100 bytes): the block stays
// logged and stamped and its file in place in the job folder, the operator
// is warned, and nothing of the copy is left in the sorter's folder.
TEST_F(VaultConnectionJobTest, ACopyToTheSorterFolderThatFailsHalfWayLeavesTheBlockWritten) {
    insertRange();
    TempDir sorter;
    SizeLimitEnv disk;
    // The limited environment takes the fixture's clock and login, so that the job's dates and
    // user stay as in the other tests.
    disk.now = env.now;
    disk.login = env.login;
    disk.failingCopies = 1000;  // every system copy: the copy is made by hand
    disk.limitedPrefix = sorter.path();
    disk.limit = 100;
    // It is set before connect(), so the controller built there runs on it.
    controllerEnv = &disk;
    TfrmOutput& c = connect();
    view.setChecked("chkCopyPath", true);
    view.setText("tbCopyPath", text::toWide(sorter.path()));
    runSteps(u"01/03/2024", u"05/03/2024");

    EXPECT_EQ(view.messageTexts(),
              Texts{"Il file non \xE8 stato copiato nella seconda cartella di scarico:\r\n"
                    "Errore durante la copia\r\n" +
                    flowPath(1)});
    EXPECT_TRUE(monitorHas("(W) - Errore durante la copia"));
    EXPECT_FALSE(monitorHas("File copiato nella seconda cartella di scarico"));
    EXPECT_TRUE(monitorHas("Flusso Selez. Resi scaricato regolarmente"));
    EXPECT_FALSE(statusShown("Creazione flusso abortita"));
    EXPECT_EQ(c.stepKeeper()->current(), 6);
    // The copy by hand wrote its first 100 bytes under a .copy name, and that file is gone from
    // the sorter folder afterwards.
    EXPECT_EQ(disk.written(sorter.file("OrvaxBlocco_001.NST.copy")), 100);
    EXPECT_EQ(Env::Default()->listDirectory(sorter.path()), Texts{});
    // The job folder keeps only the flow file itself, whole, as the block written before the copy
    // was tried.
    EXPECT_EQ(Env::Default()->listDirectory(controller->pathManager()->jobPath()),
              Texts{"OrvaxBlocco_001.NST"});
    EXPECT_EQ(fileBytes(flowPath(1)), rangeFlow());
    EXPECT_EQ(db.rows("SELECT Progr, DataCaricoIn, DataCaricoFin, Num_Documenti FROM Orvax"),
              (std::vector<TestDatabase::Row>{{"1", "2024-03-01", "2024-03-05", "5"}}));
    EXPECT_EQ(db.scalar(std::string("SELECT GROUP_CONCAT(IFNULL(Lotto_Pres, 'N') ORDER BY "
                                    "Num_Effetto) FROM ") +
                        kDocTable),
              "1,1,1,1,N,1");
}

}  // namespace
