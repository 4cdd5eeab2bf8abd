// The program's windows on a real X server under openbox: each frame, as the
// window manager reports it, lies inside the available area, clear of the
// main window's frame, and a centred one is centred; the same again with
// other work keeping the machine busy. The keyboard goes back to the window
// that asked, and the program ends as a user closes it, with real message
// boxes. QWIL_FRAMES=1 prints where each frame landed.
#include "XDesktop.h"

#include "../cases/ProgramWindows.h"
#include "core/controls/TEditAlign.h"
#include "core/controls/THistoryComboBox.h"
#include "core/controls/TNumEditAlign.h"
#include "core/settings/TConfigForm.h"
#include "core/startup/TPrinterSetupDialog.h"
#include "documents/customers/TFirmyForm.h"
#include "documents/sales/TDokumentForm.h"
#include "documents/sales/TSaveAsForm.h"
#include "documents/sales/TSpecEditForm.h"
#include "platform/db/Query.h"
#include "platform/report/PrintService.h"
#include "platform/ui/CloseQuestion.h"
#include "platform/ui/Help.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowPlacement.h"

#include "support/NextModal.h"
#include "support/HelpPage.h"
#include "support/PrinterStandIn.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

namespace {

using ui::Placement;

// A window manager may round a centred frame by a pixel or two.
constexpr int kCentredWithin = 3;

void Print(const char* what, const QRect& frame)
{
    if (qEnvironmentVariableIsSet("QWIL_FRAMES"))
        std::printf("  %-20s %s\n", what, qPrintable(Text(frame)));
}

// QWIL_SHOTS=<folder> keeps a picture of the whole screen at this point.
void Shot(const char* name)
{
    const QString folder = qEnvironmentVariable("QWIL_SHOTS");
    if (folder.isEmpty())
        return;
    const QString size = QStringLiteral("%1x%2").arg(WmWorkArea().right() + 1).arg(WmWorkArea().bottom() + 1);
    QDir().mkpath(folder);
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(QString::fromLatin1(name), size)));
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

// The placement cases run twice: on a quiet machine, and with other work
// keeping it busy, as where the window manager frames a window late: where a
// window lands must not hang on how fast its frame comes.
enum class Machine { Quiet, Busy };
constexpr int kBusyProcesses = 3;

void PrintTo(Machine m, std::ostream* os) { *os << (m == Machine::Busy ? "Busy" : "Quiet"); }

std::string MachineName(const ::testing::TestParamInfo<Machine>& info)
{
    return info.param == Machine::Busy ? "Busy" : "Quiet";
}

template <class Base>
class OnAMachine : public Base, public ::testing::WithParamInterface<Machine>
{
protected:
    void SetUp() override
    {
        if (this->GetParam() == Machine::Busy && HaveDesktop())
            busy = std::make_unique<BusyMachine>(kBusyProcesses);
        Base::SetUp();
    }
    void TearDown() override
    {
        Base::TearDown();
        if (busy) {
            EXPECT_EQ(busy->running(), kBusyProcesses) << "the machine was not kept busy throughout";
            busy.reset();
        }
    }
    std::unique_ptr<BusyMachine> busy;
};

using Placed = OnAMachine<FramesOnOpenbox>;
INSTANTIATE_TEST_SUITE_P(Machines, Placed, ::testing::Values(Machine::Quiet, Machine::Busy), MachineName);

TEST_F(FramesOnOpenbox, TheMainWindowIsAtTheTopLeftOfTheScreen)
{
    EXPECT_TRUE(mainFrame.topLeft() == area.topLeft())
        << Text(mainFrame).toStdString() << " on " << Text(area).toStdString();
    EXPECT_TRUE(area.contains(mainFrame)) << Text(mainFrame).toStdString();
}

TEST_P(Placed, EveryWindowIsInsideTheScreenClearOfTheMainWindowAndCentredWhereItShouldBe)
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

