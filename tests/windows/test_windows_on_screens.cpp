// Every window the main window opens, on a small and a large screen: wholly
// inside the available area, and either centred or clear of the main window's
// menu and button bar. Narrow dialogs are as wide as their titles.
#include "core/backup/TdlgSelect.h"
#include "core/backup/TfrmBackUpDelete.h"
#include "core/controls/FormBuild.h"
#include "core/maintenance/TReindexForm.h"
#include "core/operators/TLoginForm.h"
#include "core/operators/TOperForm.h"
#include "core/operators/TfrmHasloNew.h"
#include "core/settings/TConfigForm.h"
#include "core/startup/TMainForm.h"
#include "core/startup/TPrinterSetupDialog.h"
#include "documents/currencies/TfrmWalutaKurs.h"
#include "documents/customers/TFirmyForm.h"
#include "documents/customers/TfrmTools.h"
#include "documents/goods/TTowaryForm.h"
#include "documents/numbering/TfrmNbrStyl.h"
#include "documents/numbering/TfrmNbrStylFormat.h"
#include "documents/sales/TDocListForm.h"
#include "documents/sales/TDocument.h"
#include "documents/sales/TDokumentForm.h"
#include "payments/cashdesk/TfrmKasa.h"
#include "payments/cashdesk/TfrmKasaFiltr.h"
#include "payments/transfers/TPrzelewForm.h"
#include "payments/transfers/TfrmWybDoPaska.h"
#include "payments/transfers/TfrmPrzelewPrev.h"
#include "platform/db/Table.h"
#include "platform/report/Canvas.h"
#include "platform/report/Metrics.h"
#include "platform/report/ReportDialogs.h"
#include "platform/report/ReportSystem.h"
#include "platform/ui/StoredValues.h"
#include "platform/ui/WindowPlacement.h"
#include "printing/designer/TfrmDocConfig.h"
#include "printing/layout/StandardLayouts.h"
#include "printing/reports/TfrmZestawienia.h"

#include "support/NextModal.h"
#include "support/PrinterStandIn.h"
#include "support/SetupScope.h"
#include "support/TempDataFolder.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QVBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using ui::Placement;
using report::Canvas;
using report::FakeMetrics;
using report::Recording;
using report::ReportPreview;
using report::ReportSystem;

QScreen* ScreenNamed(const char* name)
{
    for (QScreen* s : QGuiApplication::screens())
        if (s->name() == QLatin1String(name))
            return s;
    return nullptr;
}

