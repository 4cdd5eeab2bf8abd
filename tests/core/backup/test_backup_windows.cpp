#include "tests/core/backup/BackUpFixture.h"
#include "tests/core/backup/StandInDrive.h"
#include "support/MessageRecorder.h"
#include "support/NextModal.h"
#include "core/backup/TBackUp32.h"
#include "core/backup/TdlgSelect.h"
#include "core/backup/TfrmBackUp.h"
#include "core/backup/TfrmBackUpDelete.h"
#include "core/controls/TRadioGroup.h"
#include "platform/ini/IniFile.h"

#include <QApplication>
#include <QButtonGroup>

#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <csignal>
#include <cstring>
#include <unistd.h>

using namespace backuptest;

namespace {

// Fixture whose component points at the BackUpTest engine's files, destination and staging
// folders, with callbacks that let a test count, refuse and observe runs.
class BackUpWindowTest : public BackUpTest
{
protected:
    TBackUp32 component;
    // One entry per OnAfterBackUp call, in order, holding the success flag passed; a run refused
    // before it starts adds nothing here.
    QList<bool> after;
    // Counts OnBeforeBackUp calls, so a test can show that no run was started.
    int before = 0;
    // The answer OnBeforeBackUp gives; false makes the component refuse the run with a message.
    bool allow = true;
    // Collects the boxes shown while the fixture lives; tests read their text, kind and buttons,
    // or script answers with answer and respondWith.
    MessageRecorder boxes;

    void SetUp() override
    {
        // Runs first, because the wiring below reads engine, dest and staging from the base
        // fixture.
        BackUpTest::SetUp();
        // Archive names start with this text, which the "Kopia QWIL*.bck" masks and name checks
        // further down depend on.
        component.BackUpName = QStringLiteral("Kopia QWIL");
        component.SetFileNames(engine.FileNames);
        component.SetDestDir(dest);
        component.SettingsFile = engine.SettingsFile;
        component.SetWorkDir(staging);
        // Each path the component asks for goes through the engine's GetPath, so both sides
        // resolve paths the same way.
        component.OnGetPath = [this](QObject*, QString& p) { p = engine.GetPath(p); };
        // Counts the call and answers with the current value of allow, which a test may change
        // between runs.
        component.OnBeforeBackUp = [this](QObject*, bool& a) {
            ++before;
            a = allow;
        };
        component.OnAfterBackUp = [this](QObject*, bool ok) { after << ok; };
    }

    // Lists the *.bck files in the destination folder, so the result depends on the extension and
    // not on the BackUpName prefix.
    QStringList Archives() const { return backup::MatchingFiles(dest, QStringLiteral("*.bck")); }

    // The next archive choice takes the first archive listed.
    static void ChooseFirstArchive()
    {
        // Must run before the click that opens the selection, since it acts on the next modal
        // only.
        OnNextModal([](QWidget* w) {
            auto* dlg = qobject_cast<TdlgSelect*>(w);
            dlg->lstBackUpSelect->setCurrentRow(0);
            QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
        });
    }
};

} // namespace

// Setters adjust what they are given: an empty extension becomes "bck" and "kopia" is cut to
// "kop". A destination gains a trailing separator in its own style, backslash for "C:\kopie" and
// slash for "/home/kopie". A work dir of ".\\" and an empty destination stay as given.
TEST(BackUpComponent, SettersNormaliseTheirValues)
{
    TBackUp32 c;
    c.SetBackUpExt(QString());
    EXPECT_EQ(c.BackUpExt(), QStringLiteral("bck"));
    c.SetBackUpExt(QStringLiteral("kopia"));
    EXPECT_EQ(c.BackUpExt(), QStringLiteral("kop"));
    c.SetWorkDir(QStringLiteral(".\\"));
    EXPECT_EQ(c.WorkDir(), QStringLiteral(".\\"));
    c.SetDestDir(QStringLiteral("C:\\kopie"));
    EXPECT_EQ(c.DestDir(), QStringLiteral("C:\\kopie\\"));
    c.SetDestDir(QStringLiteral("/home/kopie"));
    EXPECT_EQ(c.DestDir(), QStringLiteral("/home/kopie/"));
    c.SetDestDir(QString());
    EXPECT_EQ(c.DestDir(), QString());
}

// A backup to the folder driven by real clicks: pack type 1 is chosen, and the archive header must
// then record that type and three files.
TEST_F(BackUpWindowTest, BackupThroughTheWindow)
{
    TfrmBackUp form(component);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Kopia zapasowa"));
    // With the disk medium selected, the frame listing removable drives stays hidden.
    EXPECT_FALSE(form.rdgDisk->isVisible());
    form.rdgPackType->Button(1)->click();
    QTest::mouseClick(form.btnDo, Qt::LeftButton);

    // The stream operator prints any unexpected box texts when this check fails.
    EXPECT_TRUE(boxes.empty()) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, QList<bool>{true});
    EXPECT_TRUE(component.BackUpSucceeded);
    ASSERT_EQ(Archives().size(), 1);
    backup::Header h;
    ASSERT_TRUE(backup::ReadHeader(QDir(dest).filePath(Archives().first()), &h));
    EXPECT_EQ(h.PackType, 1);
    EXPECT_EQ(h.FileCount, 3);
    EXPECT_EQ(form.Panel(0), QStringLiteral("Operacja zakończona pomyślnie"));
    EXPECT_TRUE(form.btnDo->isEnabled());
    EXPECT_FALSE(form.ProgressBar->isVisible());
    // Saves a picture of the finished window to the temp folder for looking at by hand; nothing
    // asserts on it.
    form.grab().save(QDir::temp().filePath(QStringLiteral("frmBackUp.png")));
}

