/*
 * Drives the main window TMainForm and the start-up TStartup through their public hooks: menu and
 * button wiring, rights checks, error boxes, the backup reminder on closing, backup, restore and
 * deletion of archives, reopening the data afterwards, and the first activation with operator
 * login. Every fixture test runs over a temporary data folder and a settings scope pointing at it.
 * MessageRecorder captures each message box and supplies scripted answers, and OnNextModal drives
 * the next modal window a call opens. Free-standing tests cover account number splitting, the
 * start-up modes and form order, the splash screen, and locating the data folder.
 */
#include "core/startup/DataFolder.h"
#include "core/startup/InfoDistForm.h"
#include "core/startup/ProgressInfoForm.h"
#include "core/startup/SplashForm.h"
#include "core/startup/Startup.h"
#include "core/startup/TMainForm.h"
#include "core/startup/TSetup.h"
#include "core/controls/TAboutDialogVLM.h"
#include "core/controls/TRadioGroup.h"
#include "core/backup/TdlgSelect.h"
#include "core/backup/TfrmBackUp.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ProgramVersion.h"

#include "support/FixedClock.h"
#include "support/MessageRecorder.h"
#include "support/NextModal.h"
#include "support/QtPrint.h"
#include "support/SetupScope.h"
#include "support/TempDataFolder.h"
#include "support/TempIni.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

// Counts days from 30 Dec 1899, the form LastBackup is read and written in; for example 2024-03-15
// gives 45366.
int DayNumber(const QDate& d)
{
    return static_cast<int>(QDate(1899, 12, 30).daysTo(d));
}

// Extra text is appended after the Data_path line, so callers can add keys to [Database] or start
// further sections.
QString IniFor(const QString& dataFolder, const QString& more = QString())
{
    return QStringLiteral("[Database]\nData_path=") + dataFolder + QStringLiteral("\n") + more;
}

class MainFormTest : public ::testing::Test
{
protected:
    void SetUp() override { MakeForm(QString()); }
    void MakeForm(const QString& moreIni)
    {
        // The form goes first so it never outlives the settings scope it was built under.
        form.reset();
        setup.reset();   // restores the settings object it replaced before the next one comes
        setup = std::make_unique<SetupScope>(IniFor(folder.path(), moreIni));
        // A test step such as BeforeBackUp may have left the database closed, and the next form
        // needs it open.
        if (!folder.db().isOpen())
            folder.db().open(folder.path());
        form = std::make_unique<TMainForm>();
        // The real tip of the day is a modal window: tests that want it ask for it.
        iniShowTip = form->ShowTipAtStartup;
        form->ShowTipAtStartup = false;
    }
    void TearDown() override
    {
        form.reset();
        setup.reset();
    }
    // Looks the action up by object name and returns null when no such action exists.
    QAction* Action(const QString& name) { return form->findChild<QAction*>(name); }
    // Appends one active operator with a fixed password and access code 7; rights are codes
    // separated by CRLF, which the form later reads as "/CODE/".
    void AddOperator(const QString& imie, const QString& nazwisko, const QString& rights)
    {
        db::Table t(QStringLiteral("Operator"));
        t.open();
        t.append();
        t.setValue("Nazwisko", nazwisko);
        t.setValue("Imie", imie);
        t.setValue("Uprawnienia", rights);
        t.setValue("Haslo", "x");
        t.setValue("Aktywny", "T");
        t.setValue("AccesCode", 7);
        t.post();
    }

    // Members are destroyed in reverse order: the form first, then the recorder, the settings
    // scope and lastly the data folder.
    TempDataFolder folder;
    std::unique_ptr<SetupScope> setup;
    MessageRecorder boxes;
    std::unique_ptr<TMainForm> form;
    bool iniShowTip = false;
};

} // namespace

// ---- menu and button bar ----

TEST_F(MainFormTest, MenuAndButtonCaptions)
{
    // The & in a caption marks the accelerator letter of a Qt action.
    struct Item { const char* object; const char* caption; };
    const Item items[] = {
        {"mnuNewDocument", "&Nowy ..."},          {"popNewDocument", "Dokument"},
        {"mnuNewTransfer", "&Polecenie przelewu"}, {"popNewTransfer", "Polecenie przelewu"},
        {"popDocumentList", "Dokumenty"},         {"popTransferList", "Polecenia przelewu"},
        {"popCashDesk", "Kasa"},                  {"mnuReceivers", "Odbiorcy"},
        {"mnuSuppliers", "Dostawcy"},             {"mnuAllCustomers", "Wszyscy"},
        {"popReceivers", "Odbiorcy"},             {"mnuGoods", "Towary"},
        {"mnuCurrencies", "Waluty"},
        {"mnuRebuild", "&Indeksowanie baz..."},   {"mnuBackup", "&Kopia zapasowa..."},
        {"mnuBackupDelete", "Usuwanie kopii..."}, {"mnuPrinterSetup", "Ustawienia drukarki..."},
        {"PreviewOn", "Przeglądarka"},            {"mnuClose", "&Koniec"},
        {"mnuSettings", "&Parametry programu"},   {"mnuLayouts", "Kształt dokumentów ..."},
        {"mnuStayOnTop", "&Zawsze na wierzchu"},  {"mnuHints", "Podpowiedzi"},
        {"mnuNumbering", "Ciągi numeracji"},      {"mnuOperators", "Operatorzy"},
        {"mnuTools", "Narzędzia"},                {"mnuHelpSearch", "&Szukaj"},
        {"mnuHelpContents", "Spis treści"},       {"mnuTipOfTheDay", "Porada dnia..."},
        {"mnuAbout", "&O programie ..."},
    };
    for (const Item& i : items) {
        QAction* a = Action(i.object);
        ASSERT_NE(a, nullptr) << i.object;
        EXPECT_EQ(a->text(), QString::fromUtf8(i.caption)) << i.object;
    }
    // Alt+X closes the program.
    EXPECT_EQ(Action("mnuClose")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_X));

    struct Button { const char* object; const char* caption; const char* hint; };
    const Button buttons[] = {
        {"btnNowy", "&Nowy", "Wywołuje edycję nowego dokumentu"},
        {"btnPrzeglad", "&Przegląd", "Wywołuje okno przeglądu dokumentów"},
        {"btnFirmy", "&Firmy", "Wywołuje kartotekę kontrahentów"},
        {"btnTowary", "&Towary", "Wyświetla kartotekę towarów/usług"},
        {"btnPomoc", "P&omoc", "Wywołuje pomoc do programu"},
        {"btnZamknij", "&Zamknij", "Zamyka program"},
    };
    for (const Button& b : buttons) {
        auto* w = form->findChild<QToolButton*>(b.object);
        ASSERT_NE(w, nullptr) << b.object;
        EXPECT_EQ(w->text(), QString::fromUtf8(b.caption)) << b.object;
        EXPECT_EQ(w->toolTip(), QString::fromUtf8(b.hint)) << b.object;
    }
    EXPECT_EQ(form->windowTitle(), "Quillmere faktur");
    EXPECT_TRUE(form->PreviewOn->isChecked());
    // The window opens at the screen origin with the preview switched on.
    EXPECT_EQ(form->pos(), QPoint(0, 0));
}

