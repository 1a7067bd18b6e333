/*
 * Shows lines of UTF-16 text in a read-only, fixed-pitch, unwrapped text box that fills the
 * dialog, and hands the dialog's behaviour to the TfrmNotes held in notes_. Text goes in with
 * setLines or appendLine and comes out with lines(). A show requested by the program runs
 * notes_.FormShow, and every key pressed in the text box first goes through notes_.FormKeyDown.
 * unlockForEditing turns the box writable and paints its background magenta.
 */
#include "ui/NotesWindow.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Uses the primary screen's whole geometry: on a 1920 x 1080 screen the 802 x 499 dialog goes to
// (559, 290). Without a primary screen the dialog keeps its position.
void centre(QWidget* window) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        window->move((area.width() - window->width()) / 2, (area.height() - window->height()) / 2);
    }
}

// The platform's own fixed-pitch font: a family asked for by name falls back,
// on a desktop without it, to whatever the font configuration offers, which
// need not be fixed-pitch.
QFont fixedPitchFont() {
    return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

}  // namespace

NotesWindow::NotesWindow(QWidget* parent, ModalMessageBox* messages, Env* env)
    : QDialog(parent), memo_(new QPlainTextEdit(this)), notes_(this, messages, env) {
    setObjectName(QStringLiteral("frmNotes"));
    setWindowTitle(QStringLiteral("Note di revisione"));
    memo_->setObjectName(QStringLiteral("memNotes"));
    memo_->setFont(fixedPitchFont());
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(memo_);
    resize(kClientWidth, kClientHeight);
    // Runs after resize, because centring uses the window's final width and height.
    centre(this);
}

void NotesWindow::appendLine(const std::u16string& line) {
    memo_->appendPlainText(QString::fromStdU16String(line));
}

// Replaces the whole text: {"a", "b"} becomes "a\nb", and an empty vector leaves the box empty.
void NotesWindow::setLines(const std::vector<std::u16string>& lines) {
    QStringList texts;
    for (const std::u16string& line : lines) {
        texts.append(QString::fromStdU16String(line));
    }
    memo_->setPlainText(texts.join(QLatin1Char('\n')));
}

// Splits the text on '\n', so an empty box answers one empty string rather than none, while "a\nb"
// gives back {"a", "b"}.
std::vector<std::u16string> NotesWindow::lines() const {
    std::vector<std::u16string> result;
    for (const QString& line : memo_->toPlainText().split(QLatin1Char('\n'))) {
        result.push_back(line.toStdU16String());
    }
    return result;
}

// The magenta background tells the operator at a glance that the box now accepts typing.
void NotesWindow::unlockForEditing() {
    memo_->setReadOnly(false);
    QPalette palette = memo_->palette();
    palette.setColor(QPalette::Base, QColor(255, 0, 255));
    memo_->setPalette(palette);
}

void NotesWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when the dialog is restored
    // after being minimised, so FormShow runs only when the program shows the dialog.
    if (!event->spontaneous()) {
        notes_.FormShow();
    }
}

bool NotesWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == memo_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers held = key->modifiers();
        const TfrmNotes::KeyAction action = notes_.FormKeyDown(
            key->key(), held.testFlag(Qt::ControlModifier), held.testFlag(Qt::AltModifier));
        // A key is swallowed only when FormKeyDown chose an action; any other key still reaches
        // the text box.
        return action != TfrmNotes::KeyAction::kNone;
    }
    return QDialog::eventFilter(watched, event);
}
