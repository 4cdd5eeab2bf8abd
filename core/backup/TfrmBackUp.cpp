/*
 * Runs the backup window. The user picks a backup or a restore, disk or removable drive, and a
 * packing mode, and btnDo starts DoBackup or DoRestore. Both first confirm the drive and ask the
 * owner through OnBeforeBackUp whether the data are closed. They then mark the window busy and run
 * an engine from the component whose status and progress go to this window's status panels and
 * progress bar. A removable-drive run works in a private StagingFolder and puts media questions to
 * the user through MediaUser. A run that started reports its outcome through OnAfterBackUp, except
 * a restore left pending, which may hand over to OnRestorePending instead.
 */
#include "core/backup/TfrmBackUp.h"

#include "core/backup/BackUpEngine.h"
#include "core/backup/BackUpStaging.h"
#include "core/backup/RestoreRecovery.h"
#include "core/backup/StagingFiles.h"
#include "core/backup/TBackUp32.h"
#include "core/backup/TdlgSelect.h"
#include "core/controls/FormBuild.h"
#include "core/controls/TRadioGroup.h"
#include "platform/ui/Clock.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <QPushButton>
#include <QStatusBar>
#include <QStorageInfo>
#include <QVBoxLayout>

#include <algorithm>

using B = ui::MessageBox::Button;

namespace {

const QString kNoDrive = QStringLiteral("Nie ma zamontowanego dysku wymiennego");

// The arrow while a box waits for the user, the wait cursor again after it.
struct ArrowCursor
{
    // The override cursors form a stack: the arrow goes on top of the wait cursor, and the
    // destructor pops it, so the wait cursor returns once the box closes.
    ArrowCursor() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
    ~ArrowCursor() { QApplication::restoreOverrideCursor(); }
    ArrowCursor(const ArrowCursor&) = delete;
    ArrowCursor& operator=(const ArrowCursor&) = delete;
};

} // namespace

