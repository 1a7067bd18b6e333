/*
 * Builds the "Caricamento" page: a grid of captioned boxes for the loading range, the counts and
 * the output file, above a read-only monitor that takes the remaining height. Only the page is
 * returned, and every widget gets an object name so MainWindow::element can find it. In the grid,
 * columns 0 and 2 hold captions, columns 1 and 3 hold fixed-width boxes, and column 4 takes up any
 * extra width.
 */
#include "ui/LoadingPageBuilder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "ui/WindowElements.h"

namespace {

// Every box has the same fixed width, so the boxes in columns 1 and 3 line up from one row to the
// next.
constexpr int kBoxWidth = 100;

// Caption in column, box in column + 1.
QLineEdit* addBox(QGridLayout* grid, QWidget* page, int row, int column, QLineEdit* box,
                  const QString& caption, int width) {
    box->setFixedWidth(width);
    grid->addWidget(ui::makeCaption(page, box, caption), row, column);
    grid->addWidget(box, row, column + 1);
    return box;
}

// The flow labels change with the flow chosen; they span enough columns that
// their longest captions never widen the columns of the boxes below.
void addFlowLabels(QGridLayout* grid, QWidget* page) {
    QLabel* mode = ui::makeLabel(page, "lblCavMode", QStringLiteral("Modalità caveau"));
    QFont bold = mode->font();
    bold.setBold(true);
    mode->setFont(bold);
    grid->addWidget(mode, 0, 0, 1, 3);
    grid->addWidget(ui::makeLabel(page, "lblDocSel", QStringLiteral("Doc. in Selezione")), 0, 3, 1,
                    2);
}

// "Da programma" beside the pockets it is about, over the columns of the
// boxes on its right: shown, it takes no width from the captions.
void addPocketsChoice(QGridLayout* grid, QWidget* page) {
    // The panel is disabled and its only check box is hidden, so nothing shows in columns 3 and 4
    // of row 2. Because the check box is hidden rather than left out, it can still be shown later.
    QFrame* panel = ui::makePanel(page, "Panel6");
    panel->setFrameStyle(QFrame::NoFrame);
    panel->setEnabled(false);
    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    QCheckBox* assign =
        ui::makeCheckBox(panel, "chkAssTasche", QStringLiteral("Da programma"), false);
    assign->hide();
    panelLayout->addWidget(assign);
    grid->addWidget(panel, 2, 3, 1, 2);
}

void addRangeAndCounts(QGridLayout* grid, QWidget* page) {
    addBox(grid, page, 1, 0, ui::makeEdit(page, "tbDataIn"), QStringLiteral("Data carico iniziale"),
           kBoxWidth);
    addBox(grid, page, 1, 2, ui::makeEdit(page, "tbDataOut"), QStringLiteral("Data carico finale"),
           kBoxWidth);
    addBox(grid, page, 2, 0, ui::makeReadOnlyEdit(page, "tbBlockNo"),
           QStringLiteral("Num.Blocco attuale"), kBoxWidth);
    grid->addWidget(ui::makeLabel(page, "lblPkts", QStringLiteral("Tasche:")), 2, 2);
    addPocketsChoice(grid, page);
    addBox(grid, page, 3, 0, ui::makeReadOnlyEdit(page, "tbPraticheCount"),
           QStringLiteral("Pratiche da estrarre"), kBoxWidth);
    addBox(grid, page, 3, 2, ui::makeReadOnlyEdit(page, "tbAgg"),
           QStringLiteral("Effetti in selezione"), kBoxWidth);

    // Working values of the steps that are not shown.
    for (const char* name : {"tbBlocks", "tbBatch", "tbDstRecs"}) {
        QLineEdit* hidden = ui::makeReadOnlyEdit(page, name);
        hidden->hide();
    }
}

void addOutputFile(QGridLayout* grid, QWidget* page) {
    addBox(grid, page, 4, 0, ui::makeReadOnlyEdit(page, "tbTrack"),
           QStringLiteral("Tracciato record"), kBoxWidth);

    // The first item added, CSV, becomes the current choice.
    auto* extension = new QComboBox(page);
    extension->setObjectName(QStringLiteral("cboExt"));
    extension->addItems({QStringLiteral("CSV"), QStringLiteral("NST"), QStringLiteral("TXT")});
    extension->setFixedWidth(kBoxWidth);
    grid->addWidget(ui::makeCaption(page, extension, QStringLiteral("Estensione")), 4, 2);
    grid->addWidget(extension, 4, 3);

    QLineEdit* file = ui::makeReadOnlyEdit(page, "tbDstFile");
    grid->addWidget(ui::makeCaption(page, file, QStringLiteral("File di scarico")), 5, 0);
    // The file box spans columns 1 to 4, so it grows with the stretching column 4 and can show a
    // long path.
    grid->addWidget(file, 5, 1, 1, 4);
}

}  // namespace

QWidget* LoadingPageBuilder::build(QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("tsPreLoad"));
    auto* layout = new QVBoxLayout(page);

    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(6);
    addFlowLabels(grid, page);
    addRangeAndCounts(grid, page);
    addOutputFile(grid, page);
    grid->setColumnStretch(4, 1);
    layout->addLayout(grid);

    // With stretch 1 in the vertical layout, the monitor takes all extra height. Without wrapping,
    // long lines scroll sideways instead of breaking.
    auto* monitor = new QPlainTextEdit(page);
    monitor->setObjectName(QStringLiteral("memMonitor"));
    monitor->setReadOnly(true);
    monitor->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(ui::makeCaption(page, monitor, QStringLiteral("Monitor")));
    layout->addWidget(monitor, 1);
    return page;
}