// The kept windows open beside the main window at each show, wherever the
// user moved the main window meanwhile: to the bottom of the screen, and
// back up again. One the user moved opens where the user put it.
TEST_F(FramesOnOpenbox, AKeptWindowReopensBesideTheMainWindowWhereverItWent)
{
    const std::set<std::string> kept = {"document editor", "document list", "customers", "goods",
                                        "currencies",      "transfer",      "transfer list", "cash desk"};
    const QRect top = mainFrame;
    const auto moveMain = [&](bool toBottom) {
        main->move(main->pos() + QPoint(0, toBottom ? area.bottom() - mainFrame.bottom() : top.top() - mainFrame.top()));
        mainFrame = SettledFrame(*main);
        Print(toBottom ? "main window down" : "main window up", mainFrame);
    };
    for (const ProgramWindow& c : Windows()) {
        if (!kept.count(c.name))
            continue;
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> window = c.make(main.get());
        window->show();
        Print(c.name, SettledFrame(*window));
        for (const bool toBottom : {true, false}) {
            SCOPED_TRACE(toBottom ? "the main window moved to the bottom" : "the main window moved back up");
            window->hide();
            moveMain(toBottom);
            window->show();
            const QRect frame = SettledFrame(*window);
            Print(c.name, frame);
            if (toBottom && c.name == std::string("document editor"))
                Shot("editor-reopened-main-at-bottom");
            ExpectInsideAndClear(frame);
        }
        // As the user drags it, toward the middle of the screen.
        const QPoint towards = area.center() - SettledFrame(*window).center();
        window->move(window->pos() + QPoint(towards.x() < 0 ? -16 : 16, towards.y() < 0 ? -12 : 12));
        const QRect moved = SettledFrame(*window);
        window->hide();
        moveMain(true);
        window->show();
        EXPECT_EQ(SettledFrame(*window), moved) << "not where the user put it";
        window->hide();
        moveMain(false);
    }
}

// A dialog whose title is longer than the screen is wide stays on the screen,
// frame and all.
TEST_P(Placed, ADialogWithATitleWiderThanTheScreenStaysOnIt)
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
TEST_P(Placed, TheClosingReminderIsCentredOnTheScreenClearOfTheMainWindow)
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
TEST_P(Placed, TheSaveConfirmationOpensOverTheEditorThatAsks)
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


// The document editor beside the main window, smaller than the screen so
// that it can be moved and keep whole on it.
class OverTheEditor : public FramesOnOpenbox
{
protected:
    void SetUp() override
    {
        FramesOnOpenbox::SetUp();
        if (!main)
            return;
        editor = std::make_unique<TDokumentForm>(main.get());
        editor->show();
        SettledFrame(*editor);
        editor->resize(std::min(editor->width(), area.width() - 200), editor->height());
        editorFrame = SettledFrame(*editor);
        ASSERT_TRUE(Activate(*editor));
    }
    void TearDown() override
    {
        editor.reset();
        FramesOnOpenbox::TearDown();
    }

    QRect MoveEditorBy(QPoint by)
    {
        editor->move(editor->pos() + by);
        editorFrame = SettledFrame(*editor);
        return editorFrame;
    }

    std::unique_ptr<TDokumentForm> editor;
    QRect editorFrame;
};

using PlacedOverTheEditor = OnAMachine<OverTheEditor>;
INSTANTIATE_TEST_SUITE_P(Machines, PlacedOverTheEditor, ::testing::Values(Machine::Quiet, Machine::Busy),
                         MachineName);

