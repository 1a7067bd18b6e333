// The recalled-items flow's data side: its records, and the block's life
// around them (claim, staged file, log, file in place) as BlockLifecycle
// runs it.
#include "flows/RecalledItemsWriter.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "FlowFixture.h"
#include "db/KroTableCatalog.h"
#include "flows/BlockLifecycle.h"
#include "records/KroTrack.h"
#include "support/SorterTrack.h"
#include "support/SuiteRecords.h"

namespace {

using Outcome = RecalledItemsWriter::Outcome;
using Life = BlockLifecycle::Outcome;

constexpr const char* kFrom = "2024-03-01";
constexpr const char* kTo = "2024-03-05";

class RecalledItemsWriterTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        ASSERT_TRUE(gateway.createTableFromLayout(KroTableCatalog::kExtractionLogTable,
                                                  dir.write("Orvax.TBL", extractionLogLayout())));
        ASSERT_TRUE(BlockClaims::prepareTables(gateway));
    }

    // The layout loaded and the flow file opened for writing, as the
    // controller hands them over.
    void openFlow(const SorterTrackFields& layout = SorterTrackFields(),
                  const std::string& tag = {}) {
        ASSERT_TRUE(track.load(writeSorterTrack(dir.path(), layout)));
        track.setMode(KroFile::kCreate);
        track.setStagedWriting(true);
        track.setStagingTag(tag);
        track.setFileName(flowPath);
        ASSERT_NO_THROW(track.openOrThrow(true));
    }

    // The pocket step's claim, then the writing step, as the controller runs them.
    BlockLifecycle::Result write(const std::string& to, const DocumentCounts& counts, int block) {
        return writeRange(range(kFrom, to), counts, block);
    }
    BlockLifecycle::Result writeRange(const DocumentRange& dates, const DocumentCounts& counts,
                                      int block) {
        EXPECT_EQ(blocks.claim(listener, dates, block).block, block);
        openFlow(SorterTrackFields(), blocks.stagingTag(dates, block));
        return blocks.write(listener, track, dates, counts, block);
    }

    // Only the records, without the block's life.
    Outcome writeFileOnly(const DocumentRange& dates, const DocumentCounts& counts, int& records) {
        return writer.writeFile(track, dates, counts, records);
    }

    // A block refused: the operator told why (the refusal first), the flow
    // file as it was before (absent when before is empty), no staged file,
    // nothing logged or stamped, no transaction left open.
    void expectNothingLogged(const std::string& why, const std::string& before = {}) {
        ASSERT_FALSE(listener.errors.empty());
        EXPECT_TRUE(listener.errors[0].starts_with(why)) << listener.errors[0];
        if (before.empty()) {
            EXPECT_FALSE(fileExists(flowPath));
        } else {
            EXPECT_EQ(readBytes(flowPath), before);
        }
        EXPECT_TRUE(noStagedFile());
        EXPECT_TRUE(log().empty());
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM DOC WHERE Lotto_Pres <> 0"), "0");
        EXPECT_FALSE(gateway.inTransaction());
    }

    // 5,000 documents of 500 dossiers, pocket 2, loaded on the range's first
    // day, their rows as read made large enough (serials padded with blanks
    // to 4,000 characters, 20 MB in all) that most of them are still on the
    // server when a reading is cut.
    void insertLargeDossiers() {
        std::vector<Document> documents;
        for (int i = 0; i < 5000; ++i) {
            documents.push_back(withPocket(document(kFrom, 1 + i / 10, 1 + i % 10), 2));
        }
        insert(documents);
        db.exec("ALTER TABLE DOC MODIFY Serial VARCHAR(4000)");
        db.exec("UPDATE DOC SET Serial = CONCAT(REPEAT(' ', 3990), LPAD(Num_Effetto, 10, '0'))");
    }

    // No staged file left in the folder.
    bool noStagedFile() {
        for (const std::string& name : Env::Default()->listDirectory(dir.path())) {
            if (name.ends_with(".part")) {
                return false;
            }
        }
        return true;
    }

    // Documents of three dossiers with pockets 2, 3, 4, stored in an order
    // other than the flow's.
    void insertThreeDossiers() {
        std::vector<Document> documents = {
            withPocket(document("2024-03-02", 12, 1, 0), 4),
            withPocket(document(kFrom, 11, 2, 1), 3),
            withPocket(document(kFrom, 10, 1, 0), 2),
            withPocket(document(kFrom, 11, 1, 1), 3),
            withPocket(document(kFrom, 10, 2, 0), 2),
            withPocket(document("2024-03-06", 13), 5),       // after the range
            withPocket(document(kFrom, 14, 1, 0, "02"), 6),  // another type
        };
        documents[2].serial = "  000123  ";
        documents[4].serial.reset();
        insert(documents);
    }

    static Document withPocket(Document d, int pocket) {
        d.t[0] = d.t[1] = d.t[2] = d.t[3] = pocket;
        d.lottoPres = 0;
        return d;
    }

    std::vector<TestDatabase::Row> log() {
        return db.rows(
            "SELECT Progr, DataCaricoIn, DataCaricoFin, PraticaIn, PraticaFin, Num_Pratiche, "
            "Num_Documenti, NumPraticaIn, NumPraticaFin FROM Orvax ORDER BY Progr");
    }

    std::vector<std::string> batches() {
        std::vector<std::string> values;
        for (const auto& row : db.rows("SELECT Lotto_Pres FROM DOC ORDER BY Num_Effetto")) {
            values.push_back(row[0].value_or("NULL"));
        }
        return values;
    }

    const DocumentCounts kThreeDossiers{3, 10, 12, 5};
    RecalledItemsWriter writer{gateway, listener};
    BlockLifecycle blocks{gateway, "CAV01"};
    KroTrack track{&box};
    const std::string flowPath = dir.file("OrvaxBlocco_001.NST");
};

}  // namespace