TfrmBackUp::TfrmBackUp(TBackUp32& component, QWidget* parent) : QDialog(parent), m_component(component)
{
    setObjectName(QStringLiteral("frmBackUp"));
    setWindowTitle(QStringLiteral("Kopia zapasowa"));
    rdgActionType = named(new TRadioGroup(QStringLiteral(" Wykonaj "),
                                          {QStringLiteral("Tworzenie kopii zapasowej"), QStringLiteral("Odtworzenie danych")}, this),
                          "rdgActionType");
    rdgMediaType = named(new TRadioGroup(QStringLiteral(" Wykonaj kopię na "),
                                         {QStringLiteral("Dysku"), QStringLiteral("Dyskietce")}, this),
                         "rdgMediaType");
    rdgPackType = named(new TRadioGroup(QStringLiteral(" Pakuj "), {QStringLiteral("Szybko"), QStringLiteral("Gęsto")}, this),
                        "rdgPackType");
    rdgDisk = named(new QGroupBox(QStringLiteral(" Stacja "), this), "rdgDisk");
    rdgDisk->hide();
    new QVBoxLayout(rdgDisk);
    m_driveButtons = new QButtonGroup(this);
    rdgActionType->SetItemIndex(0);
    rdgMediaType->SetItemIndex(0);
    rdgPackType->SetItemIndex(0);

    btnDo = named(new QPushButton(QStringLiteral("&Wykonaj"), this), "btnDo");
    btnClose = named(new QPushButton(QStringLiteral("&Zamknij"), this), "btnClose");
    btnHelp = named(new QPushButton(QStringLiteral("&Pomoc"), this), "btnHelp");
    btnDo->setDefault(true);
    OpenHelpOnClick(btnHelp, 10700);
    ProgressBar = named(new QProgressBar(this), "ProgressBar");
    ProgressBar->hide();
    StatusBar = named(new QStatusBar(this), "StatusBar");
    StatusBar->setSizeGripEnabled(false);
    // Panel 0 holds status and outcome text and takes the spare width; panel 1 holds
    // ShowProgress's "index/total" count.
    for (int i = 0; i < 2; ++i) {
        m_panels[i] = new QLabel(StatusBar);
        m_panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        m_panels[i]->setMinimumWidth(i == 0 ? 250 : 50);
        // A long outcome takes a second line rather than being cut at the edge.
        m_panels[i]->setWordWrap(i == 0);
        StatusBar->addWidget(m_panels[i], i == 0 ? 1 : 0);
    }

    auto* grid = new QGridLayout;
    grid->addWidget(rdgActionType, 0, 0);
    grid->addWidget(rdgMediaType, 0, 1);
    grid->addWidget(rdgPackType, 1, 0);
    grid->addWidget(rdgDisk, 1, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnDo);
    buttons->addWidget(btnClose);
    buttons->addWidget(btnHelp);
    buttons->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(grid, 1);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(ProgressBar);
    layout->addWidget(StatusBar);

    connect(rdgActionType, &TRadioGroup::clicked, this, [this] { rdgActionTypeClick(); });
    connect(rdgMediaType, &TRadioGroup::clicked, this, [this] { rdgMediaTypeClick(); });
    // Choosing another drive or packing mode clears a stale outcome from panel 0.
    connect(m_driveButtons, &QButtonGroup::idClicked, this, [this] { SetPanel(0, QString()); });
    connect(rdgPackType, &TRadioGroup::clicked, this, [this] { SetPanel(0, QString()); });
    connect(btnDo, &QPushButton::clicked, this, &TfrmBackUp::btnDoClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    CentreOnScreen(*this);
}

TfrmBackUp::~TfrmBackUp() = default;

QString TfrmBackUp::Panel(int index) const
{
    return m_panels[index]->text();
}

void TfrmBackUp::SetPanel(int index, const QString& text)
{
    m_panels[index]->setText(text);
}

void TfrmBackUp::reject()
{
    // btnClose and the Escape key both end here; while a run holds m_wait, the window refuses to
    // close.
    if (!m_wait)
        QDialog::reject();
}

void TfrmBackUp::rdgActionTypeClick()
{
    const bool backup = rdgActionType->ItemIndex() == 0;
    // Packing applies only to a backup; the media group's title and second choice switch between
    // writing to and reading from.
    rdgPackType->setVisible(backup);
    rdgMediaType->SetItemText(1, backup ? QStringLiteral("Dyskietce") : QStringLiteral("Dyskietki"));
    rdgMediaType->setTitle(backup ? QStringLiteral(" Wykonaj kopię na ") : QStringLiteral(" Odtwórz z "));
    SetPanel(0, QString());
}

void TfrmBackUp::rdgMediaTypeClick()
{
    SetPanel(0, QString());
    if (OnMedia())
        FillDriveList();
    else
        rdgDisk->hide();
}

void TfrmBackUp::FillDriveList()
{
    // Old drive buttons leave the group before they are deleted, so the ids added below start
    // again at 0 and match the indexes of m_drives.
    for (QAbstractButton* b : m_driveButtons->buttons()) {
        m_driveButtons->removeButton(b);
        delete b;
    }
    m_drives = backup::FillDriveList(m_component.Drives);
    for (int i = 0; i < m_drives.size(); ++i) {
        QString text = m_drives[i].Text();
        // Ampersands are doubled so that a drive label shows them instead of taking them as a
        // shortcut mark.
        auto* b = new QRadioButton(text.replace(QLatin1Char('&'), QStringLiteral("&&")), rdgDisk);
        b->setObjectName(QStringLiteral("rdgDisk%1").arg(i));
        rdgDisk->layout()->addWidget(b);
        m_driveButtons->addButton(b, int(i));
    }
    // With no drive, panel 0 says none is mounted and the group is hidden; otherwise the first
    // drive is checked by default.
    if (m_drives.isEmpty())
        SetPanel(0, kNoDrive);
    else
        m_driveButtons->button(0)->setChecked(true);
    rdgDisk->setVisible(!m_drives.isEmpty());
}

QString TfrmBackUp::SelectedDrive() const
{
    const int id = m_driveButtons->checkedId();
    // checkedId is -1 when no button is checked. An empty result means "no drive", which DoBackup
    // and FetchArchive read as working on disk.
    return id >= 0 && id < m_drives.size() ? m_drives[id].MountDir : QString();
}

int TfrmBackUp::ChooseDrive(const QString& text, const QList<backup::Drive>& drives, QWidget* parent)
{
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("dlgChooseDrive"));
    dlg.setWindowTitle(QStringLiteral("Wybór dyskietki"));
    // Texts written with '\r' breaks get '\n' so that the label actually breaks its lines.
    auto* label = new QLabel(QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')), &dlg);
    auto* list = named(new QListWidget(&dlg), "lstDrives");
    for (const backup::Drive& d : drives)
        list->addItem(d.Text());
    list->setCurrentRow(0);
    list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() + 24);
    auto* ok = named(new QPushButton(QStringLiteral("OK"), &dlg), "OKBtn");
    auto* cancel = named(new QPushButton(QStringLiteral("Anuluj"), &dlg), "CancelBtn");
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(&dlg);
    layout->addWidget(label);
    layout->addWidget(list);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, &dlg, &QDialog::reject);
    connect(list, &QListWidget::itemDoubleClicked, &dlg, &QDialog::accept);
    CentreOnScreen(dlg);
    // The row indexes `drives`; -1 means the user cancelled.
    return dlg.exec() == QDialog::Accepted ? list->currentRow() : -1;
}