// Two ways a backup ends without an archive: OnBeforeBackUp refuses, or the run fails because the
// destination is empty.
TEST_F(BackUpWindowTest, RefusedOrFailedBackupsReportAndLeaveNoArchive)
{
    TfrmBackUp form(component);
    allow = false;
    // DoBackup is called directly, so the window need not be shown for this path.
    form.DoBackup();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Nie można wykonać kopii zapasowej. \r\nBazy danych nie zostały zamknięte."));
    // A refusal stops before the run, so OnAfterBackUp is never called.
    EXPECT_TRUE(after.isEmpty());

    allow = true;
    // An empty destination stays empty after normalisation, so this run fails instead of being
    // refused, and OnAfterBackUp receives false.
    component.SetDestDir(QString());
    form.DoBackup();
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("Podczas tworzenia kopii zapasowej \r\nwystąpiły błędy.")));
    EXPECT_EQ(form.Panel(0), QStringLiteral("Tworzenie kopii zakończono niepomyślnie"));
    EXPECT_EQ(after, QList<bool>{false});
    EXPECT_FALSE(component.BackUpSucceeded);
    EXPECT_TRUE(form.btnDo->isEnabled());
}

// A restore through the window: a good archive, a damaged file with an archive-like name, and a
// deleted table that the restore must bring back.
TEST_F(BackUpWindowTest, RestoreThroughTheWindowAndTheSelection)
{
    // This local shadows the fixture's before counter; it holds the data dump that the restore
    // must reproduce.
    const QString before = Dump(dataFile());
    engine.Backup(0, QDateTime(QDate(2024, 3, 15), QTime(10, 30)));
    // A few bytes under an archive name make an unreadable archive that the selection must still
    // list.
    WriteFile(QDir(dest).filePath(QStringLiteral("Kopia QWIL z dnia 24 01 01.bck")), "krotki");
    Exec(QStringLiteral("DELETE FROM Przelew"));

    TfrmBackUp form(component);
    form.show();
    // Switching to restore hides the pack type choice and retitles the media choice.
    form.rdgActionType->Button(1)->click();
    EXPECT_FALSE(form.rdgPackType->isVisible());
    EXPECT_EQ(form.rdgMediaType->title(), QStringLiteral(" Odtwórz z "));
    EXPECT_EQ(form.rdgMediaType->Button(1)->text(), QStringLiteral("Dyskietki"));

    QStringList listed;
    bool okBefore = true;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<TdlgSelect*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Wybór kopii do odtworzenia"));
        // Read before any row is picked: OK stays disabled until an archive is chosen.
        okBefore = dlg->OKBtn->isEnabled();
        for (int i = 0; i < dlg->lstBackUpSelect->count(); ++i)
            listed << dlg->lstBackUpSelect->item(i)->text();
        // Checks that the widest entry fits the visible list width without cutting.
        EXPECT_LE(dlg->lstBackUpSelect->sizeHintForColumn(0), dlg->lstBackUpSelect->viewport()->width());
        // The damaged archive cannot be chosen.
        EXPECT_EQ(dlg->lstBackUpSelect->item(0)->flags(), Qt::NoItemFlags);
        // Row 1 holds the time-stamped good archive, since the damaged entry is listed first.
        QListWidgetItem* good = dlg->lstBackUpSelect->item(1);
        QTest::mouseClick(dlg->lstBackUpSelect->viewport(), Qt::LeftButton, {},
                          dlg->lstBackUpSelect->visualItemRect(good).center());
        QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
    });
    QTest::mouseClick(form.btnDo, Qt::LeftButton);

    EXPECT_FALSE(okBefore);
    EXPECT_EQ(listed, (QStringList{"Kopia uszkodzona", "15.03.24    10:30"}));
    EXPECT_TRUE(boxes.empty()) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(after, QList<bool>{true});
    // The dump equals the one taken before the archive was made, so the deleted table came back
    // intact.
    EXPECT_EQ(Dump(dataFile()), before);
    EXPECT_EQ(form.Panel(0), QStringLiteral("Operacja zakończona pomyślnie"));
    EXPECT_FALSE(component.BackUpSucceeded);   // a restore is no backup
}

// What the window says and tells its owner agrees with what the restore did.
TEST_F(BackUpWindowTest, RefusedRestoresReportWhatHappened)
{
    // A view outside the known schema is archived and then dropped, so the restore of this archive
    // is refused and the message names the view.
    Exec(QStringLiteral("CREATE VIEW obcy AS SELECT * FROM FIRMY"));
    engine.Backup(0, QDateTime(QDate(2024, 3, 15), QTime(10, 30)));
    Exec(QStringLiteral("DROP VIEW obcy; DELETE FROM Przelew"));
    const QString changed = Dump(dataFile());
    // Registers a selection of the first archive; it is called again before each run, because each
    // registration handles one modal.
    const auto choose = [] {
        OnNextModal([](QWidget* w) {
            auto* dlg = qobject_cast<TdlgSelect*>(w);
            dlg->lstBackUpSelect->setCurrentRow(0);
            QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
        });
    };
    TfrmBackUp form(component);
    // SetItemIndex switches to restore without a click, and btnDoClick starts the run without
    // showing the window.
    form.rdgActionType->SetItemIndex(1);
    choose();
    form.btnDoClick();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, ui::MessageBox::Kind::Error);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("widok obcy"))) << boxes.last().text.toStdString();
    EXPECT_TRUE(boxes.last().text.endsWith(QStringLiteral("Dane nie zostały zmienione.")));
    EXPECT_EQ(form.Panel(0), QStringLiteral("Odtwarzanie zakończono niepomyślnie"));
    EXPECT_EQ(after, QList<bool>{false});
    EXPECT_EQ(Dump(dataFile()), changed);
    // A refused restore leaves nothing behind in the staging folder.
    EXPECT_TRUE(QDir(staging).isEmpty());

    // Dump of the data folder as it is about to be archived; the second restore must not bring it
    // back.
    const QString archived = Dump(dataFile());
    // Removes the earlier archive, so row 0 of the next selection is the new one.
    QDir(dest).removeRecursively();
    engine.Backup(0, QDateTime(QDate(2024, 3, 15), QTime(11, 0)));
    Exec(QStringLiteral("UPDATE FIRMY SET Adr_nazwa = 'zmieniona'"));
    QFile::remove(engine.SettingsFile);
    // A directory at the settings file's path makes writing the settings fail during the restore;
    // the message names that path.
    ASSERT_TRUE(QDir().mkdir(engine.SettingsFile));
    const QString changedAgain = Dump(dataFile());
    choose();
    form.btnDoClick();
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.last().kind, ui::MessageBox::Kind::Error);
    EXPECT_TRUE(boxes.last().text.contains(QDir::toNativeSeparators(engine.SettingsFile))) << boxes.last().text.toStdString();
    EXPECT_TRUE(boxes.last().text.endsWith(QStringLiteral("Dane nie zostały zmienione.")));
    EXPECT_EQ(form.Panel(0), QStringLiteral("Odtwarzanie zakończono niepomyślnie"));
    EXPECT_EQ(after, (QList<bool>{false, false}));
    EXPECT_EQ(Dump(dataFile()), changedAgain);
    // Confirms the restore did not apply: the archived state differs from the current one.
    EXPECT_NE(Dump(dataFile()), archived);
    EXPECT_TRUE(QDir(staging).isEmpty());
}

