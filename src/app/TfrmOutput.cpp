/*
 * Controls the main window of the export. FormCreate builds the environment chain (path manager,
 * user data, witness, work mode), checks its entries and the job names, and then loads the
 * settings. FormActivate shows the job and derives its type. The connect button opens the
 * database, checks the server and the operator, and prepares the tables, which settles leftover
 * files and proposes the next block. The steps run through the step keeper, and the verify and
 * write handlers dispatch through a per-flow table of operations to the recalled, remittance and
 * selection flow objects. Flow choice and pocket assignment are delegated to FlowChoice and
 * PocketStep, which call back into this class. started_ gates activation and connection, and
 * releaseObjects tears the objects down with claims released first.
 */
#include "app/TfrmOutput.h"

#include <algorithm>
#include <cctype>

#include <stdexcept>

#include "app/FlowChoice.h"
#include "app/KroStepKeeper.h"
#include "app/OutputView.h"
#include "app/PocketStep.h"
#include "app/ProgramSettings.h"
#include "app/RecalledFlow.h"
#include "app/RemittanceFlow.h"
#include "app/SelectionFlow.h"
#include "app/StepDisplay.h"
#include "app/VaultTables.h"
#include "app/ViewFlowListener.h"
#include "core/StatusReport.h"
#include "core/Text.h"
#include "db/KroAuth.h"
#include "db/KroCnnString.h"
#include "db/KroMy_DBUtils.h"
#include "db/KroServerCheck.h"
#include "db/KroTableCatalog.h"
#include "environment/KroDefData.h"
#include "environment/KroModLav.h"
#include "environment/KroPathManager.h"
#include "environment/KroWitness.h"
#include "flows/BlockClaims.h"
#include "flows/BlockLifecycle.h"
#include "flows/DocumentRange.h"
#include "records/KroFile.h"
#include "records/KroFileUtilities.h"
#include "records/KroTrack.h"

namespace {

// Indices of steps in the step keeper; kOutputFileStep has the same value as
// FlowChoice::kOutputFileStep.
constexpr int kVerifyStep = 4;
constexpr int kWriteStep = 5;
constexpr int kOutputFileStep = 2;

// Work-mode entries.
constexpr int kFolderDatePattern = 16;
constexpr int kBankCode = 0;
constexpr int kGuideLayout = 10;
constexpr int kConnectionStringName = 7;
// It has the same number as kConnectionStringName, but it is read through option() rather than
// through trackName().
constexpr int kLowerCaseUsers = 7;

// The number of data sets passed to the KroMy_DBUtils constructor.
constexpr int kDataSets = 5;

// folder and name joined with the native separator (none added after one).
std::string inFolder(const std::string& folder, const std::string& name) {
    // Example: ("", "X.CNS") gives "X.CNS", and a folder already ending in a slash or backslash
    // gets no second separator.
    if (folder.empty() || folder.back() == '/' || folder.back() == '\\') {
        return folder + name;
    }
    return folder + KroFileUtilities::kNativeSeparator + name;
}

std::u16string wide(std::string_view narrow) {
    return text::toWide(narrow);
}

// Letters, digits and underscores; not empty.
bool isPlainName(std::string_view name) {
    const auto plain = [](char c) {
        // The cast to unsigned char keeps std::isalnum defined for bytes above 127; for example
        // "ABC_CO" passes, while "AB CO" and "A-B" fail.
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
    };
    return !name.empty() && std::all_of(name.begin(), name.end(), plain);
}

}  // namespace