bool TfrmBackUp::OnMedia() const
{
    return rdgMediaType->ItemIndex() == 1;
}

backup::SpanUser TfrmBackUp::MediaUser()
{
    using Q = backup::SpanQuestion;
    backup::SpanUser user;
    // Each question becomes a box whose buttons decide the answer, with the arrow cursor showing
    // while the user decides.
    user.Ask = [this](Q q, const QString& text) {
        ArrowCursor arrow;
        switch (q) {
        case Q::DiskFull:
            // An OnDiskFull handler answers alone; without one, the question falls through to the
            // same Ok/Abort error box as NoDisk.
            if (m_component.OnDiskFull) {
                bool allow = true;
                m_component.OnDiskFull(this, allow);
                return allow;
            }
            [[fallthrough]];
        case Q::NoDisk:
        case Q::WriteError:
            return ui::MessageBox::error(text, B::Ok | B::Abort, QString(), this) == B::Ok;
        case Q::NextDisk:
        case Q::InsertDisk:
            return ui::MessageBox::information(text, B::Ok | B::Abort, QString(), this) == B::Ok;
        case Q::WrongDisk:
        case Q::NoPiece:
            // These two offer Retry instead of Ok: true means try again, and Abort gives up.
            return ui::MessageBox::error(text, B::Abort | B::Retry, QString(), this) == B::Retry;
        }
        return false;
    };
    user.Choose = [this](const QString& text, const QList<backup::Drive>& drives) {
        ArrowCursor arrow;
        return ChooseDrive(text, drives, this);
    };
    user.Error = [this](const QString& text) {
        // The owner's OnDiskError replaces the box entirely.
        if (m_component.OnDiskError) {
            m_component.OnDiskError(this);
            return;
        }
        ArrowCursor arrow;
        ui::MessageBox::error(text, B::Ok, QString(), this);
    };
    user.Status = [this](const QString& text) {
        SetPanel(0, text);
        // processEvents lets the status text paint while the media work keeps the window busy.
        QApplication::processEvents();
    };
    return user;
}

void TfrmBackUp::btnDoClick()
{
    if (rdgActionType->ItemIndex() == 0)
        DoBackup();
    else
        DoRestore();
}

