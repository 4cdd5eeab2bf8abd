// Every window the main window opens, on a small and a large screen: wholly
// inside the available area, and either centred or clear of the main window's
// menu and button bar. Narrow dialogs are as wide as their titles.
#include "cases/ProgramWindows.h"
#include "core/backup/TdlgSelect.h"
#include "core/operators/TfrmHasloNew.h"
#include "documents/numbering/TfrmNbrStylFormat.h"
#include "payments/cashdesk/TfrmKasa.h"
#include "payments/cashdesk/TfrmKasaFiltr.h"
#include "payments/transfers/TfrmWybDoPaska.h"
#include <QDialog>
#include "platform/ui/Help.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/WindowPlacement.h"

#include "support/NextModal.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

namespace {

using ui::Placement;

QScreen* ScreenNamed(const char* name)
{
    for (QScreen* s : QGuiApplication::screens())
        if (s->name() == QLatin1String(name))
            return s;
    return nullptr;
}

// The screen with the windows drawn where they stand, frames outlined, for
// looking at by hand (QWIL_WINDOW_SHOTS names a folder).
QImage Picture(const QScreen& screen, std::initializer_list<QWidget*> windows)
{
    const QPoint origin = screen.geometry().topLeft();
    QImage picture(screen.geometry().size(), QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QPainter p(&picture);
    for (QWidget* w : windows) {
        p.drawPixmap(w->geometry().topLeft() - origin, w->grab());
        p.setPen(Qt::red);
        p.drawRect(w->frameGeometry().translated(-origin).adjusted(0, 0, -1, -1));
    }
    return picture;
}

using WindowsOnScreens = ProgramWindowsTest;

TEST_F(WindowsOnScreens, EveryWindowOpensInsideTheScreenCentredOrClearOfTheMainWindow)
{
    for (const char* name : {"small", "large"}) {
        QScreen* screen = ScreenNamed(name);
        ASSERT_NE(screen, nullptr) << name;
        const QRect area = screen->availableGeometry();
        const QRect mainFrame = ShowMainOn(screen);
        ASSERT_TRUE(area.contains(mainFrame)) << Text(mainFrame).toStdString();
        for (const ProgramWindow& c : Windows()) {
            SCOPED_TRACE(std::string(name) + ": " + c.name);
            std::unique_ptr<QWidget> window = c.make(main.get());
            window->show();
            QCoreApplication::processEvents();
            const QRect frame = window->frameGeometry();
            EXPECT_TRUE(area.contains(frame)) << Text(frame).toStdString() << " on " << Text(area).toStdString();
            EXPECT_EQ(window->screen(), screen);
            if (c.placement == Placement::BesideMain) {
                EXPECT_FALSE(frame.intersects(mainFrame)) << Text(frame).toStdString();
            } else {
                EXPECT_LE(std::abs(frame.center().x() - area.center().x()), 1) << Text(frame).toStdString();
                EXPECT_LE(std::abs(frame.center().y() - area.center().y()), 1) << Text(frame).toStdString();
            }
            if (qEnvironmentVariableIsSet("QWIL_WINDOW_SHOTS"))
                Picture(*screen, {main.get(), window.get()})
                    .save(QStringLiteral("%1/%2-%3.png")
                              .arg(qEnvironmentVariable("QWIL_WINDOW_SHOTS"), QLatin1String(name),
                                   QString::fromLatin1(c.name).replace(u' ', u'-')));
            window->hide();
        }
    }
}

// Each window beside the main window opens beside it again at each show,
// wherever the user moved the main window meanwhile (to the bottom of the
// screen, back up, down again); once the user has moved or resized the
// window itself, it opens where the user left it.
TEST_F(WindowsOnScreens, AKeptWindowIsPlacedAnewAtEachShowUntilTheUserMovesIt)
{
    struct UserChange
    {
        const char* name;
        std::function<void(QWidget&)> make;
    };
    const UserChange changes[] = {
        {"moved", [](QWidget& w) { w.move(w.pos() + QPoint(40, 30)); }},
        {"resized",
         [](QWidget& w) {
             const QSize larger = (w.size() + QSize(30, 20)).boundedTo(w.maximumSize());
             w.resize(larger != w.size() ? larger : (w.size() - QSize(30, 20)).expandedTo(w.minimumSize()));
         }},
    };
    for (const char* name : {"small", "large"}) {
        QScreen* screen = ScreenNamed(name);
        ASSERT_NE(screen, nullptr) << name;
        const QRect area = screen->availableGeometry();
        for (const ProgramWindow& c : Windows()) {
            if (c.placement != Placement::BesideMain)
                continue;
            for (const UserChange& change : changes) {
                SCOPED_TRACE(std::string(name) + ": " + c.name + ", then " + change.name + " by the user");
                ShowMainOn(screen);
                std::unique_ptr<QWidget> window = c.make(main.get());
                window->show();
                QCoreApplication::processEvents();
                for (const bool mainAtBottom : {true, false, true}) {
                    window->hide();
                    main->move(main->x(), mainAtBottom ? area.bottom() - main->frameGeometry().height() + 1 : area.top());
                    const QRect mainFrame = main->frameGeometry();
                    window->show();
                    QCoreApplication::processEvents();
                    const QRect frame = window->frameGeometry();
                    EXPECT_TRUE(area.contains(frame)) << Text(frame).toStdString();
                    EXPECT_FALSE(frame.intersects(mainFrame))
                        << Text(frame).toStdString() << " over the main window at " << Text(mainFrame).toStdString()
                        << (mainAtBottom ? " moved down" : " moved back up");
                }
                const QRect placed = window->geometry();
                change.make(*window);
                const QRect left = window->geometry();
                if (left == placed)
                    continue;   // a window of one size only
                window->hide();
                main->move(main->x(), area.top());
                window->show();
                QCoreApplication::processEvents();
                EXPECT_EQ(Text(window->geometry()), Text(left)) << "not where the user left it";
                window->hide();
            }
        }
    }
}

// Each dialog whose title was cut is now as wide as its title needs.
TEST_F(WindowsOnScreens, NarrowDialogsShowTheirWholeTitle)
{
    ShowMainOn(ScreenNamed("small"));
    const auto wideEnough = [](QWidget& dialog) {
        dialog.show();
        QCoreApplication::processEvents();
        const int need = ui::TitleWidth(dialog.windowTitle());
        EXPECT_GE(dialog.frameGeometry().width(), need) << dialog.windowTitle().toStdString();
        dialog.hide();
    };
    TdlgSelect select(main.get());
    wideEnough(select);
    TfrmHasloNew password(main.get());
    wideEnough(password);
    TfrmKasaFiltr filter(main.get());
    wideEnough(filter);

    // The opening balance asks in a dialog of its own.
    TfrmKasa desk(main.get());
    QString title;
    int width = 0, need = 0;
    WhenModal<QInputDialog>([&](QInputDialog* d) {
        title = d->windowTitle();
        need = ui::TitleWidth(title);
        width = d->frameGeometry().width();
        d->reject();
    });
    desk.findChild<QToolButton*>(QStringLiteral("btnBO"))->click();
    EXPECT_EQ(title, QStringLiteral("Bilans otwarcia"));
    EXPECT_GE(width, need);
}

// The program widens every dialog to its title, also those that never ask.
TEST_F(WindowsOnScreens, EveryDialogIsWidenedToItsTitleWhenFirstShown)
{
    ui::FitTitlesOfDialogs();
    ShowMainOn(ScreenNamed("small"));
    QDialog plain(main.get());
    plain.setWindowTitle(QStringLiteral("Okno o bardzo długim tytule, dłuższym niż jego treść"));
    auto* layout = new QVBoxLayout(&plain);
    layout->addWidget(new QLabel(QStringLiteral("Tak"), &plain));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    TfrmNbrStylFormat picture(main.get());
    TfrmWybDoPaska bank(main.get());
    for (QDialog* dialog : std::initializer_list<QDialog*>{&plain, &picture, &bank}) {
        SCOPED_TRACE(dialog->windowTitle().toStdString());
        dialog->show();
        QCoreApplication::processEvents();
        EXPECT_GE(dialog->frameGeometry().width(), ui::TitleWidth(dialog->windowTitle()));
        dialog->hide();
    }
}

// A dialog with a title longer than a small second screen is wide is made as
// wide as that screen allows, not as the primary screen would.
TEST_F(WindowsOnScreens, TheTitleFitMeasuresOnTheScreenTheDialogIsShownOn)
{
    for (const char* name : {"tiny", "small"}) {
        SCOPED_TRACE(name);
        QScreen* screen = ScreenNamed(name);
        ASSERT_NE(screen, nullptr);
        const QRect area = screen->availableGeometry();
        ShowMainOn(screen);
        for (QLayout::SizeConstraint constraint : {QLayout::SetFixedSize, QLayout::SetDefaultConstraint}) {
            QDialog dialog(main.get());
            dialog.setWindowTitle(QStringLiteral("Zestawienie sprzedaży w okresie ").repeated(6));
            auto* layout = new QVBoxLayout(&dialog);
            layout->addWidget(new QLabel(QStringLiteral("Tak"), &dialog));
            layout->setSizeConstraint(constraint);
            dialog.show();
            QCoreApplication::processEvents();
            const QRect frame = dialog.frameGeometry();
            EXPECT_EQ(dialog.screen(), screen);
            EXPECT_TRUE(area.contains(frame)) << Text(frame).toStdString() << " on " << Text(area).toStdString();
            EXPECT_EQ(frame.width(), area.width());
        }
    }
}

// A dialog nobody placed, of the main window, opens centred on its screen;
// one asked by another window opens over that window; neither covers the
// main window.
TEST_F(WindowsOnScreens, ADialogNobodyPlacedOpensOverTheWindowThatAsks)
{
    for (const char* name : {"small", "large"}) {
        SCOPED_TRACE(name);
        QScreen* screen = ScreenNamed(name);
        ASSERT_NE(screen, nullptr);
        const QRect area = screen->availableGeometry();
        const QRect mainFrame = ShowMainOn(screen);

        QDialog ofMain(main.get());
        ofMain.resize(300, 150);
        ofMain.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(ofMain.frameGeometry().center() == area.center()) << Text(ofMain.frameGeometry()).toStdString();
        EXPECT_FALSE(ofMain.frameGeometry().intersects(mainFrame));

        TfrmKasa desk(main.get());
        desk.show();
        QCoreApplication::processEvents();
        QDialog ofDesk(&desk);
        ofDesk.resize(300, 150);
        ofDesk.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(ofDesk.frameGeometry().center() == desk.frameGeometry().center())
            << Text(ofDesk.frameGeometry()).toStdString() << " over " << Text(desk.frameGeometry()).toStdString();
        EXPECT_FALSE(ofDesk.frameGeometry().intersects(mainFrame));
    }
}

// A window that asks for help, at the given place: fields at its left,
// its buttons at its bottom right.
struct Asking
{
    QDialog dialog;
    std::vector<QPushButton*> buttons;

    Asking(QWidget* main, const QRect& at)
        : dialog(main)
    {
        dialog.setWindowTitle(QStringLiteral("Okno"));
        auto* layout = new QVBoxLayout(&dialog);
        for (int i = 0; i < 5; ++i)
            layout->addWidget(new QLineEdit(&dialog));
        layout->addStretch();
        auto* row = new QHBoxLayout;
        row->addStretch();
        for (const char* text : {"OK", "Anuluj"}) {
            buttons.push_back(new QPushButton(QString::fromLatin1(text), &dialog));
            row->addWidget(buttons.back());
        }
        layout->addLayout(row);
        dialog.setGeometry(at);
        dialog.show();
        QCoreApplication::processEvents();
    }
    bool Active()
    {
        dialog.activateWindow();
        return QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }, 2000);
    }
};