QString Text(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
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

class WindowsOnScreens : public DataFolderTest
{
protected:
    void SetUp() override
    {
        ui::StoredValues::setStorageFile(store.filePath(QStringLiteral("stored.ini")));
        setup = std::make_unique<SetupScope>(QStringLiteral("[Database]\nData_path=") + folder.path() + "\n");
        main = std::make_unique<TMainForm>();
        main->ShowTipAtStartup = false;
        if (!main->datblOPERATOR->isOpen())
            main->datblOPERATOR->open();
        WriteStandardLayouts(folder.db());
    }
    void TearDown() override
    {
        ::Setup->NoBackupRem = true;
        main.reset();
        setup.reset();
        ui::StoredValues::setStorageFile(QString());
    }

    // The main window at the top-left of the screen's available area, as the
    // program puts it.
    QRect ShowMainOn(QScreen* screen)
    {
        main->hide();
        main->move(screen->availableGeometry().topLeft());
        main->show();
        QCoreApplication::processEvents();
        return main->frameGeometry();
    }

    struct Case
    {
        const char* window;
        std::function<std::unique_ptr<QWidget>(QWidget* main)> make;
        Placement placement;
    };

    std::vector<Case> Cases()
    {
        auto layouts = std::make_shared<TDocument>();
        // A page taller than the small screen.
        struct Preview
        {
            ReportSystem rs;
            Recording rec;
        };
        auto preview = std::make_shared<Preview>();
        {
            Canvas canvas(std::make_shared<FakeMetrics>());
            canvas.beginPage();
            preview->rec = canvas.takeRecording();
        }
        return {
            {"document list", [](QWidget* m) { return std::make_unique<TDocListForm>(m); }, Placement::BesideMain},
            {"customers", [](QWidget* m) { return std::make_unique<TFirmyForm>(m); }, Placement::BesideMain},
            {"goods", [](QWidget* m) { return std::make_unique<TTowaryForm>(m); }, Placement::BesideMain},
            {"tools", [](QWidget* m) { return std::make_unique<TfrmTools>(m); }, Placement::BesideMain},
            {"currencies", [](QWidget* m) { return std::make_unique<TfrmWalutaKurs>(m); }, Placement::BesideMain},
            {"document editor", [](QWidget* m) { return std::make_unique<TDokumentForm>(m); }, Placement::BesideMain},
            {"numbering", [](QWidget* m) { return std::make_unique<TfrmNbrStyl>(m); }, Placement::BesideMain},
            {"cash desk", [](QWidget* m) { return std::make_unique<TfrmKasa>(m); }, Placement::BesideMain},
            {"transfer", [](QWidget* m) { return std::make_unique<TPrzelewForm>(m); }, Placement::BesideMain},
            {"transfer list", [](QWidget* m) { return std::make_unique<TfrmPrzelewPrev>(m); }, Placement::BesideMain},
            {"layout designer",
             [layouts](QWidget* m) { return std::make_unique<TfrmDocConfig>(*layouts, m); }, Placement::BesideMain},
            {"settings", [](QWidget* m) { return std::make_unique<TConfigForm>(m); }, Placement::BesideMain},
            {"report chooser", [](QWidget* m) { return std::make_unique<TfrmZestawienia>(m); }, Placement::BesideMain},
            {"operators",
             [this](QWidget* m) {
                 auto w = std::make_unique<TOperForm>(m);
                 w->Prepare(*main->datblOPERATOR);
                 return w;
             },
             Placement::Centred},
            {"backup choice",
             [](QWidget* m) {
                 auto w = std::make_unique<TdlgSelect>(m);
                 // What the restore does before it shows the choice.
                 CentreOnScreen(*w);
                 return w;
             },
             Placement::Centred},
            {"login",
             [](QWidget* m) {
                 auto w = std::make_unique<TLoginForm>(m);
                 CentreOnScreen(*w);
                 return w;
             },
             Placement::Centred},
            {"print preview",
             [preview](QWidget* m) { return std::make_unique<ReportPreview>(preview->rs, preview->rec, m); },
             Placement::BesideMain},
            {"rebuild", [](QWidget* m) { return std::make_unique<TReindexForm>(m); }, Placement::Centred},
            {"printer set-up",
             [](QWidget* m) {
                 static StandInPrintService service{QString()};
                 return std::make_unique<TPrinterSetupDialog>(service, QStringLiteral("Biuro"), m);
             },
             Placement::BesideMain},
            {"backup deletion",
             [](QWidget* m) {
                 auto w = std::make_unique<TfrmBackUpDelete>(m);
                 CentreOnScreen(*w);
                 return w;
             },
             Placement::Centred},
        };
    }

    QTemporaryDir store;
    std::unique_ptr<SetupScope> setup;
    std::unique_ptr<TMainForm> main;
};

TEST_F(WindowsOnScreens, EveryWindowOpensInsideTheScreenCentredOrClearOfTheMainWindow)
{
    for (const char* name : {"small", "large"}) {
        QScreen* screen = ScreenNamed(name);
        ASSERT_NE(screen, nullptr) << name;
        const QRect area = screen->availableGeometry();
        const QRect mainFrame = ShowMainOn(screen);
        ASSERT_TRUE(area.contains(mainFrame)) << Text(mainFrame).toStdString();
        for (const Case& c : Cases()) {
            SCOPED_TRACE(std::string(name) + ": " + c.window);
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
                                   QString::fromLatin1(c.window).replace(u' ', u'-')));
            window->hide();
        }
    }
}

// A window the user moved stays there when it is shown again.
TEST_F(WindowsOnScreens, AWindowShownAgainStaysWhereTheUserPutIt)
{
    ShowMainOn(ScreenNamed("large"));
    TfrmKasa desk(main.get());
    desk.show();
    desk.move(desk.pos() + QPoint(40, 30));
    const QPoint moved = desk.pos();
    desk.hide();
    desk.show();
    EXPECT_EQ(desk.pos(), moved);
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

} // namespace