void TfrmBackUp::SetBusy(bool busy)
{
    btnDo->setEnabled(!busy);
    btnClose->setEnabled(!busy);
    btnHelp->setEnabled(!busy);
    // The wait cursor is created once and held until the run ends; m_wait also tells reject that a
    // run is in progress.
    if (busy && !m_wait)
        m_wait = std::make_unique<ui::WaitCursor>();
    else if (!busy)
        m_wait.reset();
}

void TfrmBackUp::CleanUp()
{
    ProgressBar->hide();
    // Hides the bar and empties the count panel, leaving panel 0's outcome for the user to read.
    ProgressBar->reset();
    SetPanel(1, QString());
    SetBusy(false);
}

void TfrmBackUp::After(bool succes)
{
    if (m_component.OnAfterBackUp)
        m_component.OnAfterBackUp(this, succes);
}

void TfrmBackUp::ShowProgress(int index, int total)
{
    // A new total sets the maximum and shows the bar; for example, 3 of 10 sets the value to 3 and
    // puts "3/10" in panel 1.
    if (ProgressBar->maximum() != total) {
        ProgressBar->setMaximum(total);
        ProgressBar->show();
    }
    ProgressBar->setValue(index);
    SetPanel(1, QStringLiteral("%1/%2").arg(index).arg(total));
}

bool TfrmBackUp::DriveChosen()
{
    if (!OnMedia())
        return true;
    const QString chosen = SelectedDrive();
    // Drives are listed again because the chosen one may have been unplugged since the list was
    // filled.
    const QList<backup::Drive> now = backup::FillDriveList(m_component.Drives);
    if (std::any_of(now.begin(), now.end(), [&](const backup::Drive& d) { return d.MountDir == chosen; }))
        return true;
    // The chosen drive has gone, or none was mounted: the drives mounted now
    // are offered, and the user says which one is meant.
    FillDriveList();
    if (m_drives.isEmpty()) {
        ui::MessageBox::error(kNoDrive + QLatin1Char('.'), B::Ok, QString(), this);
        return false;
    }
    // A single remaining drive was already checked by FillDriveList, so the user is asked only
    // when there are several.
    if (m_drives.size() > 1) {
        const int i = ChooseDrive(backup::ChooseDiskText(1), m_drives, this);
        if (i < 0)
            return false;
        m_driveButtons->button(i)->setChecked(true);
    }
    return true;
}

// The owner closes the data first; refused, the user reads `refusal`.
bool TfrmBackUp::DataClosed(const QString& refusal)
{
    // Without an OnBeforeBackUp handler, the data count as closed.
    bool allow = true;
    if (m_component.OnBeforeBackUp)
        m_component.OnBeforeBackUp(this, allow);
    if (!allow)
        ui::MessageBox::error(refusal, B::Ok, QString(), this);
    return allow;
}

// An engine that reports into this window and keeps it painting.
backup::BackUpEngine TfrmBackUp::WindowEngine()
{
    backup::BackUpEngine engine = m_component.MakeEngine(this);
    engine.Status = [this](const QString& s) { SetPanel(0, s); };
    engine.Progress = [this](int i, int n) { ShowProgress(i, n); };
    // Lets the window repaint and respond during long engine steps.
    engine.ProcessEvents = [] { QApplication::processEvents(); };
    return engine;
}