TfrmOutput::TfrmOutput(OutputView& view, std::string home, Env* env)
    : view_(view),
      home_(std::move(home)),
      env_(env),
      workDate_(env),
      loadDateFrom_(env),
      loadDateTo_(env),
      stepDisplay_(view) {
    // The window is centred before the step keeper and the delegates exist; it uses only the
    // view's geometry.
    centreWindow();
    stepKeeper_ = std::make_unique<KroStepKeeper>(kStepCount);
    fileUtilities_ = std::make_unique<KroFileUtilities>(env_);
    flowChoice_ = std::make_unique<FlowChoice>(*this);
    pocketStep_ = std::make_unique<PocketStep>(*this);
    recalledFlow_ = std::make_unique<RecalledFlow>(*this);
    // Each flow object is created before its steps are registered, and the lambdas capture this.
    // Flow 2 has no verify operation, so runFlowStep lets its verification pass.
    setFlowSteps(1, {[this] { return VerifyRecalledFlow(); },
                     [this] {
                         const bool written = WriteRecalledFlow();
                         if (written) {
                             MonitorLine("Flusso Selez. Resi scaricato regolarmente");
                         }
                         return written;
                     }});
    remittanceFlow_ = std::make_unique<RemittanceFlow>(*this);
    setFlowSteps(2, {nullptr, [this] { return WriteRemittances(); }});
    selectionFlow_ = std::make_unique<SelectionFlow>(*this);
    setFlowSteps(
        0, {[this] { return VerifySelectionFlow(); }, [this] { return WriteSelectionFlow(); }});
}

TfrmOutput::~TfrmOutput() {
    releaseObjects();
}

void TfrmOutput::centreWindow() {
    const OutputView::Geometry g = view_.geometry();
    // Integer division truncates toward zero, also for a window larger than
    // the screen.
    view_.moveWindow((g.screenHeight - g.windowHeight) / 2, (g.screenWidth - g.windowWidth) / 2);
}

// ---------------------------------------------------------------- start-up

void TfrmOutput::FormCreate() {
    // Each check stops start-up at the first failure and leaves started_ false, so the next
    // activation ends the program.
    if (!buildEnvironment() || !CheckWorkMode() || !CheckJobNames()) {
        return;
    }
    // openJobFolder reads the folder date pattern that CheckWorkMode has just found present.
    openJobFolder();
    if (!stepDisplay_.find()) {
        return;
    }
    // The settings are loaded before the step keeper is reset; this marks them as loaded, so they
    // are saved back when the window is destroyed.
    LoadSettings();
    stepKeeper_->restart();
    stepKeeper_->setStepCount(kStepCount);
    UpdateSteps(true);
    // The document table name depends on the witness's job date, which exists only after
    // buildEnvironment.
    nameDocumentTable();
    started_ = true;
}

bool TfrmOutput::buildEnvironment() {
    pathManager_ = std::make_unique<KroPathManager>(home_, env_);
    if (pathManager_->status().anyLow()) {  // the high bits are state flags
        ReportStartupError(*pathManager_);
        return false;
    }
    // Each object is built from the one before it; a directory the path manager cannot give is
    // passed as an empty string, and the object's own status reports the error.
    userData_ =
        std::make_unique<KroDefData>(pathManager_->directory(KroDir::kUserData).value_or(""), env_);
    if (userData_->status().any()) {
        ReportStartupError(*userData_);
        return false;
    }
    witness_ = std::make_unique<KroWitness>(
        pathManager_->directory(KroDir::kWork).value_or(""), userData_->stationCode(),
        static_cast<uint32_t>(userData_->stationNumber()), env_);
    if (witness_->status().any()) {
        ReportStartupError(*witness_);
        return false;
    }
    workMode_ = std::make_unique<KroModLav>(
        witness_->jobName(), pathManager_->directory(KroDir::kParameters).value_or(""), env_);
    if (workMode_->status().any()) {
        ReportStartupError(*workMode_);
        return false;
    }
    return true;
}

void TfrmOutput::ReportStartupError(const KroFastObject& object) {
    showStatusReport(object, 0, view_);
}

bool TfrmOutput::CheckWorkMode() {
    // The work mode answers none for a missing entry and while its status is set.
    if (workMode_ == nullptr || workMode_->param(kFolderDatePattern) == nullptr) {
        showError("Manca il formato date nel Modo lavoro");
        return false;
    }
    if (workMode_->param(kBankCode) == nullptr) {
        showError("Manca Abi Utente nel Modo lavoro");
        return false;
    }
    if (workMode_->trackName(kGuideLayout) == nullptr) {
        showError("Manca la dichiarazione tracc. Guida Selezione nel Modo lavoro");
        return false;
    }
    return true;
}

void TfrmOutput::openJobFolder() {
    // Selects (and creates) the job's folder for the output files; start-up
    // goes on whatever the result.
    const char* date = witness_->jobDate().format(workMode_->param(kFolderDatePattern));
    pathManager_->openJobFolder(jobName(), date != nullptr ? date : "", KroDir::kWork, true);
}

