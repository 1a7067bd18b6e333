/*
 * Carries an extracted block from its claim to a flow file in place, and settles what an
 * interrupted extraction left in the job folder. claim takes the block through BlockClaims and
 * starts a ClaimKeeper for it. write renews the claim and has RecalledItemsWriter write the
 * records into a held track and log the block; it then publishes the file and releases the claim,
 * or keeps the file staged when the outcome cannot be known. When a commit's answer is lost,
 * findOut reconnects, ends the old session on the same server and reads the claim, log and stamps
 * to decide. settleLeftovers parses staged ".part" names and places, deletes or leaves each file
 * by its claim or the log, then warns of logged blocks of this workstation whose file is not
 * there.
 */
#include "flows/BlockLifecycle.h"

#include <cctype>
#include <cstdio>
#include <stdexcept>

#include "db/KroMy_DBUtils.h"
#include "db/KroQueryBase.h"
#include "db/KroTableCatalog.h"
#include "db/KroTransaction.h"
#include "flows/ClaimKeeper.h"
#include "flows/DocumentRange.h"
#include "flows/FlowListener.h"
#include "flows/RecalledItemsWriter.h"
#include "platform/MySqlConnection.h"
#include "platform/MySqlDataSet.h"
#include "platform/MySqlField.h"
#include "records/KroTrack.h"

namespace {

using Catalog = KroTableCatalog;

// Passed to every run call in this file; what those calls open is then read through
// utilityDataSet(), which each such run can replace.
constexpr int kUtility = -1;
constexpr const char* kPartSuffix = ".part";
// Length of the compact date that opens a staging tag; Staged::parse requires the tag's first dash
// exactly at this index.
constexpr size_t kDateDigits = 8;

// True only when the text is non-empty and every character passes test, so an empty number or
// claimant fails a parse; the cast keeps bytes above 127 from reaching the ctype test as negative
// values, which is undefined.
bool allOf(const std::string& text, int (*test)(int)) {
    for (const char c : text) {
        if (test(static_cast<unsigned char>(c)) == 0) {
            return false;
        }
    }
    return !text.empty();
}

// "AAAAMMGG" and "AAAA-MM-GG".
std::string compactDate(const std::string& sqlDate) {
    std::string compact;
    for (const char c : sqlDate) {
        if (c != '-') {
            compact += c;
        }
    }
    return compact;
}

// Inverse of compactDate; it needs at least eight characters, which Staged::parse checks before
// calling it.
std::string sqlDate(const std::string& compact) {
    return compact.substr(0, 4) + "-" + compact.substr(4, 2) + "-" + compact.substr(6, 2);
}

// Turns "AAAA-MM-GG" into "GG/MM/AAAA" for the operator's messages; any text that is not ten
// characters long is shown unchanged.
std::string shownDate(const std::string& sql) {
    return sql.size() == 10 ? sql.substr(8, 2) + "/" + sql.substr(5, 2) + "/" + sql.substr(0, 4)
                            : sql;
}

// Takes the part after the last '/' or '\', so paths of either form show alike; a path with no
// separator is returned whole.
std::string nameOf(const std::string& path) {
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

// Records are lines: the count of line ends; -1 when unreadable.
int countLines(Env* env, const std::string& path) {
    std::FILE* stream = env->openStream(path, "rb");
    if (stream == nullptr) {
        return -1;
    }
    int lines = 0;
    // A last line with no line end is not counted, so this equals the record count that settleOne
    // compares with the log only when every record ends with '\n'.
    for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream)) {
        lines += c == '\n' ? 1 : 0;
    }
    std::fclose(stream);
    return lines;
}

// True only when both files open and reach their end together with every byte equal; a shorter
// file fails where one gives EOF and the other a byte.
bool sameBytes(Env* env, const std::string& first, const std::string& second) {
    std::FILE* a = env->openStream(first, "rb");
    std::FILE* b = env->openStream(second, "rb");
    bool same = a != nullptr && b != nullptr;
    while (same) {
        const int x = std::fgetc(a);
        const int y = std::fgetc(b);
        same = x == y;
        if (x == EOF || y == EOF) {
            break;
        }
    }
    if (a != nullptr) {
        std::fclose(a);
    }
    if (b != nullptr) {
        std::fclose(b);
    }
    return same;
}

