// The main window as built: every documented element by name with its type,
// caption, hint and initial state; the settings page's ranges and defaults;
// the bindings the window defines itself; and a screenshot for a reviewer.
#include "ui/MainWindow.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "ui/UiTestSupport.h"

namespace {

// Bits combined with |: each row may carry one flag from each pair. A pair left at zero is not
// checked, e.g. tbGiulian has only kHidden, so its enabled state goes untested.
enum Flags { kEnabled = 1, kDisabled = 2, kShown = 4, kHidden = 8 };

// One row of the expected window. type is matched with QObject::inherits, so a subclass of the
// named class also passes.
struct Element {
    const char* name;
    const char* type;
    const char16_t* caption;  // nullptr: not checked
    const char16_t* hint;     // nullptr: no hint
    // An OR of Flags values.
    int state;
};

// clang-format off
const Element kElements[] = {
    // the action list, in its order
    {"act01_Connect", "QAction", u"Connetti DBase", nullptr, kEnabled},
    {"act02_DstType", "QAction", u"Tipologia file di destinazione", nullptr, kEnabled},
    {"act03_Browse", "QAction", u"2-Sfoglia", u"Scelta del nome file di selezione", kEnabled},
    {"act04AssTas", "QAction", u"3-Caselle", u"Assegnazione tasche e timbri", kDisabled},
    {"act05Verify", "QAction", u"5-Verifica", u"Verifiche sui documenti in fase di scarico", kDisabled},
    {"act06Unload", "QAction", u"6-Scarica", nullptr, kDisabled},
    {"act07Reports", "QAction", u"7-Reports", nullptr, kEnabled},
    {"act0End", "QAction", u"&Fine", nullptr, kEnabled},
    {"actBlipGen", "QAction", u"Genera Blip", nullptr, kDisabled},
    // the step display
    {"pnlStato1", "QFrame", nullptr, nullptr, kEnabled | kShown},
    {"pnlStato2", "QFrame", nullptr, nullptr, kEnabled | kShown},
    {"pnlStato3", "QFrame", nullptr, nullptr, kEnabled | kShown},
    {"pnlStato4", "QFrame", nullptr, nullptr, kEnabled | kShown},
    {"pnlStato5", "QFrame", nullptr, nullptr, kEnabled | kShown},
    {"pnlStato6", "QFrame", nullptr, nullptr, kEnabled | kShown},
    {"pnlStato7", "QFrame", nullptr, nullptr, kEnabled | kShown},
    {"pnlStato8", "QFrame", nullptr, nullptr, kEnabled | kShown},
    {"Control1", "QToolButton", u"Segui il giallo...", nullptr, kEnabled | kShown},
    {"Control2", "QGroupBox", u"1-Tipologia file di destinazione", nullptr, kEnabled | kShown},
    {"Control3", "QToolButton", u"2-Sfoglia", u"Scelta del nome file di selezione", kEnabled | kShown},
    {"Control4", "QToolButton", u"3-Caselle", u"Assegnazione tasche e timbri", kDisabled | kShown},
    {"Control5", "QToolButton", u"5-Verifica", u"Verifiche sui documenti in fase di scarico", kDisabled | kShown},
    {"Control6", "QToolButton", u"6-Scarica", nullptr, kDisabled | kShown},
    {"Control7", "QToolButton", u"7-Reports", nullptr, kEnabled | kShown},
    {"Control8", "QToolButton", u"&Fine", nullptr, kEnabled | kShown},
    {"RadioButton1", "QRadioButton", u"Flusso di SELEZIONE", u"Crea il flusso per la selezione", kDisabled | kShown},
    {"RadioButton2", "QRadioButton", u"Selezione dei RICHIAMATI", u"Selezione dei richiamati", kEnabled | kShown},
    {"RadioButton3", "QRadioButton", u"Produzione rimesse", nullptr, kDisabled | kShown},
    // the job bar
    {"tbJobImpo", "QLineEdit", u"Lavoro", nullptr, kEnabled | kShown},
    {"tbJobDate", "QLineEdit", u"Data lavoro", nullptr, kEnabled | kShown},
    {"tbGiulian", "QLineEdit", nullptr, nullptr, kHidden},
    {"Label19", "QLabel", u"Giulian", nullptr, kHidden},
    {"tbServer", "QLineEdit", u"Server", nullptr, kEnabled | kShown},
    {"spbInfo", "QToolButton", nullptr, u"Info sul programma", kEnabled | kShown},
    {"spbEnd2", "QToolButton", u"Fine Programma", nullptr, kEnabled | kShown},
    // the page control and the loading page
    {"PageControl", "QTabWidget", nullptr, nullptr, kEnabled | kShown},
    {"tsPreLoad", "QWidget", nullptr, nullptr, kEnabled},
    {"lblCavMode", "QLabel", nullptr, nullptr, kShown},
    {"lblDocSel", "QLabel", nullptr, nullptr, kShown},
    {"tbDataIn", "QLineEdit", u"Data carico iniziale", nullptr, kEnabled | kShown},
    {"tbDataOut", "QLineEdit", u"Data carico finale", nullptr, kEnabled | kShown},
    {"tbBlockNo", "QLineEdit", u"Num.Blocco attuale", nullptr, kShown},
    {"tbPraticheCount", "QLineEdit", u"Pratiche da estrarre", nullptr, kShown},
    {"tbAgg", "QLineEdit", u"Effetti in selezione", nullptr, kShown},
    {"lblPkts", "QLabel", nullptr, nullptr, kShown},
    {"tbBlocks", "QLineEdit", nullptr, nullptr, kHidden},
    {"tbBatch", "QLineEdit", nullptr, nullptr, kHidden},
    {"tbDstRecs", "QLineEdit", nullptr, nullptr, kHidden},
    {"tbTrack", "QLineEdit", nullptr, nullptr, kShown},
    {"cboExt", "QComboBox", nullptr, nullptr, kEnabled | kShown},
    {"Panel6", "QFrame", nullptr, nullptr, kDisabled | kShown},
    {"chkAssTasche", "QCheckBox", u"Da programma", nullptr, kDisabled | kHidden},
    {"tbDstFile", "QLineEdit", nullptr, nullptr, kShown},
    {"memMonitor", "QPlainTextEdit", u"Monitor", nullptr, kEnabled | kShown},
    // the page of extractions made
    {"dbnNavigator", "QToolBar", nullptr, nullptr, kEnabled | kShown},
    {"dbgDateCarico", "QTableView", u"Elenco Date Carico", nullptr, kDisabled | kShown},
    {"dbgOrvax", "QTableView", u"Elenco estrazioni già effettuate", nullptr, kEnabled | kShown},
    // the settings page
    {"chkTest", "QCheckBox", u"Esportazione di prova", u"Limita l'esportazione a 20 rimesse", kEnabled | kShown},
    {"chkStdFile", "QCheckBox", u"Accetta nomi file predefiniti", nullptr, kHidden},
    {"chkCopyPath", "QCheckBox", u"Duplica file di scarico", nullptr, kEnabled | kShown},
    {"pnlCopyPath", "QFrame", nullptr, nullptr, kHidden},
    {"pnlCopyPathCaption", "QLabel", u"Cartella del file duplicato per il sorter", nullptr, kShown},
    {"tbCopyPath", "QLineEdit", nullptr, nullptr, kShown},
    {"spbCopyPath", "QToolButton", u"Sfoglia", nullptr, kShown},
    {"sptOptLoad", "QToolButton", u"Richiama", u"Richiama le impostazioni del programma", kEnabled | kShown},
    {"spbOptSave", "QToolButton", u"Salva", u"Salva le impostazioni attuali", kEnabled | kShown},
    {"pnlErrors", "QFrame", nullptr, nullptr, kHidden},
    {"pnlErrorsCaption", "QLabel", u"Documenti cui non è stato possibile assegnare la casella", nullptr, kShown},
    {"DBGrid3", "QTableView", nullptr, nullptr, kShown},
    // the hidden pages
    {"tsTabelle", "QWidget", nullptr, nullptr, kEnabled},
    {"gpbSelTable", "QGroupBox", nullptr, nullptr, kShown},
    {"dbgDistinte", "QTableView", u"Distinte", nullptr, kShown},
    {"dbgDocumenti", "QTableView", u"Documenti", nullptr, kShown},
    {"tsLogErrori", "QWidget", nullptr, nullptr, kEnabled},
    // status bar, progress bars, save dialog
    {"StatusBar", "QStatusBar", nullptr, nullptr, kShown},
    {"ProgressBar", "QProgressBar", nullptr, nullptr, kShown},
    {"psbDistinte", "QProgressBar", nullptr, nullptr, kHidden},
    {"SaveDialog", "QFileDialog", nullptr, nullptr, kHidden},
};

// One spin box with the line edit that lives inside it, plus the caption, range, start value and
// enabled state the window must give it.
struct UpDownCase {
    const char* upDown;
    const char* edit;
    const char16_t* caption;
    int minimum;
    int maximum;
    int position;
    bool enabled;
};

// e.g. udLast allows 1..64 and starts at 22; the clamping test below sets 80 and expects 64 back.
const UpDownCase kUpDowns[] = {
    {"udResi", "tbResi", u"Tasca Resi", 1, 100, 24, true},
    {"udFirst", "tbFirstPkt", u"Prima tasca utile", 1, 100, 3, true},
    {"udLast", "tbLastPkt", u"Ultima tasca utile", 1, 64, 22, true},
    {"udDistinta", "tbPktxDist", u"Ogni distinta", 1, 10, 1, true},
    {"udDefStamp", "tbDefStamp", u"Timbro default", 0, 9, 2, false},
    {"udReDom", "tbReDom", u"Ridomiciliati", 1, 100, 2, true},
};
// clang-format on

class MainWindowTest : public testing::Test {
protected:
    // gtest builds a new fixture for each TEST_F, so every test inspects an untouched window that
    // is never shown unless the test shows it.
    MainWindow window;