// An archive of an older version has no sums: restored, and said to be unchecked.
TEST_F(BackUpWindowTest, AnArchiveWithoutSumsIsRestoredAndCalledUnchecked)
{
    // WithoutSums drops the check sums from a fresh archive; the restore still succeeds and the
    // panel says the copy was not checked.
    const QString before = Dump(dataFile());
    const QString path = engine.Backup(0, QDateTime(QDate(2024, 3, 15), QTime(10, 30)));
    WriteFile(path, WithoutSums(ReadAll(path)));
    Exec(QStringLiteral("DELETE FROM Przelew"));
    TfrmBackUp form(component);
    form.rdgActionType->SetItemIndex(1);
    ChooseFirstArchive();
    form.btnDoClick();
    EXPECT_TRUE(boxes.empty()) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(Dump(dataFile()), before);
    EXPECT_EQ(form.Panel(0),
              QStringLiteral("Operacja zakończona pomyślnie; kopii nie sprawdzono (starsza kopia, bez sum kontrolnych)"));
    // Shown whole: on a second line where the window is narrower than the text.
    form.show();
    QApplication::processEvents();
    const auto* panel = form.findChild<QLabel*>(QStringLiteral("StatusPanel0"));
    ASSERT_TRUE(panel);
    // The panel's right edge lies inside the window, and its height is at least what its width
    // needs, so wrapped text is shown whole.
    EXPECT_LE(panel->mapTo(&form, panel->rect().bottomRight()).x(), form.width());
    EXPECT_GE(panel->height(), panel->heightForWidth(panel->width()));
}

// Cancelling the selection reports that no archive was chosen and counts as a failed run, with
// false passed to OnAfterBackUp.
TEST_F(BackUpWindowTest, CancelledSelectionRestoresNothing)
{
    engine.Backup(0, QDateTime::currentDateTime());
    Exec(QStringLiteral("DELETE FROM Przelew"));
    const QString changed = Dump(dataFile());
    TfrmBackUp form(component);
    form.rdgActionType->SetItemIndex(1);
    OnNextModal([](QWidget* w) { QTest::mouseClick(qobject_cast<TdlgSelect*>(w)->CancelBtn, Qt::LeftButton); });
    form.btnDoClick();
    EXPECT_EQ(boxes.texts(), QStringList{"Kopia nie została wybrana."});
    EXPECT_EQ(after, QList<bool>{false});
    EXPECT_EQ(Dump(dataFile()), changed);

    // Without archives the selection says so and chooses nothing.
    boxes.clear();
    // A folder without archives returns an empty choice and shows one box.
    EXPECT_EQ(TdlgSelect::SelectBackup(root.filePath("brak"), QStringLiteral("*.bck")), QString());
    EXPECT_EQ(boxes.texts(), QStringList{"Nie ma pliku z kopią zapasową."});
}

// Two good archives, a damaged one and "inny.bck", which the "Kopia QWIL*.bck" mask leaves out of
// the list and so never deletes.
TEST_F(BackUpWindowTest, DeletesTheTickedArchivesDamagedOnesToo)
{
    engine.Backup(0, QDateTime(QDate(2024, 3, 15), QTime(10, 30)));
    engine.Backup(0, QDateTime(QDate(2024, 3, 16), QTime(8, 5)));
    WriteFile(QDir(dest).filePath(QStringLiteral("Kopia QWIL z dnia 24 01 01.bck")), "krotki");
    WriteFile(QDir(dest).filePath(QStringLiteral("inny.bck")), "nie nasz");

    TfrmBackUpDelete form;
    QStringList listed;
    OnNextModal([&](QWidget* w) {
        auto* f = qobject_cast<TfrmBackUpDelete*>(w);
        ASSERT_NE(f, nullptr);
        for (int i = 0; i < f->RxChkListBox->count(); ++i)
            listed << f->RxChkListBox->item(i)->text();
        // Every line whole, its tick included.
        EXPECT_LE(f->RxChkListBox->sizeHintForColumn(0), f->RxChkListBox->viewport()->width());
        // Rows 0 and 2 are the damaged archive and the later one, so the earlier archive and
        // "inny.bck" must remain.
        f->RxChkListBox->item(0)->setCheckState(Qt::Checked);
        f->RxChkListBox->item(2)->setCheckState(Qt::Checked);
        f->grab().save(QDir::temp().filePath(QStringLiteral("frmBackUpDelete.png")));
        QTest::mouseClick(f->BitBtnDelete, Qt::LeftButton);
    });
    // The scripted Yes answers the deletion confirmation, so it is set before Execute opens the
    // window.
    boxes.answer(MessageRecorder::Button::Yes);
    EXPECT_TRUE(form.Execute(dest, QStringLiteral("Kopia QWIL*.bck")));
    EXPECT_EQ(listed, (QStringList{"Kopia uszkodzona", "15.03.24    10:30", "16.03.24    08:05"}));
    EXPECT_EQ(boxes.texts(), QStringList{"Czy usunąć wskazane kopie?"});
    EXPECT_EQ(Archives(), (QStringList{"Kopia QWIL z dnia 24 03 15.bck", "inny.bck"}));

    // "Nie" keeps the window open; Cancel then deletes nothing.
    boxes.clear();
    // The No answer leaves the window open; BitBtn2 then closes it, and Execute returns false.
    boxes.answer(MessageRecorder::Button::No);
    OnNextModal([](QWidget* w) {
        auto* f = qobject_cast<TfrmBackUpDelete*>(w);
        f->RxChkListBox->item(0)->setCheckState(Qt::Checked);
        QTest::mouseClick(f->BitBtnDelete, Qt::LeftButton);
        EXPECT_TRUE(f->isVisible());
        QTest::mouseClick(f->BitBtn2, Qt::LeftButton);
    });
    EXPECT_FALSE(form.Execute(dest, QStringLiteral("Kopia QWIL*.bck")));
    EXPECT_EQ(Archives().size(), 2);
}

