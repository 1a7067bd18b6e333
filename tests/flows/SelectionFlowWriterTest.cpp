/*
 * Tests for SelectionFlowWriter, which writes a sorter flow from a job's guide table and then
 * appends the vault's recalled items whose due date falls within the guide's due-date range and
 * whose type matches the job's. Each case rebuilds both tables, fills them through literal SQL,
 * opens a fresh KroTrack on a generated sorter layout, and runs write or verify with a new writer.
 * The checks cover the file's bytes, the monitor lines, the questions and warnings the listener
 * collects, the boxes shown, and whether the gateway still holds a transaction.
 */
#include "flows/SelectionFlowWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "records/KroTrack.h"
#include "support/SorterTrack.h"

namespace {

// Matches the job set in SetUp (name JOB, date 240531); a job named otherwise finds no guide
// table, as the NOJOB case expects.
constexpr const char* kGuide = "JOB_240531_GUI_DOC";

// A document of the selection guide.
struct GuideRow {
    // The brace order is item, loaded, serial, t1, frz, due, while insertGuide writes them in the
    // table's column order (Data_Carico first).
    int item;
    std::string loaded;
    std::string serial;
    int t1;
    // FRZ_Z1, the document's own stamp: above 0 it is written; 0 or below falls back to
    // job.defaultStamp.
    int frz;
    // A nullopt becomes NULL; a guide whose documents all lack a due date makes the writer ask
    // before taking every recalled item.
    std::optional<std::string> due;
};

// A recalled item of the vault.
struct RecalledRow {
    // An item without a serial is never written, whatever its date or type.
    std::optional<std::string> serial;
    std::string due;
    std::string tc;
};

// question() records "caption: text" and returns yes, which defaults to false, so an unexpected
// question answers no and aborts the run.
struct AskingListener : RecordingListener {
    void warning(const std::string& text) override { warnings.push_back(text); }
    bool question(const std::string& text, const std::string& caption) override {
        questions.push_back(caption + ": " + text);
        return yes;
    }

    bool yes = false;
    std::vector<std::string> warnings;
    std::vector<std::string> questions;
};

// nullopt gives SQL NULL, otherwise a quoted literal; the text goes in verbatim, so test values
// must hold no quote.
std::string sqlText(const std::optional<std::string>& text) {
    return text ? "'" + *text + "'" : "NULL";
}

class SelectionFlowWriterTest : public GatewayTest {
protected:
    // The tables are created before connecting; the job fields make the guide name kGuide and the
    // recalled type CA.
    void SetUp() override {
        createTables();
        connect();
        job.name = "JOB";
        job.date = "240531";
        job.type = "CA";
    }

    // The guide and the recalled items as new, empty tables.
    void createTables() {
        // Both tables are dropped so that each looped case, which calls this again, starts from
        // empty tables.
        db.exec(std::string("DROP TABLE IF EXISTS CAVEAU_RR_VER, ") + kGuide);
        db.exec(std::string("CREATE TABLE ") + kGuide +
                " (Data_Carico DATE, Num_Effetto INT, Serial VARCHAR(12), T1 INT, FRZ_Z1 INT, "
                "SCADENZA DATE)");
        db.exec("CREATE TABLE CAVEAU_RR_VER (SERIAL VARCHAR(12), SCADENZA DATE, TC VARCHAR(2))");
    }

    void insertGuide(const std::vector<GuideRow>& rows) {
        for (const GuideRow& r : rows) {
            db.exec(std::string("INSERT INTO ") + kGuide + " VALUES ('" + r.loaded + "', " +
                    std::to_string(r.item) + ", '" + r.serial + "', " + std::to_string(r.t1) +
                    ", " + std::to_string(r.frz) + ", " + sqlText(r.due) + ")");
        }
    }

    void insertRecalled(const std::vector<RecalledRow>& rows) {
        for (const RecalledRow& r : rows) {
            db.exec("INSERT INTO CAVEAU_RR_VER VALUES (" + sqlText(r.serial) + ", '" + r.due +
                    "', '" + r.tc + "')");
        }
    }

