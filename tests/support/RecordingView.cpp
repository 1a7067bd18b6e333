/*
 * Gives the recording window its state. The constructor fills elements_ from the name tables, and
 * editNames_ sends each up-down's edit-box name to the up-down's own entry. Every OutputView call
 * looks the name up through find. A name the window lacks is added to missingRequests; a setter
 * then changes nothing, and a getter returns a default (empty text, false, 0, or -1 for an item
 * index). Status texts and shown messages pile up in order; messageTexts and statusText turn them
 * into narrow strings with text::toNarrow.
 */
#include "support/RecordingView.h"

#include <gtest/gtest.h>

#include "core/Text.h"

namespace {

using Colour = OutputView::Colour;

// One up-down. The first name stores the element, the second is the edit box that also leads to
// it, and position is its starting value.
struct UpDownDefinition {
    const char* upDown;
    const char* edit;
    int position;
};

// The up-downs of the settings page with their edit boxes and defaults.
constexpr UpDownDefinition kUpDowns[] = {
    {"udResi", "tbResi", 24},        {"udFirst", "tbFirstPkt", 3},    {"udLast", "tbLastPkt", 22},
    {"udDistinta", "tbPktxDist", 1}, {"udDefStamp", "tbDefStamp", 2}, {"udReDom", "tbReDom", 2},
};

// Elements that need nothing but their name.
constexpr const char* kPlainElements[] = {
    // actions
    "act01_Connect", "act02_DstType", "act03_Browse", "act07Reports", "act0End",
    // step controls and panels
    "Control2", "Control3", "Control4", "Control5", "Control6", "Control7", "Control8", "pnlStato8",
    "RadioButton2",
    // job bar
    "tbJobDate", "spbInfo", "spbEnd2",
    // loading page
    "PageControl", "tsPreLoad", "lblCavMode", "lblDocSel", "lblPkts", "tbDataIn", "tbDataOut",
    "tbTrack", "memMonitor",
    // extractions page
    "tsEstrazioni", "dbgOrvax", "dbnNavigator",
    // settings page
    "tsImpostazioni", "chkTest", "chkCopyPath", "tbCopyPath", "spbCopyPath", "sptOptLoad",
    "spbOptSave", "pnlErrors", "DBGrid3",
    // hidden pages
    "dbgDistinte", "dbgDocumenti", "gpbSelTable", "rbTabTemporanee", "rbDatabaseEffettivo",
    "memErrors",
    // status bar and dialog
    "StatusBar", "ProgressBar", "SaveDialog"};

// Actions that exist but start disabled.
constexpr const char* kDisabledActions[] = {"act04AssTas", "act05Verify", "act06Unload",
                                            "actBlipGen"};
// Boxes that are visible but read-only; the next table lists ones that are also hidden.
constexpr const char* kReadOnlyBoxes[] = {"tbJobImpo",       "tbServer", "tbBlockNo",
                                          "tbPraticheCount", "tbAgg",    "tbDstFile"};
constexpr const char* kHiddenReadOnlyBoxes[] = {"tbBlocks", "tbBatch", "tbDstRecs"};
// Elements that start hidden but stay enabled and writable.
constexpr const char* kHiddenElements[] = {"tbGiulian",   "Label19",   "chkAssTasche",
                                           "pnlCopyPath", "tsTabelle", "tsLogErrori",
                                           "psbDistinte"};

}  // namespace

