/*
 * Checks KroTableCatalog's table-name builders and SQL formats, first as pure string functions and
 * then by running the filled statements against tables the CatalogTest fixture creates and seeds.
 * fill substitutes its arguments into a printf-style format. The fixture's run sends the statement
 * through the gateway and returns the data set's result count, so each expectation pairs a
 * statement with the rows it touched or returned. Some tests also write back through an open data
 * set or link a detail set to its master, then read the outcome directly from the database.
 */
#include "db/KroTableCatalog.h"

#include <gtest/gtest.h>

#include "GatewayFixture.h"
#include "support/SuiteRecords.h"

using C = KroTableCatalog;

// A job containing uppercase "CC" anywhere gets short names without the date, while any other job
// gets JOB_DATE_GUI_DOC or _DIST. The guide builders always include the date, and lowercase "cc"
// does not count.
TEST(KroTableCatalog, NamesTheJobsTables) {
    EXPECT_EQ(C::documentTable("EFFETTI01_CA", "240305"), "EFFETTI01_CA_240305_GUI_DOC");
    EXPECT_EQ(C::listTable("EFFETTI01_CA", "240305"), "EFFETTI01_CA_240305_GUI_DIST");
    EXPECT_EQ(C::documentTable("EFFETTICC01", "240305"), "EFFETTICC01_DOC");
    EXPECT_EQ(C::listTable("EFFETTICC01", "240305"), "EFFETTICC01_DIST");
    EXPECT_EQ(C::documentTable("ACCETTI", "240305"), "ACCETTI_DOC");  // "CC" anywhere
    EXPECT_EQ(C::documentTable("EFFETTIcc01", "240305"), "EFFETTIcc01_240305_GUI_DOC");
    EXPECT_EQ(C::guideDocumentTable("EFFETTICC01", "240305"), "EFFETTICC01_240305_GUI_DOC");
    EXPECT_EQ(C::guideListTable("EFFETTICC01", "240305"), "EFFETTICC01_240305_GUI_DIST");
    EXPECT_EQ(C::vaultDocumentTable("CA"), "CAVEAU_CA_DOC");
}

// Arguments go in as printf would place them. A format with no placeholders comes back unchanged
// when filled with no arguments.
TEST(KroTableCatalog, FillsFormatsAsPrintfDoes) {
    EXPECT_EQ(C::fill(C::kMarkBatch, std::string("D"), 12, "01", "2024-03-01", "2024-03-05"),
              "UPDATE D SET Lotto_Pres = 12 WHERE TC='01' AND Data_Carico between '2024-03-01' "
              "AND '2024-03-05'");
    EXPECT_EQ(C::fill(C::kExtractionLog), "SELECT * FROM Orvax Order By Progr");
    EXPECT_EQ(C::fill(C::kInsertBlock, "a", "b", 1, 2, 3, 4),
              "INSERT INTO Orvax (DataCaricoIn, DataCaricoFin, PraticaIn, PraticaFin, "
              "Num_Pratiche, Num_Documenti) \tVALUES('a', 'b', 1, 2, 3, 4)");
}