TEST_F(MainFormTest, EntriesStayDisabledUntilTheirWindowRegisters)
{
    // Every entry name has an action under either a mnu or a pop prefix.
    for (const QString& name : TMainForm::EntryNames()) {
        QAction* a = Action("mnu" + name) ? Action("mnu" + name) : Action("pop" + name);
        ASSERT_NE(a, nullptr) << name.toStdString();
        EXPECT_TRUE(a->isVisible()) << name.toStdString();
        // The tip of the day, the about box and the backups belong to the main window itself.
        const bool own = name == "TipOfTheDay" || name == "About" || name == "Backup" || name == "BackupDelete";
        // Entries other than the four the main window owns stay disabled until a window registers
        // an action for them.
        EXPECT_EQ(a->isEnabled(), own) << name.toStdString();
        if (!own) {
            // runEntry reports false for an entry with no registered action.
            EXPECT_FALSE(form->runEntry(name));
        }
    }
    auto* towary = form->findChild<QToolButton*>("btnTowary");
    EXPECT_FALSE(towary->isEnabled());
    int goods = 0;
    // Registering an action enables the entry's tool button too, and a click runs it once.
    form->setAction("Goods", [&goods] { ++goods; });
    EXPECT_TRUE(towary->isEnabled());
    QTest::mouseClick(towary, Qt::LeftButton);
    EXPECT_EQ(goods, 1);

    form->setAction("DocumentList", [] {});
    EXPECT_TRUE(Action("popDocumentList")->isEnabled());
    // Registering nullptr takes the action away and disables the entry again.
    form->setAction("DocumentList", nullptr);
    EXPECT_FALSE(Action("popDocumentList")->isEnabled());
}

TEST_F(MainFormTest, MenuEntriesTestTheirRights)
{
    QStringList ran;
    // Every entry is registered, so only the rights check can stop one from running.
    for (const QString& name : TMainForm::EntryNames())
        form->setAction(name, [&ran, name] { ran << name; });

    // Breaks are lone CRs, and %1 is replaced by the refused operation's name.
    const QString guarded = QStringLiteral(
        "Nie masz uprawnień do wykonania tej operacji.\r\rOperacja: %1\r\r"
        "Skontaktuj się z administratorem systemu jeśli chcesz uzyskać możliwość wykonania tej operacji.");
    struct Case { const char* action; TRights rights; bool allowed; const char* operation; };
    // Rights hold the operator's codes as "/CODE/"; "/" holds none, and std::nullopt means no
    // operator check at all. Entries listed with "/" and allowed need no right.
    const QList<Case> cases = {
        {"mnuNewDocument", QString("/FAPR/"), false, "Wystawianie faktur"},
        {"popNewDocument", QString("/FAWY/"), true, nullptr},
        {"mnuNewTransfer", QString("/FAWY/"), false, "Wystawianie przelewów"},
        {"popNewTransfer", QString("/PRWY/"), true, nullptr},
        {"popDocumentList", QString("/FAWY/"), false, "Przeglądanie faktur"},
        {"popTransferList", QString("/"), false, "Przeglądanie przelewów"},
        {"popTransferList", QString("/PRPR/"), true, nullptr},
        {"mnuSettings", QString("/"), false, "Modyfikacja parametrów programu"},
        {"mnuLayouts", QString("/MOPA/"), false, "Modyfikacja kształtu dokumentu"},
        {"mnuTools", QString("/"), false, "Dostęp do narzędzi dodatkowych"},
        {"mnuTools", std::nullopt, true, nullptr},
        {"mnuSettings", std::nullopt, true, nullptr},
        {"popCashDesk", QString("/"), true, nullptr},
        {"mnuGoods", QString("/"), true, nullptr},
        {"mnuCurrencies", QString("/"), true, nullptr},
        {"mnuRebuild", QString("/"), true, nullptr},
        {"mnuBackup", QString("/"), true, nullptr},
        {"mnuBackupDelete", QString("/"), true, nullptr},
        {"mnuNumbering", QString("/"), true, nullptr},
        {"mnuOperators", QString("/"), true, nullptr},
        {"mnuTipOfTheDay", QString("/"), true, nullptr},
        {"mnuAbout", QString("/"), true, nullptr},
    };
    for (const Case& c : cases) {
        ran.clear();
        boxes.clear();
        // Rights are set directly on the form, so no login is involved.
        form->Rights = c.rights;
        QAction* a = Action(c.action);
        ASSERT_NE(a, nullptr) << c.action;
        a->trigger();
        // A refused entry must neither run its action nor show anything other than the one refusal
        // box.
        EXPECT_EQ(ran.size(), c.allowed ? 1 : 0) << c.action;
        if (c.allowed) {
            EXPECT_TRUE(boxes.empty()) << c.action;
        } else {
            ASSERT_EQ(boxes.count(), 1) << c.action;
            EXPECT_EQ(boxes.last().text, guarded.arg(QString::fromUtf8(c.operation))) << c.action;
        }
    }
}

TEST_F(MainFormTest, FailureInAWindowEndsInAnErrorBox)
{
    // A database error in a window's action ends in an Error box showing its message verbatim.
    form->setAction("Goods", [] { throw db::DbError("Tabela Towary jest uszkodzona."); });
    Action("mnuGoods")->trigger();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, ui::MessageBox::Kind::Error);
    EXPECT_EQ(boxes.last().text, "Tabela Towary jest uszkodzona.");
    // db::Abort ends the action without any box, so the count stays at 1.
    form->setAction("Goods", [] { throw db::Abort(); });
    Action("mnuGoods")->trigger();
    EXPECT_EQ(boxes.count(), 1);
}

TEST_F(MainFormTest, CustomerEntriesPassTheirFilter)
{
    QList<int> filters;
    // All customer entries share one callback that receives a filter: receivers 1, suppliers 2,
    // all 0.
    form->setCustomerAction([&filters](int f) { filters << f; });
    for (const char* name : {"mnuReceivers", "popSuppliers", "mnuAllCustomers", "popReceivers"})
        Action(name)->trigger();
    EXPECT_EQ(filters, (QList<int>{1, 2, 0, 1}));
}