// The job name names folders and tables, its last part is the job type and
// the type code goes between quotes in statements: none of them may hold
// anything a statement or a path would read as more than a name.
bool TfrmOutput::CheckJobNames() {
    const std::string job = jobName();
    // Example: "ABC_CO" passes, while "ABC CO" is refused with the name quoted in the message.
    if (!isPlainName(job)) {
        showError(KroTableCatalog::fill(
            "Nome del lavoro non valido: \"%s\"\r\nSono ammessi solo lettere, cifre e _", job));
        return false;
    }
    const char* typeCode = workMode_->param(PocketStep::kTypeCode);
    // A type code that is absent is accepted here; only one that is present must be a plain name.
    if (typeCode != nullptr && !isPlainName(typeCode)) {
        showError(KroTableCatalog::fill(
            "Codice tipo non valido nel Modo lavoro: \"%s\"\r\nSono ammessi solo lettere, "
            "cifre e _",
            typeCode));
        return false;
    }
    return true;
}

void TfrmOutput::nameDocumentTable() {
    const char* date = witness_->jobDate().format("AAMMGG");
    docTable_ = KroTableCatalog::documentTable(jobName(), date != nullptr ? date : "");
}

std::string TfrmOutput::jobName() const {
    const char* job = witness_ != nullptr ? witness_->jobName() : nullptr;
    return job != nullptr ? job : "";
}

// -------------------------------------------------------------- activation

void TfrmOutput::FormActivate() {
    // started_ is false when start-up stopped or the program is ending, and either way activation
    // only ends the program.
    if (!started_) {
        view_.terminate();
        return;
    }
    showJob();
    if (!deriveJobType()) {
        return;
    }
    const std::string title =
        KroTableCatalog::fill("Quorvel - Export Scarico di Caveau (Rev. %s)", kRevision);
    view_.setTitle(wide(title));
    view_.setActivePage("tsPreLoad");
    // The output-file step is enabled or disabled to match chkStdFile as the page now stands.
    chkStdFileClick();
}

void TfrmOutput::showJob() {
    KroDate& date = witness_->jobDate();
    view_.setText("tbJobImpo", wide(jobName()));
    const char* shown = date.format("GG.MM.AAAA");
    view_.setText("tbJobDate", wide(shown != nullptr ? shown : ""));
    view_.setText("tbGiulian", wide(std::to_string(date.julianDay())));
}

bool TfrmOutput::deriveJobType() {
    // The text after the last underscore; an underscore in the first
    // position does not count.
    const std::string job = jobName();
    // Example: "ABC_CO" gives "CO"; "_CO" leaves the type unchanged; "ABC_" sets an empty type;
    // "ABC_COX" has three characters and ends the program.
    const size_t underscore = job.rfind('_');
    if (underscore == std::string::npos || underscore == 0) {
        return true;  // the type stays as it was
    }
    const std::string suffix = job.substr(underscore + 1);
    if (suffix.size() > 2) {
        showError("Impossibile attribuire il tipo (CO oppure CA)");
        // The program ends: an activation before it does (the message box
        // closing) must not show the message again.
        started_ = false;
        view_.terminate();
        return false;
    }
    jobType_ = suffix;
    return true;
}

// --------------------------------------------------------------------- end

void TfrmOutput::act0EndExecute() {
    started_ = false;
    view_.terminate();
}

void TfrmOutput::FormDestroy() {
    // SaveSettings needs the witness and the path manager to build its path, so it must run before
    // releaseObjects resets them.
    SaveSettings();
    releaseObjects();
}

void TfrmOutput::releaseObjects() {
    // Claims are released while the database they were made through still exists, and blocks_ is
    // reset before dbUtils_, from which it was built. A second call from the destructor finds
    // everything reset already.
    releaseClaims();
    if (dbUtils_ != nullptr) {
        // The grids must not show data sets that are about to go.
        for (const char* grid : {"dbgDateCarico", "dbgOrvax", "dbnNavigator"}) {
            view_.bindGrid(grid, nullptr);
        }
    }
    fileUtilities_.reset();
    blocks_.reset();
    dbUtils_.reset();
    stepKeeper_.reset();
    flowTrack_.reset();
    reportFile_.reset();
    pathManager_.reset();
    workMode_.reset();
    userData_.reset();
    witness_.reset();
}