std::string claimsWhere(const std::string& condition) {
    return Catalog::fill(Catalog::kClaimsWhere, condition);
}

// Whether the program of a claim is still at work.
bool claimantLives(KroDBUtils& db, MySqlDataSet& claim) {
    // When the session cannot be looked up (not visible, or no number), only the claim's age
    // decides: alive while younger than kLeaseSeconds, e.g. 29 seconds alive, 30 dead.
    const long long session = static_cast<long long>(claim.fieldByName("Session").asInteger());
    if (claim.fieldByName("Visible").asInteger() == 0 || session <= 0) {
        return claim.fieldByName("Age").asInteger() < BlockClaims::kLeaseSeconds;
    }
    // A failed lookup counts as alive, so the claim is left alone; the lookup runs into the
    // utility data set, which may be the very row passed in, so callers read its fields first.
    return !db.run(Catalog::fill(Catalog::kSessionPresent, std::to_string(session)),
                   KroQueryBase::kOpen, false, kUtility, false) ||
           db.utilityDataSet()->fieldByName("Present").asInteger() > 0;
}

}  // namespace

// A staged file of the job folder, known by its name.
struct BlockLifecycle::Staged {
    std::string path;
    std::string finalPath;
    std::string date;  // "AAAA-MM-GG"
    std::string claimant;
    int block = 0;
    // records is not set by parse; settleLeftovers fills it from the file's line count.
    int records = 0;

    // "<final>.<AAAAMMGG>-<block>-<claimant>.part"; false for other names.
    bool parse(const std::string& folder, const std::string& name) {
        // The literal 5 is the length of kPartSuffix; names no longer than the suffix alone are
        // rejected first, so the compare cannot start before the name.
        if (name.size() <= std::string(kPartSuffix).size() ||
            name.compare(name.size() - 5, 5, kPartSuffix) != 0) {
            return false;
        }
        const std::string stem = name.substr(0, name.size() - 5);
        // The tag follows the stem's last dot, so the final name may hold dots of its own:
        // "F.txt.<8 digits>-42-9f3c.part" gives final name F.txt, block 42, claimant 9f3c.
        const size_t dot = stem.rfind('.');
        const std::string tag = dot == std::string::npos ? "" : stem.substr(dot + 1);
        const size_t first = tag.find('-');
        const size_t second = tag.find('-', first == std::string::npos ? 0 : first + 1);
        // Rejects a stem without a dot (tag empty, first is npos), a dot opening the name (empty
        // final name), a date part not kDateDigits long, and a tag with a single dash.
        if (dot == 0 || first != kDateDigits || second == std::string::npos) {
            return false;
        }
        const std::string number = tag.substr(first + 1, second - first - 1);
        claimant = tag.substr(second + 1);
        // Being hex only, a claimant cannot hold a dash, so all after the second dash is it; at
        // most 9 digits keeps the number within int for stoi.
        if (!allOf(tag.substr(0, first), ::isdigit) || !allOf(number, ::isdigit) ||
            number.size() > 9 || !allOf(claimant, ::isxdigit)) {
            return false;
        }
        date = sqlDate(tag.substr(0, first));
        block = std::stoi(number);
        path = folder + name;
        finalPath = folder + stem.substr(0, dot);
        return true;
    }
};

BlockLifecycle::BlockLifecycle(KroMy_DBUtils& dbUtils, std::string workstation, Env* env,
                               std::string claimant)
    : dbUtils_(dbUtils),
      workstation_(std::move(workstation)),
      env_(env),
      claimant_(std::move(claimant)) {}

BlockLifecycle::~BlockLifecycle() = default;

// A fresh BlockClaims for each use, bound to the given listener; all share this object's claimant
// and workstation, so every claim, renewal and release here speaks for one program.
BlockClaims BlockLifecycle::claimsFor(FlowListener& listener) {
    return BlockClaims(dbUtils_, listener, claimant_, workstation_, env_);
}

