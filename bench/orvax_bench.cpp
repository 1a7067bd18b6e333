// orvax_bench measures the operator's job on a generated vault: for each size
// N it fills a document table of N documents (dossiers of 1 to 20 documents
// over ten load dates, realistic columns), twice: with Lotto_Pres filled (0)
// and with it NULL, where stamping a document makes its row longer. For each
// it times, over the whole range, the serials and counts of the step, the
// pocket assignment, the recalled-items writing (document query, flow file,
// extraction log, batch stamp) and the whole job, with documents per second
// and the peak resident memory of the process; and, on a copy of the table in
// the same state, the server's floor: the least the job must make it do, one
// read of the range in the flow's order (its clustered order, every row
// fetched) and the column writes (missing serials, pockets, batch), each one
// statement committed on its own. The whole job is printed as a ratio to that
// floor. In the same run it times the document-by-document assignment (one
// UPDATE per document, each committed) on a table of its own, checks that both
// give the same pockets there, and compares the rates. With a cluster, it then
// times the same job on a three-node Galera cluster (its node 1), and again
// through the load balancer in front of it when one is given, and sets the
// whole job's times beside the single server's (the single server runs the
// cluster's sizes too).
//
//   orvax_bench [--server FILE] [--sizes N,N,...] [--baseline N] [--work DIR]
//               [--cluster FILE] [--cluster-sizes N,N,...] [--balancer FILE]
//
// FILE is the server file tests/server/start.sh writes (default: the
// variable ORVAX_TEST_SERVER); sizes default to 10000,100000 (the variable
// ORVAX_BENCH_SIZES too, e.g. 1000000); the baseline to 10000 documents;
// DIR, where the flow files go, to a fresh folder under /tmp. The cluster's
// FILE is node 1's (tests/server/cluster-start.sh), its sizes default to
// 100000. `./vault bench` starts a server and a cluster, runs this and stops
// them.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Text.h"
#include "db/KroMy_DBUtils.h"
#include "db/KroQueryBase.h"
#include "db/KroTableCatalog.h"
#include "flows/BlockLifecycle.h"
#include "flows/DocumentRange.h"
#include "flows/FlowListener.h"
#include "flows/PocketAssignment.h"
#include "flows/RecalledItemsWriter.h"
#include "platform/ModalMessageBox.h"
#include "platform/MySqlConnection.h"
#include "platform/MySqlQuery.h"
#include "records/KroTrack.h"
#include "support/DocumentTable.h"
#include "support/LiteralPocketAssignment.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kDatabase = "orvax_bench";
constexpr const char* kTypeCode = "01";
constexpr int kLastPocket = 22;
constexpr int kLoadDays = 10;
constexpr size_t kInsertBatch = 2000;

constexpr const char* kOrvaxLayout =
    "[TABLE]\r\n"
    "Progr INT NOT NULL AUTO_INCREMENT,\r\n"
    "DataCaricoIn VARCHAR(10), DataCaricoFin VARCHAR(10),\r\n"
    "PraticaIn INT, PraticaFin INT, Num_Pratiche INT, Num_Documenti INT,\r\n"
    "NumPraticaIn VARCHAR(20), NumPraticaFin VARCHAR(20),\r\n"
    "PRIMARY KEY (Progr)\r\n";

constexpr const char* kSorterLayout =
    "[TRACK]\r\nTRK_NAME=SORTER\r\nTYPES=1\r\nID_POS=1\r\nREC_LEN=30\r\nVAR_LEN=0\r\n"
    "[REC_01]\r\nREC_NAME=SORTER\r\nREC_ID=S\r\nFIELDS=5\r\n"
    "1) 0002 0010 Key ALIAS=SRT_KEY TYPE=ftString\r\n"
    "2) 0012 0002 Pocket ALIAS=SRT_T1 TYPE=ftString\r\n"
    "3) 0014 0002 Pocket2 ALIAS=SRT_T2 TYPE=ftString\r\n"
    "4) 0016 0002 Pocket3 ALIAS=SRT_T3 TYPE=ftString\r\n"
    "5) 0018 0002 Pocket4 ALIAS=SRT_T4 TYPE=ftString\r\n";