TEST_F(RecalledItemsWriterTest, WritesOneSorterRecordPerDocumentAndLogsTheBlock) {
    insertThreeDossiers();
    const auto result = write(kTo, kThreeDossiers, 1);
    ASSERT_TRUE(result.ok()) << lastShown();
    EXPECT_EQ(result.records, 5);
    EXPECT_EQ(result.loggedBlock, 1);
    EXPECT_FALSE(track.isOpen());

    // Condizione, Data_carico, Prg, Doc_Prg; the key trimmed, pockets "%.2d".
    EXPECT_EQ(readBytes(flowPath), sorterFlowRecord("000123", "02", "02", "02", "02") +
                                       sorterFlowRecord("", "02", "02", "02", "02") +
                                       sorterFlowRecord("S1001", "04", "04", "04", "04") +
                                       sorterFlowRecord("S1004", "03", "03", "03", "03") +
                                       sorterFlowRecord("S1002", "03", "03", "03", "03"));
    EXPECT_EQ(
        log(),
        (std::vector<TestDatabase::Row>{{"1", kFrom, kTo, "10", "12", "3", "5", "P10", "P12"}}));
    EXPECT_EQ(batches(), (Texts{"1", "1", "1", "1", "1", "0", "0"}));
    EXPECT_EQ(listener.status,
              (Texts{"Estrazione dati dal database (Attendere...)", "Output della procedura",
                     "Scrittura del file di output",
                     "Registrazione del blocco e marcatura dei documenti (Attendere...)",
                     "Scarico terminato"}));
    EXPECT_EQ(listener.steps.front(), std::make_pair(0, 5));
    EXPECT_EQ(listener.steps.back(), std::make_pair(5, 5));
    EXPECT_TRUE(listener.errors.empty());
    EXPECT_TRUE(box.shown.empty());
    EXPECT_FALSE(gateway.inTransaction());
}

