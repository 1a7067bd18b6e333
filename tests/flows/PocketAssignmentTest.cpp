/*
 * Tests PocketAssignment on the fixture's DOC table. assignPockets clears the range's old pockets
 * and NOTA, then gives each dossier a pocket, written alike into T1 to T4, cycling from 2 to the
 * last pocket. It returns the number of documents assigned, or -1 with every change undone.
 * fillSerials gives documents without a serial their zero-padded item number, and countDocuments
 * reports the range's dossiers and first and last Prg. The failure tests use listener.onStatus to
 * break the server or the connection between the clearing and the assigning status lines, or a
 * trigger to refuse one row mid-way.
 */
#include "flows/PocketAssignment.h"

#include <gtest/gtest.h>

#include "FlowFixture.h"

namespace {

constexpr const char* kFrom = "2024-03-01";
constexpr const char* kTo = "2024-03-05";
// The monitor line written when an assignment is abandoned and its clearing is undone.
constexpr const char* kGone =
    "(E) Assegnazione tasche annullata: le caselle del periodo sono "
    "rimaste quelle di prima";

class PocketAssignmentTest : public FlowTest {
protected:
    // Built once per test on the fixture's gateway and listener, so the errors, status and monitor
    // texts of every call collect in the same listener.
    PocketAssignment pockets{gateway, listener};
};

}  // namespace

TEST_F(PocketAssignmentTest, ConsecutiveDossiersTakeConsecutivePocketsInAllFourPasses) {
    insert({document(kFrom, 10, 1), document(kFrom, 10, 2), document(kFrom, 11),
            document(kFrom, 12, 1), document(kFrom, 12, 2)});
    // Five documents over dossiers 10, 11 and 12 give 5. Dossier 10 takes pocket 2, 11 takes 3 and
    // 12 takes 4, and the fixture's default "9/9/9/9 1" becomes "n/n/n/n 0" because NOTA is
    // cleared too.
    EXPECT_EQ(pockets.assignPockets(range(kFrom, kTo), 10, 22), 5);
    EXPECT_EQ(pocketsByItem(),
              (Texts{"2/2/2/2 0", "2/2/2/2 0", "3/3/3/3 0", "4/4/4/4 0", "4/4/4/4 0"}));
    EXPECT_TRUE(listener.errors.empty());
    EXPECT_EQ(listener.status, (Texts{"Cancellazione vecchie assegnazioni",
                                      "Assegnazione tasche  (Attendere! può richiedere un tempo "
                                      "anche lungo)..."}));
    EXPECT_EQ(listener.monitor, (Texts{"Passi di selezione necessari: UNO!\r\nSvuota sempre le "
                                       "caselle man mano che si riempiono!!!"}));
}

TEST_F(PocketAssignmentTest, PocketsCycleFromTwoToTheLastPocket) {
    struct Case {
        int lastPocket;
        int dossiers;
        std::vector<int> expected;
    };
    // Pockets run from 2 to the last pocket, then wrap. With last pocket 8 there are seven
    // pockets, so the eighth and ninth dossiers take 2 and 3 again. A last pocket of 1 is below
    // the first pocket, so every dossier still gets 2.
    const Case cases[] = {
        {8, 9, {2, 3, 4, 5, 6, 7, 8, 2, 3}},
        {22, 23, {2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                  14, 15, 16, 17, 18, 19, 20, 21, 22, 2,  3}},
        {3, 5, {2, 3, 2, 3, 2}},
        {2, 3, {2, 2, 2}},  // a single usable pocket
        {1, 2, {2, 2}},     // below the first pocket: still 2
    };
    for (const Case& c : cases) {
        // DOC is emptied for each case so that the returned count covers only that case's
        // dossiers, numbered from Prg 1.
        db.exec("DELETE FROM DOC");
        std::vector<Document> documents;
        for (int prg = 1; prg <= c.dossiers; ++prg) {
            documents.push_back(document(kFrom, prg));
        }
        insert(documents);
        ASSERT_EQ(pockets.assignPockets(range(kFrom, kTo), 1, c.lastPocket), c.dossiers);
        std::vector<int> got;
        for (const auto& row : db.rows("SELECT T1 FROM DOC ORDER BY Prg")) {
            // A NULL T1 reads as -1, which no expected pocket matches.
            got.push_back(std::stoi(row[0].value_or("-1")));
        }
        EXPECT_EQ(got, c.expected) << "last pocket " << c.lastPocket;
    }
}