// One ticked archive cannot be removed: the deletion reports that file by name and returns false,
// yet still removes the other.
TEST_F(BackUpWindowTest, AFileThatCannotBeDeletedIsNamedAndFailsTheDeletion)
{
    engine.Backup(0, QDateTime(QDate(2024, 3, 15), QTime(10, 30)));
    engine.Backup(0, QDateTime(QDate(2024, 3, 16), QTime(8, 5)));
    const QString stuck = QDir(dest).filePath(QStringLiteral("Kopia QWIL z dnia 24 03 16.bck"));

    TfrmBackUpDelete form;
    OnNextModal([&](QWidget* w) {
        auto* f = qobject_cast<TfrmBackUpDelete*>(w);
        f->RxChkListBox->item(0)->setCheckState(Qt::Checked);
        f->RxChkListBox->item(1)->setCheckState(Qt::Checked);
        // Replaced, after the listing, by something no file removal takes away.
        QFile::remove(stuck);
        QDir().mkpath(stuck);
        WriteFile(stuck + QStringLiteral("/plik"), "x");
        QTest::mouseClick(f->BitBtnDelete, Qt::LeftButton);
    });
    boxes.answer(MessageRecorder::Button::Yes);
    EXPECT_FALSE(form.Execute(dest, QStringLiteral("Kopia QWIL*.bck")));

    // Two boxes: the confirmation answered Yes, then the error naming the stuck path.
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.last().kind, MessageRecorder::Kind::Error);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Nie udało się usunąć pliku:\r\n") + QDir::toNativeSeparators(stuck));
    // The other ticked archive went all the same.
    EXPECT_FALSE(QFileInfo::exists(QDir(dest).filePath(QStringLiteral("Kopia QWIL z dnia 24 03 15.bck"))));
    EXPECT_TRUE(QFileInfo::exists(stuck));
}

namespace {

// The window over a stand-in removable drive (three media of a size that
// takes this data folder's archive in two pieces) and a second drive.
class MediaWindowTest : public BackUpWindowTest
{
protected:
    std::unique_ptr<StandInDrive> usb;
    // Second drive, a plain folder reported with an empty label.
    QString card;
    // Texts of boxes the scripted answers did not expect; those boxes are aborted, and a test
    // asserts this list is empty.
    QStringList unexpected;

    void SetUp() override
    {
        BackUpWindowTest::SetUp();
        // A probe backup measures the archive body; the folder is then cleared so that no test
        // sees this archive.
        const QString probe = engine.Backup(0, QDateTime::currentDateTime());
        const qint64 body = QFileInfo(probe).size() - backup::kHeaderSize;
        QDir(dest).removeRecursively();
        // For a body of 10000 bytes each medium gets 6000 bytes plus kHeaderSize: more than half
        // the body and less than all of it, so the archive takes two media.
        const qint64 medium = body / 2 + backup::kHeaderSize + 1000;
        usb = std::make_unique<StandInDrive>(root.filePath(QStringLiteral("media")), QList<qint64>{medium, medium, medium});
        card = root.filePath(QStringLiteral("karta"));
        QDir().mkpath(card);
        component.Drives = usb->System();
        component.Drives.List = [this] {
            return QList<backup::Drive>{{usb->mount, QStringLiteral("KINGSTON")}, {card, QString()}};
        };
    }

    // Answers "Włóż następną dyskietkę." and "Włóż dyskietkę numer i." by
    // inserting `media` in turn; any other box is unexpected and aborted.
    void InsertOnRequest(QList<int> media)
    {
        // The lambda is mutable so that takeFirst consumes its own copy of media, one medium per
        // request. It answers Retry where the box offers it and Ok otherwise; a request after
        // media runs out is aborted.
        boxes.respondWith([this, media](const MessageRecorder::Request& r) mutable {
            const bool asks = r.text == QStringLiteral("Włóż następną dyskietkę.")
                              || r.text.startsWith(QStringLiteral("Włóż dyskietkę numer "))
                              || r.text.startsWith(QStringLiteral("To jest dyskietka numer "));
            if (!asks || media.isEmpty()) {
                unexpected << r.text;
                return MessageRecorder::Button::Abort;
            }
            usb->Insert(media.takeFirst());
            return r.buttons.testFlag(MessageRecorder::Button::Retry) ? MessageRecorder::Button::Retry
                                                                      : MessageRecorder::Button::Ok;
        });
    }

    // Media at folders of their own stand for the drives; the first is in.
    std::unique_ptr<StandInMedia> own;
    // Replaces the drives with media that each mount at a folder of their own; the first is
    // inserted so the window finds a drive at once.
    void OwnMedia(QList<StandInMedia::Medium> media)
    {
        own = std::make_unique<StandInMedia>(root.filePath(QStringLiteral("own")), std::move(media));
        component.Drives = own->System();
        own->Insert(0);
    }

    // The next "Wybór dyskietki": records its question and drives, picks
    // `row` and presses OK, or "Anuluj" when `cancel`.
    QStringList offered;
    QString question;
    // Clears offered and question first, so values left by an earlier run cannot satisfy the
    // checks when no dialog appears.
    void AnswerDriveChoice(int row, bool cancel = false)
    {
        offered.clear();
        question.clear();
        WhenModal<QDialog>([this, row, cancel](QDialog* dlg) {
            EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Wybór dyskietki"));
            // The dialog's question text, taken from its first label.
            question = dlg->findChild<QLabel*>()->text();
            auto* list = dlg->findChild<QListWidget*>(QStringLiteral("lstDrives"));
            for (int i = 0; i < list->count(); ++i)
                offered << list->item(i)->text();
            list->setCurrentRow(row);
            QTest::mouseClick(dlg->findChild<QPushButton*>(cancel ? QStringLiteral("CancelBtn") : QStringLiteral("OKBtn")),
                              Qt::LeftButton);
        });
    }