TEST_F(MainFormTest, HintsFollowTheIniAndTheMenu)
{
    // Rebuilt with ShowHint=0, so the menu starts unchecked and application hints start off.
    MakeForm("[Global]\nShowHint=0\n");
    EXPECT_FALSE(Action("mnuHints")->isChecked());
    EXPECT_FALSE(TMainForm::ApplicationHints());
    Action("mnuHints")->trigger();
    EXPECT_TRUE(TMainForm::ApplicationHints());
    // Turning hints on also sets a tooltip delay of 200 ms in the application style.
    EXPECT_EQ(qApp->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 200);

    // Each trigger toggles the window's stay-on-top flag.
    Action("mnuStayOnTop")->trigger();
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    Action("mnuStayOnTop")->trigger();
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // Closing keeps both switches.
    ::Setup->NoBackupRem = true;
    form->ShowTipAtStartup = false;
    // This second trigger turns hints off again, so the stored 0 is the menu state at closing, not
    // the start value.
    Action("mnuHints")->trigger();
    EXPECT_TRUE(form->close());
    EXPECT_EQ(setup->read("Global", "ShowHint"), "0");
    EXPECT_EQ(setup->read("Global", "ShowTipAtStartup"), "0");
}

TEST_F(MainFormTest, CancelledPrinterSetupStillWritesTheIndex)
{
    bool asked = false;
    // The printer dialog hook returning false stands for a cancelled dialog.
    form->PrinterDialog = [&asked](QString&) {
        asked = true;
        return false;
    };
    Action("mnuPrinterSetup")->trigger();
    EXPECT_TRUE(asked);
    // The index is written to [Global] even though the dialog was cancelled.
    EXPECT_EQ(setup->read("Global", "PrinterIdx"), QString::number(::Setup->PrinterIdx));
    EXPECT_NE(setup->read("Global", "PrinterIdx"), "<none>");
}

// ---- backup reminder ----

TEST_F(MainFormTest, BackupReminderAfterMoreThanTwoDays)
{
    // Pins today's date, so LastBackup day numbers give fixed ages.
    FixedClock clock(QDate(2024, 3, 15));
    const int today = DayNumber(QDate(2024, 3, 15));
    struct Case { QString lastBackup; bool noReminder; bool asks; };
    // Two days old asks nothing and three days asks, so the reminder needs more than two days; no
    // key counts as day 0, and NoBackupRem silences even a 30-day gap.
    const QList<Case> cases = {
        {QString::number(today - 2), false, false},
        {QString::number(today - 3), false, true},
        {QString::number(today), false, false},
        {QString(), false, true},                          // never made: day 0
        {QString::number(today - 30), true, false},        // NoBackupRem
    };
    for (const Case& c : cases) {
        // LastBackup is written only when the case gives one, so the empty case tests a missing
        // key.
        MakeForm("[Global]\n" + (c.lastBackup.isEmpty() ? QString() : "LastBackup=" + c.lastBackup + "\n")
                 + "NoBackupRem=" + (c.noReminder ? "1" : "0") + "\n");
        boxes.clear();
        // Answering No lets CloseQuery go on and return true after the reminder.
        boxes.answerNext(MessageRecorder::Button::No);
        EXPECT_TRUE(form->CloseQuery()) << c.lastBackup.toStdString();
        ASSERT_EQ(boxes.count(), c.asks ? 1 : 0) << c.lastBackup.toStdString();
        if (c.asks) {
            EXPECT_EQ(boxes.last().kind, ui::MessageBox::Kind::Warning);
            EXPECT_EQ(boxes.last().text, TMainForm::BackupReminderText());
            EXPECT_EQ(boxes.last().buttons, MessageRecorder::Button::Yes | MessageRecorder::Button::No
                                                | MessageRecorder::Button::Cancel);
        }
    }
    // Lines in the reminder are broken with lone CRs.
    EXPECT_EQ(TMainForm::BackupReminderText(),
              QStringLiteral("Ostatnia kopia zapasowa była wykonana \rponad dwa dni temu. Regularne "
                             "wykonywanie \rkopii jest bardzo ważne dla bezpieczeństwa pracy.\r\rCzy "
                             "chcesz teraz wykonać kopię zapasową?\r"));
}

TEST_F(MainFormTest, ReminderAnswersDecideTheClosing)
{
    FixedClock clock(QDate(2024, 3, 15));
    // The last backup is 14 days old, so every close asks.
    MakeForm("[Global]\nLastBackup=" + QString::number(DayNumber(QDate(2024, 3, 1))) + "\n");
    int backups = 0;
    form->setAction("Backup", [&backups] { ++backups; });
    QSignalSpy closed(form.get(), &TMainForm::closed);

    // Cancel keeps the program open without running a backup.
    boxes.answerNext(MessageRecorder::Button::Cancel);
    EXPECT_FALSE(form->close());
    boxes.answerNext(MessageRecorder::Button::Yes);
    // Yes runs the registered Backup action and also keeps the program open, so closed is not
    // emitted.
    EXPECT_FALSE(form->close());   // the backup window opens, the program stays
    EXPECT_EQ(backups, 1);
    EXPECT_EQ(closed.count(), 0);
    // Only No lets the close go through, and closed is emitted once.
    boxes.answerNext(MessageRecorder::Button::No);
    EXPECT_TRUE(form->close());
    EXPECT_EQ(closed.count(), 1);
}

// ---- backup hooks ----

