/*
 * Builds the step column: eight panels, pnlStato1 to pnlStato8, each holding one control. These
 * are the connect button, the flow group with RadioButton1 to RadioButton3, and the speed buttons
 * Control3 to Control8, which take their caption, state and trigger from the action they show. A
 * stretch placed before the eighth panel pins the end button to the bottom of the column. Control1
 * does not show its action: it keeps its own caption, triggers act01_Connect and follows that
 * action's enabled state.
 */
#include "ui/StepPanelsBuilder.h"

#include <QAction>
#include <QGroupBox>
#include <QPalette>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/WindowElements.h"

namespace {

// Little room beside the controls: the flow group's title needs nearly the
// whole width of the column.
constexpr int kPanelSideMargin = 2;
// Space above and below each panel's control; kPanelSideMargin sets the space at its sides.
constexpr int kPanelMargin = 4;

QAction* actionNamed(const QObject* actions, const char* name) {
    // findChild searches recursively and answers nullptr when no action has the name.
    return actions->findChild<QAction*>(QLatin1String(name));
}

QFrame* addPanel(QWidget* column, int number, QWidget* control) {
    // The temporary Latin-1 bytes stay valid until the end of this statement, which covers the
    // whole call to makePanel, for example with "pnlStato3".
    QFrame* panel =
        ui::makePanel(column, QStringLiteral("pnlStato%1").arg(number).toLatin1().constData());
    ui::setPanelColour(panel, panel->palette().color(QPalette::Light));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(kPanelSideMargin, kPanelMargin, kPanelSideMargin, kPanelMargin);
    // The control is built without a parent and is re-parented into its panel here.
    control->setParent(panel);
    layout->addWidget(control);
    column->layout()->addWidget(panel);
    return panel;
}

QToolButton* actionButton(const char* name, QAction* action) {
    QToolButton* button = ui::makeSpeedButton(nullptr, name, QString());
    button->setDefaultAction(action);
    return button;
}

QToolButton* connectButton(QAction* connect) {
    QToolButton* button =
        ui::makeSpeedButton(nullptr, "Control1", QStringLiteral("Segui il giallo..."));
    // Control1 is wired by hand rather than through setDefaultAction, so its caption "Segui il
    // giallo..." is not replaced by the action's text.
    QObject::connect(button, &QToolButton::clicked, connect, &QAction::trigger);
    QObject::connect(connect, &QAction::enabledChanged, button, &QWidget::setEnabled);
    // enabledChanged fires only on a change, so the button's initial state is copied once here.
    button->setEnabled(connect->isEnabled());
    return button;
}

QRadioButton* flowButton(QWidget* box, int number, const QString& caption, const QString& hint,
                         bool enabled) {
    auto* button = new QRadioButton(caption, box);
    button->setObjectName(QStringLiteral("RadioButton%1").arg(number));
    button->setToolTip(hint);
    // The tag is one below the button's number: RadioButton1 carries 0 and RadioButton3 carries 2.
    button->setProperty("tag", number - 1);
    button->setEnabled(enabled);
    return button;
}

QGroupBox* flowGroup() {
    auto* box = new QGroupBox(QStringLiteral("1-Tipologia file di destinazione"));
    box->setObjectName(QStringLiteral("Control2"));
    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(2);
    // Only the second flow starts enabled, and the third flow has no hint.
    layout->addWidget(flowButton(box, 1, QStringLiteral("Flusso di SELEZIONE"),
                                 QStringLiteral("Crea il flusso per la selezione"), false));
    layout->addWidget(flowButton(box, 2, QStringLiteral("Selezione dei RICHIAMATI"),
                                 QStringLiteral("Selezione dei richiamati"), true));
    layout->addWidget(flowButton(box, 3, QStringLiteral("Produzione rimesse"), QString(), false));
    return box;
}

}  // namespace

QWidget* StepPanelsBuilder::build(QWidget* parent, const QObject* actions) {
    auto* column = new QWidget(parent);
    column->setObjectName(QStringLiteral("pnlSteps"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    addPanel(column, 1, connectButton(actionNamed(actions, "act01_Connect")));
    addPanel(column, 2, flowGroup());
    addPanel(column, 3, actionButton("Control3", actionNamed(actions, "act03_Browse")));
    addPanel(column, 4, actionButton("Control4", actionNamed(actions, "act04AssTas")));
    addPanel(column, 5, actionButton("Control5", actionNamed(actions, "act05Verify")));
    addPanel(column, 6, actionButton("Control6", actionNamed(actions, "act06Unload")));
    addPanel(column, 7, actionButton("Control7", actionNamed(actions, "act07Reports")));
    // The stretch goes between panels 7 and 8, so spare height opens above the end button.
    layout->addStretch(1);
    addPanel(column, 8, actionButton("Control8", actionNamed(actions, "act0End")));
    return column;
}