    // findChild searches all descendants by object name. A missing name records a failure that
    // carries the name but still returns nullptr, so callers that dereference the result assert on
    // it first.
    template <typename T>
    T* get(const char* name) {
        T* found = window.findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
};

}  // namespace

TEST_F(MainWindowTest, WindowHasItsFormCaptionClientSizeAndMinimumWidth) {
    EXPECT_EQ(window.objectName(), QStringLiteral("frmOutput"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("QuorvelNet - Export Scarico di  Caveau"));
    // As defined, unless the desktop's fonts need more room for the
    // captions (the window's layout says how much).
    const int needed = window.layout()->totalMinimumSize().width();
    EXPECT_EQ(window.size(), QSize(std::max(802, needed), 499));
    EXPECT_EQ(window.minimumWidth(), std::max(800, needed));
}

TEST_F(MainWindowTest, EveryDocumentedElementHasItsTypeCaptionHintAndState) {
    for (const Element& e : kElements) {
        SCOPED_TRACE(e.name);
        // Goes through element() rather than findChild, because the table mixes actions and
        // widgets and looks both up by the same name.
        QObject* found = window.element(QLatin1String(e.name));
        ASSERT_NE(found, nullptr);
        EXPECT_TRUE(found->inherits(e.type)) << found->metaObject()->className();
        if (e.caption != nullptr) {
            EXPECT_EQ(captionOf(found), q(e.caption));
        }
        // The hint is always compared: a null hint in the table demands an empty hint, not an
        // unchecked one.
        EXPECT_EQ(hintOf(found), e.hint == nullptr ? QString() : q(e.hint));
        const auto* action = qobject_cast<QAction*>(found);
        const auto* widget = qobject_cast<QWidget*>(found);
        // Actions have their own enabled flag. Every row that carries kShown or kHidden names a
        // widget, so widget is not null where the visibility checks below dereference it.
        const bool enabled = action != nullptr ? action->isEnabled() : widget->isEnabled();
        if (e.state & kEnabled) {
            EXPECT_TRUE(enabled);
        }
        if (e.state & kDisabled) {
            EXPECT_FALSE(enabled);
        }
        if (e.state & kShown) {
            // isHidden reads the widget's own hidden flag. This window is never shown in this
            // test, so isVisible would be false for every element and could not tell them apart.
            EXPECT_FALSE(widget->isHidden());
        }
        if (e.state & kHidden) {
            EXPECT_TRUE(widget->isHidden());
        }
    }
}

// Expects the nine actions in their documented order, each owned by the object named alMain.
TEST_F(MainWindowTest, ActionListHoldsTheStepsThenEndAndBlip) {
    QStringList names;
    for (const QAction* action : window.actionList()) {
        names << action->objectName();
        EXPECT_EQ(action->parent()->objectName(), QStringLiteral("alMain"));
    }
    EXPECT_EQ(names,
              QStringList({"act01_Connect", "act02_DstType", "act03_Browse", "act04AssTas",
                           "act05Verify", "act06Unload", "act07Reports", "act0End", "actBlipGen"}));
}

// The eight step panels each directly hold Control n. autoFillBackground is required for the
// palette's Window colour to be painted at all, and every panel starts in the Light colour.
TEST_F(MainWindowTest, EachStepControlSitsInItsPanelAndPanelsStartWithTheHighlightColour) {
    const QColor highlight = window.palette().color(QPalette::Light);
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        // The temporary QByteArray from toLatin1() lives until the end of the full expression, so
        // the pointer stays valid for the whole get() call.
        auto* panel = get<QFrame>(QStringLiteral("pnlStato%1").arg(n).toLatin1().constData());
        auto* control = get<QWidget>(QStringLiteral("Control%1").arg(n).toLatin1().constData());
        ASSERT_TRUE(panel && control);
        EXPECT_EQ(control->parentWidget(), panel);
        EXPECT_TRUE(panel->autoFillBackground());
        EXPECT_EQ(panel->palette().color(QPalette::Window), highlight);
    }
}

// The tag property holds n - 1, so RadioButton1 carries 0, RadioButton2 carries 1 and RadioButton3
// carries 2. All three sit in the Control2 group box, and none starts checked.
TEST_F(MainWindowTest, FlowButtonsCarryTheirFlowNumberAsTagAndNoneIsChosen) {
    for (int n = 1; n <= 3; ++n) {
        auto* button =
            get<QRadioButton>(QStringLiteral("RadioButton%1").arg(n).toLatin1().constData());
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->property("tag"), QVariant(n - 1));
        EXPECT_FALSE(button->isChecked());
        EXPECT_EQ(button->parent()->objectName(), QStringLiteral("Control2"));
    }
}