// Long texts wrap as the box shows: it is centred with the size it is shown at.
TEST_P(PlacedOverTheEditor, ALongMessageOpensCentredOverTheEditorThatAsks)
{
    report::QueueState paused;
    paused.kind = report::QueueState::Stopped;
    report::QueueState pausedRefusing = paused;
    pausedRefusing.accepting = false;
    const QString texts[] = {
        report::heldJobNotice(QStringLiteral("Biuro/dwustronnie"), paused),
        report::refusingQueueText(QStringLiteral("Biuro/dwustronnie"), pausedRefusing),
        QStringLiteral("Drukarka „Biuro”, wybrana w ustawieniach programu, nie jest już zainstalowana.\rWybierz "
                       "drukarkę w menu „Plik” → „Ustawienia drukarki...”."),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        QRect frame;
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            frame = SettledFrame(*box);
            box->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        });
        ui::MessageBox::warning(text, ui::MessageBox::Button::Ok, QString(), editor.get());
        if (&text == &texts[1]) {
            // Once more for a picture of it.
            WhenModal<QMessageBox>([&](QMessageBox* box) {
                SettledFrame(*box);
                Shot("long-message");
                box->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
            });
            ui::MessageBox::warning(text, ui::MessageBox::Button::Ok, QString(), editor.get());
        }
        Print("long message", frame);
        ExpectInsideAndClear(frame);
        ExpectCentredOn(frame, editorFrame);
    }
}

// A dialog kept from one use to the next, opened over the editor that asks.
struct KeptDialog
{
    const char* name;
    // Opens it over the editor and returns once it has closed; `whileOpen`
    // runs on it before it is closed.
    std::function<void(TDokumentForm&, const std::function<void(QDialog&)>& whileOpen)> open;
};

const KeptDialog kKeptDialogs[] = {
    {"line editor",
     [](TDokumentForm& editor, const std::function<void(QDialog&)>& whileOpen) {
         WhenModal<TSpecEditForm>([whileOpen](TSpecEditForm* d) {
             whileOpen(*d);
             d->CancelBtn->click();
         });
         editor.AddSpecSB->click();
     }},
    {"Zapisać jako",
     [](TDokumentForm& editor, const std::function<void(QDialog&)>& whileOpen) {
         TSaveAsForm* d = TSaveAsForm::Dialog();
         if (!d)
             d = new TSaveAsForm(&editor);
         WhenModal<TSaveAsForm>([whileOpen](TSaveAsForm* d) {
             whileOpen(*d);
             d->btnAnuluj->click();
         });
         int series = -1;
         d->Execute(true, false, true, false, false, series);
     }},
};

// Each opening finds it over the editor, wherever the editor went; once the
// user has moved it, it opens where the user put it.
TEST_P(PlacedOverTheEditor, AKeptDialogOpensOverTheEditorEachTimeUntilTheUserMovesIt)
{
    for (const KeptDialog& kept : kKeptDialogs) {
        SCOPED_TRACE(kept.name);
        ASSERT_TRUE(Activate(*editor));
        QRect first, second, moved, third;
        kept.open(*editor, [&](QDialog& d) { first = SettledFrame(d); });
        Print(kept.name, first);
        ExpectCentredOn(first, editorFrame);

        MoveEditorBy({140, 0});
        Print("editor moved", editorFrame);
        ASSERT_TRUE(Activate(*editor));
        kept.open(*editor, [&](QDialog& d) {
            second = SettledFrame(d);
            d.move(d.pos() + QPoint(-60, 40));   // as the user drags it
            moved = SettledFrame(d);
        });
        Print(kept.name, second);
        ExpectInsideAndClear(second);
        ExpectCentredOn(second, editorFrame);

        MoveEditorBy({-140, 0});
        ASSERT_TRUE(Activate(*editor));
        kept.open(*editor, [&](QDialog& d) { third = SettledFrame(d); });
        Print("moved by the user", third);
        EXPECT_EQ(third, moved) << Text(third).toStdString() << " where the user put it";
    }
}

// After each of these the window that asked has the activation again, as the
// window manager reports it, and keeps it: the keyboard works on in it.
struct AskedCase
{
    const char* name;
    std::function<void(TDokumentForm&)> ask;
};