// The same three parts, in the same order, that Staged::parse reads back, so a file staged under
// this tag is found again by settleLeftovers.
std::string BlockLifecycle::stagingTag(const DocumentRange& range, int block) const {
    return compactDate(range.from()) + "-" + std::to_string(block) + "-" + claimant_;
}

// ------------------------------------------------------------------ claim

BlockClaims::Claim BlockLifecycle::claim(FlowListener& listener, const DocumentRange& range,
                                         int proposed) {
    const BlockClaims::Claim claim = claimsFor(listener).claim(range, proposed);
    if (claim.ok()) {
        // The claim row names the keeper's connection (see BlockClaims), so the keeper runs only
        // for a granted claim; it is made once and restarted for later claims after releaseAll
        // stopped it.
        if (keeper_ == nullptr) {
            keeper_ =
                std::make_unique<ClaimKeeper>(dbUtils_.connectionStringPath(), claimant_, env_);
        }
        keeper_->start();
        keeper_->renewNow();
    }
    return claim;
}

PocketAssignment::Guard BlockLifecycle::claimGuard(const DocumentRange& range, int block) {
    // The check runs inside the pocket assignment's transaction, with the row locked until it
    // ends; the quiet listener keeps it from telling the operator, so the reason travels only
    // through refusal. It captures this, so it must not outlive this object.
    return [this, range, block](KroTransaction& tx, std::string& refusal) {
        FlowListener quiet;
        return claimsFor(quiet).checkHeld(tx, range, block, refusal);
    };
}

void BlockLifecycle::releaseAll() {
    // The keeper is stopped but kept for a later claim; a logged claim whose file was not placed
    // survives BlockClaims::releaseAll.
    FlowListener quiet;
    claimsFor(quiet).releaseAll();
    if (keeper_ != nullptr) {
        keeper_->stop();
    }
}

// ------------------------------------------------------------------ write

BlockLifecycle::Result BlockLifecycle::write(FlowListener& listener, KroTrack& track,
                                             const DocumentRange& range,
                                             const DocumentCounts& counts, int block) {
    Result result;
    BlockClaims claims = claimsFor(listener);
    // A lapsed or taken claim ends the write before any record is read; renew has already told the
    // operator why.
    if (!claims.renew(range, block)) {
        track.discard();
        result.outcome = Outcome::kClaimLost;
        return result;
    }
    RecalledItemsWriter writer(dbUtils_, listener, env_);
    writer.setClaims(&claims);
    // The track is held across the write, including its reopenings in writeRecords; when the
    // records are not written the result keeps the outcome Result starts with.
    track.setHoldOnClose(true);
    const RecalledItemsWriter::Outcome written =
        writeRecords(listener, writer, track, range, counts, result.records);
    track.setHoldOnClose(false);
    if (written != RecalledItemsWriter::Outcome::kWritten) {
        return result;
    }
    listener.progress(result.records, result.records);
    // Stamping a large range takes a while: the operator sees what is going on.
    listener.statusText("Registrazione del blocco e marcatura dei documenti (Attendere...)");
    // The writer was handed the claims above, so the log's transaction can check and mark the
    // claim; extractedAgain goes to place as replace, letting the file overwrite the block's
    // earlier one.
    const RecalledItemsWriter::LogResult logged =
        writer.logBlock(range, counts, block, result.records);
    Known known = logged.logged ? Known::kLogged : Known::kNotLogged;
    // unanswered means the COMMIT's answer was lost, so neither logged nor refused can be trusted:
    // findOut reconnects and reads what the server kept.
    if (logged.unanswered) {
        known = findOut(listener, range, block, result.records);
    }
    if (known == Known::kLogged) {
        result.loggedBlock = block;
        place(listener, track, block, logged.extractedAgain, result);
        return result;
    }
    std::string text;
    // Not knowing, the file is neither placed nor discarded: keepHeld leaves it staged under its
    // tag, for settleOne to place or delete by the claim's Logged flag later.
    if (known == Known::kUnknown) {
        result.outcome = Outcome::kUnknown;
        const std::string kept = track.keepHeld();
        text = Catalog::fill(
            "Non è ancora possibile sapere se il blocco %d è stato registrato: la connessione "
            "con il server si è interrotta e il server non risponde.\r\nIl file di scarico resta "
            "in attesa come %s: la prossima connessione stabilirà se va messo al suo posto o "
            "tolto. Non ripetere lo scarico prima di essersi ricollegati.",
            block, nameOf(kept));
    } else {
        result.outcome = Outcome::kNotLogged;
        track.discard();  // never a flow file for a block that is not logged
        text = Catalog::fill(
            "Il blocco %d non è stato registrato e il file di scarico non è stato scritto: "
            "ripetere lo scarico",
            block);
        // A refusal from the log's transaction is shown ahead of the generic text in the error
        // only; the monitor gets the generic line alone.
        if (!logged.refusal.empty()) {
            listener.monitorLine("(E) " + text);
            listener.error(logged.refusal + "\r\n" + text);
            return result;
        }
    }
    listener.monitorLine("(E) " + text);
    listener.error(text);
    return result;
}

