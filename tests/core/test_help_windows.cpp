/*
 * Checks which help page opens from the main window's help actions and button, the tip-of-the-day
 * dialog, the backup dialog and the settings dialog, reading the shown page through the single
 * window of ui::Help. Each test gets settings that point at a temporary data folder, an open
 * database and the F1 handler. Teardown quits the help and deletes deferred widgets before the
 * main form and the settings go.
 */
#include "core/backup/TBackUp32.h"
#include "core/settings/TConfigForm.h"
#include "core/startup/TMainForm.h"
#include "core/startup/TSetup.h"
#include "core/backup/TfrmBackUp.h"
#include "platform/ui/Help.h"
#include "platform/ui/HelpWindow.h"

#include "support/NextModal.h"
#include "support/SetupScope.h"
#include "support/TempDataFolder.h"

#include <QAction>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Gives the page's file name plus #fragment, or a marker text when no help window exists.
QString Shown()
{
    ui::HelpWindow* w = ui::Help::window();
    if (!w)
        return QStringLiteral("<no help window>");
    const QUrl url = w->currentPage();
    return url.fileName() + (url.hasFragment() ? QLatin1Char('#') + url.fragment() : QString());
}

// Gives -1 when no help window exists.
int ShownTab()
{
    ui::HelpWindow* w = ui::Help::window();
    return w ? w->tabs->currentIndex() : -1;
}

class HelpInWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setup = std::make_unique<SetupScope>(QStringLiteral("[Database]\nData_path=") + folder.path() + "\n");
        // Opens the folder's database only if it is not already open.
        if (!folder.db().isOpen())
            folder.db().open(folder.path());
        ui::Help::installF1Handler();
    }
    void TearDown() override
    {
        ui::Help::quit();
        // Deletes the widgets whose deletion is queued before the form and the settings are
        // released.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        form.reset();
        setup.reset();
    }
    void MakeMainForm()
    {
        form = std::make_unique<TMainForm>();
        // Keeps the tip of the day from opening on its own; the tip test below opens it from the
        // menu.
        form->ShowTipAtStartup = false;
    }

    TempDataFolder folder;
    std::unique_ptr<SetupScope> setup;
    std::unique_ptr<TMainForm> form;
};

// "P&omoc" and "&Szukaj" open the search, "Spis treści" the contents; the main
// window takes the help window with it when it closes.
TEST_F(HelpInWindows, TheHelpMenuAndButtonOpenSearchAndContents)
{
    MakeMainForm();
    form->findChild<QAction*>(QStringLiteral("mnuHelpContents"))->trigger();
    EXPECT_EQ(Shown(), "index.html");
    EXPECT_EQ(ShownTab(), 0);
    // Moves away from tab 0 so that the next check shows search selecting tab 2 itself.
    ui::Help::window()->tabs->setCurrentIndex(1);

    form->findChild<QAction*>(QStringLiteral("mnuHelpSearch"))->trigger();
    EXPECT_EQ(ShownTab(), 2);
    // Back to contents, so that the button click has to switch to tab 2 again.
    ui::Help::window()->showContents();

    auto* button = form->findChild<QToolButton*>(QStringLiteral("btnPomoc"));
    form->show();
    ASSERT_TRUE(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(ShownTab(), 2);
    EXPECT_TRUE(ui::Help::window()->isVisible());

    ::Setup->NoBackupRem = true;
    EXPECT_TRUE(form->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Closing the main window and deleting the deferred widgets also removes the help window.
    EXPECT_EQ(ui::Help::window(), nullptr);
}

TEST_F(HelpInWindows, TheTipOfTheDayOpensItsPagesAndTheHelpStaysUsable)
{
    MakeMainForm();
    QString more, own;
    bool ownedByTheDialog = false;
    OnNextModal([&](QWidget* tip) {
        QTest::mouseClick(tip->findChild<QPushButton*>(QStringLiteral("MoreTipsBt")), Qt::LeftButton);
        more = Shown();
        QTest::mouseClick(tip->findChild<QPushButton*>(QStringLiteral("HelpBt")), Qt::LeftButton);
        own = Shown();
        // The dialog is modal: the help window must not be blocked by it.
        ownedByTheDialog = ui::Help::window()->parentWidget() == tip;
        QTest::mouseClick(tip->findChild<QPushButton*>(QStringLiteral("CloseBt")), Qt::LeftButton);
    });
    form->findChild<QAction*>(QStringLiteral("mnuTipOfTheDay"))->trigger();
    EXPECT_EQ(more, "pierwsze-kroki.html");
    EXPECT_EQ(own, "porada-dnia.html");
    EXPECT_TRUE(ownedByTheDialog);
    ASSERT_NE(ui::Help::window(), nullptr);
    // After the dialog closes, the help window is parentless and still shown.
    EXPECT_EQ(ui::Help::window()->parentWidget(), nullptr);
    EXPECT_TRUE(ui::Help::window()->isVisible());
}

// A help button and F1 in two windows: the backup window, whose F1 comes from
// its help button, and the settings dialog, whose pages have their own topics.
TEST_F(HelpInWindows, HelpButtonsAndF1OpenTheWindowsPages)
{
    TBackUp32 component;
    QString byButton, byF1;
    OnNextModal([&](QWidget* dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnHelp")), Qt::LeftButton);
        byButton = Shown();
        // Shows contents between the two checks, so byF1 reflects what F1 opened and not the page
        // left by the button.
        ui::Help::contents();
        QTest::keyClick(dialog->findChild<QWidget*>(QStringLiteral("rdgPackType")), Qt::Key_F1);
        byF1 = Shown();
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnClose")), Qt::LeftButton);
    });
    {
        // The dialog is scoped so it is destroyed before the settings dialog is tested.
        TfrmBackUp backup(component);
        backup.exec();
    }
    EXPECT_EQ(byButton, "kopia-zapasowa.html");
    EXPECT_EQ(byF1, "kopia-zapasowa.html");

    TConfigForm config;
    config.show();
    config.pcConfig->setCurrentIndex(3);
    // F1 on a settings page opens that page's own topic, here #dodatkowe for index 3.
    QTest::keyClick(config.pcConfig->currentWidget(), Qt::Key_F1);
    EXPECT_EQ(Shown(), "parametry.html#dodatkowe");
    config.pcConfig->setCurrentIndex(4);
    // The help button also follows the current page: index 4 gives #ciagi.
    QTest::mouseClick(config.btnHelp, Qt::LeftButton);
    EXPECT_EQ(Shown(), "parametry.html#ciagi");
    config.btnCancel->click();
}

} // namespace
