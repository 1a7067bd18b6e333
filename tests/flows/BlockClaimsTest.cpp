// Programs claiming blocks on one vault: the numbers they get, the ranges
// refused, the claims that lapse or die with their program, two programs of
// one workstation, the renewal, and two claiming at the same moment.
#include "flows/BlockClaims.h"

#include <gtest/gtest.h>

#include <memory>

#include "FlowFixture.h"
#include "db/KroTableCatalog.h"
#include "support/BarrierStart.h"

namespace {

using Outcome = BlockClaims::Claim::Outcome;

constexpr const char* kOrvax =
    "CREATE TABLE Orvax (Progr INT NOT NULL AUTO_INCREMENT, DataCaricoIn DATE, DataCaricoFin "
    "DATE, PraticaIn INT, PraticaFin INT, Num_Pratiche INT, Num_Documenti INT, NumPraticaIn "
    "VARCHAR(20), NumPraticaFin VARCHAR(20), PRIMARY KEY (Progr))";

struct Listener : RecordingListener {
    void warning(const std::string& text) override { warnings.push_back(text); }
    std::vector<std::string> warnings;
};

// Another running program: a connection of its own to the same database,
// the workstation it runs on, and a claimant name of its own.
struct Workstation {
    Workstation(const TestDatabase& db, TempDir& dir, const std::string& name)
        : name(name), claimant(BlockClaims::newClaimant()) {
        EXPECT_TRUE(
            gateway.loadConnectionString(dir.write(claimant + ".CNS", db.connectionString())));
        EXPECT_NO_THROW(gateway.connect(true));
    }

    BlockClaims claims() { return BlockClaims(gateway, listener, claimant, name); }
    BlockClaims::Claim claim(const DocumentRange& range, int proposed = 0) {
        return claims().claim(range, proposed);
    }