void TfrmBackUp::DoBackup()
{
    // Cleared before any check, so every early return leaves it false.
    m_component.BackUpSucceeded = false;
    if (!DriveChosen())
        return;
    const QString drive = SelectedDrive();
    if (!DataClosed(QStringLiteral("Nie można wykonać kopii zapasowej. \r\nBazy danych nie zostały zamknięte.")))
        return;
    SetBusy(true);
    backup::BackUpEngine engine = WindowEngine();
    // An archive for removable media is built in a private folder, removed
    // with it once it has been copied.
    std::unique_ptr<backup::StagingFolder> work;
    try {
        if (!drive.isEmpty()) {
            // The staging folder and its contents are removed when `work` leaves scope, whether
            // the run succeeds, fails or throws.
            work = std::make_unique<backup::StagingFolder>(engine.StagingRoot);
            engine.DestDir = work->path();
        }
        // Pack index 1 chooses mode 1. An empty path means the engine produced no archive; the run
        // then ends as a failure without a box.
        const QString path = engine.Backup(rdgPackType->ItemIndex() == 1 ? 1 : 0, ui::Clock::now());
        if (path.isEmpty()) {
            SetBusy(false);
            After(false);
            return;
        }
        SetPanel(0, QStringLiteral("Pakowanie zakończono pomyślnie"));
        // The archive built in the staging folder is spread onto the chosen drive under its own
        // file name.
        if (!drive.isEmpty()
            && !backup::SpreadCopy(m_component.Drives, path, drive, QFileInfo(path).fileName(), MediaUser())) {
            SetPanel(0, QStringLiteral("Kopiowanie zakończono niepomyślnie"));
            CleanUp();
            After(false);
            return;
        }
        // Set before After, so the owner's handler already sees the success.
        m_component.BackUpSucceeded = true;
        After(true);
        CleanUp();
        SetPanel(0, QStringLiteral("Operacja zakończona pomyślnie"));
    } catch (const backup::BackUpError& e) {
        // The engine's message follows a fixed heading, and the failure is then reported to the
        // owner.
        ui::MessageBox::error(QStringLiteral("Podczas tworzenia kopii zapasowej \r\nwystąpiły błędy.\r\n\r\n") + e.message(),
                              B::Ok, QString(), this);
        SetPanel(0, QStringLiteral("Tworzenie kopii zakończono niepomyślnie"));
        CleanUp();
        After(false);
    }
}

bool TfrmBackUp::FetchArchive(const QString& work, const QString& dest, QString& name)
{
    // Archives are searched on the chosen drive, or in the destination folder when working on
    // disk.
    const QString drive = OnMedia() ? SelectedDrive() : QString();
    const QString from = drive.isEmpty() ? dest : drive;
    // `name` comes in as the archive base name and goes out as the chosen file name; for example,
    // "kopia" and "bck" give the mask "kopia*.bck".
    name = TdlgSelect::SelectBackup(from, name + QStringLiteral("*.") + m_component.BackUpExt(), this);
    if (name.isEmpty()) {
        ui::MessageBox::information(QStringLiteral("Kopia nie została wybrana."), B::Ok, QString(), this);
        return false;
    }
    const QString source = QDir(from).filePath(name);
    if (!QFileInfo::exists(source)) {
        ui::MessageBox::error(QStringLiteral("Plik ") + QDir::toNativeSeparators(source) + QStringLiteral("\rnie istnieje"),
                              B::Abort, QString(), this);
        return false;
    }
    // Twice the archive's size must be free where it is fetched; for example, a 40 MB archive
    // needs 80 MB.
    if (QStorageInfo(work).bytesAvailable() < 2 * QFileInfo(source).size()) {
        ui::MessageBox::error(QStringLiteral("Zbyt mało miejsca na dysku."), B::Abort, QString(), this);
        return false;
    }
    try {
        if (drive.isEmpty())
            backup::CopyFileBlocks(source, QDir(work).filePath(name));
        else
            return backup::JoinFromMedia(m_component.Drives, drive, name, QDir(work).filePath(name), MediaUser());
    } catch (const backup::BackUpError&) {
        ui::MessageBox::error(QStringLiteral("Nie udało się skopiować pliku do\r") + QDir::toNativeSeparators(work), B::Ok,
                              QString(), this);
        return false;
    }
    return true;
}

