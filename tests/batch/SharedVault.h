// Two workstations on one vault, as the shared-vault tests need them: the
// suite tree of the job fixture is the first workstation (station ABC05);
// the second has a home of its own (station ABC06, its own connection
// string, by default to the same server) whose paths file names the first
// one's work folder, so both write their flow files into one job folder.
// Each runs the real ExportOrvaxBatch, alone or both at once on a barrier;
// expectBlocksAgree() checks the folder, the log and the stamps together.
#pragma once

#include <gtest/gtest.h>

#include <barrier>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include <sys/wait.h>

#include "app/JobFixture.h"
#include "support/SuiteRecords.h"
#include "support/TempDir.h"

class SharedVaultTest : public JobTest {
protected:
    struct Station {
        const SuiteTree* home;
        std::string name;
    };
    struct Range {
        std::string from;  // "GG/MM/AAAA"
        std::string to;
    };
    struct Run {
        int status = -1;
        std::string out;
        std::string err;
    };
    struct Job {
        const Station& station;
        Range range;
    };

    SharedVaultTest() {
        users.exec("INSERT INTO auth_users VALUES ('" +
                   text::toNarrow(Env::Default()->loginName()) + "', 'Batch')");
        secondHome_.paths[SuiteTree::kWork] = suite.folder(SuiteTree::kWork);
        secondHome_.writePaths();
        secondHome_.defData.stationNumber = 6;
        secondHome_.writeDefData();
        suite.write(SuiteTree::kWork, witnessFileName(secondHome_.defData.stationCode, 6),
                    witnessRecord(secondHome_.witness));
        secondHome_.writeExtractionLogLayout();
        writeSorterTrack(secondHome_.folder(SuiteTree::kPatterns));
        pointSecondAt(db.connectionString());
    }

    // The second workstation's connection string (another node of a cluster).
    void pointSecondAt(const std::string& connectionString) {
        secondHome_.writeConnectionString(connectionString);
    }
    void pointFirstAt(const std::string& connectionString) {
        suite.writeConnectionString(connectionString);
    }

    // Documents on the first days of March 2024: three dossiers a day, two
    // documents each.
    void insertDays(int days) {
        std::vector<Document> documents;
        for (int day = 1; day <= days; ++day) {
            for (int dossier = 0; dossier < 3; ++dossier) {
                for (int doc = 1; doc <= 2; ++doc) {
                    documents.push_back(document(date(day, "AAAA-MM-GG"), 3 * day + dossier, doc));
                }
            }
        }
        insert(documents);
    }

    static std::string date(int day, const std::string& pattern) {
        char text[32];
        if (pattern == "AAAA-MM-GG") {
            std::snprintf(text, sizeof text, "2024-03-%.2d", day);
        } else {
            std::snprintf(text, sizeof text, "%.2d/03/2024", day);
        }
        return text;
    }

    static Range range(int firstDay, int lastDay) {
        return {date(firstDay, "GG/MM/AAAA"), date(lastDay, "GG/MM/AAAA")};
    }

    Run runOne(const Station& station, const Range& range) {
        const std::string out = outputs_.file(station.name + ".out");
        const std::string err = outputs_.file(station.name + ".err");
        const std::string command = std::string(ORVAX_BATCH_PROGRAM) + " --flow 1 --home '" +
                                    station.home->home() + "' --from " + range.from + " --to " +
                                    range.to + " >'" + out + "' 2>'" + err + "'";
        Run run;
        const int status = std::system(command.c_str());
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = readBytes(out);
        run.err = readBytes(err);
        return run;
    }

    // Both started at the same moment.
    std::pair<Run, Run> runTogether(const Job& a, const Job& b) {
        Run first;
        Run second;
        std::barrier start(2);
        std::thread other([&] {
            start.arrive_and_wait();
            second = runOne(b.station, b.range);
        });
        start.arrive_and_wait();
        first = runOne(a.station, a.range);
        other.join();
        return {first, second};
    }

