/*
 * Builds the SQL text for a test document table: one CREATE TABLE statement, one parenthesised
 * value list per Document in column order, and multi-row INSERT statements grouped into batches
 * and handed to the caller's run function. RealisticDocuments draws documents one at a time from a
 * seeded generator and opens a new dossier whenever the current one is full. loadDate turns day
 * offsets into the date strings used for load dates and due dates.
 */
#include "support/DocumentTable.h"

#include <algorithm>
#include <cstdio>

namespace {

// Wraps the text in single quotes and puts a backslash before each quote or backslash, so O'Neil
// becomes 'O\'Neil'. Every other byte is copied unchanged.
std::string quoted(const std::string& text) {
    std::string result = "'";
    for (char c : text) {
        if (c == '\'' || c == '\\') {
            result += '\\';
        }
        result += c;
    }
    return result + "'";
}

// An empty optional becomes the bare word NULL, without quotes.
std::string orNull(const std::optional<std::string>& text) {
    return text ? quoted(*text) : "NULL";
}

std::string orNull(const std::optional<int>& number) {
    return number ? std::to_string(*number) : "NULL";
}

}  // namespace

// The column order here must match the order documentValues writes, because the INSERT statements
// carry no column list.
std::string documentTableStatement(const std::string& table) {
    return "CREATE TABLE " + table +
           " (Data_Carico DATE, Serial VARCHAR(10), Num_Effetto INT NOT NULL, TC VARCHAR(2), "
           "T1 INT, T2 INT, T3 INT, T4 INT, NOTA INT, Condizione INT, Doc_Prg INT, Prg INT, "
           "Num_Pratica VARCHAR(20), Stat CHAR(1), Lotto_Pres INT, Importo DECIMAL(12,2), "
           "Prg1 INT, Prg2 INT, SCADENZA DATE, Fil_Cod VARCHAR(5), Deb_RagSoc VARCHAR(40), "
           "PRIMARY KEY (Num_Effetto), KEY IX_TC_Data (TC, Data_Carico)) ENGINE=InnoDB";
}

// T1 to T4 come from d.t. Importo is written unquoted, as a numeric literal. Prg1 and Prg2 are
// always 0.
std::string documentValues(const Document& d) {
    std::string values = '(' + orNull(d.dataCarico) + "," + orNull(d.serial) + "," +
                         std::to_string(d.numEffetto) + "," + quoted(d.tc);
    for (int pocket : d.t) {
        values += ',' + std::to_string(pocket);
    }
    values += "," + std::to_string(d.nota) + "," + orNull(d.condizione) + "," + orNull(d.docPrg) +
              "," + orNull(d.prg) + "," + quoted(d.numPratica) + "," + quoted(d.stat) + "," +
              orNull(d.lottoPres) + "," + d.importo + ",0,0," + quoted(d.scadenza) + "," +
              quoted(d.filCod) + "," + quoted(d.debRagSoc) + ")";
    return values;
}

// at counts the documents already handed out. Each call copies the next one into the caller's
// Document and answers false after the last.
void forEachInsert(const std::string& table, const std::vector<Document>& documents, size_t batch,
                   const std::function<void(const std::string&)>& run) {
    size_t at = 0;
    forEachInsert(
        table,
        [&](Document& document) {
            if (at == documents.size()) {
                return false;
            }
            document = documents[at++];
            return true;
        },
        batch, run);
}

// With three documents and batch 2, run gets two statements: one with rows 1 and 2, then one with
// row 3. An empty source never calls run. A batch of 0 is never reached after the increment, so
// every document lands in a single statement.
void forEachInsert(const std::string& table, const std::function<bool(Document&)>& next,
                   size_t batch, const std::function<void(const std::string&)>& run) {
    std::string statement;
    size_t inStatement = 0;
    for (Document document; next(document);) {
        statement += inStatement == 0 ? "INSERT INTO " + table + " VALUES " : ",";
        statement += documentValues(document);
        if (++inStatement == batch) {
            run(statement);
            statement.clear();
            inStatement = 0;
        }
    }
    if (inStatement > 0) {
        run(statement);
    }
}