TEST_F(PocketAssignmentTest, OnlyAChangeOfPrgMovesToTheNextPocket) {
    // The pocket moves on only when Prg differs from the previous document's. Neither a new
    // Condizione nor a new date moves it, and Prg 5 met again after Prg 6 takes the fresh pocket 4
    // instead of going back to 2.
    insert({
        document("2024-03-01", 5, 1, 0),  // 2
        document("2024-03-01", 5, 2, 1),  // 2: Condizione changes, Prg does not
        document("2024-03-02", 5, 3, 0),  // 2: the date changes, Prg does not
        document("2024-03-02", 6, 1, 0),  // 3
        document("2024-03-03", 5, 4, 0),  // 4: Prg 5 again, after Prg 6
        document("2024-03-03", 7, 1, 2),  // 5
    });
    ASSERT_EQ(pockets.assignPockets(range("2024-03-01", "2024-03-03"), 5, 22), 6);
    EXPECT_EQ(pocketsByItem(), (Texts{"2/2/2/2 0", "2/2/2/2 0", "2/2/2/2 0", "3/3/3/3 0",
                                      "4/4/4/4 0", "5/5/5/5 0"}));
}

TEST_F(PocketAssignmentTest, DocumentsOutsideTheRangeOrOfAnotherTypeKeepTheirPockets) {
    insert({document("2024-02-29", 1), document(kFrom, 2), document(kFrom, 3, 1, 0, "02"),
            document("2024-03-06", 4)});
    // Only the Prg 2 document has type code 01 and a date inside 1 to 5 March, so one document is
    // assigned. The others keep the fixture's "9/9/9/9 1".
    ASSERT_EQ(pockets.assignPockets(range(kFrom, kTo), 2, 22), 1);
    EXPECT_EQ(pocketsByItem(), (Texts{"9/9/9/9 1", "2/2/2/2 0", "9/9/9/9 1", "9/9/9/9 1"}));
}

TEST_F(PocketAssignmentTest, DocumentsWithoutASerialGetTheirItemNumber) {
    Document noSerial = document(kFrom, 1);
    noSerial.serial.reset();
    noSerial.numEffetto = 4711;
    Document emptySerial = document(kFrom, 1, 2);
    emptySerial.serial = "";
    Document withSerial = document(kFrom, 2);
    withSerial.serial = "ABC";
    Document long_ = document(kFrom, 3);
    long_.serial.reset();
    long_.numEffetto = 123456789;
    insert({noSerial, emptySerial, withSerial, long_});

    // Only the two NULL serials are filled: 4711 becomes "0000004711" and 123456789 becomes
    // "0123456789". The empty serial and "ABC" stay as they were.
    EXPECT_EQ(pockets.fillSerials(kDoc), 2);
    EXPECT_EQ(listener.monitor, (Texts{"Sono stati attribuiti 2 serial=Num_Effetto"}));
    EXPECT_EQ(db.scalar("SELECT Serial FROM DOC WHERE Num_Effetto=4711"), "0000004711");
    EXPECT_EQ(db.scalar("SELECT Serial FROM DOC WHERE Num_Effetto=123456789"), "0123456789");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM DOC WHERE Serial IN ('', 'ABC')"), "2");

    listener.monitor.clear();
    // A second call finds nothing left to fill, returns 0 and writes no monitor line.
    EXPECT_EQ(pockets.fillSerials(kDoc), 0);  // nothing left to fill: no line
    EXPECT_TRUE(listener.monitor.empty());
}

TEST_F(PocketAssignmentTest, CountsTheDossiersAndDocumentsOfTheRange) {
    insert({document(kFrom, 10, 1), document(kFrom, 10, 2), document("2024-03-05", 12),
            document("2024-03-06", 13), document(kFrom, 9, 1, 0, "02")});
    DocumentCounts counts;
    // Type code 01 inside the range leaves Prg 10 twice and Prg 12, since the 5 March end date is
    // included. Prg 13 on the 6th and the "02" document drop out, which gives 2 dossiers, from 10
    // to 12, with 3 documents.
    ASSERT_TRUE(pockets.countDocuments(range(kFrom, kTo), counts));
    EXPECT_EQ(counts.dossiers, 2);
    EXPECT_EQ(counts.startDoc, 10);
    EXPECT_EQ(counts.endDoc, 12);
    EXPECT_EQ(counts.totDoc, 3);
    EXPECT_TRUE(listener.errors.empty());
}