TEST_F(RecalledItemsWriterTest, ExtractingAgainRewritesTheSameBlockAndKeepsItsDossierNumbers) {
    insertThreeDossiers();
    ASSERT_TRUE(write(kTo, kThreeDossiers, 1).ok());
    // Later the first dossier is renumbered and the range reaches one more day.
    db.exec("UPDATE DOC SET Num_Pratica='P10bis' WHERE Prg=10");
    const auto again = write("2024-03-06", DocumentCounts{4, 10, 13, 6}, 1);
    ASSERT_TRUE(again.ok()) << lastShown();
    EXPECT_EQ(again.loggedBlock, 1);
    EXPECT_EQ(log(), (std::vector<TestDatabase::Row>{
                         {"1", kFrom, "2024-03-06", "10", "13", "4", "6", "P10", "P12"}}));
    EXPECT_EQ(batches(), (Texts{"1", "1", "1", "1", "1", "1", "0"}));
    EXPECT_EQ(readBytes(flowPath).size(), 6u * 32);

    // A block starting on another day is a new one; its file never takes
    // the name of another block's file (the operator chose block 1's name).
    db.exec("UPDATE DOC SET Lotto_Pres=0");
    const auto other =
        writeRange(range("2024-03-06", "2024-03-06"), DocumentCounts{1, 13, 13, 1}, 2);
    EXPECT_EQ(other.outcome, Life::kNotPlaced);
    EXPECT_EQ(other.loggedBlock, 2);
    EXPECT_EQ(readBytes(flowPath).size(), 6u * 32);
    EXPECT_EQ(readBytes(flowPath + ".20240306-2-" + blocks.claimant() + ".part").size(), 32u);
    ASSERT_EQ(listener.errors.size(), 1u);
    EXPECT_TRUE(listener.errors[0].starts_with(
        "Il blocco 2 è registrato ma il nome OrvaxBlocco_001.NST è già di un altro file"))
        << listener.errors[0];
    EXPECT_EQ(log().size(), 2u);
    EXPECT_EQ(batches(), (Texts{"0", "0", "0", "0", "0", "2", "0"}));
}

TEST_F(RecalledItemsWriterTest, ALayoutWithoutT4StopsAtTheFirstDocumentAndRecordsNothing) {
    insertThreeDossiers();
    SorterTrackFields withoutT4;
    withoutT4.fields.erase(withoutT4.fields.begin() + 4);
    openFlow(withoutT4);
    int records = 0;
    EXPECT_EQ(writeFileOnly(range(kFrom, kTo), kThreeDossiers, records), Outcome::kRecordFailed);
    EXPECT_EQ(records, 0);
    EXPECT_EQ(listener.errors, (Texts{"Campo SRT_T4 non previsto sul record SORTER",
                                      "ERRORE DURANTE LA SCRITTURA DELL'USCITA"}));
    EXPECT_EQ(readBytes(flowPath), "");
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(batches(), (Texts{"0", "0", "0", "0", "0", "0", "0"}));
    EXPECT_FALSE(track.isOpen());
}

TEST_F(RecalledItemsWriterTest, AFailedDocumentQueryRecordsNothing) {
    insertThreeDossiers();
    db.exec("ALTER TABLE DOC DROP COLUMN Doc_Prg");  // the order cannot be made
    openFlow();
    int records = 0;
    EXPECT_EQ(writeFileOnly(range(kFrom, kTo), kThreeDossiers, records), Outcome::kQueryFailed);
    EXPECT_NE(lastShown().find("Doc_Prg"), std::string::npos);  // the server's message
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(batches(), (Texts{"0", "0", "0", "0", "0", "0", "0"}));
    EXPECT_FALSE(track.isOpen());
}