// add resets an element to its defaults, so a name set up twice keeps only the state of its last
// add. pnlStato8 comes from the plain list, so it gets no colour; only pnlStato1 to pnlStato7 are
// highlighted below.
RecordingView::RecordingView() {
    for (const char* name : kPlainElements) {
        add(name);
    }
    for (const char* name : kDisabledActions) {
        add(name).enabled = false;
    }
    for (const char* name : kReadOnlyBoxes) {
        add(name).readOnly = true;
    }
    for (const char* name : kHiddenReadOnlyBoxes) {
        Element& box = add(name);
        box.visible = false;
        box.readOnly = true;
    }
    for (const char* name : kHiddenElements) {
        add(name).visible = false;
    }
    add("Control1").text = u"Segui il giallo...";
    for (int n = 1; n <= 7; ++n) {
        add("pnlStato" + std::to_string(n)).colour = Colour::ButtonHighlight;
    }
    for (const char* name : {"RadioButton1", "RadioButton3", "Panel6", "dbgDateCarico"}) {
        add(name).enabled = false;
    }
    Element& standardNames = add("chkStdFile");
    standardNames.visible = false;
    standardNames.checked = true;
    Element& extension = add("cboExt");
    extension.itemIndex = 0;
    extension.items = {u"CSV", u"NST", u"TXT"};
    for (const UpDownDefinition& upDown : kUpDowns) {
        add(upDown.upDown).position = upDown.position;
        editNames_[upDown.edit] = upDown.upDown;
    }
    // This has to come after the up-down loop, because add there would reset the flag. at throws
    // if udDefStamp is absent.
    elements_.at("udDefStamp").enabled = false;
}

// operator[] creates the entry or finds an existing one, and the assignment then resets it. A
// reused name therefore always starts from a default Element.
RecordingView::Element& RecordingView::add(const std::string& name) {
    Element& element = elements_[name];
    element = Element();
    return element;
}

// An edit name is first turned into its up-down's name. Afterwards every edit name that points at
// the removed entry is erased too, so neither name answers any more. For example,
// removeElement("tbResi") erases udResi and the tbResi link. An unknown name changes nothing.
void RecordingView::removeElement(const std::string& name) {
    const auto edit = editNames_.find(name);
    const std::string stored = edit != editNames_.end() ? edit->second : name;
    elements_.erase(stored);
    std::erase_if(editNames_, [&](const auto& entry) { return entry.second == stored; });
}

// The std::less<> maps allow lookup by string_view without building a string. A miss is recorded
// under the name as asked, so an edit name is listed as the edit name, not as the up-down's.
RecordingView::Element* RecordingView::find(std::string_view name) {
    const auto edit = editNames_.find(name);
    const auto found =
        elements_.find(edit != editNames_.end() ? std::string_view(edit->second) : name);
    if (found == elements_.end()) {
        missingRequests.emplace_back(name);
        return nullptr;
    }
    return &found->second;
}

// The const overload uses the non-const lookup, so reads also go into missingRequests (which is
// mutable); no element is changed here.
const RecordingView::Element* RecordingView::find(std::string_view name) const {
    return const_cast<RecordingView*>(this)->find(name);
}

// On a miss the test fails and gets one shared static blank. It is reset on each miss, so values a
// test wrote into it earlier do not carry over. The miss is also listed in missingRequests,
// because the lookup goes through find.
RecordingView::Element& RecordingView::element(const std::string& name) {
    if (Element* found = find(name)) {
        return *found;
    }
    ADD_FAILURE() << "the window has no element " << name;
    static Element blank;
    blank = Element{};
    return blank;
}

const RecordingView::Element& RecordingView::element(const std::string& name) const {
    return const_cast<RecordingView*>(this)->element(name);
}

// This repeats the edit-name lookup without going through find, so asking whether an element
// exists never adds to missingRequests.
bool RecordingView::hasElement(std::string_view name) const {
    const auto edit = editNames_.find(name);
    return elements_.contains(edit != editNames_.end() ? std::string_view(edit->second) : name);
}

void RecordingView::setText(std::string_view name, const std::u16string& text) {
    if (Element* e = find(name)) {
        e->text = text;
    }
}

std::u16string RecordingView::text(std::string_view name) const {
    const Element* e = find(name);
    return e != nullptr ? e->text : std::u16string();
}

void RecordingView::setEnabled(std::string_view name, bool enabled) {
    if (Element* e = find(name)) {
        e->enabled = enabled;
    }
}

bool RecordingView::isEnabled(std::string_view name) const {
    const Element* e = find(name);
    return e != nullptr && e->enabled;
}

void RecordingView::setVisible(std::string_view name, bool visible) {
    if (Element* e = find(name)) {
        e->visible = visible;
    }
}