    // onlyTypeActive: the layout's single record type is made active first,
    // as emptying the track's buffer does.
    SelectionFlowWriter::Result write(const SorterTrackFields& layout = SorterTrackFields(),
                                      bool onlyTypeActive = false) {
        // A new track per call, so each run truncates flowPath through kCreate and takes the
        // layout given.
        KroTrack track;
        EXPECT_TRUE(track.load(writeSorterTrack(dir.path(), layout)));
        track.setMode(KroFile::kCreate);
        track.setFileName(flowPath);
        EXPECT_NO_THROW(track.openOrThrow(true));
        // clearBuffer leaves type 0 active; with the record renamed GUIDA, the only active record
        // is then not SORTER.
        if (onlyTypeActive) {
            track.clearBuffer();
            EXPECT_EQ(track.activeType(), 0);
        }
        // The writer is built on each call, so changes made to job or listener between cases take
        // effect.
        return SelectionFlowWriter(gateway, listener, job).write(track);
    }

    bool monitorHas(const std::string& line) const {
        for (const std::string& shown : listener.monitor) {
            if (shown == line) {
                return true;
            }
        }
        return false;
    }

    // Two guide documents due within June 2024.
    void insertJuneGuide() {
        // Stored out of item order, yet the flow lists G1 before G2; with FRZ_Z1 0 both take the
        // default stamp, which these expectations show as 2.
        insertGuide({{2, "2024-05-31", "G2", 3, 0, "2024-06-30"},
                     {1, "2024-05-31", "G1", 2, 0, "2024-06-01"}});
    }