// All five pages exist, but only indexes 0 to 2 have visible tabs; the tables page and the error
// log page are kept hidden.
TEST_F(MainWindowTest, PageControlShowsThreePagesAndHidesTwoStartingOnLoading) {
    auto* pages = get<QTabWidget>("PageControl");
    ASSERT_NE(pages, nullptr);
    const QStringList titles = {"Caricamento", "Estrazioni eseguite", "Impostazioni",
                                "Visualizza Tabelle", "Log degli errori"};
    const QStringList names = {"tsPreLoad", "tsEstrazioni", "tsImpostazioni", "tsTabelle",
                               "tsLogErrori"};
    ASSERT_EQ(pages->count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(pages->tabText(i), titles[i]);
        EXPECT_EQ(pages->widget(i)->objectName(), names[i]);
        EXPECT_EQ(pages->isTabVisible(i), i < 3) << i;
    }
    EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("tsPreLoad"));
    EXPECT_EQ(q(u"Estrazioni eseguite"), pages->tabText(1));
}

// Both names of a pair lead to the spin box: element() returns it for the edit's name, the edit is
// its child, and the spin box keeps the edit's name in its editName property.
TEST_F(MainWindowTest, UpDownsHaveTheirRangesDefaultsAndBothNames) {
    for (const UpDownCase& u : kUpDowns) {
        SCOPED_TRACE(u.upDown);
        auto* upDown = get<QSpinBox>(u.upDown);
        ASSERT_NE(upDown, nullptr);
        EXPECT_EQ(upDown->minimum(), u.minimum);
        EXPECT_EQ(upDown->maximum(), u.maximum);
        EXPECT_EQ(upDown->value(), u.position);
        EXPECT_EQ(upDown->isEnabled(), u.enabled);
        EXPECT_EQ(captionOf(upDown), q(u.caption));
        // element() maps the edit's name to the spin box, not to the QLineEdit found just below.
        EXPECT_EQ(window.element(QLatin1String(u.edit)), upDown);
        auto* edit = get<QLineEdit>(u.edit);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->parent(), upDown);
        EXPECT_EQ(upDown->property("editName").toString(), QLatin1String(u.edit));
    }
}