// Day 0 gives 2024-03-01. Day 31 overflows March's 31 days and gives 2024-04-01. Day 306 passes
// all ten months from March to December and gives 2025-01-01.
std::string loadDate(int day) {
    static const int kDaysIn2024[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int month = 2;  // March, from 0
    int dayOfMonth = 1 + day;
    while (month < 12 && dayOfMonth > kDaysIn2024[month]) {
        dayOfMonth -= kDaysIn2024[month];
        ++month;
    }
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", month < 12 ? 2024 : 2025,
                  month < 12 ? month + 1 : 1, dayOfMonth);
    return text;
}

// With the defaults (1000 documents, 10 days, dossiers of up to 20), averageDossier is 11 and 1000
// / 10 / 11 gives 9 dossiers per day. The max(1, ...) keeps the divisor used in next() above zero.
RealisticDocuments::RealisticDocuments(const RealisticOptions& options)
    : options_(options), random_(options.seed) {
    // About loadDays days' worth of dossiers of average size.
    const int averageDossier = options.maxDossier / 2 + 1;
    dossiersPerDay_ =
        std::max(1, options.documents / std::max(1, options.loadDays) / averageDossier);
}

int RealisticDocuments::uniform(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random_);
}

// The draws happen in a fixed order. About one dossier in 20 gets type code "02". Prg 3 gives the
// dossier number PR00070003.
void RealisticDocuments::startDossier() {
    ++prg_;
    docPrg_ = 0;
    dossierSize_ = uniform(1, options_.maxDossier);
    tc_ = uniform(1, 20) == 1 ? "02" : "01";
    condizione_ = uniform(0, 2);
    char pratica[16];
    std::snprintf(pratica, sizeof pratica, "PR%08d", 70000 + prg_);
    pratica_ = pratica;
}

// Output for a seed depends on the exact sequence of uniform calls, so adding or reordering a draw
// changes every later document. On the first call docPrg_ and dossierSize_ are both 0, which opens
// dossier 1. d is reset, so t and nota keep their defaults.
bool RealisticDocuments::next(Document& d) {
    static const char* const kNames[] = {"Rossi Mario",   "Bianchi S.r.l.", "Verdi & C. S.n.c.",
                                         "Esposito Anna", "Società Alfa",   "Colombo Luigi"};
    if (made_ >= options_.documents) {
        return false;
    }
    if (docPrg_ == dossierSize_) {
        startDossier();
    }
    ++docPrg_;
    d = Document();
    d.numEffetto = options_.firstItem + made_++;
    // With 9 dossiers per day, dossiers 1 to 9 load on day 0 and dossier 10 on day 1. The last
    // load day also takes every dossier beyond the planned count.
    d.dataCarico = loadDate(std::min((prg_ - 1) / dossiersPerDay_, options_.loadDays - 1));
    if (uniform(1, 50) != 1) {
        char serial[16];
        // The serial is numEffetto padded with zeros to ten digits. It is left out for about one
        // document in 50.
        std::snprintf(serial, sizeof serial, "%010d", d.numEffetto);
        d.serial = serial;
    }
    d.tc = tc_;
    d.condizione = condizione_;
    d.docPrg = docPrg_;
    d.prg = prg_;
    d.numPratica = pratica_;
    d.stat = uniform(1, 10) == 1 ? 'J' : 'A';
    d.lottoPres = options_.lottoPres;  // not presented yet
    d.importo = std::to_string(uniform(100, 999999)) + "." + std::to_string(uniform(10, 99));
    // Due dates fall 30 to 120 days after 2024-03-01, whatever the document's load date.
    d.scadenza = loadDate(uniform(30, 120));
    char branch[8];
    std::snprintf(branch, sizeof branch, "%05d", uniform(1, 400));
    d.filCod = branch;
    d.debRagSoc = kNames[uniform(0, 5)];
    return true;
}
