/*
 * Keeps the information box's behaviour apart from its window: texts and clicks go through the
 * InfoBoxView, and the notes button hands over the shown program name together with the optional
 * notes folder.
 */
#include "dialogs/TdlgInfoBox.h"

#include "core/ProductVersion.h"
#include "core/Text.h"

TdlgInfoBox::TdlgInfoBox(InfoBoxView* view) : view_(view) {}

std::u16string TdlgInfoBox::versionText() {
    return u"ExportOrvax " + text::toWide(ProductVersion::text());
}

void TdlgInfoBox::SetDescription(std::u16string_view text) {
    view_->setDescriptionText(std::u16string(text));
}

void TdlgInfoBox::SetProgram(std::u16string_view text) {
    view_->setProgramText(std::u16string(text));
}

std::u16string TdlgInfoBox::GetProgram() const {
    return view_->programText();
}

void TdlgInfoBox::setNotesFolder(std::string_view folder) {
    // An empty folder is kept as no folder at all.
    notesFolder_ = folder.empty() ? std::nullopt : std::optional<std::string>(folder);
}

void TdlgInfoBox::spbCloseClick() {
    view_->closeWithOk();
}

void TdlgInfoBox::SpbNotesClick() {
    view_->showNotesWindow({text::toNarrow(view_->programText()), notesFolder_});
}

void TdlgInfoBox::webAddressClick() {
    view_->openAddress(std::u16string(kWebAddress));
}