namespace {

// kJob has no "CC", so its document and list tables get the dated guide names.
constexpr const char* kJob = "EFFETTI01_CA";
constexpr const char* kDate = "240305";
constexpr const char* kFrom = "2024-03-01";
constexpr const char* kTo = "2024-03-02";

// The same columns are used for both document tables, so both receive identical rows.
constexpr const char* kDocumentColumns =
    "(Data_Carico DATE, Serial VARCHAR(10), Num_Effetto INT, TC VARCHAR(2), T1 INT, T2 INT, "
    "T3 INT, T4 INT, NOTA INT, Condizione INT, Doc_Prg INT, Prg INT, Num_Pratica VARCHAR(20), "
    "Stat CHAR(1), Lotto_Pres INT, Importo DECIMAL(12,2), Prg1 INT, Prg2 INT, SCADENZA DATE, "
    "Fil_Cod VARCHAR(5), Deb_RagSoc VARCHAR(40))";

// There are four documents. The first three are type 01 within kFrom..kTo, with Prg 10, 10 and 11,
// and the first has a NULL Serial. The fourth is type 02 with Prg 12 and Prg1 0.
constexpr const char* kDocuments =
    " VALUES ('2024-03-01', NULL, 15, '01', 9, 9, 9, 9, 1, 1, 1, 10, 'P10', 'A', 7, 100.50, 1, "
    "1, '2024-04-30', '001', 'Società Alfa'), "
    "('2024-03-01', 'S2', 16, '01', 9, 9, 9, 9, 1, 1, 2, 10, 'P10', 'A', 7, 20.00, 2, 1, "
    "'2024-05-31', '001', 'Beta'), "
    "('2024-03-02', 'S3', 17, '01', 9, 9, 9, 9, 1, 1, 1, 11, 'P11', 'J', 8, 5.25, 1, 1, "
    "'2024-06-30', '002', 'Gamma'), "
    "('2024-03-02', 'S4', 18, '02', 9, 9, 9, 9, 1, 1, 1, 12, 'P12', 'A', 8, 1.00, 0, 2, "
    "'2024-06-30', '002', 'Delta')";

class CatalogTest : public GatewayTest {
protected:
    // Every table is created and filled through the test database before the gateway connects. The
    // extraction log table is then built from a layout file, and that build must succeed for every
    // test.
    void SetUp() override {
        const std::string doc = C::documentTable(kJob, kDate);
        db.exec("CREATE TABLE " + doc + " " + kDocumentColumns);
        db.exec("INSERT INTO " + doc + kDocuments);
        db.exec("CREATE TABLE EFFETTICC01_DOC " + std::string(kDocumentColumns));
        db.exec("INSERT INTO EFFETTICC01_DOC" + std::string(kDocuments));
        db.exec("CREATE TABLE " + C::listTable(kJob, kDate) + " (Lotto_Pres INT)");
        db.exec("INSERT INTO " + C::listTable(kJob, kDate) + " VALUES (8), (7)");
        db.exec(
            "CREATE TABLE CAVEAU_CA_DOC (Serial VARCHAR(10) PRIMARY KEY, Lotto_Pres INT, "
            "Data_Pres VARCHAR(10), Prg1 INT, Prg2 INT)");
        db.exec("INSERT INTO CAVEAU_CA_DOC (Serial) VALUES ('0000000015'), ('S3'), ('X9')");
        db.exec("CREATE TABLE CAVEAU_RR_VER (SERIAL VARCHAR(10), SCADENZA DATE, TC VARCHAR(2))");
        db.exec(
            "INSERT INTO CAVEAU_RR_VER VALUES ('R1', '2024-04-01', '01'), (NULL, "
            "'2024-04-01', '01'), ('R2', '2025-01-01', '01')");
        connect();
        ASSERT_TRUE(gateway.createTableFromLayout(C::kExtractionLogTable,
                                                  dir.write("Orvax.TBL", extractionLogLayout())));
    }

    // Runs a statement of the program; the count it gave.
    int run(const std::string& sql, int mode, int index) {
        // A failure reports the SQL and the last shown message, but the count is still returned.
        EXPECT_TRUE(gateway.run(sql, mode, true, index, true)) << sql << "\n" << lastShown();
        return gateway.query(index)->resultCount();
    }

    std::string field(const char* name) {
        return gateway.currentDataSet()->fieldByName(name).asString();
    }

    const std::string doc = C::documentTable(kJob, kDate);
};

}  // namespace

// Two load dates have two documents each, the log starts empty, the earliest date is 2024-03-01
// and no block exists yet for kFrom.
TEST_F(CatalogTest, ConnectingStatementsRun) {
    EXPECT_EQ(run(C::fill(C::kLoadDates, doc), 1, 3), 2);
    EXPECT_EQ(walk(gateway.currentDataSet(), "DocCount"), (Texts{"2", "2"}));
    EXPECT_EQ(run(C::kExtractionLog, 1, 4), 0);
    EXPECT_EQ(run(C::fill(C::kFirstLoadDate, doc), 1, -1), 1);
    EXPECT_EQ(field("DataMin"), "2024-03-01");
    EXPECT_EQ(run(C::fill(C::kBlockOfLoadDate, kFrom), 1, -1), 0);
}