TEST_F(MainFormTest, BackupFromTheReminderEndsTheProgramWhenMade)
{
    FixedClock clock(QDate(2024, 3, 15));
    QTemporaryDir backups;
    // No Backup action is registered here, so the real backup window opens and writes to the
    // temporary folder.
    MakeForm("[Global]\nLastBackup=" + QString::number(DayNumber(QDate(2024, 3, 1))) + "\n[Database]\nBackup_path="
             + backups.path() + "\n");
    // FirstActivation enables the Backup and BackupDelete entries checked below.
    form->FirstActivation();
    ASSERT_TRUE(form->isEntryEnabled("Backup"));
    ASSERT_TRUE(form->isEntryEnabled("BackupDelete"));
    QSignalSpy closed(form.get(), &TMainForm::closed);

    // Closed without a backup: the program stays.
    boxes.answerNext(MessageRecorder::Button::Yes);
    // The backup window is closed without making an archive, so the program stays open.
    OnNextModal([](QWidget* w) { QTest::mouseClick(w->findChild<QPushButton*>("btnClose"), Qt::LeftButton); });
    EXPECT_FALSE(form->close());
    EXPECT_EQ(closed.count(), 0);

    boxes.answerNext(MessageRecorder::Button::Yes);
    OnNextModal([](QWidget* w) {
        // btnDo makes the archive before the window closes, and a made backup lets the close go
        // through.
        QTest::mouseClick(w->findChild<QPushButton*>("btnDo"), Qt::LeftButton);
        QTest::mouseClick(w->findChild<QPushButton*>("btnClose"), Qt::LeftButton);
    });
    EXPECT_TRUE(form->close());
    EXPECT_EQ(closed.count(), 1);
    // The archive name carries the date as two-digit year, month and day.
    EXPECT_EQ(QDir(backups.path()).entryList({"Kopia QWIL z dnia 24 03 15.bck"}, QDir::Files).size(), 1);
    EXPECT_EQ(setup->read("Global", "LastBackup"), QString::number(DayNumber(QDate(2024, 3, 15))));
    // The data closed for the backup are open again afterwards.
    EXPECT_TRUE(folder.db().isOpen());
}

// A restore brings back a settings file saved before the backups made since:
// the later "LastBackup" of the two stays, so closing asks for no backup that
// was made.
TEST_F(MainFormTest, RestoreKeepsTheLaterOfTheTwoLastBackups)
{
    struct Case
    {
        const char* name;
        // The archive's LastBackup is older than today in both cases; Marker tells which settings
        // file is in place.
        QDate inArchive;            // "LastBackup" of the settings file backed up
        // Without a value, LastBackup before the restore is the stamp the backup itself wrote,
        // which is today.
        std::optional<QDate> known; // set before the restore; else the backup's own stamp
        QDate kept;
    };
    const Case cases[] = {
        {"the backup made before the restore", QDate(2024, 3, 1), std::nullopt, QDate(2024, 3, 15)},
        {"the restored file's later date", QDate(2024, 3, 14), QDate(2024, 3, 1), QDate(2024, 3, 14)},
    };
    FixedClock clock(QDate(2024, 3, 15));
    // A standing No answer, not a one-time one, covers every box for the whole loop.
    boxes.answer(MessageRecorder::Button::No);   // a reminder, were it asked, would not start a backup
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir backups;
        MakeForm("[Global]\nLastBackup=" + QString::number(DayNumber(c.inArchive)) + "\nMarker=backed up\n"
                 + "[Database]\nBackup_path=" + backups.path() + "\n");
        form->FirstActivation();
        // Cleared so the checks at the end see only boxes raised by the backup, the restore and
        // closing.
        boxes.clear();

        // The first run makes the archive that holds the settings file with Marker "backed up".
        OnNextModal([](QWidget* w) {
            auto* window = qobject_cast<TfrmBackUp*>(w);
            ASSERT_NE(window, nullptr);
            QTest::mouseClick(window->btnDo, Qt::LeftButton);
            QTest::mouseClick(window->btnClose, Qt::LeftButton);
        });
        ASSERT_TRUE(form->runEntry("Backup"));
        ASSERT_EQ(setup->read("Global", "LastBackup"), QString::number(DayNumber(QDate(2024, 3, 15))));
        // Replaces the backup's own stamp with the case's date before restoring.
        if (c.known)
            ::Setup->IniFile->WriteString("Global", "LastBackup", QString::number(DayNumber(*c.known)));
        ::Setup->IniFile->WriteString("Global", "Marker", "after the backup");

        OnNextModal([](QWidget* w) {
            auto* window = qobject_cast<TfrmBackUp*>(w);
            ASSERT_NE(window, nullptr);
            // The second radio button switches the window from making a backup to restoring one.
            window->rdgActionType->Button(1)->click();
            // Registered before btnDo is clicked, because the click opens the archive selection
            // dialog.
            OnNextModal([](QWidget* d) {
                auto* select = qobject_cast<TdlgSelect*>(d);
                ASSERT_NE(select, nullptr);
                ASSERT_EQ(select->lstBackUpSelect->count(), 1);
                QListWidgetItem* item = select->lstBackUpSelect->item(0);
                // Clicks the only archive in the list to select it before confirming.
                QTest::mouseClick(select->lstBackUpSelect->viewport(), Qt::LeftButton, {},
                                  select->lstBackUpSelect->visualItemRect(item).center());
                QTest::mouseClick(select->OKBtn, Qt::LeftButton);
            });
            QTest::mouseClick(window->btnDo, Qt::LeftButton);
            QTest::mouseClick(window->btnClose, Qt::LeftButton);
        });
        ASSERT_TRUE(form->runEntry("Backup"));

        EXPECT_EQ(setup->read("Global", "Marker"), "backed up");   // the settings file was restored
        // The later of the archive's LastBackup and the one held before the restore is kept.
        EXPECT_EQ(setup->read("Global", "LastBackup"), QString::number(DayNumber(c.kept)));
        EXPECT_TRUE(folder.db().isOpen());
        EXPECT_TRUE(boxes.empty()) << boxes.texts().join('|').toStdString();
        // Closing asks nothing, since the kept LastBackup is at most a day old.
        EXPECT_TRUE(form->CloseQuery());
        EXPECT_TRUE(boxes.empty()) << boxes.texts().join('|').toStdString();
    }
}