    std::string name;
    std::string claimant;
    RecordingMessageBox box;
    KroMy_DBUtils gateway{box, 5, 0};
    Listener listener;
};

class BlockClaimsTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        db.exec(kOrvax);
        ASSERT_TRUE(BlockClaims::prepareTables(gateway));
    }

    Workstation& workstation(const std::string& name) {
        stations_.push_back(std::make_unique<Workstation>(db, dir, name));
        return *stations_.back();
    }

    void logBlock(int progr, const std::string& from, const std::string& to) {
        db.exec("INSERT INTO Orvax (Progr, DataCaricoIn, DataCaricoFin) VALUES (" +
                std::to_string(progr) + ", '" + from + "', '" + to + "')");
    }

    static bool mentions(const std::vector<std::string>& texts, const std::string& part) {
        for (const std::string& text : texts) {
            if (text.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

private:
    std::vector<std::unique_ptr<Workstation>> stations_;
};

TEST_F(BlockClaimsTest, EachWorkstationGetsANumberOfItsOwnAndIsToldOfTheOthers) {
    Workstation& first = workstation("CAV01 (pc1)");
    Workstation& second = workstation("CAV02 (pc2)");
    const auto a = first.claim(range("2024-03-01", "2024-03-05"), 1);
    ASSERT_TRUE(a.ok()) << testing::PrintToString(first.listener.errors);
    EXPECT_EQ(a.block, 1);
    EXPECT_TRUE(first.listener.warnings.empty());

    // The second was shown block 1 too, when it connected.
    const auto b = second.claim(range("2024-03-06", "2024-03-08"), 1);
    ASSERT_TRUE(b.ok());
    EXPECT_EQ(b.block, 2);
    ASSERT_EQ(second.listener.warnings.size(), 1u);
    EXPECT_EQ(second.listener.warnings[0],
              "La postazione CAV01 (pc1) sta estraendo il blocco 1 (date di carico dal "
              "01/03/2024 al 05/03/2024).\r\nQuesta estrazione è il blocco 2.");
    EXPECT_TRUE(mentions(second.listener.monitor, "Questa estrazione è il blocco 2"));
    // The writing step renews the claim: told once is enough.
    EXPECT_TRUE(second.claims().renew(range("2024-03-06", "2024-03-08"), 2));
    EXPECT_EQ(second.listener.warnings.size(), 1u);
    EXPECT_EQ(db.scalar("SELECT GROUP_CONCAT(Progr, ' ', Workstation ORDER BY Progr) FROM "
                        "OrvaxClaims"),
              "1 CAV01 (pc1),2 CAV02 (pc2)");
}

TEST_F(BlockClaimsTest, OverlappingDatesOfTheSameJobAreRefusedBeforeAnythingChanges) {
    Workstation& holder = workstation("CAV01");
    ASSERT_TRUE(holder.claim(range("2024-03-05", "2024-03-10")).ok());
    struct Case {
        const char* from;
        const char* to;
        const char* tc;
        bool refused;
    };
    const Case cases[] = {
        {"2024-03-01", "2024-03-05", "01", true},  {"2024-03-10", "2024-03-12", "01", true},
        {"2024-03-06", "2024-03-07", "01", true},  {"2024-03-01", "2024-03-31", "01", true},
        {"2024-03-01", "2024-03-04", "01", false}, {"2024-03-11", "2024-03-15", "01", false},
        {"2024-03-05", "2024-03-10", "02", false},
    };
    for (const Case& c : cases) {
        Workstation& other = workstation("CAV02");
        const auto claim = other.claim(range(c.from, c.to, c.tc));
        EXPECT_EQ(claim.outcome, c.refused ? Outcome::kBusy : Outcome::kClaimed) << c.from;
        if (c.refused) {
            ASSERT_EQ(other.listener.errors.size(), 1u) << c.from;
            EXPECT_NE(other.listener.errors[0].find(
                          "La postazione CAV01 sta estraendo il blocco 1, date di carico dal "
                          "05/03/2024 al 10/03/2024"),
                      std::string::npos)
                << other.listener.errors[0];
        }
        db.exec("DELETE FROM OrvaxClaims WHERE Claimant='" + other.claimant + "'");
    }
    // Another job of the same vault does not overlap, but takes its own number.
    Workstation& otherJob = workstation("CAV03");
    const auto claim =
        otherJob.claim(DocumentRange("ALTRO_DOC", "01", "2024-03-05", "2024-03-10"), 1);
    EXPECT_EQ(claim.block, 2);
    EXPECT_TRUE(otherJob.listener.warnings.empty());
}

TEST_F(BlockClaimsTest, NumbersFollowTheLogAndSkipEveryNumberInUse) {
    // Numbered by a cluster's counter: 1 and 4. Two rows: the next is 3.
    logBlock(1, "2024-02-01", "2024-02-10");
    logBlock(4, "2024-02-11", "2024-02-20");
    Workstation& first = workstation("CAV01");
    Workstation& second = workstation("CAV02");
    EXPECT_EQ(first.claim(range("2024-03-01", "2024-03-05")).block, 3);
    EXPECT_EQ(second.claim(range("2024-03-06", "2024-03-07")).block, 5);
    // Extracting a logged block again keeps its number.
    EXPECT_EQ(second.claim(range("2024-02-11", "2024-02-25"), 5).block, 4);
    // A number proposed that nobody uses is kept.
    EXPECT_EQ(first.claim(range("2024-03-01", "2024-03-05"), 3).block, 3);
    EXPECT_EQ(first.claim(range("2024-03-01", "2024-03-05"), 9).block, 9);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM OrvaxClaims"), "2");  // one each
}

TEST_F(BlockClaimsTest, AClaimNotRenewedLapsesAndItsDatesAndNumberAreFreeAgain) {
    Workstation& dead = workstation("CAV01");
    Workstation& alive = workstation("CAV02");
    ASSERT_TRUE(dead.claim(range("2024-03-01", "2024-03-05")).ok());
    EXPECT_FALSE(alive.claim(range("2024-03-03", "2024-03-08")).ok());
    db.exec("UPDATE OrvaxClaims SET RenewedAt = RenewedAt - INTERVAL " +
            std::to_string(BlockClaims::kLeaseSeconds + 60) + " SECOND");
    const auto claim = alive.claim(range("2024-03-03", "2024-03-08"), 1);
    ASSERT_TRUE(claim.ok());
    EXPECT_EQ(claim.block, 1);
    EXPECT_EQ(db.scalar("SELECT GROUP_CONCAT(Workstation) FROM OrvaxClaims"), "CAV02");
}

TEST_F(BlockClaimsTest, ReleasingEndsOnlyTheProgramsOwnClaims) {
    // Two programs of one workstation (a terminal server): one name, two claimants.
    Workstation& first = workstation("CAV01 (ts1)");
    Workstation& second = workstation("CAV01 (ts1)");
    ASSERT_TRUE(first.claim(range("2024-03-01", "2024-03-05")).ok());
    ASSERT_TRUE(second.claim(range("2024-03-06", "2024-03-07")).ok());
    first.claims().release(2);  // not its block
    first.claims().releaseAll();
    EXPECT_EQ(db.scalar("SELECT GROUP_CONCAT(Progr, ' ', Claimant) FROM OrvaxClaims"),
              "2 " + second.claimant);
    second.claims().release(2);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM OrvaxClaims"), "0");
}

// The programs of one workstation name (one suite home on a terminal
// server, two batch runs) are told apart as two workstations are.
TEST_F(BlockClaimsTest, TwoProgramsOfOneWorkstationAreTwoClaimants) {
    Workstation& first = workstation("CAV01 (ts1)");
    Workstation& second = workstation("CAV01 (ts1)");
    ASSERT_EQ(first.claim(range("2024-03-01", "2024-03-05"), 1).block, 1);
    const auto disjoint = second.claim(range("2024-03-06", "2024-03-07"), 1);
    ASSERT_TRUE(disjoint.ok());
    EXPECT_EQ(disjoint.block, 2);
    EXPECT_EQ(second.claim(range("2024-03-04", "2024-03-07"), 1).outcome, Outcome::kBusy);
    // The refused claim did not replace the second's earlier one, nor the first's.
    EXPECT_EQ(db.scalar("SELECT GROUP_CONCAT(Progr ORDER BY Progr) FROM OrvaxClaims"), "1,2");
}

// A program that died (its connection gone from the server) holds nothing:
// the next claim drops its claim at once, without waiting for the lease.
TEST_F(BlockClaimsTest, TheClaimOfAProgramWhoseConnectionIsGoneIsDroppedAtOnce) {
    auto dead = std::make_unique<Workstation>(db, dir, "CAV01");
    ASSERT_TRUE(dead->claim(range("2024-03-01", "2024-03-05")).ok());
    Workstation& alive = workstation("CAV02");
    EXPECT_EQ(alive.claim(range("2024-03-03", "2024-03-08")).outcome, Outcome::kBusy);
    dead.reset();  // its connection closes
    const auto claim = alive.claim(range("2024-03-03", "2024-03-08"), 1);
    ASSERT_TRUE(claim.ok()) << testing::PrintToString(alive.listener.errors);
    EXPECT_EQ(claim.block, 1);
    EXPECT_EQ(db.scalar("SELECT GROUP_CONCAT(Workstation) FROM OrvaxClaims"), "CAV02");
}

// The renewal of the writing step goes on only with the very claim made at
// the pocket step: not after it lapsed and was taken, not for other dates.
TEST_F(BlockClaimsTest, ARenewalNeedsTheSameClaimStillStanding) {
    Workstation& first = workstation("CAV01");
    const DocumentRange dates = range("2024-03-01", "2024-03-05");
    ASSERT_EQ(first.claim(dates, 1).block, 1);
    EXPECT_FALSE(first.claims().renew(range("2024-03-01", "2024-03-06"), 1));
    EXPECT_FALSE(first.claims().renew(dates, 2));
    ASSERT_TRUE(first.claims().renew(dates, 1));
    db.exec("UPDATE OrvaxClaims SET RenewedAt = RenewedAt - INTERVAL " +
            std::to_string(BlockClaims::kLeaseSeconds + 1) + " SECOND");
    Workstation& second = workstation("CAV02");
    ASSERT_EQ(second.claim(dates, 1).block, 1);
    first.listener.errors.clear();
    EXPECT_FALSE(first.claims().renew(dates, 1));
    ASSERT_EQ(first.listener.errors.size(), 1u);
    EXPECT_NE(first.listener.errors[0].find("La prenotazione del blocco 1 per le date di carico "
                                            "dal 01/03/2024 al 05/03/2024 non c'è più"),
              std::string::npos)
        << first.listener.errors[0];
    EXPECT_EQ(db.scalar("SELECT Claimant FROM OrvaxClaims"), second.claimant);
}

// The lease is half a minute: a program started again after a crash, on
// another node, never waits for long. A claim renewed just within it still
// blocks; one just past it does not. A logged claim never lapses.
TEST_F(BlockClaimsTest, TheLeaseIsHalfAMinuteAndALoggedClaimOutlivesIt) {
    EXPECT_EQ(BlockClaims::kLeaseSeconds, 30);
    Workstation& first = workstation("CAV01");
    Workstation& second = workstation("CAV02");
    ASSERT_TRUE(first.claim(range("2024-03-01", "2024-03-05")).ok());
    db.exec("UPDATE OrvaxClaims SET RenewedAt = UTC_TIMESTAMP() - INTERVAL 25 SECOND");
    EXPECT_EQ(second.claim(range("2024-03-01", "2024-03-05")).outcome, Outcome::kBusy);
    db.exec("UPDATE OrvaxClaims SET RenewedAt = UTC_TIMESTAMP() - INTERVAL 35 SECOND, Logged=1");
    EXPECT_TRUE(second.claim(range("2024-03-06", "2024-03-07"), 1).ok());
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM OrvaxClaims WHERE Logged=1"), "1");
    db.exec("UPDATE OrvaxClaims SET Logged=0 WHERE Logged=1");
    EXPECT_TRUE(second.claim(range("2024-03-01", "2024-03-05"), 1).ok());
    EXPECT_EQ(db.scalar("SELECT GROUP_CONCAT(Workstation) FROM OrvaxClaims"), "CAV02");
}

// A claims table made by an earlier version gets the claimant's columns.
TEST_F(BlockClaimsTest, AnEarlierVersionsTableGetsTheNewColumns) {
    db.exec("DROP TABLE OrvaxClaims");
    db.exec(
        "CREATE TABLE OrvaxClaims (Progr INT NOT NULL, DocTable VARCHAR(64) NOT NULL, TC "
        "VARCHAR(16) NOT NULL, DataCaricoIn DATE NOT NULL, DataCaricoFin DATE NOT NULL, "
        "Workstation VARCHAR(160) NOT NULL, ClaimedAt DATETIME NOT NULL, RenewedAt DATETIME "
        "NOT NULL, PRIMARY KEY (Progr)) ENGINE=InnoDB");
    ASSERT_TRUE(BlockClaims::prepareTables(gateway));
    ASSERT_TRUE(BlockClaims::prepareTables(gateway));  // again: nothing to add
    EXPECT_TRUE(workstation("CAV01").claim(range("2024-03-01", "2024-03-05")).ok());
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM OrvaxClaims WHERE Claimant<>'' AND Session>0"), "1");
}

// Two workstations started on a barrier, again and again: never one number
// twice, and of two claims on the same dates exactly one stands.
TEST_F(BlockClaimsTest, TwoWorkstationsClaimingAtTheSameMomentNeverMeet) {
    Workstation& first = workstation("CAV01");
    Workstation& second = workstation("CAV02");
    constexpr int kRounds = 8;
    for (int round = 0; round < kRounds; ++round) {
        const std::string day = (round < 9 ? "0" : "") + std::to_string(round + 1);
        const bool sameDates = round % 2 == 1;
        const DocumentRange mine = range("2024-01-" + day, "2024-01-" + day);
        const DocumentRange theirs = range(sameDates ? mine.from() : "2024-02-" + day,
                                           sameDates ? mine.to() : "2024-02-" + day);
        BlockClaims::Claim a;
        BlockClaims::Claim b;
        startTogether([&] { a = first.claim(mine, 1); }, [&] { b = second.claim(theirs, 1); });
        if (sameDates) {
            // One stands, the other is refused for it: never an error.
            EXPECT_NE(a.ok(), b.ok()) << "round " << round;
            EXPECT_EQ((a.ok() ? b : a).outcome, Outcome::kBusy) << "round " << round;
        } else {
            ASSERT_TRUE(a.ok() && b.ok()) << "round " << round;
            EXPECT_NE(a.block, b.block) << "round " << round;
        }
        // Each logs its block, as the writing would, and the next round starts.
        for (const auto& [claim, dates] : {std::pair{a, mine}, std::pair{b, theirs}}) {
            if (claim.ok()) {
                logBlock(claim.block, dates.from(), dates.to());
            }
        }
        db.exec("DELETE FROM OrvaxClaims");
    }
    EXPECT_EQ(db.scalar("SELECT COUNT(*) = COUNT(DISTINCT Progr) FROM Orvax"), "1");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Orvax"), std::to_string(kRounds + kRounds / 2));
}

}  // namespace