TEST_F(CatalogTest, PocketAssignmentWritesThePocketsBackRowByRow) {
    // Only the NULL Serial is filled, becoming "0000000015". Clearing then touches the three
    // type-01 rows in range.
    EXPECT_EQ(run(C::fill(C::kFillSerials, doc), 0, -1), 1);
    EXPECT_EQ(run(C::fill(C::kClearPockets, doc, "01", kFrom, kTo), 0, -1), 3);
    // The three documents cover two dossiers, Prg 10 and Prg 11.
    EXPECT_EQ(run(C::fill(C::kDossierFigures, doc, "01", kFrom, kTo), 1, -1), 1);
    EXPECT_EQ(field("Dossiers"), "2");
    EXPECT_EQ(field("StartDoc"), "10");
    EXPECT_EQ(field("EndDoc"), "11");
    EXPECT_EQ(field("TotDoc"), "3");

    // Each dossier its pocket, from 2; the table has no key, Prg is computed.
    ASSERT_EQ(run(C::fill(C::kPocketRows, 10, doc, "01", kFrom, kTo), 1, 2), 3);
    MySqlDataSet* rows = gateway.currentDataSet();
    int pocket = 1;
    int64_t previous = -1;
    for (rows->first(); !rows->eof(); rows->next()) {
        const int64_t prg = rows->fieldByName("Prg").asInteger();
        if (prg != previous) {
            ++pocket;
            previous = prg;
        }
        ASSERT_TRUE(rows->edit());
        for (const char* name : {"T1", "T2", "T3", "T4"}) {
            rows->fieldByName(name).setAsInteger(pocket);
        }
        ASSERT_TRUE(rows->post()) << rows->lastError();
    }
    // Read straight from the table to confirm that the posts reached the server. The type-02 row
    // keeps its 9s and NOTA 1, while the cleared rows now have NOTA 0.
    const auto written =
        db.rows("SELECT Serial, Prg, T1, T2, T3, T4, NOTA FROM " + doc + " ORDER BY Num_Effetto");
    ASSERT_EQ(written.size(), 4u);
    EXPECT_EQ(written[0], (TestDatabase::Row{"0000000015", "10", "2", "2", "2", "2", "0"}));
    EXPECT_EQ(written[1], (TestDatabase::Row{"S2", "10", "2", "2", "2", "2", "0"}));
    EXPECT_EQ(written[2], (TestDatabase::Row{"S3", "11", "3", "3", "3", "3", "0"}));
    EXPECT_EQ(written[3], (TestDatabase::Row{"S4", "12", "9", "9", "9", "9", "1"}));  // type 02
}

TEST_F(CatalogTest, RecalledItemsFlowStatementsRun) {
    EXPECT_EQ(run(C::fill(C::kUnlinkedDocuments, "EFFETTICC01"), 1, -1), 1);
    EXPECT_EQ(field("NAG"), "3");
    // Only one guide document lacks a Serial.
    EXPECT_EQ(run(C::fill(C::kGuideWithoutSerial, kJob, kDate), 1, -1), 1);
    EXPECT_EQ(field("NAG"), "1");

    // The new block is found again by its load date and receives PROGR 1.
    EXPECT_EQ(run(C::fill(C::kInsertBlock, kFrom, kTo, 10, 11, 2, 3), 0, -1), 1);
    EXPECT_EQ(run(C::fill(C::kBlockOfLoadDate, kFrom), 1, -1), 1);
    const int block = std::stoi(field("PROGR"));
    EXPECT_EQ(block, 1);
    // Rows changed count, not rows found: rewriting the same values gives 0.
    EXPECT_EQ(run(C::fill(C::kUpdateBlock, kFrom, kTo, 10, 11, 2, 3, block), 0, -1), 0);
    EXPECT_EQ(run(C::fill(C::kUpdateBlock, kFrom, kTo, 10, 11, 2, 4, block), 0, -1), 1);
    // Row 1 gets P10 and P11, the numbers of the first documents with Prg 10 and 11.
    EXPECT_EQ(run(C::fill(C::kFillDossiers, doc, doc), 0, -1), 1);
    EXPECT_EQ(db.scalar("SELECT CONCAT(NumPraticaIn, '-', NumPraticaFin) FROM Orvax"), "P10-P11");
    // Filled once: a second run finds them no longer empty.
    EXPECT_EQ(run(C::fill(C::kFillDossiers, doc, doc), 0, -1), 0);

    // The three type-01 rows take batch 1. Read back, the NULL Serial comes out as an empty
    // string, and the log now holds the block.
    EXPECT_EQ(run(C::fill(C::kMarkBatch, doc, block, "01", kFrom, kTo), 0, -1), 3);
    EXPECT_EQ(run(C::fill(C::kRecalledFlowDocuments, doc, "01", kFrom, kTo), 1, 2), 3);
    EXPECT_EQ(walk(gateway.currentDataSet(), "Serial"), (Texts{"", "S2", "S3"}));
    EXPECT_EQ(db.scalar("SELECT GROUP_CONCAT(Lotto_Pres) FROM " + doc + " WHERE TC='01'"), "1,1,1");
    EXPECT_EQ(run(C::kExtractionLog, 1, 4), 1);
}