// ------------------------------------------------------------------- steps

void TfrmOutput::UpdateSteps(bool on) {
    // The check lets this be called after releaseObjects has reset the keeper.
    if (stepKeeper_ != nullptr) {
        stepDisplay_.update(*stepKeeper_, on);
    }
}

void TfrmOutput::showStepStatus() {
    // A step without status text leaves the status line as it is.
    if (const char* text = StepDisplay::stepText(stepKeeper_->current())) {
        view_.setStatusText(wide(text));
    }
}

void TfrmOutput::FormKeyDown(int key, bool ctrl, bool alt) {
    // Only Ctrl+Alt combinations count: Z toggles force mode, and any other key with both
    // modifiers just shows the current state again.
    if (!ctrl || !alt) {
        return;
    }
    if (key == 'z' || key == 'Z') {
        forceMode_ = !forceMode_;
    }
    view_.setStatusText(forceMode_ ? u"Forzatura ON" : u"Forzatura OFF");
}

void TfrmOutput::chkStdFileClick() {
    if (stepKeeper_ == nullptr) {
        return;
    }
    // When chkStdFile is checked the default file name is used, so the output-file step is
    // disabled.
    if (view_.isChecked("chkStdFile")) {
        stepKeeper_->disable(kOutputFileStep);
    } else {
        stepKeeper_->enable(kOutputFileStep);
    }
}

void TfrmOutput::setFlowSteps(int flowType, FlowSteps steps) {
    // A flow type outside 0 to kFlowCount - 1 is ignored without a message.
    if (flowType >= 0 && flowType < kFlowCount) {
        flowSteps_[static_cast<size_t>(flowType)] = std::move(steps);
    }
}

bool TfrmOutput::runFlowStep(std::function<bool()> FlowSteps::*operation) {
    if (flowType_ < 0 || flowType_ >= kFlowCount) {
        return true;  // no such flow: nothing to run
    }
    // operation is a pointer to the verify or write member, so this one function serves both step
    // handlers.
    const std::function<bool()>& run = flowSteps_[static_cast<size_t>(flowType_)].*operation;
    return !run || run();  // a flow without the operation passes
}

void TfrmOutput::act05VerifyExecute() {
    if (stepKeeper_ == nullptr) {
        return;
    }
    stepKeeper_->goTo(kVerifyStep);
    // The step is disabled while it runs, so it cannot be started twice.
    stepKeeper_->disable(kVerifyStep);
    UpdateSteps(false);
    const bool passed = runFlowStep(&FlowSteps::verify);
    if (passed) {
        stepKeeper_->advance(-1);
    } else {
        // The verification did not run through: it may be run again, and the
        // writing stays out of reach until it passes.
        stepKeeper_->enable(kVerifyStep);
        stepKeeper_->goTo(kVerifyStep);
    }
    UpdateSteps(true);
    // A connection lost during the step is noticed only after the step has finished and the
    // controls are on again.
    noticeLostConnection();
}

void TfrmOutput::act06UnloadExecute() {
    if (stepKeeper_ == nullptr) {
        return;
    }
    // The status shows the current step's text before the keeper moves to the write step; a
    // successful write shows the text of the step it ends on.
    showStepStatus();
    stepKeeper_->goTo(kWriteStep);
    stepKeeper_->disable(kWriteStep);
    UpdateSteps(false);
    const bool written = runFlowStep(&FlowSteps::write);
    if (written) {
        showStepStatus();
    } else {
        view_.setStatusText(u"Creazione flusso abortita");
    }
    // Unlike verification, the keeper advances whether or not the write succeeded; the status line
    // tells the failure.
    stepKeeper_->advance(-1);
    UpdateSteps(true);
    noticeLostConnection();
}

// ------------------------------------------------------------- flow choice