// The server goes away while the documents are being read: the file would
// be cut short, so it is dropped and nothing is recorded.
TEST_F(RecalledItemsWriterTest, AServerGoneWhileReadingRecordsNothing) {
    insertLargeDossiers();
    connectThroughRelay();
    listener.onProgress = [&](int position) {
        if (position == RecalledItemsWriter::kProgressStep) {
            loseTheServer();
        }
    };
    // No server answers any more: the step stops, told once.
    const auto result = write(kTo, DocumentCounts{500, 1, 500, 5000}, 1);
    EXPECT_EQ(result.outcome, Life::kNotWritten);
    EXPECT_LT(result.records, 5000);
    ASSERT_EQ(listener.errors.size(), 1u);
    EXPECT_NE(listener.errors[0].find("chiusa dal server"), std::string::npos)
        << listener.errors[0];
    EXPECT_FALSE(fileExists(flowPath));
    EXPECT_TRUE(noStagedFile());
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Orvax"), "0");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM DOC WHERE Lotto_Pres <> 0"), "0");
}

// The connection is ended while the documents are being read, the server
// stays: the records are read again from the start on a new connection,
// and the block is whole.
TEST_F(RecalledItemsWriterTest, AConnectionEndedWhileReadingIsMadeAgainAndTheFileIsWhole) {
    insertLargeDossiers();
    const std::string id = gatewayConnectionId();
    bool killed = false;
    listener.onProgress = [&](int position) {
        if (position == RecalledItemsWriter::kProgressStep && !killed) {
            killed = true;
            db.exec("KILL " + id);
        }
    };
    const auto result = write(kTo, DocumentCounts{500, 1, 500, 5000}, 1);
    EXPECT_TRUE(killed);
    EXPECT_TRUE(result.ok()) << testing::PrintToString(listener.errors);
    EXPECT_EQ(result.records, 5000);
    const std::string bytes = readBytes(flowPath);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 5000);
    EXPECT_EQ(notices, Texts{reconnectedNotice(testServer().port)});
    EXPECT_EQ(db.scalar("SELECT Num_Documenti FROM Orvax"), "5000");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM DOC WHERE Lotto_Pres = 1"), "5000");
}

// The batch cannot be stamped: nothing is logged, the flow file is not put
// in place (an older one of that name stays), the operator is told, and
// running the flow again completes the same block once.
TEST_F(RecalledItemsWriterTest, ALogThatFailsLeavesNoFileAndTheRunAgainCompletesTheBlock) {
    insertThreeDossiers();
    dir.write("OrvaxBlocco_001.NST", "vecchio");
    db.exec(
        "CREATE TRIGGER refuse BEFORE UPDATE ON DOC FOR EACH ROW IF NEW.Lotto_Pres <> "
        "OLD.Lotto_Pres THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'lotto rifiutato'; END IF");
    const auto failed = write(kTo, kThreeDossiers, 1);
    EXPECT_EQ(failed.outcome, Life::kNotLogged);
    EXPECT_EQ(failed.records, 5);
    EXPECT_EQ(failed.loggedBlock, 0);
    const std::string told =
        "Il blocco 1 non è stato registrato e il file di scarico non è stato scritto: ripetere "
        "lo scarico";
    EXPECT_EQ(listener.errors, (Texts{"lotto rifiutato\r\n" + told}));
    EXPECT_EQ(listener.monitor, (Texts{"(E) " + told}));
    expectNothingLogged("lotto rifiutato", "vecchio");

    db.exec("DROP TRIGGER refuse");
    // The name is taken by a file that is not a block's: never replaced.
    const auto taken = write(kTo, kThreeDossiers, 1);
    EXPECT_EQ(taken.outcome, Life::kNotPlaced);
    EXPECT_EQ(readBytes(flowPath), "vecchio");
    EXPECT_FALSE(noStagedFile());
    ASSERT_TRUE(Env::Default()->deleteFile(flowPath));
    // The block is logged now: extracting it again replaces its file.
    const auto again = write(kTo, kThreeDossiers, 1);
    ASSERT_TRUE(again.ok()) << lastShown();
    EXPECT_EQ(readBytes(flowPath).size(), 5u * 32);
    EXPECT_EQ(log().size(), 1u);
    EXPECT_EQ(batches(), (Texts{"1", "1", "1", "1", "1", "0", "0"}));
}