// As the log joined with the documents gave them: the first document of the
// table (in its own order) with the row's Prg, its number even when empty;
// a row without such a document, or already filled, is left alone.
TEST_F(CatalogTest, TheDossierNumbersComeFromTheFirstDocumentOfTheirPrg) {
    // After the catalogue's documents (Prg 10, 10, 11, 12, numbers P10 to P12).
    db.exec("INSERT INTO " + doc +
            " (Num_Effetto, Prg, Num_Pratica) VALUES (30, 11, 'LATER'), (31, 13, NULL), (32, 13, "
            "'AFTER_EMPTY')");
    // Row 2's NumPraticaIn and row 3's NumPraticaFin are already filled, so they stay KEPT. Prg 99
    // has no document, so row 2's end stays NULL. Prg 13's first document has no number, so row
    // 3's start stays NULL.
    db.exec(
        "INSERT INTO Orvax (Progr, PraticaIn, PraticaFin, NumPraticaIn, NumPraticaFin) VALUES (1, "
        "10, 11, NULL, NULL), (2, 11, 99, 'KEPT', NULL), (3, 13, 12, NULL, 'KEPT')");
    // The count is ignored because only the written values matter here.
    run(C::fill(C::kFillDossiers, doc, doc), 0, -1);
    const auto rows = db.rows(
        "SELECT Progr, IFNULL(NumPraticaIn, 'NULL'), IFNULL(NumPraticaFin, 'NULL') FROM Orvax "
        "ORDER BY Progr");
    EXPECT_EQ(rows, (std::vector<TestDatabase::Row>{
                        {"1", "P10", "P11"}, {"2", "KEPT", "NULL"}, {"3", "NULL", "KEPT"}}));
}

TEST_F(CatalogTest, SelectionFlowStatementsRun) {
    // Both due-date queries span the four documents, from 2024-04-30 to 2024-06-30, under
    // different column names.
    EXPECT_EQ(run(C::fill(C::kGuideDueDates, kJob, kDate), 1, -1), 1);
    EXPECT_EQ(field("ScadMin") + " " + field("ScadMax"), "2024-04-30 2024-06-30");
    EXPECT_EQ(run(C::fill(C::kGuideDueDatesShort, kJob, kDate), 1, -1), 1);
    EXPECT_EQ(field("miscad") + " " + field("mascad"), "2024-04-30 2024-06-30");
    EXPECT_EQ(run(C::fill(C::kGuidePockets, kJob, kDate), 1, 0), 4);
    EXPECT_EQ(field("Deb_RagSoc"), "Società Alfa");
    // Two of the three recalled items have a Serial. Of these, only R1 falls within 2024.
    EXPECT_EQ(run(C::kRecalledItems, 1, 1), 2);
    EXPECT_EQ(run(C::fill(C::kRecalledItemsInRange, "2024-01-01", "2024-12-31", "01"), 1, 1), 1);
}

TEST_F(CatalogTest, RemittanceStatementsRunWithTheDetailFollowingItsList) {
    // The list ordering puts batch 7 before batch 8, although 8 was inserted first.
    ASSERT_EQ(run(C::fill(C::kRemittances, kJob, kDate), 1, 0), 2);
    ASSERT_TRUE(gateway.linkDetail(1, 0, C::fill(C::kRemittanceDocuments, kJob, kDate)))
        << lastShown();
    MySqlDataSet* remittances = gateway.query(0)->component();
    MySqlDataSet* documents = gateway.query(1)->component();
    Texts seen;
    for (remittances->first(); !remittances->eof(); remittances->next()) {
        const int batch = static_cast<int>(remittances->fieldByName("Lotto_Pres").asInteger());
        // Totals run on the utility set, so neither the master nor its linked detail moves. Batch
        // 7 gives 100.50 + 20.00 = 120.50 over two documents.
        run(C::fill(C::kRemittanceTotals, kJob, kDate, batch), 1, -1);
        seen.push_back(std::to_string(batch) + ": " + field("TotImpo") + " " + field("Pzz"));
        for (documents->first(); !documents->eof(); documents->next()) {
            seen.push_back(documents->fieldByName("Serial").asString() + " " +
                           documents->fieldByName("Scadenza").asString() + " " +
                           documents->fieldByName("Importo").asString());
        }
    }
    EXPECT_EQ(seen, (Texts{"7: 120.50 2", " 2024-04-30 100.50", "S2 2024-05-31 20.00", "8: 5.25 1",
                           "S3 2024-06-30 5.25"}));

    EXPECT_EQ(run(C::fill(C::kFillSerials, doc), 0, -1), 1);
    // The two vault rows whose Serial matches a document take that document's batch, the date and
    // its Prg1 and Prg2. X9 has no document, so it stays NULL.
    EXPECT_EQ(run(C::fill(C::kVaultPresentation, "CA", kJob, kDate, "2024-03-05"), 0, -1), 2);
    const auto vault = db.rows(
        "SELECT Serial, Lotto_Pres, Data_Pres, Prg1, Prg2 FROM CAVEAU_CA_DOC ORDER BY Serial");
    ASSERT_EQ(vault.size(), 3u);
    EXPECT_EQ(vault[0], (TestDatabase::Row{"0000000015", "7", "2024-03-05", "1", "1"}));
    EXPECT_EQ(vault[1], (TestDatabase::Row{"S3", "8", "2024-03-05", "1", "1"}));
    EXPECT_EQ(vault[2],
              (TestDatabase::Row{"X9", std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
}