const AskedCase kAsked[] = {
    {"customer chosen",
     [](TDokumentForm& editor) {
         WhenModal<TFirmyForm>([](TFirmyForm* w) { w->btnUzyj->click(); });
         editor.FirmySB->click();
     }},
    {"customer file left with Escape",
     [](TDokumentForm& editor) {
         WhenModal<TFirmyForm>([](TFirmyForm* w) { QTest::keyClick(w, Qt::Key_Escape); });
         editor.FirmySB->click();
     }},
    {"Zapisać jako saved",
     [](TDokumentForm&) {
         WhenModal<TSaveAsForm>([](TSaveAsForm* d) {
             d->RadioButton1->click();
             d->btnZapisz->click();
         });
         int series = -1;
         EXPECT_EQ(TSaveAsForm::Dialog()->Execute(false, false, true, false, false, series), 0);
     }},
    {"Zapisać jako cancelled",
     [](TDokumentForm&) {
         WhenModal<TSaveAsForm>([](TSaveAsForm* d) { d->btnAnuluj->click(); });
         int series = -1;
         EXPECT_EQ(TSaveAsForm::Dialog()->Execute(true, false, true, false, false, series), -1);
     }},
    {"line editor",
     [](TDokumentForm& editor) {
         WhenModal<TSpecEditForm>([](TSpecEditForm* d) { d->CancelBtn->click(); });
         editor.AddSpecSB->click();
     }},
};

TEST_F(OverTheEditor, TheWindowThatAskedHasTheKeyboardBackWhateverTheAnswer)
{
    db::Query insert;
    insert.setSql(QString::fromUtf8("insert into FIRMY (Symbol, Adr_nazwa, Aktywny, Odbiorca, Dostawca) "
                                    "values ('ABC', 'ABC Sp. z o.o.', 'T', 'T', 'F')"));
    insert.exec();
    // Both belong to the main window, as the program makes them.
    TFirmyForm customers(main.get());
    TSaveAsForm saveAs(main.get());
    const auto editorId = uint32_t(editor->winId());
    for (const AskedCase& c : kAsked) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Activate(*editor));
        ASSERT_TRUE(QTest::qWaitFor([&] { return WmActiveWindow() == editorId; }, 3000));
        c.ask(*editor);
        const bool back = QTest::qWaitFor([&] { return WmActiveWindow() == editorId; }, 3000);
        EXPECT_TRUE(back) << "active: " << WmActiveWindow() << ", main window " << main->winId() << ", editor "
                          << editorId;
        // Nothing takes it away afterwards.
        QTest::qWait(300);
        EXPECT_EQ(WmActiveWindow(), editorId);
        EXPECT_EQ(QApplication::activeWindow(), editor.get());
        EXPECT_NE(QApplication::focusWidget(), nullptr);
        if (QApplication::focusWidget()) {
            EXPECT_EQ(QApplication::focusWidget()->window(), editor.get());
        }
    }
}

// Each Ctrl+A opens the kept line editor with the keyboard in "Indeks",
// wherever the last line was left: the next goods index is typed there.
TEST_F(OverTheEditor, EveryNewLineIsTypedFromItsIndex)
{
    QStringList focused;
    QString typed;
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(Activate(*editor));
        WhenModal<TSpecEditForm>([&](TSpecEditForm* d) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == d; }, 5000))
                << "the line editor never became active";
            QWidget* f = QApplication::focusWidget();
            focused << (f ? f->objectName() : QStringLiteral("none"));
            if (f)
                QTest::keyClicks(f, QStringLiteral("T-100"));
            typed = d->Indeks->text();
            // Left in the price, as after typing a line.
            d->Cena->setFocus();
            QTest::keyClicks(d->Cena, QStringLiteral("12"));
            d->CancelBtn->click();
        });
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : editor.get(), Qt::Key_A,
                        Qt::ControlModifier);
        EXPECT_EQ(typed, QStringLiteral("T-100")) << "round " << round;
    }
    EXPECT_EQ(focused, (QStringList{"Indeks", "Indeks"}));
}

