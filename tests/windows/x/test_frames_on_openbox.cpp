// The program's windows on a real X server under openbox: each frame, as the
// window manager reports it, lies inside the available area, clear of the
// main window's frame, and a centred one is centred. QWIL_FRAMES=1 prints
// where each frame landed.
#include "XDesktop.h"

#include "../cases/ProgramWindows.h"
#include "documents/sales/TDokumentForm.h"
#include "documents/sales/TSaveAsForm.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowPlacement.h"

#include "support/NextModal.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

using ui::Placement;

// A window manager may round a centred frame by a pixel or two.
constexpr int kCentredWithin = 3;

void Print(const char* what, const QRect& frame)
{
    if (qEnvironmentVariableIsSet("QWIL_FRAMES"))
        std::printf("  %-20s %s\n", what, qPrintable(Text(frame)));
}

bool Activate(QWidget& window)
{
    window.activateWindow();
    return QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }, 3000);
}

class FramesOnOpenbox : public ProgramWindowsTest
{
protected:
    void SetUp() override
    {
        if (!HaveDesktop())
            GTEST_SKIP() << "NO X SERVER: " << Desktop().failure().toStdString()
                         << ". The window frames on a real window manager are NOT checked.";
        ProgramWindowsTest::SetUp();
        area = WmWorkArea();
        ShowMainOn(QGuiApplication::primaryScreen());
        mainFrame = SettledFrame(*main);
        Print("main window", mainFrame);
    }
    void TearDown() override
    {
        if (main)
            ProgramWindowsTest::TearDown();
    }

    // The checks every frame must pass.
    void ExpectInsideAndClear(const QRect& frame)
    {
        ASSERT_FALSE(frame.isNull()) << "the window manager reported no frame";
        EXPECT_TRUE(area.contains(frame)) << Text(frame).toStdString() << " on " << Text(area).toStdString();
        EXPECT_FALSE(frame.intersects(mainFrame))
            << Text(frame).toStdString() << " over the main window at " << Text(mainFrame).toStdString();
    }
    static void ExpectCentredOn(const QRect& frame, const QRect& on)
    {
        EXPECT_LE(std::abs(frame.center().x() - on.center().x()), kCentredWithin)
            << Text(frame).toStdString() << " centred on " << Text(on).toStdString();
        EXPECT_LE(std::abs(frame.center().y() - on.center().y()), kCentredWithin)
            << Text(frame).toStdString() << " centred on " << Text(on).toStdString();
    }

    QRect area;
    QRect mainFrame;
};

TEST_F(FramesOnOpenbox, TheMainWindowIsAtTheTopLeftOfTheScreen)
{
    EXPECT_TRUE(mainFrame.topLeft() == area.topLeft())
        << Text(mainFrame).toStdString() << " on " << Text(area).toStdString();
    EXPECT_TRUE(area.contains(mainFrame)) << Text(mainFrame).toStdString();
}

TEST_F(FramesOnOpenbox, EveryWindowIsInsideTheScreenClearOfTheMainWindowAndCentredWhereItShouldBe)
{
    for (const ProgramWindow& c : Windows()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> window = c.make(main.get());
        window->show();
        const QRect frame = SettledFrame(*window);
        Print(c.name, frame);
        if (c.placement == Placement::BesideMain) {
            ExpectInsideAndClear(frame);
        } else {
            EXPECT_TRUE(area.contains(frame)) << Text(frame).toStdString();
            ExpectCentredOn(frame, area);
        }
        window->hide();
    }
}

// A dialog whose title is longer than the screen is wide stays on the screen,
// frame and all.
TEST_F(FramesOnOpenbox, ADialogWithATitleWiderThanTheScreenStaysOnIt)
{
    QDialog dialog(main.get());
    dialog.setWindowTitle(QStringLiteral("Zestawienie sprzedaży ").repeated(12));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Tak"), &dialog));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    dialog.show();
    const QRect frame = SettledFrame(dialog);
    Print("long title", frame);
    ExpectInsideAndClear(frame);
}

// Message boxes and dialogs of the main window open centred on the screen,
// never over its menu and buttons; the closing reminder is one.
TEST_F(FramesOnOpenbox, TheClosingReminderIsCentredOnTheScreenClearOfTheMainWindow)
{
    ::Setup->NoBackupRem = false;
    QRect frame;
    QString text;
    WhenModal<QMessageBox>([&](QMessageBox* box) {
        frame = SettledFrame(*box);
        text = box->text();
        box->findChild<QPushButton*>(QStringLiteral("btnAnuluj"))->click();
    });
    EXPECT_FALSE(main->close());
    ::Setup->NoBackupRem = true;
    Print("closing reminder", frame);
    EXPECT_TRUE(text.startsWith(QString::fromUtf8("Ostatnia kopia zapasowa"))) << text.toStdString();
    ExpectInsideAndClear(frame);
    ExpectCentredOn(frame, area);

    // A box the main window asks without naming itself is placed the same way.
    WhenModal<QMessageBox>([&](QMessageBox* box) {
        frame = SettledFrame(*box);
        box->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    });
    ASSERT_TRUE(Activate(*main));
    ui::MessageBox::information(QStringLiteral("Dokument zapisano."));
    Print("message box", frame);
    ExpectInsideAndClear(frame);
}

// The save confirmation belongs to the main window but is asked by the
// document editor: it opens over the editor.
TEST_F(FramesOnOpenbox, TheSaveConfirmationOpensOverTheEditorThatAsks)
{
    TDokumentForm editor(main.get());
    editor.show();
    const QRect editorFrame = SettledFrame(editor);
    ASSERT_TRUE(Activate(editor));
    TSaveAsForm confirmation(main.get());
    QRect frame;
    WhenModal<TSaveAsForm>([&](TSaveAsForm* d) {
        frame = SettledFrame(*d);
        d->btnAnuluj->click();
    });
    int series = -1;
    EXPECT_EQ(confirmation.Execute(true, false, true, false, false, series), -1);
    Print("editor", editorFrame);
    Print("save confirmation", frame);
    ExpectInsideAndClear(frame);
    ExpectCentredOn(frame, editorFrame);
}

} // namespace