    // The labels of the drive radio buttons in the frame, in the order findChildren returns them.
    static QStringList DriveTexts(const TfrmBackUp& form)
    {
        QStringList out;
        for (QRadioButton* b : form.rdgDisk->findChildren<QRadioButton*>())
            out << b->text();
        return out;
    }

    // The one file on a medium; several names are joined with '|', so a wrong count shows in the
    // failure message.
    QString Piece(int medium) const
    {
        const QStringList files = QDir(usb->Where(medium)).entryList(QDir::Files | QDir::Hidden);
        return files.size() == 1 ? files.first() : files.join(QLatin1Char('|'));
    }
};

} // namespace

// Backed up onto the USB stick over two media, then restored from them with a
// wrong medium offered once: the data folder and settings are as they were.
TEST_F(MediaWindowTest, BackupOntoRemovableMediaAndRestoreFromThem)
{
    const QString original = Dump(dataFile());
    TfrmBackUp form(component);
    form.show();
    // Hidden until the removable medium is chosen.
    EXPECT_FALSE(form.rdgDisk->isVisible());
    QTest::mouseClick(form.rdgMediaType->Button(1), Qt::LeftButton);
    ASSERT_TRUE(form.rdgDisk->isVisible());
    EXPECT_EQ(DriveTexts(form), (QStringList{card, usb->mount + QStringLiteral(" (KINGSTON)")}));
    // The card comes first in the frame and is selected by default, so rdgDisk1 is clicked to pick
    // the stick.
    EXPECT_EQ(form.SelectedDrive(), card) << "the first drive is chosen";
    QTest::mouseClick(form.rdgDisk->findChild<QRadioButton*>(QStringLiteral("rdgDisk1")), Qt::LeftButton);
    EXPECT_EQ(form.SelectedDrive(), usb->mount);

    usb->Insert(0);
    // Medium 0 is already in; the single "next medium" request is answered by inserting medium 1.
    InsertOnRequest({1});
    QTest::mouseClick(form.btnDo, Qt::LeftButton);
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join('|').toStdString();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, MessageRecorder::Kind::Information);
    // The only box is the Information request for the next medium, offering Ok and Abort.
    EXPECT_EQ(boxes.last().buttons, MessageRecorder::Buttons(MessageRecorder::Button::Ok) | MessageRecorder::Button::Abort);
    EXPECT_EQ(after, QList<bool>{true});
    EXPECT_TRUE(component.BackUpSucceeded);
    EXPECT_EQ(form.Panel(0), QStringLiteral("Operacja zakończona pomyślnie"));
    const QString name = Piece(0);
    EXPECT_TRUE(name.startsWith(QStringLiteral("Kopia QWIL z dnia "))) << name.toStdString();
    // Both pieces carry the same file name, and the third medium stays empty.
    EXPECT_EQ(Piece(1), name);
    EXPECT_TRUE(QDir(usb->Where(2)).isEmpty());
    EXPECT_TRUE(QDir(card).isEmpty());
    EXPECT_TRUE(Archives().isEmpty()) << "nothing in the backup folder";
    EXPECT_TRUE(QDir(staging).isEmpty()) << "the built archive is gone";

    Exec(QStringLiteral("DELETE FROM Przelew; UPDATE FIRMY SET Adr_nazwa = 'zmieniona'"));
    // Overwrites the settings, so the restore must bring back the company name while keeping the
    // current data path.
    WriteFile(engine.SettingsFile, "[Database]\r\nData_path=/nowe/dane\r\n[Firma]\r\nNazwa=Inna\r\n");

    // Restore: the second medium offered first at "Włóż dyskietkę numer 2."
    // is the first again, refused until the right one comes.
    QTest::mouseClick(form.rdgActionType->Button(1), Qt::LeftButton);
    EXPECT_EQ(form.rdgMediaType->Button(1)->text(), QStringLiteral("Dyskietki"));
    EXPECT_EQ(form.SelectedDrive(), usb->mount);
    usb->Insert(0);
    boxes.clear();
    // The first request for medium 2 gets medium 0 again; the window answers with the "To jest
    // dyskietka numer 1" error, and medium 1 follows.
    InsertOnRequest({0, 1});
    QStringList listed;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<TdlgSelect*>(w);
        ASSERT_NE(dlg, nullptr);
        for (int i = 0; i < dlg->lstBackUpSelect->count(); ++i)
            listed << dlg->lstBackUpSelect->item(i)->text();
        dlg->lstBackUpSelect->setCurrentRow(0);
        QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
    });
    QTest::mouseClick(form.btnDo, Qt::LeftButton);
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join('|').toStdString();
    // A backup spread over media shows up as one entry in the selection.
    EXPECT_EQ(listed.size(), 1);
    EXPECT_EQ(boxes.texts(), (QStringList{"Włóż dyskietkę numer 2.", "To jest dyskietka numer 1\rWłóż dyskietkę numer 2."}));
    EXPECT_EQ(boxes.last().kind, MessageRecorder::Kind::Error);
    EXPECT_EQ(after, (QList<bool>{true, true}));
    EXPECT_EQ(form.Panel(0), QStringLiteral("Operacja zakończona pomyślnie"));
    EXPECT_EQ(Dump(dataFile()), original);
    IniFile ini(engine.SettingsFile);
    // The company name comes from the archive, while the data path keeps the value just written.
    EXPECT_EQ(ini.ReadString("Firma", "Nazwa", {}), QStringLiteral("Zakład Usługowy \"Źdźbło\""));
    EXPECT_EQ(ini.ReadString("Database", "Data_path", {}), QStringLiteral("/nowe/dane")) << "the current data folder kept";
    EXPECT_TRUE(QDir(staging).isEmpty()) << "the joined archive is gone";
}