// The log row carries the block's own number, whatever the server's counter
// says: an insert undone, or a cluster stepping its counter by 3, does not
// move it away from the file's name and the batch.
TEST_F(RecalledItemsWriterTest, TheLogRowTakesTheBlocksNumberNotTheServersCounter) {
    insertThreeDossiers();
    db.exec(
        "CREATE TRIGGER refuse BEFORE UPDATE ON Orvax FOR EACH ROW IF NEW.NumPraticaIn IS NOT "
        "NULL THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'pratica rifiutata'; END IF");
    EXPECT_EQ(write(kTo, kThreeDossiers, 1).outcome, Life::kNotLogged);
    expectNothingLogged("pratica rifiutata");
    db.exec("DROP TRIGGER refuse");

    ASSERT_TRUE(gateway.run("SET SESSION auto_increment_increment=3, auto_increment_offset=2", 0,
                            true, -1, false));
    listener.monitor.clear();
    const auto again = write(kTo, kThreeDossiers, 1);
    ASSERT_TRUE(again.ok()) << lastShown();
    EXPECT_EQ(again.loggedBlock, 1);
    EXPECT_TRUE(listener.monitor.empty()) << testing::PrintToString(listener.monitor);
    EXPECT_EQ(db.scalar("SELECT GROUP_CONCAT(Progr) FROM Orvax"), "1");
    EXPECT_EQ(batches(), (Texts{"1", "1", "1", "1", "1", "0", "0"}));
}

// The claim: the writing step goes on only while it stands, and the log's
// transaction ends it; a claim that lapsed and was taken is refused before
// anything is written.
TEST_F(RecalledItemsWriterTest, TheWritingNeedsTheClaimAndTheLogEndsIt) {
    insertThreeDossiers();
    ASSERT_EQ(blocks.claim(listener, range(kFrom, kTo), 1).block, 1);
    db.exec("DELETE FROM OrvaxClaims");
    openFlow(SorterTrackFields(), blocks.stagingTag(range(kFrom, kTo), 1));
    const auto refused = blocks.write(listener, track, range(kFrom, kTo), kThreeDossiers, 1);
    EXPECT_EQ(refused.outcome, Life::kClaimLost);
    EXPECT_EQ(listener.errors.size(), 1u);
    expectNothingLogged("La prenotazione del blocco 1 per le date");

    ASSERT_TRUE(write(kTo, kThreeDossiers, 1).ok()) << testing::PrintToString(listener.errors);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM OrvaxClaims"), "0");
    EXPECT_EQ(log().size(), 1u);
}

// The claim lapses between the stamping and the end of the log's
// transaction (taken by another program): nothing is logged.
TEST_F(RecalledItemsWriterTest, AClaimTakenWhileTheBlockIsLoggedRefusesTheLog) {
    insertThreeDossiers();
    listener.onStatus = [&](const std::string& text) {
        if (text == "Scrittura del file di output") {
            db.exec("UPDATE OrvaxClaims SET Claimant='other'");
        }
    };
    const auto refused = write(kTo, kThreeDossiers, 1);
    EXPECT_EQ(refused.outcome, Life::kNotLogged);
    EXPECT_EQ(listener.errors.size(), 1u);
    expectNothingLogged("La prenotazione del blocco 1 di questo programma non c'è più");
}

