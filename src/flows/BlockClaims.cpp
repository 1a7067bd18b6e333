#include "flows/BlockClaims.h"

#include <algorithm>
#include <cstdio>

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

constexpr int kUtility = -1;

// "AAAA-MM-GG" as the operator reads dates, "GG/MM/AAAA".
std::string shownDate(const std::string& sqlDate) {
    KroDate date;
    const char* shown = date.parse(sqlDate) ? date.format("GG/MM/AAAA") : nullptr;
    return shown != nullptr ? shown : sqlDate;
}

bool overlaps(const BlockClaims::Holder& holder, const DocumentRange& range) {
    return holder.docTable == range.docTable() && holder.typeCode == range.typeCode() &&
           holder.from <= range.to() && range.from() <= holder.to;
}

}  // namespace

BlockClaims::BlockClaims(KroDBUtils& dbUtils, FlowListener& listener, std::string workstation,
                         Env* env)
    : dbUtils_(dbUtils), listener_(listener), workstation_(std::move(workstation)), env_(env) {}

std::string BlockClaims::workstationName(const std::string& stationCode, int stationNumber,
                                         const std::string& host) {
    char number[16];
    std::snprintf(number, sizeof number, "%.2d", stationNumber);
    std::string name = stationCode + number;
    if (!host.empty()) {
        name += " (" + host + ")";
    }
    return name;
}

bool BlockClaims::prepareTables(KroDBUtils& dbUtils) {
    return dbUtils.run(Catalog::kCreateClaims, KroQueryBase::kExecute, true, kUtility, false) &&
           dbUtils.run(Catalog::kCreateTurn, KroQueryBase::kExecute, true, kUtility, false);
}

BlockClaims::Claim BlockClaims::claim(const DocumentRange& range, int proposed, bool renewal) {
    Claim claim;
    if (!range.check(dbUtils_, listener_)) {
        return claim;
    }
    Decision decision;
    KroTransaction unit(dbUtils_, env_, KroTransaction::Failures::kQuiet);
    const bool claimed = unit.run([&](KroTransaction& tx) {
        decision = Decision();
        if (!decide(tx, range, proposed, decision)) {
            return false;
        }
        return decision.outcome == Claim::Outcome::kClaimed &&
               tx.execute(
                   Catalog::fill(Catalog::kDropOwnClaims, dbUtils_.escapeLiteral(workstation_))) &&
               tx.execute(Catalog::fill(Catalog::kInsertClaim, decision.block, range.docTable(),
                                        range.quotedTypeCode(dbUtils_), range.quotedFrom(dbUtils_),
                                        range.quotedTo(dbUtils_),
                                        dbUtils_.escapeLiteral(workstation_)));
    });
    if (claimed) {
        claim.outcome = Claim::Outcome::kClaimed;
        claim.block = decision.block;
        tellOthers(decision, proposed, renewal);
    } else if (!unit.failed() && decision.conflict) {
        claim.outcome = Claim::Outcome::kBusy;
        tellBusy(*decision.conflict, range);
    } else {
        listener_.error(unit.errorText());
        listener_.error(
            "Impossibile riservare il numero del blocco: le tasche non sono state "
            "toccate");
    }
    return claim;
}

bool BlockClaims::decide(KroTransaction& tx, const DocumentRange& range, int proposed,
                         Decision& decision) {
    std::vector<Holder> holders;
    std::vector<int> logged;
    int blockOfDate = 0;
    // Claims first, then the log: a block logged meanwhile is then seen in
    // one or the other, as its claim ends in the transaction that logs it.
    if (!tx.execute(Catalog::kTakeTurn) ||
        !tx.execute(Catalog::fill(Catalog::kDropStaleClaims, kLeaseSeconds)) ||
        !readHolders(tx, holders) || !readLoggedBlocks(tx, range.from(), logged, blockOfDate)) {
        return false;
    }
    for (const Holder& holder : holders) {
        if (holder.docTable == range.docTable()) {
            decision.sameJob.push_back(holder);
        }
        if (overlaps(holder, range) || (blockOfDate > 0 && holder.block == blockOfDate)) {
            decision.conflict = holder;
            decision.outcome = Claim::Outcome::kBusy;
            return true;
        }
    }
    // Else the log's rows plus one, whatever their numbers (gaps do not
    // count), moved past every number in use.
    if (blockOfDate > 0) {
        decision.block = blockOfDate;
    } else if (proposed > 0 && !inUse(proposed, logged, holders)) {
        decision.block = proposed;
    } else {
        decision.block = firstFreeNumber(static_cast<int>(logged.size()) + 1, logged, holders);
    }
    decision.outcome = Claim::Outcome::kClaimed;
    return true;
}

bool BlockClaims::readHolders(KroTransaction& tx, std::vector<Holder>& holders) {
    if (!tx.query(Catalog::kLiveClaims)) {
        return false;
    }
    MySqlDataSet* rows = tx.rows();
    for (rows->first(); !rows->eof(); rows->next()) {
        Holder holder;
        holder.block = static_cast<int>(rows->fieldByName("Progr").asInteger());
        holder.docTable = rows->fieldByName("DocTable").asString();
        holder.typeCode = rows->fieldByName("TC").asString();
        holder.from = rows->fieldByName("DataCaricoIn").asString();
        holder.to = rows->fieldByName("DataCaricoFin").asString();
        holder.workstation = rows->fieldByName("Workstation").asString();
        if (holder.workstation != workstation_) {
            holders.push_back(std::move(holder));
        }
    }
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
        if (blockOfDate == 0 && rows->fieldByName("DataCaricoIn").asString() == from) {
            blockOfDate = block;
        }
    }
    return true;
}

bool BlockClaims::inUse(int number, const std::vector<int>& logged,
                        const std::vector<Holder>& holders) {
    return std::find(logged.begin(), logged.end(), number) != logged.end() ||
           std::any_of(holders.begin(), holders.end(),
                       [number](const Holder& holder) { return holder.block == number; });
}

int BlockClaims::firstFreeNumber(int from, const std::vector<int>& logged,
                                 const std::vector<Holder>& holders) {
    int number = std::max(from, 1);
    while (inUse(number, logged, holders)) {
        ++number;
    }
    return number;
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

void BlockClaims::tellOthers(const Decision& decision, int proposed, bool renewal) {
    if (renewal && decision.block == proposed) {
        return;  // told when the block was claimed
    }
    std::string text;
    for (const Holder& holder : decision.sameJob) {
        text += Catalog::fill(
            "La postazione %s sta estraendo il blocco %d (date di carico dal %s al %s).\r\n",
            holder.workstation, holder.block, shownDate(holder.from), shownDate(holder.to));
    }
    const std::string taken = Catalog::fill("Questa estrazione è il blocco %d", decision.block);
    if (!text.empty()) {
        listener_.monitorLine(std::string("(W) ").append(text, 0, text.size() - 2));
        listener_.monitorLine(taken);
        listener_.warning(text + taken + ".");
    } else if (decision.block != proposed) {
        listener_.monitorLine(Catalog::fill(
            "(W) Il blocco %d è già stato preso da un'altra estrazione: %s", proposed, taken));
    }
}

std::string BlockClaims::releaseStatement(int block) const {
    return Catalog::fill(Catalog::kReleaseClaim, block, dbUtils_.escapeLiteral(workstation_));
}

void BlockClaims::releaseAll() {
    if (dbUtils_.connected()) {
        dbUtils_.run(Catalog::fill(Catalog::kDropOwnClaims, dbUtils_.escapeLiteral(workstation_)),
                     KroQueryBase::kExecute, false, kUtility, true);
    }
}