// Abort at the next medium, a full medium given up by OnDiskFull and a drive
// whose free space cannot be read (OnDiskError): each run fails, says so and
// leaves the data as it was and no archive behind.
TEST_F(MediaWindowTest, AFailedCopyOntoMediaIsNeverReportedAsSuccess)
{
    // Byte contents of the data folder, compared after each failed run.
    const QMap<QString, QByteArray> data0 = Contents(data);
    TfrmBackUp form(component);
    form.rdgMediaType->Button(1)->click();
    form.rdgDisk->findChild<QRadioButton*>(QStringLiteral("rdgDisk1"))->click();
    usb->Insert(0);
    // An empty list makes every box unexpected and aborted, so the first request for a next medium
    // ends the run.
    InsertOnRequest({});
    QList<QObject*> full, diskError;
    // Checks shared by each failure: the panel, the after flag, unchanged data, empty staging and
    // second medium, and no hidden file names starting with '.' left on the first medium.
    const auto expectFailed = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(form.Panel(0), QStringLiteral("Kopiowanie zakończono niepomyślnie"));
        EXPECT_EQ(after.last(), false);
        EXPECT_FALSE(component.BackUpSucceeded);
        EXPECT_TRUE(form.btnDo->isEnabled());
        EXPECT_EQ(Contents(data), data0);
        EXPECT_TRUE(QDir(staging).isEmpty());
        EXPECT_TRUE(QDir(usb->Where(1)).isEmpty());
        for (const QString& name : QDir(usb->Where(0)).entryList(QDir::Files | QDir::Hidden))
            EXPECT_FALSE(name.startsWith(QLatin1Char('.'))) << "no half-written piece: " << name.toStdString();
    };

    // Aborting at the next medium is recorded in unexpected as the one box shown.
    form.btnDoClick();
    EXPECT_EQ(unexpected, QStringList{"Włóż następną dyskietkę."});
    expectFailed("abort at the next medium");

    // The first medium now holds a whole piece: too little room for another.
    unexpected.clear();
    // OnDiskFull is called with allow already true, and the handler sets it false to give up. The
    // sender is the form, and no box is shown instead.
    component.OnDiskFull = [&](QObject* sender, bool& allow) {
        full << sender;
        EXPECT_TRUE(allow);
        allow = false;
    };
    form.btnDoClick();
    EXPECT_EQ(full, QList<QObject*>{&form});
    EXPECT_TRUE(unexpected.isEmpty()) << "OnDiskFull answers in place of the box";
    expectFailed("full medium");

    component.OnDiskError = [&](QObject* sender) { diskError << sender; };
    // A free space of -1 stands for unreadable, which goes to OnDiskError instead of to the copy.
    component.Drives.FreeBytes = [](const QString&) { return qint64(-1); };
    form.btnDoClick();
    EXPECT_EQ(diskError, QList<QObject*>{&form});
    EXPECT_TRUE(unexpected.isEmpty());
    expectFailed("free space unreadable");
    // Three failed runs so far, each passing false to OnAfterBackUp.
    EXPECT_EQ(after, (QList<bool>{false, false, false}));
    // Without OnDiskError the box says it.
    component.OnDiskError = nullptr;
    form.btnDoClick();
    EXPECT_EQ(unexpected, QStringList{"Błąd zapisu na dyskietkę. Tworzenie kopii zapasowej\rzakończone niepomyślnie."});
    expectFailed("free space unreadable, no handler");
}

// No removable drive is mounted: the medium can still be chosen, the panel says why nothing is
// listed, and both actions stop before any run.
TEST_F(MediaWindowTest, WithoutRemovableDrivesTheMediumSaysSoAndNothingStarts)
{
    component.Drives.List = [] { return QList<backup::Drive>{}; };
    TfrmBackUp form(component);
    form.show();
    QTest::mouseClick(form.rdgMediaType->Button(1), Qt::LeftButton);
    EXPECT_TRUE(form.rdgMediaType->Button(1)->isEnabled());
    EXPECT_EQ(form.rdgMediaType->ItemIndex(), 1);
    EXPECT_FALSE(form.rdgDisk->isVisible());
    EXPECT_EQ(form.Panel(0), QStringLiteral("Nie ma zamontowanego dysku wymiennego"));
    for (int action : {0, 1}) {
        form.rdgActionType->SetItemIndex(action);
        form.btnDoClick();
    }
    EXPECT_EQ(boxes.texts(), (QStringList{"Nie ma zamontowanego dysku wymiennego.", "Nie ma zamontowanego dysku wymiennego."}));
    // Refused before OnBeforeBackUp, so neither action counted.
    EXPECT_EQ(before, 0) << "no run started";

    // A stick mounted since is found when the run starts.
    component.Drives.List = [this] { return QList<backup::Drive>{{usb->mount, QStringLiteral("KINGSTON")}}; };
    component.Drives.FreeBytes = [](const QString&) { return qint64(1) << 30; };
    usb->Insert(0);
    form.rdgActionType->SetItemIndex(0);
    boxes.clear();
    form.btnDoClick();
    EXPECT_TRUE(boxes.empty()) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(after, QList<bool>{true});

    // Back to "Dysku": the drives go away.
    form.rdgMediaType->Button(0)->click();
    EXPECT_FALSE(form.rdgDisk->isVisible());
}