TEST_F(MainFormTest, DeletionReportsSuccessOnlyWhenEveryTickedArchiveIsGone)
{
    QTemporaryDir backups;
    MakeForm("[Database]\nBackup_path=" + backups.path() + "\n");
    form->FirstActivation();
    const QString first = QDir(backups.path()).filePath("Kopia QWIL z dnia 24 03 14.bck");
    const QString second = QDir(backups.path()).filePath("Kopia QWIL z dnia 24 03 15.bck");
    // Two empty archive files that follow the program's naming.
    for (const QString& path : {first, second}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Ticks every archive in the deletion window's check list.
    const auto tickAll = [](QWidget* w) {
        auto* list = w->findChild<QListWidget*>("RxChkListBox");
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(Qt::Checked);
    };
    const QString done = QStringLiteral("Pliki zostały prawidłowo usunięte");
    // A standing Yes answers the deletion question and any later box.
    boxes.answer(MessageRecorder::Button::Yes);

    // The second one turns into a folder with a file before the deletion.
    OnNextModal([&](QWidget* w) {
        tickAll(w);
        // The second archive is replaced by a non-empty folder of the same name, so its deletion
        // fails.
        QFile::remove(second);
        QDir().mkpath(second + "/x");
        QTest::mouseClick(w->findChild<QPushButton*>("BitBtnDelete"), Qt::LeftButton);
    });
    ASSERT_TRUE(form->runEntry("BackupDelete"));
    // The first archive is still deleted although the second one fails.
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_FALSE(boxes.texts().contains(done)) << boxes.texts().join('|').toStdString();
    // The last box names the archive that could not be removed, in native separators.
    EXPECT_TRUE(boxes.last().text.endsWith(QDir::toNativeSeparators(second)));

    boxes.clear();
    QDir(second).removeRecursively();
    // Puts the second archive back as a plain file so it can be deleted.
    QFile(second).open(QIODevice::WriteOnly);
    OnNextModal([&](QWidget* w) {
        tickAll(w);
        QTest::mouseClick(w->findChild<QPushButton*>("BitBtnDelete"), Qt::LeftButton);
    });
    ASSERT_TRUE(form->runEntry("BackupDelete"));
    EXPECT_FALSE(QFileInfo::exists(second));
    // With every ticked archive gone, the boxes are exactly the confirmation and the success
    // message.
    EXPECT_EQ(boxes.texts(), (QStringList{"Czy usunąć wskazane kopie?", done}));
}

TEST_F(MainFormTest, NoBackupWhileADataSetHoldsUnsavedChanges)
{
    db::Table customers(QStringLiteral("Firmy"));
    customers.open();
    // A row being appended is an unsaved change held by a data set.
    customers.append();
    // BeforeBackUp refuses while that change is pending and leaves the database open.
    EXPECT_FALSE(form->BeforeBackUp());
    EXPECT_TRUE(folder.db().isOpen());
    customers.cancel();
    // Once the change is cancelled it agrees and closes the database.
    EXPECT_TRUE(form->BeforeBackUp());
    EXPECT_FALSE(folder.db().isOpen());
    // Reopens the data for the fixture's teardown.
    form->AfterBackUp();
}

TEST_F(MainFormTest, ReopenAfterASimulatedBackup)
{
    FixedClock clock(QDate(2024, 5, 20));
    form->FirstActivation();
    ASSERT_TRUE(form->datblOPERATOR->isOpen());

    // A long-lived window with a data set of its own, answering the reopen signal.
    db::Table customers(QStringLiteral("Firmy"));
    customers.open();
    QObject window;
    // A window's own table is reopened only through the database's reopened signal.
    QObject::connect(&folder.db(), &db::Database::reopened, &window, [&customers] { customers.open(); });

    // "data" gives the absolute data folder with a trailing slash, "prog" the settings file's
    // folder, and any other key an empty string.
    EXPECT_EQ(form->BackUpPathName("data"), QDir(folder.path()).absolutePath() + "/");
    EXPECT_EQ(form->BackUpPathName("prog"), setup->ini().dir());
    EXPECT_EQ(form->BackUpPathName("other"), QString());

    // Closes the database together with every table on it, including the form's operator table.
    form->BeforeBackUp();
    EXPECT_FALSE(folder.db().isOpen());
    EXPECT_FALSE(customers.isOpen());
    EXPECT_FALSE(form->datblOPERATOR->isOpen());

    // Only with BackUpSucceeded set does AfterBackUp stamp LastBackup with today; it then resets
    // the flag.
    form->BackUpSucceeded = true;
    form->AfterBackUp();
    EXPECT_TRUE(folder.db().isOpen());
    EXPECT_TRUE(customers.isOpen());
    EXPECT_TRUE(form->datblOPERATOR->isOpen());
    EXPECT_EQ(setup->read("Global", "LastBackup"), QString::number(DayNumber(QDate(2024, 5, 20))));
    EXPECT_FALSE(form->BackUpSucceeded);

    // A rebuild later reopens too, but stamps no backup that never happened.
    clock.set(QDate(2024, 5, 25));
    form->BeforeBackUp();
    form->AfterBackUp();
    EXPECT_TRUE(customers.isOpen());
    EXPECT_EQ(setup->read("Global", "LastBackup"), QString::number(DayNumber(QDate(2024, 5, 20))));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MainFormTest, ReopenFollowsADataPathChangedByARestore)
{
    TempDataFolder other(false);
    form->BeforeBackUp();
    ::Setup->IniFile->WriteString("Database", "Data_path", other.path());
    // AfterBackUp reads Data_path again, so the database reopens in the folder now named.
    form->AfterBackUp();
    EXPECT_TRUE(folder.db().isOpen());
    EXPECT_EQ(QDir(folder.db().folder()), QDir(other.path()));
    // DataPath follows the new folder as an absolute path with a trailing slash.
    EXPECT_EQ(form->DataPath, QDir(other.path()).absolutePath() + "/");
    form->BeforeBackUp();
    ::Setup->IniFile->WriteString("Database", "Data_path", folder.path());
    form->AfterBackUp();
    EXPECT_EQ(QDir(folder.db().folder()), QDir(folder.path()));
}

TEST_F(MainFormTest, DataLeftClosedAreOpenedByTheNextWindowThatNeedsThem)
{
    MakeForm("[Global]\nNoBackupRem=1\n");
    // No operator check, so rights boxes cannot mix with the reopen boxes.
    form->Rights = std::nullopt;
    QStringList ran;
    for (const QString& name : TMainForm::EntryNames())
        form->setAction(name, [&ran, name] { ran << name; });
    QTemporaryDir empty;

    // A rebuild whose data cannot be opened again says why and offers another try.
    ASSERT_TRUE(form->BeforeBackUp());
    ::Setup->IniFile->WriteString("Database", "Data_path", empty.path());
    // The first answer retries, which fails again, and the second gives up, leaving the data
    // closed.
    boxes.answerNext(MessageRecorder::Button::Retry);
    boxes.answerNext(MessageRecorder::Button::Cancel);
    form->AfterBackUp();
    EXPECT_FALSE(folder.db().isOpen());
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.last().kind, ui::MessageBox::Kind::Error);
    EXPECT_EQ(boxes.last().buttons, MessageRecorder::Button::Retry | MessageRecorder::Button::Cancel);
    EXPECT_TRUE(boxes.last().text.endsWith(TMainForm::ReopenFailedText(QString())));
    // The retry shows the same error text as the first attempt.
    EXPECT_EQ(boxes.texts().value(0), boxes.texts().value(1));

    // What needs no data runs as ever.
    boxes.clear();
    // About and Rebuild run with the data closed and raise no box.
    Action("mnuAbout")->trigger();
    Action("mnuRebuild")->trigger();
    EXPECT_EQ(ran, (QStringList{"About", "Rebuild"}));
    EXPECT_TRUE(boxes.empty());

    // A window that needs the data offers to open them; cancelled, it does not open.
    ran.clear();
    // The Goods window needs the data, so it first offers to open them; Cancel stops the window
    // from opening.
    boxes.answerNext(MessageRecorder::Button::Cancel);
    Action("mnuGoods")->trigger();
    EXPECT_TRUE(ran.isEmpty());
    ASSERT_EQ(boxes.count(), 1);
    // The offer is raised with the main window as its parent.
    EXPECT_EQ(boxes.last().asker, form.get());

    // Once the cause is gone the next one opens them without a word.
    ::Setup->IniFile->WriteString("Database", "Data_path", folder.path());
    boxes.clear();
    Action("popDocumentList")->trigger();
    EXPECT_TRUE(folder.db().isOpen());
    EXPECT_EQ(ran, QStringList{"DocumentList"});
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MainFormTest, TheProgramEndsWithItsDataClosed)
{
    MakeForm("[Global]\nNoBackupRem=1\n");
    QTemporaryDir empty;
    ASSERT_TRUE(form->BeforeBackUp());
    ::Setup->IniFile->WriteString("Database", "Data_path", empty.path());
    // A standing Cancel answers every retry offer, so the data stay closed.
    boxes.answer(MessageRecorder::Button::Cancel);
    form->AfterBackUp();
    ASSERT_FALSE(folder.db().isOpen());
    QSignalSpy closed(form.get(), &TMainForm::closed);
    // Closing succeeds with the data closed and emits closed once.
    EXPECT_TRUE(form->close());
    EXPECT_EQ(closed.count(), 1);
    ::Setup->IniFile->WriteString("Database", "Data_path", folder.path());
}