// The records, written again from the start on the next server that
// answers when the one they were read from went.
RecalledItemsWriter::Outcome BlockLifecycle::writeRecords(
    FlowListener& listener, RecalledItemsWriter& writer, KroTrack& track,
    const DocumentRange& range, const DocumentCounts& counts, int& records) {
    RecalledItemsWriter::Outcome written = writer.writeFile(track, range, counts, records);
    // The loss is what the operator is told, not a failed attempt to reconnect.
    std::string lost = dbUtils_.connection().lastError();
    // The conditions are tried in order, so reconnect is attempted only for a lost server, within
    // kReconnections tries, and when the connection reconnects by itself; each retry reopens the
    // track and restarts records at zero.
    for (int again = 0; written == RecalledItemsWriter::Outcome::kServerGone &&
                        again < KroTransaction::kReconnections && dbUtils_.reconnectsBySelf() &&
                        dbUtils_.reconnect();
         ++again) {
        try {
            // A track that cannot be reopened ends the retries with kServerGone still set, so the
            // loss is reported below.
            track.openOrThrow(true);
        } catch (const std::runtime_error&) {
            break;
        }
        records = 0;
        written = writer.writeFile(track, range, counts, records);
        lost = dbUtils_.connection().lastError();
    }
    if (written == RecalledItemsWriter::Outcome::kServerGone) {
        listener.error(lost);
    }
    return written;
}

// Why the block's file did not take its name, for the operator: the name
// taken by another file, the block's earlier file held open (Windows refuses
// to replace a file another program has open, as the sorter reading it), or
// the system's refusal; the new file stays staged in every case.
std::string BlockLifecycle::notPlacedText(KroTrack& track, int block, bool replace) {
    // keepHeld runs first in every case; the branches then tell apart a missing final name (the
    // rename itself failed), a refused replacement, and a name held by another file when no
    // replacement was allowed.
    const std::string kept = nameOf(track.keepHeld());
    if (!env_->fileExists(track.fileName())) {
        return Catalog::fill(
            "Il blocco %d è registrato ma il file di scarico non ha potuto prendere il suo "
            "nome: è rimasto in %s, e la prossima connessione lo metterà al suo posto",
            block, kept);
    }
    if (replace) {
        return Catalog::fill(
            "Il blocco %d è registrato ma il file di scarico non ha potuto sostituire %s, forse "
            "aperto da un altro programma (la selezionatrice), che non è stato toccato: il nuovo "
            "file è rimasto in %s, e la prossima connessione lo metterà al suo posto",
            block, nameOf(track.fileName()), kept);
    }
    return Catalog::fill(
        "Il blocco %d è registrato ma il nome %s è già di un altro file, che non è stato "
        "toccato.\r\nIl file del blocco è rimasto in %s: controllare quel file e dare il nome a "
        "quello giusto.",
        block, nameOf(track.fileName()), kept);
}