// Each medium mounts at a folder of its own (named after its label): the
// window's backup finds the next medium wherever it comes, two sticks at once
// are chosen between in a small list, and the restore joins them back after
// asking again for a medium that came empty.
TEST_F(MediaWindowTest, MediaAtTheirOwnFoldersThroughTheWindow)
{
    // Media mounting at their own folders: the backup follows the next medium wherever it mounts,
    // two sticks at once trigger a drive choice, and an empty medium offered during restore is
    // refused.
    const QString original = Dump(dataFile());
    const QString probe = engine.Backup(0, QDateTime::currentDateTime());
    // Sized for three pieces: a body of 10000 bytes gives (10002)/3 = 3334, plus kHeaderSize plus
    // 1, per medium; the fourth medium, PUSTY, is spare.
    const qint64 per = (QFileInfo(probe).size() - backup::kHeaderSize + 2) / 3 + backup::kHeaderSize + 1;
    QDir(dest).removeRecursively();
    OwnMedia({{"KOPIA1", per}, {"KOPIA2", per}, {"KOPIA3", per}, {"PUSTY", per}});
    StandInMedia& m = *own;
    TfrmBackUp form(component);
    form.rdgMediaType->Button(1)->click();
    ASSERT_EQ(form.SelectedDrive(), m.Mount(0));
    // Registered before the run; row 0 is the first stick offered at the first request, which
    // turns out to be KOPIA2.
    AnswerDriveChoice(0);
    int step = 0;
    // First request: KOPIA1 goes out while KOPIA2 and PUSTY come in together, so the drive choice
    // appears. Second request: KOPIA2 goes out and KOPIA3 comes in alone, so no choice is needed.
    boxes.respondWith([&](const MessageRecorder::Request& r) {
        if (r.text != QStringLiteral("Włóż następną dyskietkę.")) {
            unexpected << r.text;
            return MessageRecorder::Button::Abort;
        }
        if (step++ == 0) {
            m.Pull(0);
            m.Insert(1);
            m.Insert(3);
        } else {
            m.Pull(1);
            m.Insert(2);
        }
        return MessageRecorder::Button::Ok;
    });
    form.btnDoClick();
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join('|').toStdString();
    ASSERT_EQ(after, QList<bool>{true});
    EXPECT_EQ(offered, (QStringList{m.Mount(1) + " (KOPIA2)", m.Mount(3) + " (PUSTY)"}));
    EXPECT_EQ(question, QStringLiteral("Włożono kilka dyskietek.\nWskaż dyskietkę numer 2."));
    EXPECT_TRUE(QDir(m.Where(3)).isEmpty()) << "the drive not chosen is untouched";

    Exec(QStringLiteral("DELETE FROM Przelew; UPDATE FIRMY SET Adr_nazwa = 'zmieniona'"));
    // Only medium 0 is inserted before the restore starts.
    m.Only(0);
    boxes.clear();
    // Asked for medium 2, the user first offers the empty stick.
    bool offeredEmpty = false;
    boxes.respondWith([&](const MessageRecorder::Request& r) {
        if (!r.text.startsWith(QStringLiteral("Włóż dyskietkę numer "))) {
            unexpected << r.text;
            return MessageRecorder::Button::Abort;
        }
        // mid(21) skips "Włóż dyskietkę numer " and chopped(1) drops the final period, so "Włóż
        // dyskietkę numer 2." gives 2.
        const int wanted = r.text.mid(21).chopped(1).toInt();
        // The first request for medium 2 gets PUSTY (index 3); every later request gets medium
        // wanted-1.
        m.Only(wanted == 2 && !offeredEmpty ? 3 : wanted - 1);
        offeredEmpty = offeredEmpty || wanted == 2;
        return r.buttons.testFlag(MessageRecorder::Button::Retry) ? MessageRecorder::Button::Retry
                                                                  : MessageRecorder::Button::Ok;
    });
    form.rdgActionType->Button(1)->click();
    OnNextModal([](QWidget* w) {
        auto* dlg = qobject_cast<TdlgSelect*>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->lstBackUpSelect->setCurrentRow(0);
        QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
    });
    form.btnDoClick();
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join('|').toStdString();
    EXPECT_EQ(boxes.texts(),
              (QStringList{"Włóż dyskietkę numer 2.", "Włóż dyskietkę numer 2.", "Włóż dyskietkę numer 3."}));
    ASSERT_EQ(boxes.count(), 3);
    // The box for the empty medium is an error offering Abort and Retry.
    EXPECT_EQ(boxes.boxes()[1].kind, MessageRecorder::Kind::Error) << "the empty medium's box";
    EXPECT_EQ(boxes.boxes()[1].buttons, MessageRecorder::Buttons(MessageRecorder::Button::Abort) | MessageRecorder::Button::Retry);
    EXPECT_EQ(after, (QList<bool>{true, true}));
    EXPECT_EQ(Dump(dataFile()), original);
}