// ---- first activation ----

TEST_F(MainFormTest, EmptyOperatorTableGrantsEverythingWithoutLogin)
{
    bool loginAsked = false;
    // The login hook records whether it was asked and reports success.
    form->Login = [&loginAsked](db::Table&) { return loginAsked = true; };
    int tips = 0;
    form->setAction("TipOfTheDay", [&tips] { ++tips; });
    // No ShowTipAtStartup key means the tip is shown at start-up.
    EXPECT_TRUE(iniShowTip);   // the INI's default
    form->ShowTipAtStartup = true;
    // An empty operator table skips the login and leaves Rights unset, which allows everything.
    form->FirstActivation();
    EXPECT_FALSE(loginAsked);
    EXPECT_FALSE(form->Rights.has_value());
    EXPECT_EQ(form->UserNo, 0);
    EXPECT_FALSE(::Setup->OperPrintOn);
    // The form keeps operator number 0 while the settings object gets 1.
    EXPECT_EQ(::Setup->UserNo, 1);
    EXPECT_EQ(form->windowTitle(), "Quillmere faktur");
    // The tip runs through the registered TipOfTheDay action.
    EXPECT_EQ(tips, 1);
    EXPECT_TRUE(boxes.empty());

    // A second call does nothing, so the tip is still shown only once.
    form->FirstActivation();   // once only
    EXPECT_EQ(tips, 1);
}

TEST_F(MainFormTest, LoggedInOperatorGetsHisRightsAndCaption)
{
    // Operators are numbered in the order they are added, so the second one is number 2.
    AddOperator("Jan", "Kowalski", "FAWY\r\nFAPR\r\n");
    AddOperator("Anna", "Nowak", "TOOL\r\n");
    // Rebuilt so the form reads the operators just added and a start-up tip switched off.
    MakeForm("[Global]\nShowTipAtStartup=0\n");
    EXPECT_FALSE(iniShowTip);
    int tips = 0;
    form->setAction("TipOfTheDay", [&tips] { ++tips; });
    // The login hook positions the operator table on the operator who logs in and reports success.
    form->Login = [](db::Table& t) { return t.locate("Nazwisko", "Nowak"); };
    form->FirstActivation();
    // The CRLF-separated rights field becomes "/TOOL/".
    EXPECT_EQ(form->Rights, QString("/TOOL/"));
    EXPECT_EQ(form->UserNo, 2);
    EXPECT_EQ(::Setup->UserNo, 2);
    EXPECT_EQ(::Setup->Imie, "Anna");
    EXPECT_EQ(::Setup->Nazwisko, "Nowak");
    EXPECT_EQ(::Setup->AccesCode, 7);
    // The caption gains the operator's first and last name in brackets.
    EXPECT_EQ(form->windowTitle(), "Quillmere faktur - [Anna Nowak]");
    EXPECT_EQ(tips, 0);
    EXPECT_FALSE(form->Terminated());
}

TEST_F(MainFormTest, OperatorsWithoutALoginRefuseEveryRight)
{
    AddOperator("Jan", "Kowalski", "FAWY\r\n");
    // No Login hook is set, so no operator can log in.
    MakeForm(QString());
    form->FirstActivation();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, ui::MessageBox::Kind::Warning);
    EXPECT_TRUE(boxes.last().text.contains("Logowanie operatorów nie jest dostępne"));
    // The program warns and goes on with rights "/", which grant nothing.
    EXPECT_EQ(form->Rights, QString("/"));
    EXPECT_FALSE(form->Terminated());
}