void BlockLifecycle::place(FlowListener& listener, KroTrack& track, int block, bool replace,
                           Result& result) {
    // Only a placed file releases the claim; when publishing fails the claim stays Logged, so
    // releaseAll keeps it and settleLeftovers or tellUnplaced can settle the file later.
    if (track.publish(replace)) {
        claimsFor(listener).release(block);
        result.outcome = Outcome::kWritten;
        listener.statusText("Scarico terminato");
        return;
    }
    result.outcome = Outcome::kNotPlaced;
    const std::string text = notPlacedText(track, block, replace);
    listener.monitorLine("(E) " + text);
    listener.error(text);
}

// The COMMIT went and its answer did not come back.
BlockLifecycle::Known BlockLifecycle::findOut(FlowListener& listener, const DocumentRange& range,
                                              int block, int records) {
    listener.monitorLine(Catalog::fill(
        "(W) La connessione si è interrotta mentre il blocco %d veniva registrato: mi "
        "ricollego per sapere se la registrazione è avvenuta",
        block));
    // Session number and server identity are taken before reconnecting, which replaces both.
    const unsigned long lost = dbUtils_.connection().sessionId();
    const std::string leftServer = dbUtils_.serverIdentity();
    if (!dbUtils_.reconnect()) {
        listener.monitorLine("(E) " + dbUtils_.connection().lastError());
        return Known::kUnknown;
    }
    // The old connection, if its server still has it, ends now: a commit it
    // was making is then decided before the look below. Connection numbers
    // are a server's own: another server's (also one reached through the
    // same address, behind a load balancer) is never ended.
    if (dbUtils_.serverIdentity() == leftServer) {
        dbUtils_.run(Catalog::fill(Catalog::kKillSession, std::to_string(lost)),
                     KroQueryBase::kExecute, false, kUtility, false);
    }
    const Known known = readOutcome(range, block, records);
    if (known == Known::kLogged) {
        listener.monitorLine(
            Catalog::fill("Il blocco %d risulta registrato: il file va al suo posto", block));
    }
    return known;
}

BlockLifecycle::Known BlockLifecycle::readOutcome(const DocumentRange& range, int block,
                                                  int records) {
    // Every failing query returns before known is set, and a failed unit gives kUnknown as well,
    // so any lost query means unknown rather than not logged.
    Known known = Known::kUnknown;
    KroTransaction unit(dbUtils_, env_, KroTransaction::Failures::kQuiet);
    unit.run([&](KroTransaction& tx) {
        if (!tx.query(
                Catalog::fill(Catalog::kClaimState, block, dbUtils_.escapeLiteral(claimant_)))) {
            return false;
        }
        // The claim is marked Logged in the log's own transaction, so while this claimant's row
        // exists its flag settles the question alone.
        if (tx.rows()->recordCount() > 0) {
            known = tx.rows()->fieldByName("Logged").asInteger() != 0 ? Known::kLogged
                                                                      : Known::kNotLogged;
            return true;
        }
        // The claim went (it lapsed while the server was away): the log and
        // the stamps tell.
        if (!tx.query(Catalog::fill(Catalog::kLoggedBlock, block))) {
            return false;
        }
        MySqlDataSet* rows = tx.rows();
        // The log row must match both dates of the range and the record count; e.g. a row for the
        // block with 120 documents against 118 written records counts as not logged.
        if (rows->recordCount() == 0 ||
            rows->fieldByName("DataCaricoIn").asString() != range.from() ||
            rows->fieldByName("DataCaricoFin").asString() != range.to() ||
            rows->fieldByName("Num_Documenti").asInteger() != records) {
            known = Known::kNotLogged;
            return true;
        }
        if (!tx.query(Catalog::fill(Catalog::kStampedDocuments, range.docTable(),
                                    range.quotedTypeCode(dbUtils_), range.quotedFrom(dbUtils_),
                                    range.quotedTo(dbUtils_), block))) {
            return false;
        }
        // Last, the range's documents stamped with this block must number exactly the records
        // written: 120 stamped for 120 records is logged, 119 is not.
        known = tx.rows()->fieldByName("Stamped").asInteger() == records ? Known::kLogged
                                                                         : Known::kNotLogged;
        return true;
    });
    return unit.failed() ? Known::kUnknown : known;
}