void TfrmBackUp::DoRestore()
{
    if (!DriveChosen())
        return;
    if (!DataClosed(QStringLiteral("Nie można odtworzyć kopii zapasowej. \r\nBazy danych nie zostały zamknięte.")))
        return;
    SetBusy(true);
    backup::BackUpEngine engine = WindowEngine();
    const auto fail = [this](const QString& panel, bool dataRestored) {
        SetPanel(0, panel);
        CleanUp();
        After(dataRestored);
    };
    // The archive is fetched into the same private folder's disk that the
    // engine then unpacks it on.
    std::unique_ptr<backup::StagingFolder> work;
    try {
        // Leftovers under the staging root are cleared before a new private folder is made there;
        // an empty root stands for the default one.
        backup::RemoveLeftovers(engine.StagingRoot.isEmpty() ? backup::DefaultStagingRoot() : engine.StagingRoot);
        work = std::make_unique<backup::StagingFolder>(engine.StagingRoot);
    } catch (const backup::BackUpError& e) {
        ui::MessageBox::error(e.message(), B::Ok, QString(), this);
        // An empty panel text clears panel 0, and the owner learns the restore did not happen.
        fail(QString(), false);
        return;
    }
    QString name = m_component.BackUpName;
    if (!FetchArchive(work->path(), m_component.DestDir(), name)) {
        fail(QString(), false);
        return;
    }
    // Set only for the restore, so the engine's notices reach the user as boxes.
    engine.Notice = [this](const QString& text) { ui::MessageBox::information(text, B::Ok, QString(), this); };
    try {
        // False means the restore succeeded but the archive could not be checked, which the panel
        // text below reports.
        const bool verified = engine.Restore(work->filePath(name));
        After(true);
        CleanUp();
        SetPanel(0, verified ? QStringLiteral("Operacja zakończona pomyślnie")
                             : QStringLiteral("Operacja zakończona pomyślnie; kopii nie sprawdzono "
                                              "(starsza kopia, bez sum kontrolnych)"));
    } catch (const backup::RestorePendingError& e) {
        // Some files are already the archive's: the data stay closed until
        // the next start has finished or undone the restore, and nothing
        // more is run from here.
        const bool ends = bool(m_component.OnRestorePending);
        // The closing line about the program ending appears only when an OnRestorePending handler
        // will end it.
        ui::MessageBox::error(QStringLiteral("Podczas odtwarzania z kopii zapasowej \r\nwystąpiły błędy.\r\n\r\n") + e.message()
                                  + (ends ? QStringLiteral("\r\n\r\nProgram zostanie teraz zamknięty.") : QString()),
                              B::Ok, QString(), this);
        SetPanel(0, QStringLiteral("Odtwarzanie czeka na następne uruchomienie programu"));
        CleanUp();
        // Do stays disabled, so no further run starts from this window.
        btnDo->setEnabled(false);
        if (ends) {
            m_component.OnRestorePending(this);
            // The window closes as rejected once the owner has been told.
            done(QDialog::Rejected);
        }
    } catch (const backup::BackUpError& e) {
        // A recovery's message says itself what it changed and what waits.
        const auto* recovery = dynamic_cast<const backup::RecoveryError*>(&e);
        // A plain BackUpError, or a recovery refused because a restore is running, leaves the data
        // unchanged, and the box says so; other recovery errors carry their own account.
        const bool unchanged = !recovery || dynamic_cast<const backup::RestoreRunningError*>(&e);
        ui::MessageBox::error(QStringLiteral("Podczas odtwarzania z kopii zapasowej \r\nwystąpiły błędy.\r\n\r\n") + e.message()
                                  + (unchanged ? QStringLiteral("\r\n\r\nDane nie zostały zmienione.") : QString()),
                              B::Ok, QString(), this);
        // A recovery that names a folder has that folder reported once its message has been shown.
        if (recovery && !recovery->toldFolder.isEmpty())
            backup::RecoveryMessageShown(recovery->toldFolder);
        fail(QStringLiteral("Odtwarzanie zakończono niepomyślnie"), false);
    }
}