struct Options {
    std::string serverFile;
    std::vector<int> sizes = {10000, 100000};
    int baseline = 10000;
    std::string work;
    std::string clusterFile;
    std::string balancerFile;  // the cluster's load balancer, as a server file
    std::vector<int> clusterSizes = {100000};
};

struct Server {
    std::string host;
    int port = 0;
    std::string user;
    std::string password;
};

// Every box is a failure of the run: printed, and the run stops.
class FailingBox : public ModalMessageBox {
public:
    int show(const std::u16string& text, const std::u16string& caption, int) override {
        throw std::runtime_error("[" + text::toNarrow(caption) + "] " + text::toNarrow(text));
    }
};

// Stops the run on an error; notes when each status text came, which splits
// the writing into its parts.
class Listener : public FlowListener {
public:
    void error(const std::string& text) override { throw std::runtime_error(text); }
    void monitorLine(const std::string& line) override {
        if (line.starts_with("(W)") || line.starts_with("(E)")) {
            std::printf("    monitor: %s\n", text::toUtf8(text::toWide(line)).c_str());
        }
    }
    void statusText(const std::string& text) override { marks[text] = Clock::now(); }
    void progress(int position, int maximum) override {
        if (position == maximum) {
            marks["done"] = Clock::now();
        }
    }

    std::map<std::string, Clock::time_point> marks;
};

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

double peakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

std::vector<int> parseSizes(const std::string& text) {
    std::vector<int> sizes;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');) {
        if (!item.empty()) {
            sizes.push_back(std::stoi(item));
        }
    }
    return sizes;
}

Options parseOptions(int argc, char** argv) {
    Options options;
    if (const char* file = std::getenv("ORVAX_TEST_SERVER")) {
        options.serverFile = file;
    }
    if (const char* sizes = std::getenv("ORVAX_BENCH_SIZES")) {
        options.sizes = parseSizes(sizes);
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--server") {
            options.serverFile = value;
        } else if (name == "--sizes") {
            options.sizes = parseSizes(value);
        } else if (name == "--baseline") {
            options.baseline = std::stoi(value);
        } else if (name == "--work") {
            options.work = value;
        } else if (name == "--cluster") {
            options.clusterFile = value;
        } else if (name == "--balancer") {
            options.balancerFile = value;
        } else if (name == "--cluster-sizes") {
            options.clusterSizes = parseSizes(value);
        } else {
            throw std::runtime_error("unknown option " + name);
        }
    }
    if (options.serverFile.empty()) {
        throw std::runtime_error("no server: give --server FILE or set ORVAX_TEST_SERVER");
    }
    if (options.work.empty()) {
        options.work =
            (fs::temp_directory_path() / ("orvax-bench-" + std::to_string(getpid()))).string();
    }
    return options;
}