// F1 in the line editor over the editor: the help opens beside the main
// window and leaves the line editor's fields in sight, also on a small screen
// where no side beside it holds half the help.
TEST_P(PlacedOverTheEditor, HelpFromTheLineEditorLeavesItsFieldsInSight)
{
    ASSERT_FALSE(ui::Help::helpFile().isEmpty()) << "the help collection was not built";
    QRect dialogFrame, helpFrame;
    std::vector<std::pair<QString, QRect>> fields;
    WhenModal<TSpecEditForm>([&](TSpecEditForm* d) {
        dialogFrame = SettledFrame(*d);
        for (QWidget* f : std::initializer_list<QWidget*>{d->Indeks, d->SWW, d->Symbol, d->Nazwa, d->Cena, d->rabat,
                                                          d->Ilosc, d->jm, d->VATst, d->OKBtn, d->CancelBtn})
            fields.emplace_back(f->objectName(), QRect(f->mapToGlobal(QPoint(0, 0)), f->size()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == d; }, 5000))
            << "the line editor never became active";
        QTest::keyClick(d->Indeks, Qt::Key_F1);
        if (QTest::qWaitFor([] { return ui::Help::window() && ui::Help::window()->isVisible(); }, 10000))
            helpFrame = SettledFrame(*ui::Help::window());
        Shot("help-over-line-editor");
        ui::Help::quit();
        d->CancelBtn->click();
    });
    editor->AddSpecSB->click();
    Print("line editor", dialogFrame);
    Print("help", helpFrame);
    ExpectInsideAndClear(helpFrame);
    EXPECT_FALSE(helpFrame.contains(dialogFrame)) << "the help covers the line editor whole";
    for (const auto& [name, field] : fields) {
        EXPECT_FALSE(helpFrame.intersects(field))
            << name.toStdString() << " at " << Text(field).toStdString() << " under the help at "
            << Text(helpFrame).toStdString();
    }
}

// The printer set-up switched to a paused queue shows its state whole; F1
// there opens the help beside the main window and clear of the dialog.
TEST_P(Placed, HelpFromThePrinterSetUpLeavesItInSight)
{
    ui::Help::installF1Handler();
    ASSERT_FALSE(ui::Help::helpFile().isEmpty()) << "the help collection was not built";
    StandInPrintService service{QString()};
    service.queues = {"Biuro", "Kadry"};
    service.stopped = {"Kadry"};
    TPrinterSetupDialog dialog(service, QStringLiteral("Biuro"), main.get());
    QRect dialogFrame, helpFrame;
    int stateShown = 0, stateNeeds = 0;
    WhenModal<TPrinterSetupDialog>([&](TPrinterSetupDialog* d) {
        SettledFrame(*d);
        d->cboDrukarka->setCurrentText(QStringLiteral("Kadry"));
        dialogFrame = SettledFrame(*d);
        stateShown = d->lblStan->height();
        stateNeeds = d->lblStan->heightForWidth(d->lblStan->width());
        QTest::keyClick(d->cboDrukarka, Qt::Key_F1);
        if (QTest::qWaitFor([] { return ui::Help::window() && ui::Help::window()->isVisible(); }, 5000))
            helpFrame = SettledFrame(*ui::Help::window());
        Shot("help-over-printer-set-up");
        ui::Help::quit();
        d->CancelBtn->click();
    });
    dialog.exec();
    Print("printer set-up", dialogFrame);
    Print("help", helpFrame);
    EXPECT_GE(stateShown, stateNeeds) << "the paused state is cut";
    ExpectInsideAndClear(dialogFrame);
    ExpectInsideAndClear(helpFrame);
    EXPECT_FALSE(helpFrame.intersects(dialogFrame))
        << Text(helpFrame).toStdString() << " over the dialog at " << Text(dialogFrame).toStdString();
}

// ---- the help beside every window that asks for it ----

// Where the main window stands: where the program puts it, or where the user
// moved it, at the bottom of the screen.
enum class MainAt { TopLeft, Bottom };

std::string MainAtName(const ::testing::TestParamInfo<MainAt>& info)
{
    return info.param == MainAt::Bottom ? "MainWindowAtTheBottom" : "MainWindowAtTheTopLeft";
}

void PrintTo(MainAt m, std::ostream* os) { *os << (m == MainAt::Bottom ? "bottom" : "top left"); }

