/*
 * Gives each extraction a block number through a shared claims table, so that workstations whose
 * load-date ranges overlap, or that would take the same number, do not run together. claim() runs
 * decide and takeClaim in one KroTransaction and passes again while another server's claimant may
 * still lapse. renew checks and extends the claim, markLogged marks it logged inside a caller's
 * unit, and release and releaseAll drop it. A claimant is known by its random name, and another
 * claimant's life is judged by whether its session is present on this server.
 */
#include "flows/BlockClaims.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "core/KroDate.h"
#include "db/KroDBUtils.h"
#include "db/KroQueryBase.h"
#include "db/KroTableCatalog.h"
#include "db/KroTransaction.h"
#include "flows/DocumentRange.h"
#include "flows/FlowListener.h"
#include "platform/MySqlDataSet.h"
#include "platform/MySqlField.h"

namespace {

using Catalog = KroTableCatalog;
using Life = BlockClaims::Holder::Life;

constexpr int kUtility = -1;
constexpr int kWaitStepMilliseconds = 1000;
// An ALTER that fails with this code is treated as the column already being there.
constexpr unsigned int kDuplicateColumn = 1060;

// The columns a table made by an earlier version lacks.
constexpr const char* kClaimantColumns[][2] = {
    {"Claimant", "Claimant VARCHAR(40) NOT NULL DEFAULT ''"},
    {"Logged", "Logged TINYINT NOT NULL DEFAULT 0"},
    {"Node", "Node VARCHAR(160) NOT NULL DEFAULT ''"},
    {"Session", "Session BIGINT NOT NULL DEFAULT 0"},
    {"Account", "Account VARCHAR(80) NOT NULL DEFAULT ''"},
};

// "AAAA-MM-GG" as the operator reads dates, "GG/MM/AAAA".
std::string shownDate(const std::string& sqlDate) {
    KroDate date;
    // A date that does not parse is shown as it came.
    const char* shown = date.parse(sqlDate) ? date.format("GG/MM/AAAA") : nullptr;
    return shown != nullptr ? shown : sqlDate;
}

bool overlaps(const BlockClaims::Holder& holder, const DocumentRange& range) {
    // Dates are compared as texts, which follows date order for the year-first form. Both ends are
    // inclusive, so two ranges that share one day overlap.
    return holder.docTable == range.docTable() && holder.typeCode == range.typeCode() &&
           holder.from <= range.to() && range.from() <= holder.to;
}

bool addMissingColumns(KroDBUtils& dbUtils) {
    if (!dbUtils.run(Catalog::kClaimsColumns, KroQueryBase::kOpen, true, kUtility, false)) {
        return false;
    }
    std::vector<std::string> present;
    MySqlDataSet* rows = dbUtils.utilityDataSet();
    for (rows->first(); !rows->eof(); rows->next()) {
        present.push_back(rows->fieldByName("Name").asString());
    }
    for (const auto& column : kClaimantColumns) {
        // Only names that are valid identifiers count, and they are compared without regard to
        // case.
        const bool found = std::any_of(present.begin(), present.end(), [&](const std::string& n) {
            return KroDBUtils::isValidIdentifier(n) && n.size() == std::string(column[0]).size() &&
                   std::equal(n.begin(), n.end(), column[0], [](char a, char b) {
                       return std::tolower(static_cast<unsigned char>(a)) ==
                              std::tolower(static_cast<unsigned char>(b));
                   });
        });
        // Another program may add it at the same moment.
        if (!found &&
            !dbUtils.run(Catalog::fill(Catalog::kAddClaimsColumn, column[1]),
                         KroQueryBase::kExecute, false, kUtility, false) &&
            dbUtils.lastErrorCode() != kDuplicateColumn) {
            dbUtils.showError(dbUtils.lastErrorText());
            return false;
        }
    }
    return true;
}

}  // namespace

BlockClaims::BlockClaims(KroDBUtils& dbUtils, FlowListener& listener, std::string claimant,
                         std::string workstation, Env* env)
    : dbUtils_(dbUtils),
      listener_(listener),
      claimant_(std::move(claimant)),
      workstation_(std::move(workstation)),
      env_(env) {}