Server readServer(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("cannot read the server file " + path);
    }
    std::map<std::string, std::string> values;
    for (std::string line; std::getline(in, line);) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos) {
            values[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return Server{values["host"], std::stoi(values["port"]), values["user"], values["password"]};
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The bench's own connection: the database made afresh, tables filled.
class Vault {
public:
    Vault(const Server& server, const std::string& work) : work_(work) {
        connection_.setServer(server.host);
        connection_.setPort(server.port);
        connection_.setUsername(server.user);
        connection_.setPassword(server.password);
        open();
        run(std::string("DROP DATABASE IF EXISTS ") + kDatabase);
        run(std::string("CREATE DATABASE ") + kDatabase);
        connection_.setDatabase(kDatabase);
        cnsPath_ = work + "/VAULT.CNS";
        writeFile(cnsPath_, "Provider=MySQL\r\nData Source=" + server.host +
                                "\r\nInitial Catalog=" + kDatabase + "\r\nUser ID=" + server.user +
                                "\r\nPassword=" + server.password +
                                "\r\nPort=" + std::to_string(server.port) + "\r\n");
    }

    void run(const std::string& sql) {
        if (!connection_.run(sql)) {
            throw std::runtime_error(connection_.lastError() + "\n" + sql.substr(0, 200));
        }
    }

    std::string scalar(const std::string& sql) {
        MySqlQuery query(&connection_);
        query.setSql(sql);
        if (!query.open()) {
            throw std::runtime_error(query.lastError());
        }
        return query.fieldCount() > 0 ? query.field(0).asString() : std::string();
    }

    // Runs a query and fetches its rows one at a time; their number.
    long readAll(const std::string& sql) {
        MySqlQuery query(&connection_);
        query.setStreaming(true);
        query.setSql(sql);
        if (!query.open()) {
            throw std::runtime_error(query.lastError() + "\n" + sql.substr(0, 200));
        }
        long rows = 0;
        for (query.first(); !query.eof(); query.next()) {
            ++rows;
        }
        query.setStreaming(false);
        return rows;
    }

    // A document table of documents made by the realistic generator.
    void fill(const std::string& table, int documents, std::optional<int> lottoPres) {
        run("DROP TABLE IF EXISTS " + table);
        run(documentTableStatement(table));
        RealisticOptions options;
        options.documents = documents;
        options.loadDays = kLoadDays;
        options.lottoPres = lottoPres;
        RealisticDocuments generator(options);
        forEachInsert(
            table, [&](Document& document) { return generator.next(document); }, kInsertBatch,
            [&](const std::string& sql) { run(sql); });
        run("ANALYZE TABLE " + table);
    }

    // Waits (at most two minutes) until the server has written out what the
    // filling left in memory and purged its old row versions, so that the
    // job is not measured against the server's own catching up.
    void settle() {
        run("SET GLOBAL innodb_max_dirty_pages_pct_lwm=0");
        run("SET GLOBAL innodb_max_dirty_pages_pct=0");
        const Clock::time_point start = Clock::now();
        while (seconds(start) < 120) {
            const long dirty = std::stol(
                scalar("SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS WHERE "
                       "VARIABLE_NAME='INNODB_BUFFER_POOL_PAGES_DIRTY'"));
            const long history = std::stol(
                scalar("SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS WHERE "
                       "VARIABLE_NAME='INNODB_HISTORY_LIST_LENGTH'"));
            if (dirty < 100 && history < 1000) {
                break;
            }
            usleep(200000);
        }
        run("SET GLOBAL innodb_max_dirty_pages_pct=90");
    }

    const std::string& cnsPath() const { return cnsPath_; }

private:
    void open() {
        if (!connection_.open()) {
            throw std::runtime_error("cannot reach the server: " + connection_.lastError());
        }
    }

    std::string work_;
    std::string cnsPath_;
    MySqlConnection connection_;
};

// The gateway of the program's shape, connected to the bench database.
class Gateway {
public:
    explicit Gateway(const std::string& cnsPath) : db_(box_, 5, 0) {
        if (!db_.loadConnectionString(cnsPath)) {
            throw std::runtime_error("cannot load " + cnsPath);
        }
        db_.connect(true);
    }
    KroMy_DBUtils& db() { return db_; }

private:
    FailingBox box_;
    KroMy_DBUtils db_;
};

struct Phase {
    std::string name;
    double seconds = 0;
    int documents = 0;
};

void printPhase(int size, const Phase& phase) {
    std::printf("%10d  %-34s %9.2f s %12.0f docs/s\n", size, phase.name.c_str(), phase.seconds,
                phase.seconds > 0 ? phase.documents / phase.seconds : 0.0);
}

DocumentRange wholeRange(const std::string& table) {
    return DocumentRange(table, kTypeCode, loadDate(0), loadDate(kLoadDays - 1));
}

// The state the range's documents start in.
struct StartingState {
    const char* name;
    std::optional<int> lottoPres;
};

const StartingState kFilled{"Lotto_Pres filled", 0};
const StartingState kUnstamped{"Lotto_Pres NULL", std::nullopt};

struct JobFigures {
    double assignmentRate = 0;  // documents per second
    double wholeSeconds = 0;
    double floorSeconds = 0;
};

std::string rangeCondition() {
    return " WHERE TC='" + std::string(kTypeCode) + "' AND Data_Carico between '" + loadDate(0) +
           "' AND '" + loadDate(kLoadDays - 1) + "'";
}

// The least the job makes the server do, on a copy of the table in the same
// state, each statement committed on its own: the serials filled where
// missing, the range read in the flow's order (in the clustered order, the
// server's quickest way, every row fetched), its pockets written and its
// batch stamped.
std::vector<Phase> measureFloor(Vault& vault, const std::string& table) {
    const std::string copy = table + "_FLOOR";
    vault.run("DROP TABLE IF EXISTS " + copy);
    vault.run("CREATE TABLE " + copy + " LIKE " + table);
    vault.run("INSERT INTO " + copy + " SELECT * FROM " + table);
    vault.run("ANALYZE TABLE " + copy);
    vault.settle();
    const std::string where = rangeCondition();
    Clock::time_point start = Clock::now();
    vault.run("UPDATE " + copy + " SET Serial=LPAD(Num_Effetto, 10, '0') WHERE Serial is NULL");
    const Phase serials{"floor: serials filled", seconds(start), 0};
    start = Clock::now();
    const long read = vault.readAll("SELECT Serial, T1, T2, T3, T4 FROM " + copy + " USE INDEX ()" +
                                    where + " ORDER BY Condizione, Data_carico, Prg, Doc_Prg");
    const Phase reading{"floor: range read in flow order", seconds(start), static_cast<int>(read)};
    start = Clock::now();
    vault.run("UPDATE " + copy + " SET T1=2, T2=2, T3=2, T4=2, NOTA=0" + where);
    const Phase pockets{"floor: pockets written", seconds(start), static_cast<int>(read)};
    start = Clock::now();
    vault.run("UPDATE " + copy + " SET Lotto_Pres=1" + where);
    const Phase stamp{"floor: batch stamped", seconds(start), static_cast<int>(read)};
    vault.run("DROP TABLE " + copy);
    return {serials, reading, pockets, stamp};
}

// The job of the pocket step and the writing step over the whole range, the
// block claimed first as a workstation does; the floor measured first.
JobFigures runJob(Vault& vault, const Options& options, int size, const StartingState& state,
                  bool withFloor) {
    const std::string table = "DOC_" + std::to_string(size);
    std::printf("%10d  %s: generating the document table...\n", size, state.name);
    std::fflush(stdout);
    const Clock::time_point generation = Clock::now();
    vault.fill(table, size, state.lottoPres);
    vault.run("TRUNCATE TABLE Orvax");
    vault.run("TRUNCATE TABLE OrvaxClaims");
    const std::vector<Phase> floor = withFloor ? measureFloor(vault, table) : std::vector<Phase>();
    vault.settle();
    std::printf("%10d  (generated in %.1f s, server settled)\n", size, seconds(generation));

    Gateway gateway(vault.cnsPath());
    Listener listener;
    PocketAssignment pockets(gateway.db(), listener);
    BlockLifecycle blocks(gateway.db(), "BENCH");
    const DocumentRange range = wholeRange(table);

    const Clock::time_point job = Clock::now();
    Clock::time_point start = job;
    if (blocks.claim(listener, range, 1).block != 1) {
        throw std::runtime_error("block 1 not claimed");
    }
    const Phase claiming{"block claimed", seconds(start), 0};
    start = Clock::now();
    DocumentCounts counts;
    pockets.fillSerials(table);
    if (!pockets.countDocuments(range, counts)) {
        throw std::runtime_error("no documents to count");
    }
    const Phase counting{"serials and counts", seconds(start), counts.totDoc};

    start = Clock::now();
    pockets.setGuard(blocks.claimGuard(range, 1));
    const int assigned = pockets.assignPockets(range, counts.startDoc, kLastPocket);
    const Phase assignment{"pocket assignment", seconds(start), assigned};

    start = Clock::now();
    KroTrack track;
    const std::string layout = options.work + "/SORTER.trk";
    writeFile(layout, kSorterLayout);
    if (!track.load(layout)) {
        throw std::runtime_error("cannot load " + layout);
    }
    const std::string flow = options.work + "/OrvaxBlocco_001.NST";
    track.setMode(KroFile::kCreate);
    track.setStagedWriting(true);
    track.setStagingTag(blocks.stagingTag(range, 1));
    track.setFileName(flow);
    track.openOrThrow(true);
    const auto written = blocks.write(listener, track, range, counts, 1);
    if (!written.ok()) {
        throw std::runtime_error("the recalled-items flow failed");
    }
    const Phase writing{"recalled-items writing", seconds(start), written.records};
    const Phase whole{"whole job", seconds(job), counts.totDoc};
    auto& marks = listener.marks;
    const auto between = [&](Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double>(to - from).count();
    };
    const Phase query{"  of which: sorted documents ready",
                      between(start, marks["Output della procedura"]), written.records};
    const Phase file{"  of which: read and written to file",
                     between(marks["Output della procedura"], marks["done"]), written.records};
    const Phase log{"  of which: block logged, batch set",
                    between(marks["done"], marks["Scarico terminato"]), written.records};

    std::printf("%10d  [%s]\n", size, state.name);
    for (const Phase& phase : {claiming, counting, assignment, writing, query, file, log, whole}) {
        printPhase(size, phase);
    }
    double floorSeconds = 0;
    for (const Phase& phase : floor) {
        printPhase(size, phase);
        floorSeconds += phase.seconds;
    }
    if (withFloor) {
        printPhase(size, Phase{"floor of the server", floorSeconds, counts.totDoc});
        std::printf("%10d  %-34s %9.2f\n", size, "whole job / floor",
                    floorSeconds > 0 ? whole.seconds / floorSeconds : 0.0);
    }
    const auto flowSize = fs::file_size(flow);
    std::printf("%10d  %-34s %9.1f MB (process peak so far)\n", size, "peak resident memory",
                peakResidentMegabytes());
    std::printf(
        "%10d  checks: %d in range, %d assigned, %d records (%llu bytes), unassigned %s, "
        "log rows %s, batch 1 on %s\n",
        size, counts.totDoc, assigned, written.records, static_cast<unsigned long long>(flowSize),
        vault.scalar("SELECT COUNT(*) FROM " + table + " WHERE TC='01' AND T1=0").c_str(),
        vault.scalar("SELECT COUNT(*) FROM Orvax").c_str(),
        vault.scalar("SELECT COUNT(*) FROM " + table + " WHERE Lotto_Pres=1").c_str());
    std::fflush(stdout);
    fs::remove(flow);
    vault.run("DROP TABLE " + table);
    return {assignment.seconds > 0 ? assignment.documents / assignment.seconds : 0, whole.seconds,
            floorSeconds};
}

// The document-by-document assignment on its own table; its rate.
double runBaseline(Vault& vault, int size) {
    const std::string literal = "BASE_LITERAL";
    const std::string setBased = "BASE_SET";
    std::printf("baseline: generating %d documents twice...\n", size);
    std::fflush(stdout);
    vault.fill(literal, size, 0);
    vault.fill(setBased, size, 0);
    Gateway gateway(vault.cnsPath());
    Listener listener;
    PocketAssignment pockets(gateway.db(), listener);
    DocumentCounts counts;
    if (!pockets.countDocuments(wholeRange(literal), counts)) {
        throw std::runtime_error("no documents in the baseline table");
    }

    Clock::time_point start = Clock::now();
    const int literalCount =
        literalAssignPockets(gateway.db(), literal, kTypeCode, loadDate(0), loadDate(kLoadDays - 1),
                             counts.startDoc, kLastPocket);
    const Phase literalPhase{"document by document (baseline)", seconds(start), literalCount};
    start = Clock::now();
    const int setCount = pockets.assignPockets(wholeRange(setBased), counts.startDoc, kLastPocket);
    const Phase setPhase{"set-based, same table", seconds(start), setCount};
    printPhase(size, literalPhase);
    printPhase(size, setPhase);
    const std::string differing = vault.scalar(
        "SELECT COUNT(*) FROM " + literal + " l JOIN " + setBased +
        " s USING (Num_Effetto) WHERE NOT (l.T1 <=> s.T1 AND l.T2 <=> s.T2 AND l.T3 <=> s.T3 "
        "AND l.T4 <=> s.T4 AND l.NOTA <=> s.NOTA)");
    std::printf("%10d  documents whose pockets differ between the two: %s\n", size,
                differing.c_str());
    if (differing != "0" || literalCount != setCount) {
        throw std::runtime_error("the two assignments differ");
    }
    vault.run("DROP TABLE " + literal);
    vault.run("DROP TABLE " + setBased);
    return literalPhase.seconds > 0 ? literalPhase.documents / literalPhase.seconds : 0;
}

void createExtractionLog(Vault& vault, const Options& options) {
    Gateway gateway(vault.cnsPath());
    const std::string layout = options.work + "/Orvax.TBL";
    writeFile(layout, kOrvaxLayout);
    if (!gateway.db().createTableFromLayout(KroTableCatalog::kExtractionLogTable, layout) ||
        !BlockClaims::prepareTables(gateway.db())) {
        throw std::runtime_error("cannot create the extraction log");
    }
}

// The whole job's times on the cluster reached at the server file's
// address (a node, or the load balancer in front of them), by size.
std::map<int, double> runOnCluster(const Options& options, const std::string& file,
                                   const char* reached) {
    const Server server = readServer(file);
    Vault vault(server, options.work);
    createExtractionLog(vault, options);
    std::printf("three-node cluster: %s at %s:%d (%s, cluster size %s)\n", reached,
                server.host.c_str(), server.port, vault.scalar("SELECT VERSION()").c_str(),
                vault
                    .scalar("SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS WHERE "
                            "VARIABLE_NAME='WSREP_CLUSTER_SIZE'")
                    .c_str());
    std::map<int, double> times;
    for (int size : options.clusterSizes) {
        times[size] = runJob(vault, options, size, kFilled, false).wholeSeconds;
    }
    vault.run(std::string("DROP DATABASE ") + kDatabase);
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const Options options = parseOptions(argc, argv);
        fs::create_directories(options.work);
        const Server server = readServer(options.serverFile);
        Vault vault(server, options.work);
        createExtractionLog(vault, options);
        std::printf(
            "ExportOrvax benchmark: server %s:%d (%s), %ld processors, range of %d load "
            "dates, last pocket %d\n",
            server.host.c_str(), server.port, vault.scalar("SELECT VERSION()").c_str(),
            sysconf(_SC_NPROCESSORS_ONLN), kLoadDays, kLastPocket);

        const double baselineRate = runBaseline(vault, options.baseline);
        std::vector<int> sizes = options.sizes;
        if (!options.clusterFile.empty()) {
            for (int size : options.clusterSizes) {
                if (std::find(sizes.begin(), sizes.end(), size) == sizes.end()) {
                    sizes.push_back(size);
                }
            }
        }
        std::map<int, double> rates;
        std::map<int, double> singleTimes;
        std::vector<std::string> summary;
        for (int size : sizes) {
            for (const StartingState* state : {&kFilled, &kUnstamped}) {
                const JobFigures figures = runJob(vault, options, size, *state, true);
                if (state == &kFilled) {
                    rates[size] = figures.assignmentRate;
                    singleTimes[size] = figures.wholeSeconds;
                }
                char line[200];
                std::snprintf(
                    line, sizeof line,
                    "whole job at %d documents, %s: %.2f s, the server's floor %.2f s, "
                    "ratio %.2f\n",
                    size, state->name, figures.wholeSeconds, figures.floorSeconds,
                    figures.floorSeconds > 0 ? figures.wholeSeconds / figures.floorSeconds : 0.0);
                summary.push_back(line);
            }
        }
        vault.run(std::string("DROP DATABASE ") + kDatabase);
        const std::map<int, double> clusterTimes =
            options.clusterFile.empty() ? std::map<int, double>()
                                        : runOnCluster(options, options.clusterFile, "node 1");
        const std::map<int, double> balancerTimes =
            options.balancerFile.empty()
                ? std::map<int, double>()
                : runOnCluster(options, options.balancerFile, "its load balancer");
        for (const auto& [size, rate] : rates) {
            std::printf(
                "assignment at %d documents: %.0f docs/s, %.0f times the baseline's %.0f "
                "docs/s\n",
                size, rate, baselineRate > 0 ? rate / baselineRate : 0.0, baselineRate);
        }
        for (const std::string& line : summary) {
            std::printf("%s", line.c_str());
        }
        for (const auto& [size, time] : clusterTimes) {
            const auto single = singleTimes.find(size);
            std::printf("whole job at %d documents: %.2f s on the three-node cluster", size, time);
            if (const auto balanced = balancerTimes.find(size); balanced != balancerTimes.end()) {
                std::printf(", %.2f s through its load balancer", balanced->second);
            }
            if (single != singleTimes.end()) {
                std::printf(", %.2f s on the single server (%.2f times)", single->second,
                            single->second > 0 ? time / single->second : 0.0);
            }
            std::printf("\n");
        }
        std::printf("peak resident memory of the process: %.1f MB\n", peakResidentMegabytes());
        fs::remove_all(options.work);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "orvax_bench: %s\n", error.what());
        return 1;
    }
}
