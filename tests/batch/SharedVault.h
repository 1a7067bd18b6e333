// Two workstations on one vault, as the shared-vault tests need them: the
// suite tree of the job fixture is the first workstation (station ABC05);
// the second has a home of its own (station ABC06, its own connection
// string, by default to the same server) whose paths file names the first
// one's work folder, so both write their flow files into one job folder. A
// third station is the first one's home again: a second process of the
// same workstation (a terminal server, two batch runs from one suite home).
// Each runs the real ExportOrvaxBatch, alone or both at once on a barrier;
// expectBlocksAgree() checks the folder, the log and the stamps together.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "app/JobFixture.h"
#include "support/BarrierStart.h"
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

    // The batch program run to its end; started, when given, learns its
    // process (to kill it). A killed run's status is -1.
    Run runOne(const Station& station, const Range& range,
               const std::function<void(pid_t)>& started = {}) {
        const std::string out = outputs_.file(station.name + ".out");
        const std::string err = outputs_.file(station.name + ".err");
        const std::string command = "exec " + std::string(ORVAX_BATCH_PROGRAM) +
                                    " --flow 1 --home '" + station.home->home() + "' --from " +
                                    range.from + " --to " + range.to + " >'" + out + "' 2>'" + err +
                                    "'";
        Run run;
        const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv),
                        environ) != 0) {
            ADD_FAILURE() << "cannot start " << command;
            return run;
        }
        if (started) {
            started(pid);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = readBytes(out);
        run.err = readBytes(err);
        return run;
    }

    // Both started at the same moment.
    std::pair<Run, Run> runTogether(const Job& a, const Job& b) {
        Run first;
        Run second;
        startTogether([&] { first = runOne(a.station, a.range); },
                      [&] { second = runOne(b.station, b.range); });
        return {first, second};
    }

    // Rounds of two disjoint ranges, one from each station at once: both
    // succeed, with two blocks of their own each round. Rounds go on until
    // the two met (one was told of the other's claim) at least once, within
    // a bound: a race that never happened proves nothing.
    void extractDisjointRangesTogether(const Station& a, const Station& b, int rounds = 3) {
        constexpr int kMostRounds = 7;  // four days each, within March
        insertDays(4 * kMostRounds);
        int round = 0;
        for (; round < kMostRounds && (round < rounds || met_ == 0); ++round) {
            const int day = 4 * round + 1;
            const auto [first, second] =
                runTogether({a, range(day, day + 1)}, {b, range(day + 2, day + 3)});
            EXPECT_EQ(first.status, 0) << first.err;
            EXPECT_EQ(second.status, 0) << second.err;
            met_ += first.err.find("sta estraendo il blocco") != std::string::npos ||
                    second.err.find("sta estraendo il blocco") != std::string::npos;
        }
        RecordProperty("rounds_in_which_they_met", met_);
        EXPECT_GT(met_, 0) << "the two runs never met in " << round << " rounds";
        expectBlocksAgree(2 * static_cast<size_t>(round));
    }

    // Rounds of the same dates from both at once: one is refused before its
    // pockets change, or (when the first was done before the second began)
    // the second extracts the same block again; never two blocks of a range.
    // Rounds go on until they met at least once, within a bound: one was
    // refused, or (a claim made on another node of a cluster) waited to
    // learn whether the other was at work.
    void extractTheSameRangeTogether(const Station& a, const Station& b, int rounds = 3) {
        constexpr int kMostRounds = 8;
        insertDays(2);
        int met = 0;
        for (int round = 0; round < kMostRounds && (round < rounds || met == 0); ++round) {
            const auto [first, second] = runTogether({a, range(1, 2)}, {b, range(1, 2)});
            EXPECT_TRUE(first.status == 0 || second.status == 0) << first.err << second.err;
            for (const Run& run : {first, second}) {
                met += run.out.find("attendo al pi") != std::string::npos;  // UTF-8 after
                if (run.status != 0) {
                    ++met;
                    EXPECT_NE(run.err.find("sta estraendo il blocco 1, date di carico dal "
                                           "01/03/2024 al 02/03/2024"),
                              std::string::npos)
                        << run.err;
                }
            }
        }
        EXPECT_GT(met, 0) << "the two runs never met";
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
    const Station firstAgain_{&suite, "ABC05-again"};
};
