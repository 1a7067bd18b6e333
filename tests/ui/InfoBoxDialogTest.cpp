// The information box on the screen: its look, its texts from the main
// window, the notes window it opens and closing it.
#include "ui/InfoBoxDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include "core/ProductVersion.h"
#include "support/RecordingMessageBox.h"
#include "ui/UiTestSupport.h"

namespace {

// Each test gets a new fixture, so every test starts from a fresh dialog with no parent. messages
// is declared before box, so it already exists when box is built with its address.
class InfoBoxTest : public testing::Test {
protected:
    RecordingMessageBox messages;
    InfoBoxDialog box{nullptr, &messages};

    // Returns "<missing>" for an absent label, so a wrong name shows up as a readable mismatch in
    // the comparison rather than as a null dereference.
    QString labelText(const char* name) {
        auto* label = box.findChild<QLabel*>(QLatin1String(name));
        return label == nullptr ? QStringLiteral("<missing>") : label->text();
    }
    // Can return nullptr; the first test asserts both buttons exist before it reads their texts.
    QToolButton* button(const char* name) {
        return box.findChild<QToolButton*>(QLatin1String(name));
    }
};

}  // namespace

TEST_F(InfoBoxTest, IsASmallBorderlessBoxWithTheRevisionAndItsTwoButtons) {
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Info"));
    EXPECT_EQ(box.size(), QSize(301, 278));
    EXPECT_TRUE(box.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(labelText("lblRevision"), QStringLiteral("Revisione 3.0.10"));
    EXPECT_EQ(labelText("lblVersion"),
              QStringLiteral("ExportOrvax ") + QLatin1String(ProductVersion::text()));
    // Without a Set call, the program and description labels keep these placeholder texts; the
    // next test shows them replaced.
    EXPECT_EQ(labelText("lblProgram"), QStringLiteral("Caption"));
    EXPECT_EQ(labelText("lblDescription"), QStringLiteral("Description"));
    ASSERT_NE(button("spbNote"), nullptr);
    ASSERT_NE(button("spbClose"), nullptr);
    EXPECT_EQ(button("spbNote")->text(), QStringLiteral("Note"));
    EXPECT_EQ(button("spbNote")->toolTip(), QStringLiteral("Chiudi"));
    EXPECT_EQ(button("spbClose")->text(), QStringLiteral("Chiudi"));
    EXPECT_EQ(button("spbClose")->toolTip(), QStringLiteral("Chiudi"));
}

TEST_F(InfoBoxTest, MainWindowTextsAreShown) {
    // The two Set calls replace the placeholders with the main window's texts; the test checks the
    // resulting label texts.
    box.behaviour().SetDescription(TdlgInfoBox::kMainWindowDescription);
    box.behaviour().SetProgram(TdlgInfoBox::kMainWindowProgram);
    EXPECT_EQ(labelText("lblDescription"), QStringLiteral("Output nelle estrazioni di caveau"));
    EXPECT_EQ(labelText("lblProgram"), QStringLiteral("Vantrell"));
}

TEST_F(InfoBoxTest, NotesOpenWithoutAFolderAndSaySo) {
    box.behaviour().SetProgram(TdlgInfoBox::kMainWindowProgram);
    QString shown;
    // The callback receives the notes window while it is up modally; closing it there is what lets
    // the click below return.
    onNextModal([&shown](QWidget* notes) {
        shown = notes->findChild<QPlainTextEdit*>(QStringLiteral("memNotes"))->toPlainText();
        notes->close();
    });
    button("spbNote")->click();
    // With no data folder passed to the dialog, the notes show this sentence instead of file
    // contents.
    EXPECT_EQ(shown, QStringLiteral("Nome cartella dati non comunicato alla classe"));
}

TEST_F(InfoBoxTest, CloseEndsTheBoxWithOk) {
    // exec() runs its own loop, so the close button can only be clicked from the modal callback;
    // clicking it ends exec() with Accepted.
    onNextModal([this](QWidget*) { button("spbClose")->click(); });
    EXPECT_EQ(box.exec(), QDialog::Accepted);
}

// showForMainWindow builds and shows its own box, so the labels must be read inside the callback,
// before spbClose ends it.
TEST_F(InfoBoxTest, MainWindowButtonShowsTheBoxModallyWithItsTexts) {
    QString program;
    QString description;
    onNextModal([&](QWidget* shown) {
        program = shown->findChild<QLabel*>(QStringLiteral("lblProgram"))->text();
        description = shown->findChild<QLabel*>(QStringLiteral("lblDescription"))->text();
        shown->findChild<QToolButton*>(QStringLiteral("spbClose"))->click();
    });
    InfoBoxDialog::showForMainWindow(nullptr, &messages);
    EXPECT_EQ(program, QStringLiteral("Vantrell"));
    EXPECT_EQ(description, QStringLiteral("Output nelle estrazioni di caveau"));
}

TEST_F(InfoBoxTest, ScreenshotGoesToTheBuildTree) {
    box.behaviour().SetDescription(TdlgInfoBox::kMainWindowDescription);
    box.behaviour().SetProgram(TdlgInfoBox::kMainWindowProgram);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    // saveScreenshot returns the file path; a null pixmap means no readable image was written
    // there.
    EXPECT_FALSE(QPixmap(saveScreenshot(&box, QStringLiteral("info-box"))).isNull());
}