// ----------------------------------------------------------- after a crash

void BlockLifecycle::settleLeftovers(FlowListener& listener, const std::string& folder,
                                     const std::string& docTable) {
    // Without a connection nothing can be decided; the table name is checked because tellUnplaced
    // puts it into a query's text.
    if (!dbUtils_.connected() || !KroDBUtils::isValidIdentifier(docTable)) {
        return;
    }
    // A trailing separator lets Staged::parse join the folder and a name into a full path.
    std::string prefix = folder;
    if (!prefix.empty() && prefix.back() != '/' && prefix.back() != '\\') {
        prefix += '/';
    }
    // Names that do not parse as staged files are ignored; each one that does has its lines
    // counted, to compare with the log's record count.
    for (const std::string& name : env_->listDirectory(folder)) {
        Staged staged;
        if (staged.parse(prefix, name)) {
            staged.records = countLines(env_, staged.path);
            settleOne(listener, staged);
        }
    }
    // Runs after every staged file, so claims that settleOne dropped draw no warning.
    tellUnplaced(listener, docTable);
}

bool BlockLifecycle::settleOne(FlowListener& listener, const Staged& staged) {
    // The claimant comes from a file name; though parse allows hex only, it is still escaped
    // before entering the query.
    const std::string claimant = dbUtils_.escapeLiteral(staged.claimant);
    if (!dbUtils_.run(claimsWhere(Catalog::fill(Catalog::kOfBlock, staged.block, claimant)),
                      KroQueryBase::kOpen, false, kUtility, false)) {
        return false;
    }
    MySqlDataSet& claim = *dbUtils_.utilityDataSet();
    const std::string name = nameOf(staged.finalPath);
    if (claim.recordCount() > 0) {
        // Logged is read before claimantLives, whose query can replace the utility data set's row.
        const bool logged = claim.fieldByName("Logged").asInteger() != 0;
        // A file of this program's own claimant skips the liveness check; another program's file
        // is left while that program lives.
        if (staged.claimant != claimant_ && claimantLives(dbUtils_, claim)) {
            return false;  // its program is at work on it
        }
        // Logged: the file takes its final name; not logged: it is deleted. Only when one of these
        // happened is the directory synced and the claim dropped; a logged file that could not be
        // renamed keeps its claim.
        const bool placed = logged && env_->renameFile(staged.path, staged.finalPath);
        if (!logged) {
            env_->deleteFile(staged.path);
        }
        if (placed || !logged) {
            // The directory part is the final path minus its name.
            env_->syncDirectory(staged.finalPath.substr(0, staged.finalPath.size() - name.size()));
            dbUtils_.run(Catalog::fill(Catalog::kDropClaim, staged.block, claimant),
                         KroQueryBase::kExecute, false, kUtility, false);
        }
        if (placed) {
            listener.monitorLine(Catalog::fill(
                "(W) Il file del blocco %d, registrato da un programma che si è fermato prima "
                "di dargli il suo nome, è stato messo al suo posto: %s",
                staged.block, name));
        }
        // True when the file was settled, false when it stays for a later try.
        return placed || !logged;
    }
    std::string from;
    std::string to;
    // With no claim, the block's log row decides; a file it does not confirm is deleted.
    if (!logAgrees(staged, from, to)) {
        return env_->deleteFile(staged.path);
    }
    if (!env_->fileExists(staged.finalPath)) {
        // The no-replace rename leaves untouched any file that takes the name between the check
        // and the rename.
        const bool placed = env_->renameFileNoReplace(staged.path, staged.finalPath);
        if (placed) {
            listener.monitorLine(Catalog::fill(
                "(W) Il file del blocco %d (date di carico dal %s al %s), rimasto in attesa, è "
                "stato messo al suo posto: %s",
                staged.block, shownDate(from), shownDate(to), name));
        }
        return placed;
    }
    // A staged copy identical to the placed file is a duplicate and is deleted; a different one is
    // left to the operator.
    if (sameBytes(env_, staged.path, staged.finalPath)) {
        return env_->deleteFile(staged.path);
    }
    listener.warning(Catalog::fill(
        "Nella cartella del lavoro c'è il file in attesa %s del blocco %d, diverso dal file %s "
        "che ha già quel nome.\r\nControllare i due file: tenere quello giusto e togliere "
        "l'altro.",
        nameOf(staged.path), staged.block, name));
    return false;
}