void TfrmOutput::RadioButtonClick(std::string_view sender) {
    const auto& buttons = stepDisplay_.flowButtons();
    // The index of a button in flowButtons is the flow number passed to chooseFlow; a sender that
    // is not a flow button does nothing.
    for (size_t tag = 0; tag < buttons.size(); ++tag) {
        if (sender == buttons[tag]) {
            flowChoice_->chooseFlow(static_cast<int>(tag));
            return;
        }
    }
}

void TfrmOutput::act03_BrowseExecute() {
    flowChoice_->browseOutputFile();
}

void TfrmOutput::chkCopyPathClick() {
    view_.setVisible("pnlCopyPath", view_.isChecked("chkCopyPath"));
}

void TfrmOutput::spbCopyPathClick() {
    flowChoice_->pickCopyFolder();
}

void TfrmOutput::dbgGridEnter(std::string_view grid) {
    int dataSet = -1;
    // Only these two grids have data sets; entering any other grid, or entering without a
    // database, leaves the navigator as it is.
    if (grid == "dbgDateCarico") {
        dataSet = VaultTables::kLoadDatesDataSet;
    } else if (grid == "dbgOrvax") {
        dataSet = VaultTables::kExtractionLogDataSet;
    }
    if (dataSet >= 0 && dbUtils_ != nullptr) {
        view_.bindGrid("dbnNavigator", dbUtils_->dataSource(dataSet));
    }
}

bool TfrmOutput::OpenFlowTrack(const std::string& name, std::unique_ptr<KroTrack>& track,
                               const std::string& stagingTag) {
    return flowChoice_->openFlowTrack(name, track, stagingTag);
}

void TfrmOutput::MonitorLine(std::string_view text) {
    view_.addMonitorLine(wide(text));
}

void TfrmOutput::MonitorLine(const std::u16string& text) {
    view_.addMonitorLine(text);
}

bool TfrmOutput::CopyToSorterFolder(const std::string& fileName) {
    return flowChoice_->copyToSorterFolder(fileName);
}

// --------------------------------------------------------- pocket assignment

void TfrmOutput::act03AssTasExecute() {
    pocketStep_->run();
    noticeLostConnection();
}

void TfrmOutput::tbDataExit(std::string_view box) {
    pocketStep_->leaveDateBox(box);
    noticeLostConnection();
}

bool TfrmOutput::CountDocuments() {
    return pocketStep_->countDocuments();
}

bool TfrmOutput::AssignPockets() {
    return pocketStep_->assignPockets();
}

DocumentRange TfrmOutput::documentRange() {
    const char* typeCode = workMode_ != nullptr ? workMode_->param(PocketStep::kTypeCode) : nullptr;
    return DocumentRange(docTable_, typeCode != nullptr ? typeCode : "", loadDateFrom_,
                         loadDateTo_);
}

// ----------------------------------------------------- recalled-items flow

bool TfrmOutput::VerifyRecalledFlow() {
    return recalledFlow_->verify();
}

bool TfrmOutput::WriteRecalledFlow() {
    return recalledFlow_->write();
}

// ----------------------------------------------------------- remittances

bool TfrmOutput::WriteRemittances() {
    return remittanceFlow_->WriteRemittances();
}

// ---------------------------------------------------------- selection flow

bool TfrmOutput::VerifySelectionFlow() {
    return selectionFlow_->verify();
}

bool TfrmOutput::WriteSelectionFlow() {
    return selectionFlow_->write();
}

bool TfrmOutput::WriteSelectionRecord(int pocket, bool recalled) {
    return selectionFlow_->writeRecord(pocket, recalled);
}

// -------------------------------------------------------------- connection

void TfrmOutput::act01_ConnectExecute() {
    // One button both connects and disconnects, depending on whether the database is connected
    // now.
    if (stepKeeper_ == nullptr || !started_) {
        return;  // the window is being destroyed, or its start-up stopped
    }
    if (dbUtils_ != nullptr && dbUtils_->connected()) {
        disconnect();
        ShowServerState(false);
    } else {
        ConnectDatabase();
    }
}

void TfrmOutput::disconnect() {
    // Every caller reaches this with dbUtils_ built. Claims are released before the connection
    // closes, because they are released through it.
    releaseClaims();
    try {
        dbUtils_->connect(false);
    } catch (const std::runtime_error&) {
        // Closing never fails; nothing to tell the operator.
    }
}

