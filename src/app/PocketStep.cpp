/*
 * Runs the pocket-assignment step of the window. run fills the serials in the document table,
 * reads both load dates, counts the documents of the range, checks the pocket count from udFirst
 * and udLast, claims the block for the recalled-items flow, and then assigns the pockets.
 * PocketAssignment does the database work, and a ViewFlowListener reports its progress to the
 * window. When counting fails the step keeper goes back to the flow step; when the pocket settings
 * or the claim refuse, it stays on the pocket step; it moves on only after the assignment
 * succeeds. A date box that is left is checked, reformatted and counted again.
 */
#include "app/PocketStep.h"

#include <string>

#include "app/KroStepKeeper.h"
#include "app/OutputView.h"
#include "app/TfrmOutput.h"
#include "app/ViewFlowListener.h"
#include "core/FormatThousands.h"
#include "core/Text.h"
#include "db/KroMy_DBUtils.h"
#include "flows/BlockLifecycle.h"
#include "flows/DocumentRange.h"
#include "flows/PocketAssignment.h"

namespace {

// The field width handed to FormatThousands for the counts shown in tbAgg and tbDstRecs.
constexpr int kCountWidth = 11;

}  // namespace

PocketStep::PocketStep(TfrmOutput& controller) : c_(controller) {}

void PocketStep::run() {
    KroStepKeeper* keeper = c_.stepKeeper();
    KroMy_DBUtils* db = c_.dbUtils();
    // Without a step keeper or a database nothing is done at all, not even the serials.
    if (keeper == nullptr || db == nullptr) {
        return;
    }
    OutputView& view = c_.view();
    ViewFlowListener listener(c_);
    // The serials are filled before any date is read, so they are filled even when the step later
    // stops on a missing date.
    PocketAssignment(*db, listener).fillSerials(c_.docTable());
    if (db->connectionLost()) {
        return;  // said once; the rest of the step would only repeat it
    }
    if (view.text("tbDataIn").empty()) {
        showError("Attribuisci la data carico iniziale");
        return;
    }
    // countDocuments reads both boxes again through readDateBox, so the dates it counts on are the
    // same as these.
    c_.loadDateFrom().parseWithPattern(view.text("tbDataIn"), u"GG/MM/AAAA");
    if (view.text("tbDataOut").empty()) {
        showError("Attribuisci la data carico finale");
        return;
    }
    c_.loadDateTo().parseWithPattern(view.text("tbDataOut"), u"GG/MM/AAAA");
    if (!countDocuments()) {
        showError("Errori in fase di estrazione");
        view.setFocus("tbDataIn");
        keeper->goTo(kFlowStep);
        return;
    }
    keeper->goTo(kPocketStep);
    // The step controls stay off while the step works; every exit below turns them on again,
    // except a failed assignment, which ends the program.
    c_.UpdateSteps(false);
    // Example: udFirst 3 and udLast 22 give 20 pockets; udFirst 3 and udLast 9 give 7, which is
    // below kLeastPockets and is refused.
    const int pockets = view.position("udLast") - view.position("udFirst") + 1;
    c_.setPocketCount(pockets);
    if (pockets < kLeastPockets) {
        showError(
            "I dati relativi alle tasche di selezione nelle impostazioni del programma sono "
            "sbagliati");
        keeper->goTo(kPocketStep);
        c_.UpdateSteps(true);
        return;
    }
    view.setText("lblPkts", text::toWide("Tasche: " + std::to_string(pockets)));
    // A block extracted is claimed before its pockets change: another
    // workstation on the same dates is refused here, with nothing touched.
    if (c_.flowType() == kRecalledFlow && !c_.ClaimBlock()) {
        keeper->goTo(kPocketStep);
        c_.UpdateSteps(true);
        return;
    }
    if (!assignPockets()) {
        view.terminate();
        return;
    }
    keeper->advance(-1);
    c_.UpdateSteps(true);
}

void PocketStep::leaveDateBox(std::string_view box) {
    if (box != "tbDataIn" && box != "tbDataOut") {
        return;
    }
    OutputView& view = c_.view();
    KroDate& date = c_.workDate();
    // The box is parsed into the work date, not into the load dates; those are set by
    // countDocuments through readDateBox. An invalid date clears the box and keeps the focus on
    // it.
    if (!date.parse(view.text(box))) {
        showError("Data non valida");
        view.setText(box, u"");
        view.setFocus(box);
        return;
    }
    std::u16string shown;
    date.formatW(&shown, u"GG/MM/AAAA");
    view.setText(box, shown);
    countDocuments();
}

bool PocketStep::readDateBox(std::string_view box, bool fromDate) {
    OutputView& view = c_.view();
    const std::u16string text = view.text(box);
    // An empty box stops the count before any database call and puts the focus where the date is
    // missing.
    if (text.empty()) {
        view.setFocus(box);
        return false;
    }
    KroDate& date = fromDate ? c_.loadDateFrom() : c_.loadDateTo();
    date.parseWithPattern(text, u"GG/MM/AAAA");
    return true;
}

bool PocketStep::countDocuments() {
    KroMy_DBUtils* db = c_.dbUtils();
    if (!readDateBox("tbDataIn", true) || !readDateBox("tbDataOut", false) || db == nullptr ||
        !db->connected()) {
        return false;  // nothing to count on: a lost connection has been reported
    }
    ViewFlowListener listener(c_);
    DocumentCounts counts;
    const bool found = PocketAssignment(*db, listener).countDocuments(c_.documentRange(), counts);
    // The dossier count is shown only when it is positive, but the counts are stored even when
    // nothing was found, so later steps see the latest result.
    if (counts.dossiers > 0) {
        c_.view().setText("tbPraticheCount", text::toWide(std::to_string(counts.dossiers)));
    }
    c_.setCounts(counts);
    if (!found) {
        return false;
    }
    // tbAgg changes only on a successful count, so a failed count leaves the previous total on
    // screen.
    c_.view().setText("tbAgg", text::toWide(FormatThousands(counts.totDoc, kCountWidth)));
    return true;
}

bool PocketStep::assignPockets() {
    KroMy_DBUtils* db = c_.dbUtils();
    if (db == nullptr) {
        return false;
    }
    OutputView& view = c_.view();
    ViewFlowListener listener(c_);
    PocketAssignment assignment(*db, listener);
    // The pockets of a claimed block change only while the claim stands.
    if (c_.flowType() == kRecalledFlow && c_.blocks() != nullptr) {
        assignment.setGuard(c_.blocks()->claimGuard(c_.documentRange(), c_.blockNumber()));
    }
    // startDoc comes from the counts stored by the last countDocuments call, and udLast bounds the
    // pockets used; a negative result means the assignment failed.
    const int assigned =
        assignment.assignPockets(c_.documentRange(), c_.counts().startDoc, view.position("udLast"));
    if (assigned < 0) {
        return false;
    }
    view.setText("tbDstRecs", text::toWide(FormatThousands(assigned, kCountWidth)));
    // The block and batch counters start again from zero for the new assignment.
    view.setText("tbBlocks", u"0");
    view.setText("tbBatch", u"0");
    return true;
}

void PocketStep::showError(const char* text) {
    c_.view().show(text::toWide(text), u"Errore!",
                   ModalMessageBox::kIconError | ModalMessageBox::kOk);
}