// Only the first load date can be compared, being the only date the staged name carries; the last
// date is read from the log for the message.
bool BlockLifecycle::logAgrees(const Staged& staged, std::string& from, std::string& to) {
    if (!dbUtils_.run(Catalog::fill(Catalog::kLoggedBlock, staged.block), KroQueryBase::kOpen,
                      false, kUtility, false)) {
        return false;
    }
    MySqlDataSet* rows = dbUtils_.utilityDataSet();
    if (rows->recordCount() == 0 || rows->fieldByName("DataCaricoIn").asString() != staged.date ||
        rows->fieldByName("Num_Documenti").asInteger() != staged.records) {
        return false;
    }
    from = rows->fieldByName("DataCaricoIn").asString();
    to = rows->fieldByName("DataCaricoFin").asString();
    return true;
}

// A logged block of this workstation whose program stopped before its file
// was in place, and whose staged file is not here (deleted, or the disk lost).
void BlockLifecycle::tellUnplaced(FlowListener& listener, const std::string& docTable) {
    // The wanted claims are copied out before any further query, since each later run replaces the
    // utility data set being iterated.
    if (!dbUtils_.run(claimsWhere(Catalog::fill(Catalog::kOfDocTable, docTable)),
                      KroQueryBase::kOpen, false, kUtility, false)) {
        return;
    }
    struct Lost {
        int block;
        std::string claimant, from, to;
    };
    std::vector<Lost> lost;
    MySqlDataSet* rows = dbUtils_.utilityDataSet();
    for (rows->first(); !rows->eof(); rows->next()) {
        // Only logged claims of this workstation: those whose file should have been placed here.
        if (rows->fieldByName("Logged").asInteger() != 0 &&
            rows->fieldByName("Workstation").asString() == workstation_) {
            lost.push_back({static_cast<int>(rows->fieldByName("Progr").asInteger()),
                            rows->fieldByName("Claimant").asString(),
                            rows->fieldByName("DataCaricoIn").asString(),
                            rows->fieldByName("DataCaricoFin").asString()});
        }
    }
    for (const Lost& block : lost) {
        // Each claim is looked up again: settleOne may have dropped it, and one whose other
        // program still lives is skipped.
        if (!dbUtils_.run(claimsWhere(Catalog::fill(Catalog::kOfBlock, block.block,
                                                    dbUtils_.escapeLiteral(block.claimant))),
                          KroQueryBase::kOpen, false, kUtility, false) ||
            dbUtils_.utilityDataSet()->recordCount() == 0 ||
            (block.claimant != claimant_ && claimantLives(dbUtils_, *dbUtils_.utilityDataSet()))) {
            continue;
        }
        listener.warning(Catalog::fill(
            "Il blocco %d (date di carico dal %s al %s) è registrato, ma il programma che lo "
            "ha estratto si è fermato prima di dare il nome al suo file di scarico, e il file "
            "non è in questa cartella.\r\nSe il file del blocco %d manca, estrarre di nuovo le "
            "date di carico dal %s al %s.",
            block.block, shownDate(block.from), shownDate(block.to), block.block,
            shownDate(block.from), shownDate(block.to)));
        // The claim is dropped after the warning, so the same block is reported once.
        dbUtils_.run(
            Catalog::fill(Catalog::kDropClaim, block.block, dbUtils_.escapeLiteral(block.claimant)),
            KroQueryBase::kExecute, false, kUtility, false);
    }
}