// The buttons of a window as they stand on the screen.
std::vector<std::pair<QString, QRect>> ButtonsOf(const QWidget& window)
{
    std::vector<std::pair<QString, QRect>> buttons;
    for (const QPushButton* b : window.findChildren<QPushButton*>())
        if (b->window() == &window && b->isVisible())
            buttons.emplace_back(b->text().remove(QLatin1Char('&')), QRect(b->mapToGlobal(QPoint(0, 0)), b->size()));
    return buttons;
}

class HelpBesideTheAsker : public FramesOnOpenbox, public ::testing::WithParamInterface<MainAt>
{
protected:
    void SetUp() override
    {
        FramesOnOpenbox::SetUp();
        if (!main)
            return;
        ui::Help::installF1Handler();
        ASSERT_FALSE(ui::Help::helpFile().isEmpty()) << "the help collection was not built";
        if (GetParam() == MainAt::Bottom) {
            main->move(main->pos() + QPoint(0, area.bottom() - mainFrame.bottom()));
            mainFrame = SettledFrame(*main);
            Print("main window moved", mainFrame);
            EXPECT_LE(std::abs(mainFrame.bottom() - area.bottom()), 2) << Text(mainFrame).toStdString();
        }
    }
    void TearDown() override
    {
        CloseHelp();
        FramesOnOpenbox::TearDown();
    }

    static void CloseHelp()
    {
        ui::Help::quit();
        EXPECT_TRUE(QTest::qWaitFor([] { return !ui::Help::window(); }, 3000));
    }

    // F1 pressed in the widget: the help's frame once it has settled.
    static QRect HelpFrom(QWidget* in)
    {
        QTest::keyClick(in, Qt::Key_F1);
        if (!QTest::qWaitFor(
                [] {
                    const ui::HelpWindow* w = ui::Help::window();
                    return w && w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed();
                },
                10000))
            return {};
        return SettledFrame(*ui::Help::window());
    }

    // What the help asked by this window must be: on the screen clear of the
    // main window, never over the window whole, over none of these buttons,
    // and its page read in whole words on lines of several words.
    void ExpectBeside(const char* what, const QRect& help, const QRect& asker,
                      const std::vector<std::pair<QString, QRect>>& buttons)
    {
        SCOPED_TRACE(what);
        Print(what, asker);
        Print("help", help);
        ExpectInsideAndClear(help);
        EXPECT_FALSE(help.contains(asker))
            << "the help at " << Text(help).toStdString() << " covers the window at " << Text(asker).toStdString();
        for (const auto& [name, at] : buttons) {
            EXPECT_FALSE(help.intersects(at)) << "\"" << name.toStdString() << "\" at " << Text(at).toStdString()
                                               << " under the help at " << Text(help).toStdString();
        }
        ui::HelpWindow* w = ui::Help::window();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([w] { return !w->browser->toPlainText().isEmpty(); }, 5000));
        const PageLines lines = ExpectPageReadable(*w);
        if (qEnvironmentVariableIsSet("QWIL_FRAMES"))
            std::printf("  %-20s %d px of text, %d needed; %.1f words a line\n", "page", w->textWidth(),
                        w->readableTextWidth(), lines.wordsPerLine);
    }

    std::string Named(const char* name) const
    {
        return std::string(name) + (GetParam() == MainAt::Bottom ? "-main-at-bottom" : "");
    }
};

INSTANTIATE_TEST_SUITE_P(Main, HelpBesideTheAsker, ::testing::Values(MainAt::TopLeft, MainAt::Bottom), MainAtName);