void RecordingView::setColour(std::string_view name, Colour colour) {
    if (Element* e = find(name)) {
        e->colour = colour;
    }
}

void RecordingView::setReadOnly(std::string_view name, bool readOnly) {
    if (Element* e = find(name)) {
        e->readOnly = readOnly;
    }
}

void RecordingView::setBold(std::string_view name, bool bold) {
    if (Element* e = find(name)) {
        e->bold = bold;
    }
}

// focus changes only for names the window has; otherwise the earlier focus stays.
void RecordingView::setFocus(std::string_view name) {
    if (find(name) != nullptr) {
        focus = name;
    }
}

bool RecordingView::isChecked(std::string_view name) const {
    const Element* e = find(name);
    return e != nullptr && e->checked;
}

void RecordingView::setChecked(std::string_view name, bool checked) {
    if (Element* e = find(name)) {
        e->checked = checked;
    }
}

int RecordingView::position(std::string_view name) const {
    const Element* e = find(name);
    return e != nullptr ? e->position : 0;
}

void RecordingView::setPosition(std::string_view name, int position) {
    if (Element* e = find(name)) {
        e->position = position;
    }
}

int RecordingView::itemIndex(std::string_view name) const {
    const Element* e = find(name);
    return e != nullptr ? e->itemIndex : -1;
}

void RecordingView::setItemIndex(std::string_view name, int index) {
    if (Element* e = find(name)) {
        e->itemIndex = index;
    }
}

// A negative index or one past the end gives an empty string. With the initial cboExt items, index
// 2 gives u"TXT" and index 3 gives u"".
std::u16string RecordingView::itemText(std::string_view name, int index) const {
    const Element* e = find(name);
    if (e == nullptr || index < 0 || static_cast<size_t>(index) >= e->items.size()) {
        return std::u16string();
    }
    return e->items[static_cast<size_t>(index)];
}

// activePage changes only when the page is an element of the window.
void RecordingView::setActivePage(std::string_view page) {
    if (find(page) != nullptr) {
        activePage = page;
    }
}

// onProgress is called even when the bar is missing, with the values as given, so a test still
// sees the controller's call.
void RecordingView::setProgress(std::string_view name, int position, int maximum) {
    if (Element* e = find(name)) {
        e->position = position;
        e->maximum = maximum;
    }
    if (onProgress) {
        onProgress(name, position, maximum);
    }
}

// onBind is called whether or not the grid exists; bound marks that bindGrid reached an existing
// element.
void RecordingView::bindGrid(std::string_view name, MySqlDataSource* source) {
    if (Element* e = find(name)) {
        e->source = source;
        e->bound = true;
    }
    if (onBind) {
        onBind(name);
    }
}

void RecordingView::setTitle(const std::u16string& text) {
    title = text;
}

// Every status text is kept in order; onStatus gets its narrow form.
void RecordingView::setStatusText(const std::u16string& text) {
    statusTexts.push_back(text);
    if (onStatus) {
        onStatus(text::toNarrow(text));
    }
}

void RecordingView::addMonitorLine(const std::u16string& line) {
    monitorLines.push_back(line);
}

void RecordingView::moveWindow(int top, int left) {
    windowTop = top;
    windowLeft = left;
}

std::optional<std::u16string> RecordingView::askSaveFileName(const SaveDialogRequest& request) {
    saveRequests.push_back(request);
    return saveAnswer;
}

// Each call is recorded, and all message boxes get the same preset answer.
int RecordingView::show(const std::u16string& text, const std::u16string& caption, int flags) {
    shown.push_back({text, caption, flags});
    return answer;
}

std::vector<std::string> RecordingView::messageTexts() const {
    std::vector<std::string> texts;
    for (const ShownMessage& message : shown) {
        texts.push_back(text::toNarrow(message.text));
    }
    return texts;
}

// Only the latest status text is returned; an empty list gives "".
std::string RecordingView::statusText() const {
    return statusTexts.empty() ? std::string() : text::toNarrow(statusTexts.back());
}