    AskingListener listener;
    SelectionFlowWriter::Job job;
    std::string flowPath = dir.file("JOB_GGG.NST");
};

TEST_F(SelectionFlowWriterTest, TheStampFollowsTheDocumentTheDefaultAndTheLayout) {
    struct Case {
        int frz;
        int defaultStamp;
        bool layoutHasStamp;
        std::string stamp;
    };
    const Case cases[] = {
        {7, 2, true, "7"},   // the document's own stamp
        {0, 2, true, "2"},   // none of its own: the default
        {-1, 3, true, "3"},  // below 0 counts as none
        {7, 0, true, ""},    // default 0: no stamp at all
        {7, 2, false, ""},   // no room for it: no stamp, no message
    };
    // The padded serial comes out trimmed, and the pocket 5 comes out as "05".
    insertGuide({{1, "2024-05-31", " 0123456789 ", 5, 0, "2024-06-01"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "FRZ_Z1 " << c.frz << ", default " << c.defaultStamp
                                        << ", stamp field " << c.layoutHasStamp);
        db.exec(std::string("UPDATE ") + kGuide + " SET FRZ_Z1=" + std::to_string(c.frz));
        job.defaultStamp = c.defaultStamp;
        SorterTrackFields layout;
        if (!c.layoutHasStamp) {
            // The stamp is the layout's last field; without it nothing is stamped and no message
            // appears.
            layout.fields.pop_back();
        }
        EXPECT_TRUE(write(layout).ok());
        EXPECT_EQ(readBytes(flowPath),
                  sorterFlowRecord("0123456789", "05", "00", "00", "00", c.stamp));
    }
    EXPECT_EQ(listener.errors, Texts{});
    EXPECT_EQ(shownTexts(), Texts{});
}

TEST_F(SelectionFlowWriterTest, GuideDocumentsWithAPocketThenTheRecalledItemsOfTheirRange) {
    // Expected order: G3, loaded a day earlier, first, then G1 and G2 by item; G9 has pocket 0 and
    // is not written, yet its due date still counts toward the range.
    insertGuide({{3, "2024-05-30", "G3", 120, 0, "2024-06-15"},  // loaded first
                 {9, "2024-05-31", "G9", 0, 0, "2024-05-01"},    // no pocket
                 {2, "2024-05-31", "G2", 3, 4, "2024-06-30"},
                 {1, "2024-05-31", "G1", 2, 0, "2024-06-01"}});
    // Range from the guide's due dates (06-15, 05-01, 06-30, 06-01): 01-05 to 30-06, both ends
    // inclusive, so only R1 (trimmed) and R2 go in; R3 and R4 fall outside, R5 is CC, and the null
    // serial is skipped.
    insertRecalled({{" R1 ", "2024-06-01", "CA"},
                    {"R2", "2024-06-30", "CA"},
                    {"R3", "2024-04-30", "CA"},  // before the range
                    {"R4", "2024-07-01", "CA"},  // after it
                    {"R5", "2024-06-10", "CC"},  // another type
                    {std::nullopt, "2024-06-10", "CA"}});
    // The recalled items take this pocket and carry no stamp.
    job.returnsPocket = 24;
    const SelectionFlowWriter::Result result = write();
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(result.guideRecords, 3);
    EXPECT_EQ(result.recalledRecords, 2);
    // A pocket of three digits keeps what the field has room for.
    EXPECT_EQ(readBytes(flowPath), sorterFlowRecord("G3", "12", "00", "00", "00", "2") +
                                       sorterFlowRecord("G1", "02", "00", "00", "00", "2") +
                                       sorterFlowRecord("G2", "03", "00", "00", "00", "4") +
                                       sorterFlowRecord("R1", "24", "00", "00", "00") +
                                       sorterFlowRecord("R2", "24", "00", "00", "00"));
    EXPECT_EQ(listener.monitor,
              (Texts{"Intervallo date dei richiamati:", "Inizio: 01/05/2024  - Fine: 30/06/2024",
                     "Intervallo date per i richiamati: 01-05-2024 e 30-06-2024",
                     "Vengono aggiunti 2 rich. CA in coda (tasca assegnata 24)"}));
    EXPECT_EQ(listener.questions, Texts{});
    EXPECT_EQ(shownTexts(), Texts{});
}

TEST_F(SelectionFlowWriterTest, WithoutTheGuidesDueDatesTheOperatorDecides) {
    const std::string question =
        "Attenzione: Le date estreme non sono state estratte\r\nContinuo mettendo tutti i "
        "richiamati?";
    const std::string guideRecord = sorterFlowRecord("G1", "02", "00", "00", "00", "2");
    const std::string allRecalled = sorterFlowRecord("R1", "24", "00", "00", "00") +
                                    sorterFlowRecord("R5", "24", "00", "00", "00");
    struct Case {
        bool yes;
        bool emptyGuide;  // else one document without a due date
        bool withRecalled;
        bool written;
        std::string file;
    };
    // Every case asks exactly once; only a no answer fails the run and leaves no file.
    const Case cases[] = {
        // Yes: every recalled item with a serial, whatever its date or type.
        {true, true, true, true, allRecalled},
        {true, false, true, true, guideRecord + allRecalled},
        // Nothing to write: the empty file is removed.
        {true, true, false, true, ""},
        // No: the run fails and takes back what it wrote.
        {false, false, true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "yes " << c.yes << ", empty guide " << c.emptyGuide
                                        << ", recalled " << c.withRecalled);
        // A fresh schema per case, so rows from the earlier case do not leak in.
        createTables();
        if (!c.emptyGuide) {
            insertGuide({{1, "2024-05-31", "G1", 2, 0, std::nullopt}});
        }
        if (c.withRecalled) {
            insertRecalled({{"R1", "2020-01-01", "CA"},
                            {std::nullopt, "2024-06-10", "CA"},
                            {"R5", "2024-06-10", "CC"}});
        }
        // A new listener clears the questions and the monitor from the earlier case.
        listener = AskingListener();
        listener.yes = c.yes;
        EXPECT_EQ(write().ok(), c.written);
        EXPECT_EQ(listener.questions, Texts{question});
        EXPECT_EQ(fileExists(flowPath), !c.file.empty());
        EXPECT_EQ(readBytes(flowPath), c.file);
        // "n.d." lines appear only when the operator agreed to go on.
        EXPECT_EQ(monitorHas("Inizio: n.d.  - Fine: n.d."), c.yes);
        EXPECT_EQ(monitorHas(SelectionFlowWriter::kAborted), !c.written);
    }
}

TEST_F(SelectionFlowWriterTest, WithoutTheRecalledTableTheGuideIsWrittenAlone) {
    insertJuneGuide();
    // The guide is written alone: the gateway shows its error once, and the run counts as written,
    // not aborted.
    db.exec("DROP TABLE CAVEAU_RR_VER");
    EXPECT_TRUE(write().ok());
    EXPECT_EQ(readBytes(flowPath), sorterFlowRecord("G1", "02", "00", "00", "00", "2") +
                                       sorterFlowRecord("G2", "03", "00", "00", "00", "2"));
    ASSERT_EQ(box.shown.size(), 1u);  // the gateway's own error
    std::string shown = lastShown();
    // Lower-cased, so the check does not depend on how the server spells the table name's case.
    std::transform(shown.begin(), shown.end(), shown.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    EXPECT_NE(shown.find("caveau_rr_ver"), std::string::npos) << shown;
    EXPECT_FALSE(monitorHas(SelectionFlowWriter::kAborted));
    EXPECT_FALSE(gateway.inTransaction());
}

TEST_F(SelectionFlowWriterTest, AFailedRunLeavesNoFile) {
    enum class Layout { kWhole, kWithoutT4, kWithoutSorter, kOtherRecordActive };
    struct Case {
        const char* what;
        std::string jobName;
        const char* change;  // run on the database first
        Layout layout;
        const char* layoutText;  // the layout's own text shown, if any
    };
    // Each failure is caught before anything stays on disk: no file, the abort line on the
    // monitor, and the guide's transaction closed.
    const Case cases[] = {
        {"no guide table", "NOJOB", nullptr, Layout::kWhole, nullptr},
        {"a job name that is no table name", "JOB;X", nullptr, Layout::kWhole, nullptr},
        {"the due dates cannot be read", "JOB",
         "ALTER TABLE JOB_240531_GUI_DOC RENAME COLUMN SCADENZA TO Due", Layout::kWhole, nullptr},
        {"a layout without SRT_T4", "JOB", nullptr, Layout::kWithoutT4,
         "Campo SRT_T4 non previsto sul record SORTER"},
        {"a layout without the SORTER record", "JOB", nullptr, Layout::kWithoutSorter,
         "Nessun record attivo: operazione non valida"},
        // Its fields have the SORTER aliases: still no SORTER record is written.
        {"a layout whose only record, active, is not SORTER", "JOB", nullptr,
         Layout::kOtherRecordActive, "Nessun record attivo: operazione non valida"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        createTables();
        insertJuneGuide();
        if (c.change != nullptr) {
            db.exec(c.change);
        }
        job.name = c.jobName;
        listener = AskingListener();
        box.shown.clear();
        SorterTrackFields layout;
        if (c.layout == Layout::kWithoutT4) {
            layout.fields.erase(layout.fields.begin() + 4);
        } else if (c.layout != Layout::kWhole) {
            layout.recordName = "GUIDA";
        }
        EXPECT_FALSE(write(layout, c.layout == Layout::kOtherRecordActive).ok());
        // A failed statement's transaction would keep the guide locked.
        EXPECT_FALSE(gateway.inTransaction());
        EXPECT_FALSE(fileExists(flowPath));
        EXPECT_TRUE(monitorHas(SelectionFlowWriter::kAborted));
        // Told once: the gateway's box, or the layout's text.
        EXPECT_EQ(box.shown.size() + listener.errors.size(), 1u);
        if (c.layoutText != nullptr) {
            EXPECT_EQ(listener.errors, Texts{c.layoutText});
        }
        EXPECT_EQ(listener.questions, Texts{});
    }
}

// verify returns true in every case; only the monitor lines, the warnings and the boxes change.
TEST_F(SelectionFlowWriterTest, TheVerificationShowsTheGuidesDueDatesAndAlwaysPasses) {
    const std::string pocketLine =
        "Gli eventuali effetti richiamati (associati nel contr. caveau) saranno inseriti in "
        "tasca 30";
    const std::string missingTable =
        "La tabella dei Richiamati (Caveau_RR_VER) non \xE8 nel database\r\nLa selezione mette i "
        "richiamati nella casella 23";
    struct Case {
        const char* what;
        std::vector<std::string> setup;
        Texts monitor;
        Texts warnings;
        size_t boxes;
    };
    const std::string guide = kGuide;
    // A missing recalled table replaces the monitor lines with one warning; a failed due-date
    // query shows the gateway's box and a (W) line, yet still states the pocket.
    const Case cases[] = {
        {"dates", {}, {"Estrazione da JOB da: 2024-06-01 a 2024-06-30", pocketLine}, {}, 0},
        {"NULL dates",
         {"UPDATE " + guide + " SET SCADENZA=NULL"},
         {"Estrazione da JOB da: n.d. a n.d.", pocketLine},
         {},
         0},
        {"no recalled table", {"DROP TABLE CAVEAU_RR_VER"}, {}, {missingTable}, 0},
        {"the due-date query fails",
         {"ALTER TABLE " + guide + " RENAME COLUMN SCADENZA TO Due"},
         {"(W) Le date di scadenza della guida di JOB non sono state lette", pocketLine},
         {},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        createTables();
        insertJuneGuide();
        for (const std::string& sql : c.setup) {
            db.exec(sql);
        }
        listener = AskingListener();
        box.shown.clear();
        // The pocket given here appears as "tasca 30" in pocketLine.
        job.returnsPocket = 30;
        EXPECT_TRUE(SelectionFlowWriter(gateway, listener, job).verify());
        EXPECT_FALSE(gateway.inTransaction());
        EXPECT_EQ(listener.monitor, c.monitor);
        EXPECT_EQ(listener.warnings, c.warnings);
        EXPECT_EQ(box.shown.size(), c.boxes);
    }
}

}  // namespace