// The printer set-up and the settings window, each opened beside the main
// window: F1 there opens a readable help that leaves them in sight, their
// buttons free.
TEST_P(HelpBesideTheAsker, FromThePrinterSetUpAndTheSettingsWindow)
{
    StandInPrintService service{QString()};
    service.queues = {"Biuro", "Kadry"};
    service.stopped = {"Kadry"};
    service.refusing = {"Kadry"};
    TPrinterSetupDialog printerSetUp(service, QStringLiteral("Biuro"), main.get());
    WhenModal<TPrinterSetupDialog>([&](TPrinterSetupDialog* d) {
        SettledFrame(*d);
        d->cboDrukarka->setCurrentText(QStringLiteral("Kadry"));
        const QRect frame = SettledFrame(*d);
        const QRect help = HelpFrom(d->cboDrukarka);
        Shot(Named("help-printer-set-up").c_str());
        ExpectBeside("printer set-up", help, frame, ButtonsOf(*d));
        CloseHelp();
        d->CancelBtn->click();
    });
    printerSetUp.exec();

    TConfigForm settings(main.get());
    WhenModal<TConfigForm>([&](TConfigForm* d) {
        const QRect frame = SettledFrame(*d);
        QWidget* focus = QApplication::focusWidget();
        const QRect help = HelpFrom(focus && focus->window() == d ? focus : d);
        Shot(Named("help-settings").c_str());
        ExpectBeside("settings", help, frame, ButtonsOf(*d));
        CloseHelp();
        d->reject();
    });
    settings.exec();
}

// F1 in a new document: a readable help, the editor not covered whole. Then,
// the help still open, F1 in the line editor: the help moves beside it,
// clear of its buttons; moved by the user, the help stays where it was put.
TEST_P(HelpBesideTheAsker, FromTheDocumentEditorThenItsLineEditor)
{
    TDokumentForm editor(main.get());
    editor.show();
    const QRect editorFrame = SettledFrame(editor);
    ASSERT_TRUE(Activate(editor));
    QWidget* focus = QApplication::focusWidget();
    const QRect help = HelpFrom(focus && focus->window() == &editor ? focus : &editor);
    Shot(Named("help-document-editor").c_str());
    ExpectBeside("document editor", help, editorFrame, {});

    QRect moved;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "placed anew" : "moved by the user");
        ASSERT_TRUE(Activate(editor));
        WhenModal<TSpecEditForm>([&](TSpecEditForm* d) {
            const QRect frame = SettledFrame(*d);
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == d; }, 5000))
                << "the line editor never became active";
            const QRect help = HelpFrom(d->Indeks);
            if (round == 0) {
                Shot(Named("help-line-editor-after-editor").c_str());
                ExpectBeside("line editor", help, frame, ButtonsOf(*d));
                // As the user drags it, toward the middle of the screen.
                const QPoint towards = area.center() - help.center();
                ui::Help::window()->move(ui::Help::window()->pos()
                                         + QPoint(towards.x() < 0 ? -30 : 30, towards.y() < 0 ? -20 : 20));
                moved = SettledFrame(*ui::Help::window());
            } else {
                EXPECT_EQ(help, moved) << Text(help).toStdString() << " not where the user put it";
            }
            d->CancelBtn->click();
        });
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &editor, Qt::Key_A,
                        Qt::ControlModifier);
    }
    editor.SetModified(false);
}

// Closing the main window while the unsaved editor is minimised: the editor
// is shown for its question; after "Nie" it stays shown and active, the
// keyboard in it.
TEST_F(OverTheEditor, AMinimisedEditorIsShownForItsQuestionAndKeepsTheKeyboardAfterNie)
{
    const auto editorId = uint32_t(editor->winId());
    editor->SetModified(true);
    editor->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !WmShown(editorId); }, 3000)) << "the editor was not minimised";
    bool shownWhenAsked = false;
    QString asked;
    WhenModal<QMessageBox>([&](QMessageBox* box) {
        shownWhenAsked = QTest::qWaitFor([&] { return WmShown(editorId); }, 3000);
        asked = box->text();
        if (qEnvironmentVariableIsSet("QWIL_SHOTS")) {
            QTest::qWait(300);   // painted
            Shot("closing-question-over-minimised-editor");
        }
        box->findChild<QPushButton*>(QStringLiteral("btnNie"))->click();
    });
    EXPECT_FALSE(ui::CloseOthersFor(*main));
    EXPECT_TRUE(asked.startsWith(QString::fromUtf8("Dokument nie został zapisany"))) << asked.toStdString();
    EXPECT_TRUE(shownWhenAsked) << "asked about an editor the user cannot see";
    EXPECT_TRUE(QTest::qWaitFor([&] { return WmActiveWindow() == editorId; }, 5000))
        << "active: " << WmActiveWindow() << ", editor " << editorId;
    QTest::qWait(300);
    EXPECT_TRUE(WmShown(editorId));
    EXPECT_FALSE(editor->isMinimized());
    EXPECT_EQ(WmActiveWindow(), editorId);
    ASSERT_NE(QApplication::focusWidget(), nullptr) << "the keyboard reaches no window";
    EXPECT_EQ(QApplication::focusWidget()->window(), editor.get());
    editor->SetModified(false);
}