// The operator leaves the job: a block claimed and not logged is free again.
void TfrmOutput::releaseClaims() {
    if (blocks_ != nullptr) {
        blocks_->releaseAll();
    }
}

BlockLifecycle* TfrmOutput::blocks() {
    // The block lifecycle is built on first use once a database exists, and the same object is
    // kept across reconnects; without a database the result is null.
    if (blocks_ == nullptr && dbUtils_ != nullptr) {
        blocks_ = std::make_unique<BlockLifecycle>(*dbUtils_, workstationName(), env_);
    }
    return blocks_.get();
}

std::string TfrmOutput::workstationName() const {
    // Without user data the host name alone names the workstation.
    return userData_ != nullptr
               ? BlockClaims::workstationName(userData_->stationCode(), userData_->stationNumber(),
                                              env_->hostName())
               : env_->hostName();
}

bool TfrmOutput::ClaimBlock() {
    if (dbUtils_ == nullptr || !dbUtils_->connected()) {
        return false;
    }
    // The previous number lets renameForBlock rename the flow file only when the claimed block
    // differs.
    const int before = blockNumber_;
    ViewFlowListener listener(*this);
    const BlockClaims::Claim claim = blocks()->claim(listener, documentRange(), before);
    if (!claim.ok()) {
        return false;
    }
    blockNumber_ = claim.block;
    view_.setText("tbBlockNo", wide(std::to_string(blockNumber_)));
    flowChoice_->renameForBlock(before);
    return true;
}

bool TfrmOutput::ConnectDatabase() {
    if (dbUtils_ == nullptr) {
        // The database object is created once and reused on later connects; its reconnect notices
        // go to the monitor.
        dbUtils_ = std::make_unique<KroMy_DBUtils>(view_, kDataSets, 0, env_);
        dbUtils_->setReconnectNotice([this](const std::string& line) { MonitorLine(line); });
    }
    const char* name = workMode_ != nullptr ? workMode_->trackName(kConnectionStringName) : nullptr;
    if (name == nullptr) {
        showError("Manca Connection String nel modo lavoro");
        return false;
    }
    const std::string folder =
        pathManager_ != nullptr ? pathManager_->directory(KroDir::kParameters).value_or("") : "";
    // Example: a connection string named "MAIN" is read from the parameters folder as "MAIN.CNS".
    const std::string path = inFolder(folder, std::string(name) + ".CNS");
    if (!dbUtils_->loadConnectionString(path)) {
        showError("Impossibile caricare la stringa di connessione\r\n" + path);
        return false;
    }
    try {
        dbUtils_->connect(true);
    } catch (const std::runtime_error& error) {
        showError(error.what());
        ShowServerState(false);
        return false;
    }
    MonitorLine(dbUtils_->securityText());
    // The server in use is shown only when failover servers are configured.
    if (dbUtils_->hasFailoverServers()) {
        MonitorLine("Server del database: " + dbUtils_->serverInUse());
    }
    if (!checkServer()) {
        return false;
    }
    // The user check reads the users schema, with the work mode's option telling how user names
    // are cased.
    const bool known = KroAuth(dbUtils_.get(), wide(KroTableCatalog::kUsersSchema),
                               workMode_->option(kLowerCaseUsers), env_)
                           .isAuthorised();
    if (known) {
        ShowServerState(true);
        return true;
    }
    // An unknown user closes the connection and ends the program.
    showError("Utente non censito\r\nImpossibile continuare ", "ATTENZIONE!");
    disconnect();
    ShowServerState(false);
    view_.terminate();
    return false;
}

void TfrmOutput::noticeLostConnection() {
    // The step has told the operator; the window now says what holds, and
    // one press of the connect button connects again.
    if (dbUtils_ != nullptr && dbUtils_->connectionLost()) {
        disconnect();
        ShowServerState(false);
    }
}

bool TfrmOutput::checkServer() {
    KroServerCheck check(*dbUtils_);
    if (check.run()) {
        return true;
    }
    // Before the operator check and the tables: nothing read or changed yet.
    if (!check.problem().empty()) {
        showError(check.problem());
    }
    disconnect();
    ShowServerState(false);
    return false;
}