// Each window that asks for help gets it beside itself, readable, over
// none of its buttons and never over it whole, wherever the main window
// stands; once the user has moved the help, it stays where it was put.
TEST_F(WindowsOnScreens, TheHelpIsPlacedAnewForEachWindowThatAsksUntilTheUserMovesIt)
{
    ASSERT_FALSE(ui::Help::helpFile().isEmpty()) << "the help collection was not built";
    for (const char* name : {"small", "large"})
        for (const bool mainAtBottom : {false, true}) {
            SCOPED_TRACE(std::string(name) + (mainAtBottom ? ", the main window at the bottom" : ""));
            QScreen* screen = ScreenNamed(name);
            ASSERT_NE(screen, nullptr);
            const QRect area = screen->availableGeometry();
            QRect mainFrame = ShowMainOn(screen);
            if (mainAtBottom) {
                main->move(main->pos() + QPoint(0, area.bottom() - mainFrame.bottom()));
                mainFrame = main->frameGeometry();
            }
            // One at the right, one at the left of the screen's middle.
            Asking right(main.get(), QRect(area.right() - 520, area.center().y() - 150, 500, 300));
            Asking left(main.get(), QRect(area.left() + 20, area.center().y() - 130, 420, 260));
            QRect moved;
            for (Asking* asking : {&right, &left, &right}) {
                const bool placed = !moved.isValid();
                SCOPED_TRACE(asking == &left ? "left" : placed ? "right" : "right, the help moved by the user");
                ASSERT_TRUE(asking->Active());
                ui::Help::context(20002);
                ui::HelpWindow* help = ui::Help::window();
                ASSERT_NE(help, nullptr);
                QCoreApplication::processEvents();
                const QRect frame = help->frameGeometry();
                EXPECT_GE(help->width(), help->minimumWidth());
                EXPECT_GE(help->textWidth(), help->readableTextWidth());
                if (!placed) {
                    EXPECT_EQ(frame, moved) << Text(frame).toStdString() << " not where the user put it";
                    continue;
                }
                EXPECT_TRUE(area.contains(frame)) << Text(frame).toStdString();
                EXPECT_FALSE(frame.intersects(mainFrame)) << Text(frame).toStdString();
                EXPECT_FALSE(frame.contains(asking->dialog.frameGeometry())) << Text(frame).toStdString();
                for (QPushButton* b : asking->buttons) {
                    const QRect at(b->mapToGlobal(QPoint(0, 0)), b->size());
                    EXPECT_FALSE(frame.intersects(at)) << b->text().toStdString() << " under the help at "
                                                       << Text(frame).toStdString();
                }
                if (asking == &left) {
                    // As the user drags it.
                    help->move(help->pos() + QPoint(-30, 25));
                    moved = help->frameGeometry();
                }
            }
            ui::Help::quit();
            EXPECT_TRUE(QTest::qWaitFor([] { return !ui::Help::window(); }, 3000));
        }
}

} // namespace