std::string BlockClaims::workstationName(const std::string& stationCode, int stationNumber,
                                         const std::string& host) {
    char number[16];
    // "%.2d" pads to two digits: station code "PS", number 3 and host "h1" give "PS03 (h1)", while
    // 123 stays "PS123".
    std::snprintf(number, sizeof number, "%.2d", stationNumber);
    std::string name = stationCode + number;
    if (!host.empty()) {
        name += " (" + host + ")";
    }
    return name;
}

std::string BlockClaims::newClaimant() {
    // Each of the sixteen hex digits is drawn from random_device.
    std::random_device source;
    std::uniform_int_distribution<unsigned int> digit(0, 15);
    std::string name(16, '0');
    for (char& c : name) {
        c = "0123456789abcdef"[digit(source)];
    }
    return name;
}

bool BlockClaims::prepareTables(KroDBUtils& dbUtils) {
    // Stops at the first failure, in order: the claims table, then its missing columns, then the
    // turn table.
    return dbUtils.run(Catalog::kCreateClaims, KroQueryBase::kExecute, true, kUtility, false) &&
           addMissingColumns(dbUtils) &&
           dbUtils.run(Catalog::kCreateTurn, KroQueryBase::kExecute, true, kUtility, false);
}

std::string BlockClaims::quotedClaimant() const {
    return dbUtils_.escapeLiteral(claimant_);
}

BlockClaims::Claim BlockClaims::claim(const DocumentRange& range, int proposed) {
    Claim claim;
    // A range that fails its own check claims nothing, and its outcome stays the default.
    if (!range.check(dbUtils_, listener_)) {
        return claim;
    }
    int waited = 0;
    std::string renewedAt;
    // Each pass is a new unit; only a conflict whose holder may still lapse leads to another pass.
    for (;;) {
        Decision decision;
        KroTransaction unit(dbUtils_, env_, KroTransaction::Failures::kQuiet);
        const bool claimed = unit.run([&](KroTransaction& tx) {
            // Reset on every attempt, because the unit may run the body again after a conflict or
            // a reconnection.
            decision = Decision();
            return decide(tx, range, proposed, decision) &&
                   decision.outcome == Claim::Outcome::kClaimed &&
                   takeClaim(tx, range, decision.block);
        });
        // The unit commits only when decide succeeded, chose kClaimed and the claim row was
        // inserted.
        if (claimed) {
            claim.outcome = Claim::Outcome::kClaimed;
            claim.block = decision.block;
            tellOthers(decision, proposed);
            return claim;
        }
        // A failed statement, or a decline with no conflict to wait for, ends the claim with an
        // error.
        if (unit.failed() || !decision.conflict) {
            listener_.error(unit.errorText());
            listener_.error(
                "Impossibile riservare il numero del blocco: le tasche non sono state toccate");
            return claim;
        }
        if (!waitForLapse(*decision.conflict, waited, renewedAt)) {
            claim.outcome = Claim::Outcome::kBusy;
            tellBusy(*decision.conflict, range);
            return claim;
        }
    }
}

// A claimant another node keeps alive cannot be seen from here: its claim
// is waited for until it is renewed (refused: it lives) or lapses.
bool BlockClaims::waitForLapse(const Holder& holder, int& waited, std::string& renewedAt) {
    // Only a holder of unknown life is waited for, up to kLeaseSeconds + kRenewSeconds one-second
    // steps; any other holder is busy at once.
    if (holder.life != Life::kUnknown || waited >= kLeaseSeconds + kRenewSeconds) {
        return false;
    }
    // The first pass records the holder's renewal time, and each later pass compares against it.
    if (waited == 0) {
        renewedAt = holder.renewedAt;
        listener_.monitorLine(Catalog::fill(
            "(W) La postazione %s ha prenotato il blocco %d (date di carico dal %s al %s) da un "
            "altro server del cluster: attendo al più %d secondi di sapere se è ancora al "
            "lavoro (se quel programma si è fermato, la prenotazione scade da sola)",
            holder.workstation, holder.block, shownDate(holder.from), shownDate(holder.to),
            kLeaseSeconds + kRenewSeconds));
    } else if (holder.renewedAt != renewedAt) {
        return false;  // renewed meanwhile: its owner lives
    }
    env_->sleepForMilliseconds(kWaitStepMilliseconds);
    // waited counts seconds: each step adds 1000 / 1000 = 1.
    waited += kWaitStepMilliseconds / 1000;
    return true;
}