void TfrmOutput::ShowServerState(bool on) {
    if (stepKeeper_ == nullptr) {
        return;
    }
    view_.setBold("Control1", true);
    // Both states restart the step keeper; Control2 is enabled only once the tables are ready.
    stepKeeper_->restart();
    if (on) {
        view_.setText("Control1", u"Server ON");
        const KroCnnString* cns = dbUtils_ != nullptr ? dbUtils_->connectionString() : nullptr;
        if (cns != nullptr) {
            view_.setText("tbServer", cns->value(KroCnnString::kDataSource));
        }
        if (!PrepareTables()) {
            // The recursive call with false only shows Server OFF, so it cannot recurse again.
            ShowServerState(false);
            return;
        }
        stepKeeper_->advance(-1);
        view_.setEnabled("Control2", true);
        UpdateSteps(true);
    } else {
        view_.setText("Control1", u"Server OFF");
        view_.setEnabled("Control2", false);
        UpdateSteps(true);
    }
}

bool TfrmOutput::PrepareTables() {
    if (dbUtils_ == nullptr || !dbUtils_->connected()) {
        return false;
    }
    VaultTables tables(*dbUtils_, view_);
    const std::optional<std::string> patterns =
        pathManager_ != nullptr ? pathManager_->directory(KroDir::kPatterns) : std::nullopt;
    // When the tables cannot be opened the connection is closed, but the navigator is still bound
    // to the extraction log data set.
    const bool ok = tables.open(docTable_, patterns);
    if (!ok) {
        disconnect();
    }
    view_.bindGrid("dbnNavigator", dbUtils_->dataSource(VaultTables::kExtractionLogDataSet));
    if (!ok) {
        return false;  // the connection is closed: nothing more is read through it
    }
    // What a program stopped by a crash left in the job folder is settled
    // before anything new is written there.
    ViewFlowListener listener(*this);
    // The leftovers are settled before the next block number is proposed from the tables.
    blocks()->settleLeftovers(listener, pathManager_ != nullptr ? pathManager_->jobPath() : "",
                              docTable_);
    // tbDataIn shows loadDateFrom_ as it stands after proposeNextBlock, which receives it together
    // with the work date.
    blockNumber_ = tables.proposeNextBlock(docTable_, workDate_, loadDateFrom_);
    const char* from = loadDateFrom_.format("GG/MM/AAAA");
    view_.setText("tbDataIn", wide(from != nullptr ? from : ""));
    view_.setFocus("tbDataIn");
    view_.setText("tbBlockNo", wide(std::to_string(blockNumber_)));
    return true;
}

// ---------------------------------------------------------------- settings

std::string TfrmOutput::settingsPath() const {
    const std::string job = jobName();
    // No path is given without a path manager, for an empty job name, or for a job name holding a
    // slash or backslash, so the settings file always stays in the auxiliary folder.
    if (pathManager_ == nullptr || job.empty() || job.find_first_of("/\\") != std::string::npos) {
        return std::string();
    }
    const std::optional<std::string> folder = pathManager_->directory(KroDir::kAuxiliary);
    if (!folder) {
        return std::string();
    }
    // The file name is the program name, a hyphen and the job name, followed by ".PRS".
    return inFolder(*folder, KroTableCatalog::fill("%s-%s", kProgramName, job) + ".PRS");
}

void TfrmOutput::LoadSettings() {
    // The flag is set even without a path or a file, so the page's default values count as loaded
    // and are saved on exit.
    settingsLoaded_ = true;
    const std::string path = settingsPath();
    if (!path.empty()) {
        ProgramSettings(view_, env_).load(path);
    }
    // The file may have checked chkCopyPath: its folder panel follows.
    chkCopyPathClick();
}

void TfrmOutput::SaveSettings() {
    // Only values that came from the file (or the defaults that stood in
    // for it) are written back.
    if (witness_ == nullptr || !settingsLoaded_) {
        return;
    }
    const std::string path = settingsPath();
    if (!path.empty()) {
        ProgramSettings(view_, env_).save(path);
    }
}

// ------------------------------------------------------------------ helpers

void TfrmOutput::showError(std::string_view text, std::string_view caption) {
    view_.show(wide(text), wide(caption), ModalMessageBox::kIconError | ModalMessageBox::kOk);
}