#ifdef CLOSING_PROBE
// The program as it ends: the main window closed through the window manager
// over an editor with unsaved changes, every question a real message box
// answered as it shows. The editor asks first; only once it agrees comes the
// backup reminder. Refused, anywhere, every window stays, the one that
// refused holds the keyboard, and the next closing asks the editor again;
// accepted, the program ends.
struct ClosingStep
{
    QList<QByteArray> asked;   // the boxes and their answers, in order
    const char* activeAfter;   // "editor", "main", or nullptr: the program ends
};

struct ClosingCase
{
    const char* name;
    QStringList arguments;
    std::vector<ClosingStep> steps;
};

const ClosingCase kClosings[] = {
    {"no reminder due",
     {"Nie", "Tak"},
     {{{"editor Nie"}, "editor"}, {{"editor Tak"}, nullptr}}},
    {"the reminder due",
     {"--reminder", "Nie", "Tak", "Anuluj", "Tak", "Nie"},
     {{{"editor Nie"}, "editor"}, {{"editor Tak", "reminder Anuluj"}, "main"}, {{"editor Tak", "reminder Nie"}, nullptr}}},
    {"the editor minimised",
     {"--minimised", "Nie", "Tak"},
     {{{"editor Nie"}, "editor"}, {{"editor Tak"}, nullptr}}},
};

TEST_F(FramesOnOpenbox, ClosingTheMainWindowAsksTheUnsavedEditorFirstThenTheReminder)
{
    for (const ClosingCase& c : kClosings) {
        SCOPED_TRACE(c.name);
        XProgram program;
        ASSERT_TRUE(program.start(QStringList{QStringLiteral(CLOSING_PROBE)} + c.arguments));
        uint32_t mainId = 0, editorId = 0;
        for (int i = 0; i < 2; ++i) {
            const QByteArray line = program.readLine(15000);
            ASSERT_FALSE(line.isNull()) << "the program showed no windows";
            const QList<QByteArray> words = line.split(' ');
            ASSERT_EQ(words.size(), 2) << line.toStdString();
            (words[0] == "main" ? mainId : editorId) = words[1].toUInt();
        }
        // A minimised editor is not mapped until it is shown again.
        const bool minimised = c.arguments.contains(QStringLiteral("--minimised"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return WmShown(mainId) && WmShown(editorId) != minimised; }, 5000));

        for (const ClosingStep& step : c.steps) {
            WmClose(mainId);
            for (const QByteArray& asked : step.asked)
                EXPECT_EQ(program.readLine(10000), asked);
            if (!step.activeAfter) {
                EXPECT_EQ(program.readLine(10000), "ended");
                EXPECT_EQ(program.waitForEnd(10000), 0) << "the program ends";
                break;
            }
            const uint32_t active = QByteArray(step.activeAfter) == "editor" ? editorId : mainId;
            EXPECT_TRUE(QTest::qWaitFor([&] { return WmActiveWindow() == active; }, 5000))
                << step.activeAfter << " not active: " << WmActiveWindow() << ", main window " << mainId
                << ", editor " << editorId;
            // Nothing takes it away afterwards, and nothing else was asked.
            EXPECT_TRUE(program.readLine(400).isNull()) << "asked more";
            EXPECT_EQ(WmActiveWindow(), active);
            EXPECT_TRUE(program.running());
            EXPECT_TRUE(WmShown(mainId)) << "the main window stays";
            EXPECT_TRUE(WmShown(editorId)) << "the editor stays";
        }
    }
}
#endif

} // namespace