TEST_F(PocketAssignmentTest, ARangeWithoutDossiersIsRefused) {
    insert({document(kFrom, 10)});
    struct Case {
        const char* from;
        const char* tc;
    };
    // A start after the only document's date and a type code no document has both give no dossier.
    // Either way the call returns false with a single error and totDoc stays 0.
    for (const Case c : {Case{"2024-03-02", "01"}, Case{kFrom, "07"}}) {
        listener.errors.clear();
        DocumentCounts counts;
        EXPECT_FALSE(pockets.countDocuments(range(c.from, kTo, c.tc), counts));
        EXPECT_EQ(listener.errors, (Texts{"Nessuna pratica estratta"}));
        EXPECT_EQ(counts.totDoc, 0);
    }
}

// The server goes between clearing and assigning, never to answer again:
// the clearing is undone with the rest.
TEST_F(PocketAssignmentTest, AServerGoneDuringTheAssignmentLeavesThePocketsAsTheyWere) {
    insert({document(kFrom, 1), document(kFrom, 2), document("2024-03-02", 3)});
    connectThroughRelay();
    listener.onStatus = [&](const std::string& text) {
        if (text.starts_with("Assegnazione tasche")) {
            loseTheServer();
        }
    };
    // The server is lost when the assigning status line arrives, after the clearing. The call
    // returns -1, all three documents keep "9/9/9/9 1", one generic error and kGone are reported,
    // and the gateway's closed-connection text appears once.
    EXPECT_EQ(pockets.assignPockets(range(kFrom, kTo), 1, 22), -1);
    EXPECT_EQ(pocketsByItem(), (Texts{"9/9/9/9 1", "9/9/9/9 1", "9/9/9/9 1"}));
    EXPECT_EQ(listener.errors, (Texts{"Errore nella query di ingresso n .1"}));
    EXPECT_EQ(listener.monitor.back(), kGone);
    // The connection's end first, as the gateway tells it, once.
    EXPECT_EQ(box.shown.size(), 1u);
    EXPECT_TRUE(lastShown().starts_with(
        "La connessione al database \xE8 stata chiusa dal server (inattivit\xE0 prolungata, "
        "riavvio del server o interruzione della rete): l'operazione non \xE8 stata eseguita."))
        << lastShown();
}

// The connection is ended between clearing and assigning, the server
// stays: the whole assignment runs again on a new connection, from the
// clearing on.
TEST_F(PocketAssignmentTest, AConnectionEndedDuringTheAssignmentIsMadeAgainAndTheStepRunsAgain) {
    insert({document(kFrom, 1), document(kFrom, 2), document("2024-03-02", 3)});
    // The id proves afterwards that a new connection was made. The killed flag limits the kill to
    // the first assigning status line, since the step is run again and reports that line a second
    // time.
    const std::string id = gatewayConnectionId();
    bool killed = false;
    listener.onStatus = [&](const std::string& text) {
        if (text.starts_with("Assegnazione tasche") && !killed) {
            killed = true;
            db.exec("KILL " + id);
        }
    };
    // The rerun goes from the clearing on and assigns all 3 documents, with no error or box text,
    // and exactly one reconnection notice.
    EXPECT_EQ(pockets.assignPockets(range(kFrom, kTo), 1, 22), 3);
    EXPECT_TRUE(killed);
    EXPECT_EQ(pocketsByItem(), (Texts{"2/2/2/2 0", "3/3/3/3 0", "4/4/4/4 0"}));
    EXPECT_TRUE(listener.errors.empty()) << testing::PrintToString(listener.errors);
    EXPECT_TRUE(box.shown.empty()) << lastShown();
    EXPECT_EQ(notices, Texts{reconnectedNotice(testServer().port)});
    EXPECT_NE(gatewayConnectionId(), id);
}