    // Rounds of two disjoint ranges, one from each workstation at once:
    // both succeed, with two blocks of their own each round.
    void extractDisjointRangesTogether(int rounds) {
        insertDays(4 * rounds);
        for (int round = 0; round < rounds; ++round) {
            const int day = 4 * round + 1;
            const auto [first, second] =
                runTogether({first_, range(day, day + 1)}, {second_, range(day + 2, day + 3)});
            EXPECT_EQ(first.status, 0) << first.err;
            EXPECT_EQ(second.status, 0) << second.err;
            met_ += first.err.find("La postazione ABC06") != std::string::npos ||
                    second.err.find("La postazione ABC05") != std::string::npos;
        }
        // How often the two met shows whether the race was run at all.
        RecordProperty("rounds_in_which_they_met", met_);
        std::printf("rounds in which the workstations met: %d of %d\n", met_, rounds);
        expectBlocksAgree(2 * rounds);
    }

    // Rounds of the same dates from both at once: one is refused before its
    // pockets change, or (when the first was done before the second began)
    // the second extracts the same block again; never two blocks of a range.
    void extractTheSameRangeTogether(int rounds) {
        insertDays(2);
        for (int round = 0; round < rounds; ++round) {
            const auto [first, second] = runTogether({first_, range(1, 2)}, {second_, range(1, 2)});
            EXPECT_TRUE(first.status == 0 || second.status == 0) << first.err << second.err;
            for (const Run& run : {first, second}) {
                if (run.status != 0) {
                    EXPECT_NE(run.err.find("sta estraendo il blocco 1, date di carico dal "
                                           "01/03/2024 al 02/03/2024"),
                              std::string::npos)
                        << run.err;
                }
            }
        }
        expectBlocksAgree(1);
    }

    // The blocks logged are the flow files in the job folder, one to one:
    // each file holds exactly the documents stamped with its number, in the
    // flow's order with their pockets; no other flow file, no file half
    // written, no claim left.
    void expectBlocksAgree(size_t blocks) {
        const auto log = db.rows("SELECT Progr, Num_Documenti FROM Orvax ORDER BY Progr");
        EXPECT_EQ(log.size(), blocks);
        std::set<std::string> expectedFiles;
        for (const auto& row : log) {
            const int block = std::stoi(row[0].value_or("0"));
            char name[32];
            std::snprintf(name, sizeof name, "OrvaxBlocco_%.3d.NST", block);
            expectedFiles.insert(name);
            std::string expected;
            const auto stamped = db.rows(
                "SELECT TRIM(Serial), LPAD(T1, 2, '0'), LPAD(T2, 2, '0'), LPAD(T3, 2, '0'), "
                "LPAD(T4, 2, '0') FROM " +
                std::string(kDocTable) + " WHERE Lotto_Pres = " + std::to_string(block) +
                " ORDER BY Condizione, Data_Carico, Prg, Doc_Prg");
            for (const auto& doc : stamped) {
                expected += sorterFlowRecord(*doc[0], *doc[1], *doc[2], *doc[3], *doc[4]);
            }
            EXPECT_EQ(row[1].value_or(""), std::to_string(stamped.size())) << name;
            EXPECT_FALSE(stamped.empty()) << name;
            EXPECT_EQ(readBytes(jobFolder() + name), expected) << name;
        }
        std::set<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(jobFolder())) {
            files.insert(entry.path().filename().string());
        }
        EXPECT_EQ(files, expectedFiles);
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM OrvaxClaims"), "0");
    }

    std::string jobFolder() const {
        return suite.folder(SuiteTree::kWork) + "/EFFETTI01_CA/240531/";
    }

    const SuiteTree& secondHome() const { return secondHome_; }

private:
    SuiteTree secondHome_;
    TempDir outputs_;

protected:
    int met_ = 0;  // rounds in which one was told of the other, for a reader

protected:
    const Station first_{&suite, "ABC05"};
    const Station second_{&secondHome_, "ABC06"};
};