// QSpinBox::setValue clamps to the range instead of rejecting the value: 0 becomes udFirst's
// minimum 1, and 80 becomes udLast's maximum 64.
TEST_F(MainWindowTest, UpDownsKeepOutOfRangeValuesAtTheNearestBound) {
    auto* first = get<QSpinBox>("udFirst");
    auto* last = get<QSpinBox>("udLast");
    first->setValue(0);
    last->setValue(80);
    EXPECT_EQ(first->value(), 1);
    EXPECT_EQ(last->value(), 64);
}

// chkStdFile starts checked even though it is hidden. tbCopyPath and chkAssTasche are children of
// their panels, so a panel's visibility governs theirs.
TEST_F(MainWindowTest, SettingsChecksStartAsDefinedAndTheCopyFolderIsEmpty) {
    EXPECT_TRUE(get<QCheckBox>("chkStdFile")->isChecked());
    EXPECT_FALSE(get<QCheckBox>("chkCopyPath")->isChecked());
    EXPECT_FALSE(get<QCheckBox>("chkTest")->isChecked());
    EXPECT_TRUE(get<QLineEdit>("tbCopyPath")->text().isEmpty());
    EXPECT_EQ(get<QLineEdit>("tbCopyPath")->parent()->objectName(), QStringLiteral("pnlCopyPath"));
    EXPECT_EQ(get<QWidget>("chkAssTasche")->parent()->objectName(), QStringLiteral("Panel6"));
}