bool BlockClaims::decide(KroTransaction& tx, const DocumentRange& range, int proposed,
                         Decision& decision) {
    std::vector<Holder> holders;
    std::vector<int> logged;
    int blockOfDate = 0;
    // Claims first, then the log: a block logged meanwhile is then seen in
    // one or the other, as its claim is marked in the transaction that logs it.
    if (!tx.execute(Catalog::kTakeTurn) ||
        !tx.execute(Catalog::fill(Catalog::kDropStaleClaims, kLeaseSeconds)) ||
        !readHolders(tx, holders) || !readLoggedBlocks(tx, range.from(), logged, blockOfDate)) {
        // A failed statement ends the attempt, and the unit then decides whether it runs again.
        return false;
    }
    for (const Holder& holder : holders) {
        // Dead holders and logged claims hold no dates. Only a logged claim whose owner is not
        // dead, on the block the log has for this date, makes the range busy.
        if (holder.life == Life::kDead || holder.logged) {
            // A logged claim only waits for its file: it holds no dates, but
            // the block itself while its living owner puts the file in place.
            if (holder.logged && holder.life != Life::kDead && holder.block == blockOfDate) {
                decision.conflict = holder;
                decision.outcome = Claim::Outcome::kBusy;
                return true;
            }
            continue;
        }
        // Living or unknown holders of the same document table are listed for tellOthers even when
        // they do not conflict.
        if (holder.docTable == range.docTable()) {
            decision.sameJob.push_back(holder);
        }
        // A conflict is either overlapping dates in the same table and type code, or holding the
        // block the log already has for this start date.
        if (overlaps(holder, range) || (blockOfDate > 0 && holder.block == blockOfDate)) {
            decision.conflict = holder;
            decision.outcome = Claim::Outcome::kBusy;
            return true;
        }
    }
    // Else the log's rows plus one, whatever their numbers (gaps do not
    // count), moved past every number in use.
    if (blockOfDate > 0) {
        // A start date already in the log reuses its block. Otherwise the proposed number is used
        // if free, else the search counts up from the log's row count plus one: with logged
        // {1,2,4} and a living holder of 5, it starts at 4 and gives 6.
        decision.block = blockOfDate;
    } else if (proposed > 0 && !inUse(proposed, logged, holders)) {
        decision.block = proposed;
    } else {
        decision.block = firstFreeNumber(static_cast<int>(logged.size()) + 1, logged, holders);
    }
    decision.outcome = Claim::Outcome::kClaimed;
    // Dead claims are dropped in the same unit that inserts the new claim, so they commit together
    // or not at all.
    return dropDead(tx, holders, decision.block);
}

// The dead claimants' claims go, but a logged one that still waits for its
// file: only the block's next extraction replaces it.
bool BlockClaims::dropDead(KroTransaction& tx, std::vector<Holder>& holders, int block) {
    for (const Holder& holder : holders) {
        // A logged claim on the chosen block is dropped whatever its owner's life, because the new
        // claim takes that block.
        const bool dead = holder.life == Life::kDead && !holder.logged;
        const bool superseded = holder.logged && holder.block == block;
        if ((dead || superseded) &&
            !tx.execute(Catalog::fill(Catalog::kDropClaim, holder.block,
                                      dbUtils_.escapeLiteral(holder.claimant)))) {
            return false;
        }
    }
    return true;
}

bool BlockClaims::takeClaim(KroTransaction& tx, const DocumentRange& range, int block) {
    // The claimant's own earlier claims are dropped before the new row is inserted.
    return tx.execute(Catalog::fill(Catalog::kDropOwnClaims, quotedClaimant())) &&
           tx.execute(Catalog::fill(Catalog::kInsertClaim, block, range.docTable(),
                                    range.quotedTypeCode(dbUtils_), range.quotedFrom(dbUtils_),
                                    range.quotedTo(dbUtils_), dbUtils_.escapeLiteral(workstation_),
                                    quotedClaimant()));
}