// A document loaded into the range while the file was written would carry
// the batch without being in its file: the block is not logged.
TEST_F(RecalledItemsWriterTest, DocumentsStampedThatTheFileDoesNotHoldAreRefused) {
    insertThreeDossiers();
    listener.onProgress = [&](int position) {
        if (position == 5) {
            insert({withPocket(document("2024-03-03", 12, 2), 4)});
        }
    };
    const auto result = write(kTo, kThreeDossiers, 1);
    EXPECT_EQ(result.outcome, Life::kNotLogged);
    expectNothingLogged("Il file di scarico ha 5 documenti ma il periodo ne ha ora 6");
}

TEST_F(RecalledItemsWriterTest, HostileNamesAreRefusedBeforeAnyStatement) {
    insertThreeDossiers();
    openFlow();
    int records = 0;
    EXPECT_EQ(writeFileOnly(DocumentRange("DOC WHERE 1=1; --", "01", kFrom, kTo), kThreeDossiers,
                            records),
              Outcome::kRefused);
    EXPECT_TRUE(lastShown().starts_with("Nome non ammesso in un'istruzione SQL"));
    openFlow();
    EXPECT_EQ(
        writeFileOnly(range(kFrom, kTo, "x'; DELETE FROM Orvax; --"), kThreeDossiers, records),
        Outcome::kRefused);
    EXPECT_EQ(listener.errors.size(), 1u);
    EXPECT_FALSE(track.isOpen());
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(batches(), (Texts{"0", "0", "0", "0", "0", "0", "0"}));
}

namespace {

// What the disk is asked to do, each with the number of blocks logged at
// that moment.
class RecordingDisk : public EnvWrapper {
public:
    RecordingDisk(std::function<std::string()> logged)
        : EnvWrapper(Env::Default()), logged_(std::move(logged)) {}

    bool syncFile(const std::string& path) override {
        note("sync file", path);
        return EnvWrapper::syncFile(path);
    }
    bool syncDirectory(const std::string& path) override {
        note("sync folder", path);
        return EnvWrapper::syncDirectory(path);
    }
    bool renameFile(const std::string& from, const std::string& to) override {
        note("name", to);
        return EnvWrapper::renameFile(from, to);
    }
    bool renameFileNoReplace(const std::string& from, const std::string& to) override {
        note("name", to);
        return EnvWrapper::renameFileNoReplace(from, to);
    }

    std::vector<std::string> events;

private:
    void note(const std::string& what, const std::string& path) {
        const std::string name = path.substr(path.find_last_of("/\\") + 1);
        events.push_back(what + " " + (name.ends_with(".part") ? "staged" : name) + ", logged " +
                         logged_());
    }

    std::function<std::string()> logged_;
};

}  // namespace

// Durable before logged: the staged file is on the disk before the log's
// transaction commits; the file takes its name only after it, and the
// folder's new entry is put on the disk then.
TEST_F(RecalledItemsWriterTest, TheFileIsOnTheDiskBeforeTheBlockIsLoggedAndNamedAfter) {
    insertThreeDossiers();
    RecordingDisk disk([this] { return db.scalar("SELECT COUNT(*) FROM Orvax"); });
    BlockLifecycle recorded(gateway, "CAV01", &disk);
    KroTrack diskTrack(&box, &disk);
    const DocumentRange dates = range(kFrom, kTo);
    ASSERT_EQ(recorded.claim(listener, dates, 1).block, 1);
    ASSERT_TRUE(diskTrack.load(writeSorterTrack(dir.path(), SorterTrackFields())));
    diskTrack.setMode(KroFile::kCreate);
    diskTrack.setStagedWriting(true);
    diskTrack.setStagingTag(recorded.stagingTag(dates, 1));
    diskTrack.setFileName(flowPath);
    ASSERT_NO_THROW(diskTrack.openOrThrow(true));
    ASSERT_TRUE(recorded.write(listener, diskTrack, dates, kThreeDossiers, 1).ok()) << lastShown();
    EXPECT_EQ(disk.events, (Texts{"sync file staged, logged 0",
                                  "name OrvaxBlocco_001.NST, logged 1", "sync folder , logged 1"}));
}