TEST_F(PocketAssignmentTest, AStatementRefusedMidWayUndoesTheWholeStep) {
    insert({document(kFrom, 1), document(kFrom, 2), document(kFrom, 3)});
    // The server refuses a pocket for the last dossier only, after the
    // others were written.
    db.exec(
        "CREATE TRIGGER refuse BEFORE UPDATE ON DOC FOR EACH ROW IF NEW.T1 > 0 AND NEW.Prg = 3 "
        "THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'casella rifiutata'; END IF");
    // The trigger refuses only Prg 3's update, after Prg 1 and 2 were written. Both are restored,
    // the server's text is shown, and no transaction is left open on the gateway.
    EXPECT_EQ(pockets.assignPockets(range(kFrom, kTo), 1, 22), -1);
    EXPECT_EQ(pocketsByItem(), (Texts{"9/9/9/9 1", "9/9/9/9 1", "9/9/9/9 1"}));
    EXPECT_EQ(listener.errors, (Texts{"Errore nella query di ingresso n .1"}));
    EXPECT_EQ(lastShown(), "casella rifiutata");
    EXPECT_FALSE(gateway.inTransaction());

    // Once the server accepts, the same step goes through.
    db.exec("DROP TRIGGER refuse");
    listener.errors.clear();
    // With the trigger gone, the same call succeeds, which shows that the failed step left no
    // state behind that would block it.
    EXPECT_EQ(pockets.assignPockets(range(kFrom, kTo), 1, 22), 3);
    EXPECT_EQ(pocketsByItem(), (Texts{"2/2/2/2 0", "3/3/3/3 0", "4/4/4/4 0"}));
}

// The old NOTA is cleared by the statement that writes the pockets.
TEST_F(PocketAssignmentTest, ARefusedClearingChangesNothing) {
    insert({document(kFrom, 1), document(kFrom, 2)});
    db.exec(
        "CREATE TRIGGER refuse BEFORE UPDATE ON DOC FOR EACH ROW IF NEW.NOTA = 0 AND OLD.NOTA <> 0 "
        "AND NEW.Prg = 2 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'azzeramento rifiutato'; "
        "END IF");
    // The trigger refuses only the NOTA reset of Prg 2, and because the reset is part of the
    // pocket write, Prg 1's pockets are undone as well.
    EXPECT_EQ(pockets.assignPockets(range(kFrom, kTo), 1, 22), -1);
    EXPECT_EQ(listener.errors, (Texts{"Errore nella query di ingresso n .1"}));
    EXPECT_EQ(listener.monitor.back(), kGone);
    EXPECT_EQ(pocketsByItem(), (Texts{"9/9/9/9 1", "9/9/9/9 1"}));
}

TEST_F(PocketAssignmentTest, HostileNamesAreRefusedBeforeAnyStatement) {
    insert({document(kFrom, 1)});
    db.exec("CREATE TABLE victim (x INT)");
    const std::string table = "DOC; DROP TABLE victim";
    // The semicolon in the table name makes fillSerials, countDocuments and assignPockets each
    // refuse before any statement runs, every refusal shown through the box, so victim remains.
    const DocumentRange hostileTable(table, "01", kFrom, kTo);
    DocumentCounts counts;
    EXPECT_EQ(pockets.fillSerials(table), -1);
    EXPECT_FALSE(pockets.countDocuments(hostileTable, counts));
    EXPECT_EQ(pockets.assignPockets(hostileTable, 1, 22), -1);
    for (const std::string& shown : shownTexts()) {
        EXPECT_TRUE(shown.starts_with("Nome non ammesso in un'istruzione SQL")) << shown;
    }
    EXPECT_EQ(box.shown.size(), 3u);

    const std::string code = "01' OR '1'='1";
    // The quoted type code and the quoted end date are refused as listener errors, three in all,
    // while the box count stays at three.
    EXPECT_FALSE(pockets.countDocuments(range(kFrom, kTo, code), counts));
    EXPECT_EQ(pockets.assignPockets(range(kFrom, kTo, code), 1, 22), -1);
    EXPECT_EQ(pockets.assignPockets(range(kFrom, "2024-03-05' OR 1=1 -- "), 1, 22), -1);
    EXPECT_EQ(listener.errors.size(), 3u);
    EXPECT_EQ(listener.errors.front(),
              "Codice tipo documento non ammesso in un'istruzione SQL: \"01' OR '1'='1\"");
    EXPECT_EQ(box.shown.size(), 3u);  // no statement ran, so nothing failed
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM victim"), "0");
    EXPECT_EQ(pocketsByItem(), (Texts{"9/9/9/9 1"}));
}
