/*
 * Builds the frameless information box out of child widgets at fixed positions and implements
 * InfoBoxView for the TdlgInfoBox behaviour held in box_. A click on the web link or on either
 * button is handed to box_, and box_ acts through the view methods at the end of this file:
 * setting texts, opening NotesWindow, closing, or opening the address. program_ and description_
 * are created by createPicture and createLabels in the constructor, and the text setters depend on
 * them.
 */
#include "ui/InfoBoxDialog.h"

#include <QDesktopServices>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QToolButton>
#include <QUrl>

#include "ui/NotesWindow.h"

namespace {

// The picture height also places lblProgram, whose top sits 40 above the picture's bottom edge, at
// 60.
constexpr int kPictureHeight = 100;
constexpr int kMargin = 8;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;

// The size is passed explicitly, so the view does not need a terminating null.
QString toQString(std::u16string_view text) {
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

// Each label is a child of box and is destroyed along with the dialog.
QLabel* placeLabel(QWidget* box, const char* name, const QString& text, const QRect& where) {
    auto* label = new QLabel(text, box);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(where);
    return label;
}

// Every button sits on the bottom row, with its top at 278 - 26 - 8 = 244; only the left edge
// changes.
QToolButton* placeButton(QWidget* box, const char* name, const QString& caption, int left) {
    auto* button = new QToolButton(box);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setToolTip(QStringLiteral("Chiudi"));
    button->setGeometry(left, InfoBoxDialog::kHeight - kButtonHeight - kMargin, kButtonWidth,
                        kButtonHeight);
    return button;
}

// A diagonal gradient runs from dark blue at the top left to a lighter blue at the bottom right,
// filling the whole banner.
QPixmap bannerPicture() {
    QPixmap picture(InfoBoxDialog::kWidth, kPictureHeight);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, InfoBoxDialog::kWidth, kPictureHeight);
    gradient.setColorAt(0, QColor(0, 32, 96));
    gradient.setColorAt(1, QColor(0, 96, 160));
    painter.fillRect(picture.rect(), gradient);
    return picture;
}

}  // namespace

// Child widgets created later are drawn above earlier ones, so the border frame, which covers the
// whole rectangle, stays beneath the picture and the labels. The box is centred on the full screen
// geometry: on 1920 x 1080 it goes to (809, 401). When there is no primary screen it is not moved.
InfoBoxDialog::InfoBoxDialog(QWidget* parent, ModalMessageBox* messages, Env* env)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      messages_(messages),
      env_(env),
      box_(this) {
    setObjectName(QStringLiteral("dlgInfoBox"));
    setWindowTitle(toQString(TdlgInfoBox::kCaption));
    setFixedSize(kWidth, kHeight);
    auto* border = new QFrame(this);
    border->setFrameStyle(QFrame::Box | QFrame::Plain);
    border->setGeometry(rect());
    createPicture();
    createLabels();
    createButtons();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move((area.width() - kWidth) / 2, (area.height() - kHeight) / 2);
    }
}

// The box lives on the stack, so it is destroyed once exec returns. Both texts pass through the
// behaviour before the box is shown.
void InfoBoxDialog::showForMainWindow(QWidget* parent, ModalMessageBox* messages, Env* env) {
    InfoBoxDialog box(parent, messages, env);
    box.behaviour().SetDescription(TdlgInfoBox::kMainWindowDescription);
    box.behaviour().SetProgram(TdlgInfoBox::kMainWindowProgram);
    box.exec();
}

void InfoBoxDialog::createPicture() {
    QLabel* picture = placeLabel(this, "imgPicture", QString(), {0, 0, kWidth, kPictureHeight});
    picture->setPixmap(bannerPicture());
    picture->setScaledContents(true);

    // Created after the picture, this label is drawn over the picture's lower part. It reads
    // "Caption" until setProgramText replaces that text.
    program_ = placeLabel(this, "lblProgram", QStringLiteral("Caption"),
                          {kMargin, kPictureHeight - 40, kWidth - 2 * kMargin, 38});
    QFont large = program_->font();
    large.setPointSize(20);
    large.setItalic(true);
    large.setBold(true);
    program_->setFont(large);
    QPalette yellow = program_->palette();
    yellow.setColor(QPalette::WindowText, Qt::yellow);
    program_->setPalette(yellow);
}

void InfoBoxDialog::createLabels() {
    const int width = kWidth - 2 * kMargin;
    placeLabel(this, "lblMaker", toQString(TdlgInfoBox::kMaker), {kMargin, 106, 120, 18});
    const QString address = toQString(TdlgInfoBox::kWebAddress);
    QLabel* web =
        placeLabel(this, "lblWebAddress", QStringLiteral("<a href=\"%1\">%1</a>").arg(address),
                   {kMargin + 100, 106, width - 100, 18});
    web->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // QLabel does not open links on its own by default; the link text is ignored here, and box_
    // decides whether openAddress is called.
    connect(web, &QLabel::linkActivated, this, [this] { box_.webAddressClick(); });

    description_ = placeLabel(this, "lblDescription", QStringLiteral("Description"),
                              {kMargin, 134, width, 20});
    QFont bold = description_->font();
    bold.setBold(true);
    description_->setFont(bold);
    description_->setAlignment(Qt::AlignCenter);

    placeLabel(this, "lblAuthor", QStringLiteral("Autore: ") + toQString(TdlgInfoBox::kMaker),
               {kMargin, 164, width, 18});
    placeLabel(this, "lblTools", QStringLiteral("Realizzato in C++ con Qt 6"),
               {kMargin, 184, width, 18});
    // The box's revision on the left of its line, the product's version on the right.
    placeLabel(this, "lblRevision", toQString(TdlgInfoBox::kRevision),
               {kMargin, 210, width / 2, 18});
    // Of the 285-pixel line, the revision takes the left 142 pixels and the version the remaining
    // 143, starting at x 150.
    QLabel* version = placeLabel(this, "lblVersion", toQString(TdlgInfoBox::versionText()),
                                 {kMargin + width / 2, 210, width - width / 2, 18});
    version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void InfoBoxDialog::createButtons() {
    QToolButton* notes = placeButton(this, "spbNote", QStringLiteral("Note"), kMargin);
    QToolButton* close =
        placeButton(this, "spbClose", QStringLiteral("Chiudi"), kWidth - kMargin - kButtonWidth);
    connect(notes, &QToolButton::clicked, this, [this] { box_.SpbNotesClick(); });
    connect(close, &QToolButton::clicked, this, [this] { box_.spbCloseClick(); });
}

void InfoBoxDialog::setDescriptionText(const std::u16string& text) {
    description_->setText(QString::fromStdU16String(text));
}

void InfoBoxDialog::setProgramText(const std::u16string& text) {
    program_->setText(QString::fromStdU16String(text));
}

std::u16string InfoBoxDialog::programText() const {
    return program_->text().toStdU16String();
}

// The notes window is modal and lives on the stack. The data folder is passed on only when the
// request carries one; otherwise NotesWindow keeps its own.
void InfoBoxDialog::showNotesWindow(const NotesRequest& request) {
    NotesWindow notes(this, messages_, env_);
    if (request.dataFolder) {
        notes.behaviour().SetDataFolder(*request.dataFolder);
    }
    notes.behaviour().SetProgramName(request.programName);
    notes.exec();
}

// Ends exec with the Accepted result.
void InfoBoxDialog::closeWithOk() {
    accept();
}

void InfoBoxDialog::openAddress(const std::u16string& address) {
    QDesktopServices::openUrl(QUrl(QString::fromStdU16String(address)));
}