bool BlockClaims::readHolders(KroTransaction& tx, std::vector<Holder>& holders) {
    if (!tx.query(Catalog::kLiveClaims)) {
        return false;
    }
    std::vector<std::pair<bool, long long>> sessions;
    MySqlDataSet* rows = tx.rows();
    for (rows->first(); !rows->eof(); rows->next()) {
        Holder holder;
        holder.block = static_cast<int>(rows->fieldByName("Progr").asInteger());
        holder.docTable = rows->fieldByName("DocTable").asString();
        holder.typeCode = rows->fieldByName("TC").asString();
        holder.from = rows->fieldByName("DataCaricoIn").asString();
        holder.to = rows->fieldByName("DataCaricoFin").asString();
        holder.workstation = rows->fieldByName("Workstation").asString();
        holder.claimant = rows->fieldByName("Claimant").asString();
        holder.renewedAt = rows->fieldByName("RenewedAt").asString();
        holder.logged = rows->fieldByName("Logged").asInteger() != 0;
        // The claimant's own rows are skipped, so it never conflicts with itself.
        if (holder.claimant != claimant_) {
            holders.push_back(std::move(holder));
            sessions.emplace_back(rows->fieldByName("Visible").asInteger() != 0,
                                  static_cast<long long>(rows->fieldByName("Session").asInteger()));
        }
    }
    // Lives are learned only after the loop, because learnLife runs its own query in the same
    // utility data set, which would replace the rows being read.
    for (size_t i = 0; i < holders.size(); ++i) {
        if (!learnLife(tx, holders[i], sessions[i].first, sessions[i].second)) {
            return false;
        }
    }
    return true;
}

// Its connection on this server, with this account (so that the process
// list shows it): there means alive, missing means dead.
bool BlockClaims::learnLife(KroTransaction& tx, Holder& holder, bool visible, long long session) {
    // A session that is not visible from here, or not recorded, leaves the life unknown, and
    // claim() may then wait on it.
    if (!visible || session <= 0) {
        holder.life = Life::kUnknown;
        return true;
    }
    if (!tx.query(Catalog::fill(Catalog::kSessionPresent, std::to_string(session)))) {
        return false;
    }
    holder.life = tx.rows()->fieldByName("Present").asInteger() > 0 ? Life::kAlive : Life::kDead;
    return true;
}

bool BlockClaims::readLoggedBlocks(KroTransaction& tx, const std::string& from,
                                   std::vector<int>& blocks, int& blockOfDate) {
    if (!tx.query(Catalog::kLoggedBlocks)) {
        return false;
    }
    MySqlDataSet* rows = tx.rows();
    for (rows->first(); !rows->eof(); rows->next()) {
        const int block = static_cast<int>(rows->fieldByName("Progr").asInteger());
        blocks.push_back(block);
        // The first row with this start date, in the query's order, gives the block to reuse.
        if (blockOfDate == 0 && rows->fieldByName("DataCaricoIn").asString() == from) {
            blockOfDate = block;
        }
    }
    return true;
}

bool BlockClaims::inUse(int number, const std::vector<int>& logged,
                        const std::vector<Holder>& holders) {
    // A logged number is in use whatever its claims; a claimed number is in use only while its
    // holder is not known to be dead.
    return std::find(logged.begin(), logged.end(), number) != logged.end() ||
           std::any_of(holders.begin(), holders.end(), [number](const Holder& holder) {
               return holder.block == number && holder.life != Life::kDead;
           });
}

int BlockClaims::firstFreeNumber(int from, const std::vector<int>& logged,
                                 const std::vector<Holder>& holders) {
    // Starts at 1 or higher and counts up; the loop ends because both lists are finite.
    int number = std::max(from, 1);
    while (inUse(number, logged, holders)) {
        ++number;
    }
    return number;
}

