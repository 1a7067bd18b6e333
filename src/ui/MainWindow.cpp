/*
 * Builds the main window from a table of named actions, a central grid holding the job bar, the
 * step panels and the tabbed pages produced by the builder classes, and a status bar with two
 * progress bars. Actions and widgets are then reached by object name through element. The
 * constructor's order matters: createActions has to run before createCentralArea, which looks up
 * the alMain object and takes actions_.front() as the connect action.
 */
#include "ui/MainWindow.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>

#include "ui/ExtractionsPageBuilder.h"
#include "ui/HiddenPagesBuilder.h"
#include "ui/JobBarBuilder.h"
#include "ui/LoadingPageBuilder.h"
#include "ui/SettingsPageBuilder.h"
#include "ui/StepPanelsBuilder.h"

namespace {

// A row of kActions: the object name used by element, the caption, the tooltip, and whether the
// action starts enabled.
struct ActionDefinition {
    const char* name;
    const char16_t* caption;
    const char16_t* hint;
    bool enabled;
};

// The order is significant: the first entry becomes actions_.front(), and its enabled state drives
// the whole central area.
constexpr ActionDefinition kActions[] = {
    {"act01_Connect", u"Connetti DBase", u"", true},
    {"act02_DstType", u"Tipologia file di destinazione", u"", true},
    {"act03_Browse", u"2-Sfoglia", u"Scelta del nome file di selezione", true},
    {"act04AssTas", u"3-Caselle", u"Assegnazione tasche e timbri", false},
    {"act05Verify", u"5-Verifica", u"Verifiche sui documenti in fase di scarico", false},
    {"act06Unload", u"6-Scarica", u"", false},
    {"act07Reports", u"7-Reports", u"", true},
    {"act0End", u"&Fine", u"", true},
    {"actBlipGen", u"Genera Blip", u"", false},
};

constexpr int kStepColumnWidth = 220;
constexpr int kProgressWidth = 180;
constexpr int kMargin = 6;
constexpr int kBottomMargin = 2;
constexpr int kSpacing = 6;

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmOutput"));
    setWindowTitle(QStringLiteral("QuorvelNet - Export Scarico di  Caveau"));
    createActions();
    setCentralWidget(createCentralArea());
    createStatusBar();

    auto* saveDialog = new QFileDialog(this);
    saveDialog->setObjectName(QStringLiteral("SaveDialog"));
    saveDialog->setAcceptMode(QFileDialog::AcceptSave);

    // The minimum size comes from the layout (see createCentralArea), so it
    // is known before the size is given.
    layout()->activate();
    resize(kClientWidth, kClientHeight);
    centreOnScreen();
}

// Actions are checked before findChild, so an action wins over a widget of the same name. When the
// object found is a line edit inside a spin box, the spin box is returned instead.
QObject* MainWindow::element(QAnyStringView name) const {
    const QString wanted = name.toString();
    for (QAction* action : actions_) {
        if (action->objectName() == wanted) {
            return action;
        }
    }
    QObject* found = findChild<QObject*>(wanted);
    if (qobject_cast<QLineEdit*>(found) != nullptr) {
        if (auto* upDown = qobject_cast<QAbstractSpinBox*>(found->parent())) {
            return upDown;
        }
    }
    return found;
}

// The actions are children of the plain alMain object, which the builders receive to find them.
// They are also added to the window itself.
void MainWindow::createActions() {
    auto* list = new QObject(this);
    list->setObjectName(QStringLiteral("alMain"));
    for (const ActionDefinition& definition : kActions) {
        const QString caption = QString::fromUtf16(definition.caption);
        auto* action = new QAction(caption, list);
        action->setIconText(caption);  // buttons showing the action keep its mnemonic
        action->setObjectName(QLatin1String(definition.name));
        action->setToolTip(QString::fromUtf16(definition.hint));
        action->setEnabled(definition.enabled);
        actions_.append(action);
    }
    addActions(actions_);
}

QWidget* MainWindow::createCentralArea() {
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("pnlClient"));
    auto* layout = new QGridLayout(area);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kBottomMargin);
    layout->setSpacing(kSpacing);

    // This finds the object made by createActions, so that call has to come first.
    QObject* list = findChild<QObject*>(QStringLiteral("alMain"));
    layout->addWidget(JobBarBuilder::build(area, list), 0, 0, 1, 2);
    layout->addWidget(StepPanelsBuilder::build(area, list), 1, 0);
    layout->addWidget(createPageControl(area), 1, 1);
    layout->setRowStretch(1, 1);
    // The step column is kStepColumnWidth wide, or as wide as its captions
    // need; the pages take the rest. The window's minimum width is
    // kMinimumWidth, or what the captions need when that is more: it is the
    // layout's, never set over it, as a window held narrower than its layout
    // squeezes the captions.
    layout->setColumnMinimumWidth(0, kStepColumnWidth);
    layout->setColumnStretch(1, 1);
    // Column 1's minimum is whatever is left of kMinimumWidth after the step column's minimum,
    // both side margins and the spacing between the columns.
    layout->setColumnMinimumWidth(1, kMinimumWidth - kStepColumnWidth - 2 * kMargin - kSpacing);

    // Disabling act01_Connect disables the whole central area, and enabling it enables the area
    // again.
    QAction* connect = actions_.front();
    QObject::connect(connect, &QAction::enabledChanged, area, &QWidget::setEnabled);
    return area;
}

// The last two tabs are added and then hidden, so their widgets exist and can be found by name
// while their tabs are not shown.
QWidget* MainWindow::createPageControl(QWidget* parent) {
    auto* pages = new QTabWidget(parent);
    pages->setObjectName(QStringLiteral("PageControl"));
    pages->addTab(LoadingPageBuilder::build(pages), QStringLiteral("Caricamento"));
    pages->addTab(ExtractionsPageBuilder::build(pages), QStringLiteral("Estrazioni eseguite"));
    pages->addTab(SettingsPageBuilder::build(pages), QStringLiteral("Impostazioni"));
    const int tables = pages->addTab(HiddenPagesBuilder::buildTablesPage(pages),
                                     QStringLiteral("Visualizza Tabelle"));
    const int errors = pages->addTab(HiddenPagesBuilder::buildErrorLogPage(pages),
                                     QStringLiteral("Log degli errori"));
    pages->setTabVisible(tables, false);
    pages->setTabVisible(errors, false);
    pages->setCurrentIndex(0);
    return pages;
}

// Both bars run from 0 to 100, start at 0, and keep a fixed width at the right of the bar.
// psbDistinte is created and then hidden, and findChild on the status bar finds it because it is
// one of the bar's children.
void MainWindow::createStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(false);
    for (const char* name : {"ProgressBar", "psbDistinte"}) {
        auto* progress = new QProgressBar(bar);
        progress->setObjectName(QLatin1String(name));
        progress->setRange(0, 100);
        progress->setValue(0);
        progress->setTextVisible(false);
        progress->setFixedWidth(kProgressWidth);
        bar->addPermanentWidget(progress);
    }
    bar->findChild<QProgressBar*>(QStringLiteral("psbDistinte"))->hide();
}

// The window is centred on the full screen geometry. When there is no primary screen, it stays
// where it was placed.
void MainWindow::centreOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect available = screen->geometry();
    move((available.width() - width()) / 2, (available.height() - height()) / 2);
}