TEST_F(MainWindowTest, ExtensionBoxOffersCsvNstTxt) {
    auto* extension = get<QComboBox>("cboExt");
    ASSERT_NE(extension, nullptr);
    ASSERT_EQ(extension->count(), 3);
    EXPECT_EQ(extension->itemText(0), QStringLiteral("CSV"));
    EXPECT_EQ(extension->itemText(1), QStringLiteral("NST"));
    EXPECT_EQ(extension->itemText(2), QStringLiteral("TXT"));
}

// The boxes the program fills itself are read-only. The two load-date boxes, the job date and the
// copy folder accept typing.
TEST_F(MainWindowTest, DisplayOnlyBoxesAreReadOnlyAndTheDateBoxesEditable) {
    for (const char* name : {"tbDstFile", "tbJobImpo", "tbServer", "tbBlockNo", "tbPraticheCount",
                             "tbAgg", "tbTrack"}) {
        EXPECT_TRUE(get<QLineEdit>(name)->isReadOnly()) << name;
    }
    for (const char* name : {"tbDataIn", "tbDataOut", "tbJobDate", "tbCopyPath"}) {
        EXPECT_FALSE(get<QLineEdit>(name)->isReadOnly()) << name;
    }
    EXPECT_TRUE(get<QPlainTextEdit>("memMonitor")->isReadOnly());
}

// The navigator's actions, in toolbar order, by object name.
TEST_F(MainWindowTest, NavigatorOffersFirstPriorNextLastRefresh) {
    auto* navigator = get<QToolBar>("dbnNavigator");
    ASSERT_NE(navigator, nullptr);
    QStringList names;
    for (const QAction* action : navigator->actions()) {
        names << action->objectName();
    }
    EXPECT_EQ(names, QStringList({"nbFirst", "nbPrior", "nbNext", "nbLast", "nbRefresh"}));
}

// The found StatusBar must be the one statusBar() returns, so both progress bars sit in the
// window's real status bar.
TEST_F(MainWindowTest, ProgressBarsSitInTheStatusBar) {
    auto* bar = get<QStatusBar>("StatusBar");
    ASSERT_EQ(bar, window.statusBar());
    EXPECT_EQ(get<QProgressBar>("ProgressBar")->parent(), bar);
    EXPECT_EQ(get<QProgressBar>("psbDistinte")->parent(), bar);
    // The save dialog is set to save mode, not open mode.
    EXPECT_EQ(get<QFileDialog>("SaveDialog")->acceptMode(), QFileDialog::AcceptSave);
}