bool BlockClaims::renew(const DocumentRange& range, int block) {
    std::string refusal;
    KroTransaction unit(dbUtils_, env_, KroTransaction::Failures::kQuiet);
    const bool held = unit.run([&](KroTransaction& tx) {
        // Cleared on each attempt so that a refusal from an earlier run does not linger.
        refusal.clear();
        return checkHeld(tx, range, block, refusal) &&
               tx.execute(Catalog::fill(Catalog::kRenewClaim, block, quotedClaimant()));
    });
    if (held) {
        return true;
    }
    // A failed statement reports the server's text plus a note; a decline reports checkHeld's
    // refusal.
    const std::string text =
        unit.failed() ? unit.errorText() + "\r\nImpossibile rinnovare la prenotazione del blocco"
                      : refusal;
    listener_.monitorLine("(E) " + text);
    listener_.error(text);
    return false;
}

bool BlockClaims::checkHeld(KroTransaction& tx, const DocumentRange& range, int block,
                            std::string& refusal) const {
    if (!tx.query(Catalog::fill(Catalog::kHeldClaim, quotedClaimant(), block, range.docTable(),
                                range.quotedTypeCode(dbUtils_), range.quotedFrom(dbUtils_),
                                range.quotedTo(dbUtils_)))) {
        return false;
    }
    // Held must be exactly 1; any other count refuses with a message that the claim is gone.
    if (tx.rows()->fieldByName("Held").asInteger() == 1) {
        return true;
    }
    refusal = Catalog::fill(
        "La prenotazione del blocco %d per le date di carico dal %s al %s non c'è più (scaduta "
        "e ripresa da un'altra postazione, o le date sono cambiate): nulla è stato scritto. "
        "Ripetere l'assegnazione delle tasche.",
        block, shownDate(range.from()), shownDate(range.to()));
    return false;
}

bool BlockClaims::markLogged(KroTransaction& tx, int block, std::string& refusal) const {
    if (!tx.execute(Catalog::fill(Catalog::kMarkLogged, block, quotedClaimant()))) {
        return false;
    }
    // Exactly one row must change; otherwise the claim is gone and the caller's unit declines.
    if (tx.rowsAffected() != 1) {
        refusal = Catalog::fill(
            "La prenotazione del blocco %d di questo programma non c'è più (scaduta e ripresa "
            "da un'altra postazione)",
            block);
        return false;
    }
    return true;
}

void BlockClaims::tellBusy(const Holder& holder, const DocumentRange& range) {
    const std::string text = Catalog::fill(
        "La postazione %s sta estraendo il blocco %d, date di carico dal %s al %s: le date dal "
        "%s al %s si sovrappongono.\r\nLe tasche non sono state toccate: riprovare quando quella "
        "estrazione è finita.",
        holder.workstation, holder.block, shownDate(holder.from), shownDate(holder.to),
        shownDate(range.from()), shownDate(range.to()));
    listener_.monitorLine("(E) " + text);
    listener_.error(text);
}

void BlockClaims::tellOthers(const Decision& decision, int proposed) {
    std::string text;
    for (const Holder& holder : decision.sameJob) {
        text += Catalog::fill(
            "La postazione %s sta estraendo il blocco %d (date di carico dal %s al %s).\r\n",
            holder.workstation, holder.block, shownDate(holder.from), shownDate(holder.to));
    }
    const std::string taken = Catalog::fill("Questa estrazione è il blocco %d", decision.block);
    if (!text.empty()) {
        // Each line ends with CR LF: the monitor line drops the last two characters, and the
        // warning adds the block line and a full stop.
        listener_.monitorLine(std::string("(W) ").append(text, 0, text.size() - 2));
        listener_.monitorLine(taken);
        listener_.warning(text + taken + ".");
    } else if (decision.block != proposed) {
        listener_.monitorLine(Catalog::fill(
            "(W) Il blocco %d è già stato preso da un'altra estrazione: %s", proposed, taken));
    }
}

void BlockClaims::release(int block) {
    // Nothing is sent when not connected.
    if (dbUtils_.connected()) {
        dbUtils_.run(Catalog::fill(Catalog::kDropClaim, block, quotedClaimant()),
                     KroQueryBase::kExecute, false, kUtility, true);
    }
}

void BlockClaims::releaseAll() {
    // Like release, but for every open claim of this claimant.
    if (dbUtils_.connected()) {
        dbUtils_.run(Catalog::fill(Catalog::kDropOwnOpenClaims, quotedClaimant()),
                     KroQueryBase::kExecute, false, kUtility, true);
    }
}