// The chosen stick was pulled and two others came before "Wykonaj": the
// user says which one is meant, and the backup goes there. Cancelled, no run
// starts and the frame shows the drives mounted now.
TEST_F(MediaWindowTest, AChosenDriveGoneBeforeTheRunIsChosenAgain)
{
    // Each medium has 1 GiB, so a backup fits on one.
    OwnMedia({{"KOPIA1", 1 << 30}, {"KOPIA2", 1 << 30}, {"PUSTY", 1 << 30}});
    StandInMedia& m = *own;
    TfrmBackUp form(component);
    form.rdgMediaType->Button(1)->click();
    ASSERT_EQ(form.SelectedDrive(), m.Mount(0));

    // The selected stick goes and two others arrive before the run, so the window asks which one
    // is meant.
    m.Pull(0);
    m.Insert(1);
    m.Insert(2);
    // Cancel: no run starts, and the frame lists the drives mounted now.
    AnswerDriveChoice(1, true);
    form.btnDoClick();
    EXPECT_EQ(offered, (QStringList{m.Mount(1) + " (KOPIA2)", m.Mount(2) + " (PUSTY)"}));
    EXPECT_EQ(question, QStringLiteral("Włożono kilka dyskietek.\nWskaż dyskietkę numer 1."));
    EXPECT_EQ(before, 0) << "no run started";
    EXPECT_EQ(DriveTexts(form), offered);

    // KOPIA2, now chosen in the frame, goes too and KOPIA1 comes back.
    m.Pull(1);
    m.Insert(0);
    // KOPIA2, which the frame selected, goes and KOPIA1 returns; row 1 is PUSTY, where the backup
    // is written and which becomes the selected drive.
    AnswerDriveChoice(1);
    form.btnDoClick();
    EXPECT_EQ(offered, (QStringList{m.Mount(0) + " (KOPIA1)", m.Mount(2) + " (PUSTY)"}));
    EXPECT_EQ(form.SelectedDrive(), m.Mount(2));
    EXPECT_EQ(after, QList<bool>{true});
    EXPECT_EQ(QDir(m.Where(2)).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(QDir(m.Where(0)).isEmpty());
    EXPECT_TRUE(boxes.empty()) << boxes.texts().join('|').toStdString();
}

namespace {

// Parameter is the file system type handed to MountSmall.
class RealMountTest : public BackUpWindowTest, public ::testing::WithParamInterface<const char*>
{
};

} // namespace

// A real file system as the drive, its free space read by statvfs. The user
// "changes the medium" by carrying its file away and back; a medium's file
// still held open when the next is asked for would keep its room taken (and a
// real drive busy, so that it could not be unmounted).
TEST_P(RealMountTest, BackupAndRestoreOverASmallMount)
{
    // Mounting needs root; other users skip the test.
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting needs root";
    const QString probe = engine.Backup(0, QDateTime::currentDateTime());
    const qint64 body = QFileInfo(probe).size() - backup::kHeaderSize;
    QDir(dest).removeRecursively();
    const QString mnt = root.filePath(QStringLiteral("mnt"));
    QDir().mkpath(mnt);
    // Room for about half the archive.
    const QString refused = MountSmall(GetParam(), mnt, body / 2, root.filePath(QStringLiteral("image")));
    if (!refused.isEmpty())
        GTEST_SKIP() << refused.toStdString();
    // Unmounts the folder when the test leaves scope, whether it passes, fails or returns early.
    const Unmount unmount{mnt};
    // The mount is the only drive, and its free space comes from statvfs.
    component.Drives = {[&] { return QList<backup::Drive>{{mnt, QStringLiteral("KINGSTON")}}; }, backup::StatFreeBytes};

    QStringList carried;
    QString name;
    // "Changes the medium" by copying the mount's single file elsewhere and deleting it, which
    // frees the room for the next piece.
    const auto carryAway = [&] {
        name = QDir(mnt).entryList(QDir::Files).value(0);
        const QString to = root.filePath(QStringLiteral("medium%1").arg(carried.size()));
        EXPECT_TRUE(QFile::copy(QDir(mnt).filePath(name), to));
        EXPECT_TRUE(QFile::remove(QDir(mnt).filePath(name)));
        carried << to;
    };
    const auto bringBack = [&](int i) {
        QFile::remove(QDir(mnt).filePath(name));
        EXPECT_TRUE(QFile::copy(carried[i], QDir(mnt).filePath(name)));
    };
    QStringList asked;
    // "Next medium" carries the current piece away, "medium n" brings back piece n-1, and any
    // other box is aborted.
    boxes.respondWith([&](const MessageRecorder::Request& r) {
        asked << r.text;
        if (r.text == QStringLiteral("Włóż następną dyskietkę."))
            carryAway();
        else if (r.text.startsWith(QStringLiteral("Włóż dyskietkę numer ")))
            bringBack(r.text.mid(21).chopped(1).toInt() - 1);
        else
            return MessageRecorder::Button::Abort;
        return MessageRecorder::Button::Ok;
    });

    const QString original = Dump(dataFile());
    TfrmBackUp form(component);
    form.rdgMediaType->Button(1)->click();
    ASSERT_EQ(form.SelectedDrive(), mnt);
    form.btnDoClick();
    ASSERT_EQ(after, QList<bool>{true}) << asked.join('|').toStdString();
    // The last piece is still on the mount after the run, so it is carried away too, and carried
    // then holds every piece.
    carryAway();
    ASSERT_GE(carried.size(), 2) << "the archive spread over the small drive";

    Exec(QStringLiteral("DELETE FROM Przelew"));
    asked.clear();
    // The first piece is put back before the restore asks, so the requests start with the second
    // piece.
    bringBack(0);
    form.rdgActionType->Button(1)->click();
    OnNextModal([](QWidget* w) {
        auto* dlg = qobject_cast<TdlgSelect*>(w);
        dlg->lstBackUpSelect->setCurrentRow(0);
        QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
    });
    form.btnDoClick();
    EXPECT_EQ(after, (QList<bool>{true, true})) << asked.join('|').toStdString();
    // One request per piece except the first, which was already in place.
    EXPECT_EQ(asked.size(), carried.size() - 1);
    EXPECT_EQ(Dump(dataFile()), original);
    EXPECT_TRUE(QDir(staging).isEmpty());
}

// Runs the test over tmpfs and ext2, naming each case after its file system.
INSTANTIATE_TEST_SUITE_P(Backup, RealMountTest, ::testing::Values("tmpfs", "ext2"),
                         [](const auto& info) { return std::string(info.param); });

// A stopped restore that the window's restore cannot undo now: the box says
// what waits and why, never that the data were not changed.
TEST_F(BackUpWindowTest, AFailedRecoveryIsToldAsItIsNeverAsDataUnchanged)
{
    // A restore killed mid-install leaves a rollback pending; when the window's restore then
    // cannot complete that rollback, the box reports this and never says the data were unchanged.
    const QString archive = engine.Backup(0, QDateTime(QDate(2024, 3, 15), QTime(10, 30)));
    WriteFile(data + QStringLiteral("/notatki.txt"), "inna\n");
    // KilledInChild runs the restore in a child process killed with SIGKILL at the second
    // "install" step.
    ASSERT_TRUE(KilledInChild([&] {
        int calls = 0;
        engine.StepHook = [&](const char* step) {
            if (strcmp(step, "install") == 0 && ++calls == 2)
                raise(SIGKILL);
        };
        engine.Restore(archive);
    }));
    // Every rename now fails with EROFS, so the pending rollback cannot proceed; the hook is
    // cleared right after the run, so later tests are not affected.
    db::FileFaultHook = [](const char* call) { return strcmp(call, "rename") == 0 ? EROFS : 0; };
    TfrmBackUp form(component);
    form.rdgActionType->SetItemIndex(1);
    ChooseFirstArchive();
    form.btnDoClick();
    db::FileFaultHook = nullptr;
    ASSERT_EQ(boxes.count(), 1);
    const QString text = boxes.last().text;
    EXPECT_TRUE(text.contains(QStringLiteral("czeka na wycofanie, ale nie udało się go teraz wycofać"))) << text.toStdString();
    // The errno from the failed rename is reported in words after the pending-rollback text.
    EXPECT_TRUE(text.contains(QStringLiteral("(dysk jest tylko do odczytu)"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Dane nie zostały zmienione"))) << text.toStdString();
    EXPECT_EQ(form.Panel(0), QStringLiteral("Odtwarzanie zakończono niepomyślnie"));
}