TEST_F(MainFormTest, CancelledLoginOrFailedUpgradeEndsTheProgram)
{
    AddOperator("Jan", "Kowalski", "FAWY\r\n");
    MakeForm(QString());
    bool checked = false;
    form->StructureCheck = [&checked] { return checked = true; };
    form->Login = [](db::Table&) { return false; };
    QSignalSpy end(form.get(), &TMainForm::terminateRequested);
    // A refused login ends the program: Terminated is set, terminateRequested is emitted once, and
    // the structure check never runs.
    form->FirstActivation();
    EXPECT_TRUE(form->Terminated());
    EXPECT_EQ(end.count(), 1);
    EXPECT_FALSE(checked);
    EXPECT_EQ(form->Rights, QString("/"));

    MakeForm(QString());
    bool loginAsked = false;
    // Failed table upgrades end the program before any login is asked.
    form->UpgradeTables = [] { return false; };
    form->Login = [&loginAsked](db::Table&) { return loginAsked = true; };
    form->FirstActivation();
    EXPECT_TRUE(form->Terminated());
    EXPECT_FALSE(loginAsked);
    // An ended program closes without the backup question.
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MainFormTest, ErrorDuringFirstActivationLeavesNoRights)
{
    // An exception from the structure check leaves rights "/" and shows one Error box with its
    // message.
    form->StructureCheck = []() -> bool { throw db::DbError("W folderze danych brak tabeli Kasa."); };
    form->FirstActivation();
    EXPECT_EQ(form->Rights, QString("/"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, ui::MessageBox::Kind::Error);
    EXPECT_EQ(boxes.last().text, "W folderze danych brak tabeli Kasa.");
}

TEST_F(MainFormTest, TipOfTheDayAtStartUpKeepsItsSwitch)
{
    form->ShowTipAtStartup = true;
    QString tip;
    // The real tip window is driven: its tip text is read, its switch is cleared, and it is
    // closed.
    OnNextModal([&tip](QWidget* w) {
        tip = w->findChild<QLabel*>("TipLb")->text();
        w->findChild<QCheckBox*>("ShowTipsCb")->setChecked(false);
        QTest::mouseClick(w->findChild<QPushButton*>("CloseBt"), Qt::LeftButton);
    });
    form->FirstActivation();
    EXPECT_FALSE(tip.isEmpty());
    // The window's switch is copied back into ShowTipAtStartup.
    EXPECT_FALSE(form->ShowTipAtStartup);
    ::Setup->NoBackupRem = true;
    EXPECT_TRUE(form->close());
    // The cleared switch is saved to [Global] on closing.
    EXPECT_EQ(setup->read("Global", "ShowTipAtStartup"), "0");
}

TEST_F(MainFormTest, AboutBoxNamesTheLicensee)
{
    // The licensee comes from Name and Company in [User].
    MakeForm("[User]\nName=Jan Kowalski\nCompany=Hurtownia Zefir\n");
    QString title, description;
    bool vendor = false, system = true;
    OnNextModal([&](QWidget* w) {
        title = w->windowTitle();
        description = w->findChild<QLabel*>("Comments")->text();
        vendor = w->findChild<QPushButton*>("VendorBt")->isVisible();
        system = w->findChild<QPushButton*>("SystemBt")->isVisible();
        QTest::mouseClick(w->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
    });
    Action("mnuAbout")->trigger();
    EXPECT_EQ(title, "O programie");
    // The description ends with the licensee as "name, company".
    EXPECT_TRUE(description.endsWith("Licencja: Jan Kowalski, Hurtownia Zefir"));
    EXPECT_TRUE(vendor);    // it opens the help page of the program
    // Only the vendor button shows, and the system information button stays hidden.
    EXPECT_FALSE(system);
}

TEST_F(MainFormTest, ShowingTheWindowRunsTheFirstActivation)
{
    // Showing the window and letting events run is enough to start the first activation.
    form->show();
    QApplication::processEvents();
    EXPECT_TRUE(form->FirstActivationDone());
    // The fixture's operator table is empty, so Rights stay unset.
    EXPECT_FALSE(form->Rights.has_value());
}

// ---- account numbers ----

TEST(SplitAccountNumber, OldFormsAndTodaysTwentySixDigits)
{
    // Each case is an account number and the check, bank and remaining parts expected from it.
    struct Case { QString account, check, bank, rest; };
    // Once spaces, dashes and a PL prefix are dropped, 26 digits split into 2, 8 and 16 digits;
    // for example 61109010140000071219812874 gives 61, 10901014 and 0000071219812874. Other inputs
    // are cut as written, separators kept.
    const QList<Case> cases = {
        {"12 12345678 1234567890123456", "12", "12345678", "1234567890123456"},
        {"1234567890 1", "", "12345678", "90 1"},
        {"12-1234-5678-12", "12", "-1234-56", "78-12"},
        {"12-12345678-123", "12", "12345678", "123"},
        {"12", "12", "", ""},
        {"", "", "", ""},
        {"61109010140000071219812874", "61", "10901014", "0000071219812874"},
        {"61 1090 1014 0000 0712 1981 2874", "61", "10901014", "0000071219812874"},
        {"PL61 1090 1014 0000 0712 1981 2874", "61", "10901014", "0000071219812874"},
        {"PL61109010140000071219812874", "61", "10901014", "0000071219812874"},
        {"61-1090-1014-0000-0712-1981-2874", "61", "10901014", "0000071219812874"},
        // 25 digits are no modern account: the old rule cuts them as written.
        {"6110901014000007121981287", "", "61109010", "14000007121981287"},
    };
    for (const Case& c : cases) {
        // Starts each part at "x" to prove every output is overwritten, even with an empty string.
        QString check = "x", bank = "x", rest = "x";
        TMainForm::SplitAccountNumber(c.account, check, bank, rest);
        EXPECT_EQ(check, c.check) << c.account.toStdString();
        EXPECT_EQ(bank, c.bank) << c.account.toStdString();
        EXPECT_EQ(rest, c.rest) << c.account.toStdString();
    }
}

// ---- start-up ----

TEST(Startup, DistributorsOnlyWhenTheFirstParameterIsExactlySo)
{
    using M = TStartup::Mode;
    // The first list entry is the program name; the mode depends only on the entry after it.
    struct Case { QStringList args; M mode; };
    const QList<Case> cases = {
        {{"qwil", "distributors"}, M::Distributors},
        {{"qwil", "Distributors"}, M::Normal},
        {{"qwil"}, M::Normal},
        {{"qwil", "x", "distributors"}, M::Normal},
        {{"qwil", "distributors", "x"}, M::Distributors},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TStartup::ModeFromArguments(c.args), c.mode) << c.args.join(' ').toStdString();
}

TEST(Startup, DistributorStartShowsOnlyTheDistributorWindow)
{
    SetupScope setup("[Distributor]\nDistName=Biuro Rachunkowe Zegar\nDistPhone=22 123 45 67\n"
                     "[User]\nName=Jan Kowalski\nCompany=Kowalski i Syn\n");
    MessageRecorder boxes;
    TStartup startup;
    // In distributor mode no main window is made and InfoDistForm is the only form.
    ASSERT_TRUE(startup.Start({"qwil", "distributors"}));
    EXPECT_EQ(startup.mode(), TStartup::Mode::Distributors);
    EXPECT_EQ(MainForm, nullptr);
    ASSERT_NE(InfoDistForm, nullptr);
    EXPECT_EQ(startup.Forms(), QList<QObject*>{InfoDistForm});
    EXPECT_EQ(InfoDistForm->windowTitle(), "Informacja o dystrybutorze");
    EXPECT_EQ(InfoDistForm->DistName->text(), "Biuro Rachunkowe Zegar");
    EXPECT_EQ(InfoDistForm->DistPhone->text(), "22 123 45 67");
    // The contact line is fixed text rather than a value from the INI.
    EXPECT_EQ(InfoDistForm->DistContact->text(), "producent tego oprogramowania");

    ASSERT_NE(frmSplash, nullptr);
    // The splash shows the user's name and company on two lines.
    EXPECT_EQ(frmSplash->lblUserName->text(), "Jan Kowalski\nKowalski i Syn");
    InfoDistForm->show();
    // Showing the first window schedules the splash for deletion; delivering the deferred deletes
    // removes it and clears frmSplash.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmSplash, nullptr);   // gone once the first window shows
    EXPECT_TRUE(boxes.empty());
}

TEST(Startup, SplashWithoutIniShowsDashes)
{
    TempIni noIni;
    // Removing the file leaves no settings file at all.
    noIni.remove();
    TSetup* previous = ::Setup;
    ::Setup = nullptr;
    {
        TfrmSplash splash;
        // Each missing value is shown as a dash.
        EXPECT_EQ(splash.lblUserName->text(), "-\n-");
        EXPECT_EQ(splash.size(), QSize(450, 300));
        EXPECT_EQ(splash.lblUserName->geometry(), QRect(21, 238, 260, 51));
    }
    ::Setup = previous;
}

TEST(Startup, CapitalisedDistributorsStartsTheProgramWithItsFormsInOrder)
{
    TempDataFolder folder(false);
    SetupScope setup(IniFor(folder.path()));
    MessageRecorder boxes;
    QStringList made;
    {
        TStartup startup;
        // Registered out of order: the start-up keeps its own order.
        for (const char* name : {"frmKasaFiltr", "FirmyForm", "DocListForm"}) {
            const QString n = QString::fromLatin1(name);
            startup.setFactory(n, [&made, n] {
                made << n;
                // Each factory runs only after the main window exists.
                EXPECT_NE(MainForm, nullptr) << "the main window comes first";
                auto* o = new QObject;
                o->setObjectName(n);
                return o;
            });
        }
        bool hooked = false;
        startup.addMainFormHook([&](TMainForm& f) {
            // The hook runs after all three factories and after the progress window is made.
            hooked = made.size() == 3 && &f == MainForm && frmProgressInfo != nullptr;
        });
        // "Distributors" with a capital D starts the normal program.
        ASSERT_TRUE(startup.Start({"qwil", "Distributors"}));
        EXPECT_EQ(startup.mode(), TStartup::Mode::Normal);
        EXPECT_EQ(InfoDistForm, nullptr);
        ASSERT_NE(MainForm, nullptr);
        EXPECT_EQ(made, (QStringList{"FirmyForm", "DocListForm", "frmKasaFiltr"}));
        QStringList order;
        for (QObject* o : startup.Forms())
            order << o->objectName();
        // UprawnieniaForm is made by the start-up itself among the factory forms; the form list
        // ends with the progress window.
        EXPECT_EQ(order, (QStringList{"MainForm", "FirmyForm", "DocListForm", "UprawnieniaForm",
                                      "frmKasaFiltr", "frmProgressInfo"}));
        EXPECT_TRUE(hooked);
        // The windows of the core library are wired by the start-up itself.
        EXPECT_TRUE(MainForm->Login != nullptr);
        EXPECT_TRUE(MainForm->isEntryEnabled("Operators"));
        EXPECT_TRUE(MainForm->isEntryEnabled("Settings"));
        // DocumentList stays disabled, since no factory here registers it.
        EXPECT_FALSE(MainForm->isEntryEnabled("DocumentList"));
        EXPECT_TRUE(db::Database::main().isOpen());
        EXPECT_EQ(QDir(db::Database::main().folder()), QDir(folder.path()));
        // The fixed order names 13 forms, while only the six above are made here.
        EXPECT_EQ(TStartup::FormOrder().size(), 13);
    }
    // Destroying TStartup clears MainForm and closes the database.
    EXPECT_EQ(MainForm, nullptr);
    EXPECT_FALSE(db::Database::main().isOpen());
    EXPECT_TRUE(boxes.empty());
}

TEST(Startup, DeadDataFolderEndsWithOneErrorAndNoWindow)
{
    QTemporaryDir dir;
    const QString missing = QDir(dir.path()).filePath("brak");
    SetupScope setup(IniFor(missing));
    MessageRecorder boxes;
    TStartup startup;
    bool factoryRan = false;
    startup.setFactory("FirmyForm", [&factoryRan] {
        factoryRan = true;
        return new QObject;
    });
    // A data folder that does not exist makes Start fail before any window or factory runs.
    EXPECT_FALSE(startup.Start({"qwil"}));
    EXPECT_EQ(MainForm, nullptr);
    EXPECT_TRUE(startup.Forms().isEmpty());
    EXPECT_FALSE(factoryRan);
    EXPECT_EQ(frmSplash, nullptr);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, ui::MessageBox::Kind::Error);
    // The single Error box names the missing folder in native separators.
    EXPECT_TRUE(boxes.last().text.contains(QDir::toNativeSeparators(missing)));
}

TEST(DataFolder, FromTheIniOrTheCurrentFolder)
{
    {
        SetupScope setup("[Database]\nData_path=\n");
        // An empty Data_path falls back to the current folder.
        EXPECT_EQ(DataFolder(), QDir::currentPath());
    }
    {
        SetupScope setup("[Database]\nData_path=/srv/qwil/dane/\n");
        // A trailing slash is dropped.
        EXPECT_EQ(DataFolder(), "/srv/qwil/dane");
    }
    {
        SetupScope setup("[Database]\nData_path=.\\dane\n");
        // A relative path with a backslash is resolved against the current folder.
        EXPECT_EQ(DataFolder(), QDir::current().absoluteFilePath("dane"));
    }
}

// One version everywhere: the about box says what the printed footers and
// Stockwyn's caption say, the build's own version.
TEST_F(MainFormTest, AboutBoxShowsTheProgramsVersion)
{
    EXPECT_EQ(ui::programVersion(), "2.0");
    const QString before = QCoreApplication::applicationVersion();
    // Set only while the form is built and restored before Prepare, so the about box must take the
    // version when the form is created.
    QCoreApplication::setApplicationVersion(ui::programVersion());   // as the program's main() does
    MakeForm(QString());
    QCoreApplication::setApplicationVersion(before);
    TAboutDialogVLMFm window;
    // Prepare fills the dialog's product name and version from the form's about component.
    form->AboutDialogVLM1->Prepare(window);
    EXPECT_EQ(window.ProductName->text(), "Quillmere faktur 2.0");
    EXPECT_EQ(window.Version->text(), "Wersja 2.0");
}