// The step buttons mirror their actions: enabling act05Verify enables Control5. Control8 and
// spbEnd2 both trigger act0End, so it counts 2, while Control1 triggers act01_Connect once.
TEST_F(MainWindowTest, SpeedButtonsFollowAndTriggerTheirActions) {
    auto* verify = qobject_cast<QAction*>(window.element(u"act05Verify"));
    auto* end = qobject_cast<QAction*>(window.element(u"act0End"));
    auto* connect = qobject_cast<QAction*>(window.element(u"act01_Connect"));
    verify->setEnabled(true);
    EXPECT_TRUE(get<QToolButton>("Control5")->isEnabled());

    QSignalSpy ended(end, &QAction::triggered);
    QSignalSpy connected(connect, &QAction::triggered);
    get<QToolButton>("Control8")->click();
    get<QToolButton>("spbEnd2")->click();
    get<QToolButton>("Control1")->click();
    EXPECT_EQ(ended.count(), 2);
    EXPECT_EQ(connected.count(), 1);
}

// Disabling act01_Connect disables the central widget, and its children follow, Control1 and
// tbDataIn included. Re-enabling restores them. Neither change touches Control1's caption.
TEST_F(MainWindowTest, TheWindowTakesInputExactlyWhileTheConnectActionIsEnabled) {
    auto* connect = qobject_cast<QAction*>(window.element(u"act01_Connect"));
    connect->setEnabled(false);
    EXPECT_FALSE(window.centralWidget()->isEnabled());
    EXPECT_FALSE(get<QToolButton>("Control1")->isEnabled());
    EXPECT_FALSE(get<QLineEdit>("tbDataIn")->isEnabled());
    EXPECT_EQ(get<QToolButton>("Control1")->text(), QStringLiteral("Segui il giallo..."));
    connect->setEnabled(true);
    EXPECT_TRUE(window.centralWidget()->isEnabled());
    EXPECT_TRUE(get<QToolButton>("Control1")->isEnabled());
    EXPECT_EQ(get<QToolButton>("Control1")->text(), QStringLiteral("Segui il giallo..."));
}

// Captions that need more room than the window has (a desktop with wide
// fonts, a long text set later) widen the window; none is squeezed.
TEST_F(MainWindowTest, CaptionsTooWideForTheWindowWidenItInsteadOfBeingCut) {
    // The window must be shown and exposed for captions to get real geometry before they are
    // measured.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settleLayouts();
    // An empty list means no caption is cut at the default size.
    EXPECT_EQ(cutCaptions(&window), QStringList());
    // 35 characters repeated four times gives 140, far wider than either control's default room.
    const QString wide = QStringLiteral("Flusso di selezione dei richiamati ").repeated(4);
    get<QLabel>("tbPraticheCountCaption")->setText(wide);
    get<QAbstractButton>("RadioButton2")->setText(wide);
    settleLayouts();
    EXPECT_EQ(cutCaptions(&window), QStringList());
    // Both long captions fit only because the window grew past its defined client width.
    EXPECT_GT(window.width(), MainWindow::kClientWidth);
}

// Panels and step controls are numbered 1 to 8, so pnlStato9 and Control0 fall just outside the
// range on each side.
TEST_F(MainWindowTest, UnknownNamesFindNothing) {
    EXPECT_EQ(window.element(u"pnlStato9"), nullptr);
    EXPECT_EQ(window.element(u"Control0"), nullptr);
}

// Only the three visible pages are captured; the tab is set back to page 0 afterwards.
TEST_F(MainWindowTest, ScreenshotsOfThePagesGoToTheBuildTree) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* pages = get<QTabWidget>("PageControl");
    const char* names[] = {"main-window", "main-window-estrazioni", "main-window-impostazioni"};
    for (int i = 0; i < 3; ++i) {
        pages->setCurrentIndex(i);
        const QString path = saveScreenshot(&window, QLatin1String(names[i]));
        // A null pixmap means the file at path is missing or unreadable.
        EXPECT_FALSE(QPixmap(path).isNull()) << path.toStdString();
    }
    pages->setCurrentIndex(0);
}
