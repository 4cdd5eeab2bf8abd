/*
 * The backup dialog of a TBackUp32 component: the user chooses between creating a backup and
 * restoring one, and the dialog hands the work to a BackUpEngine made by the component. Progress
 * shows in a bar and in two status panels. Both paths first ask the component's OnBeforeBackUp
 * hook for permission and report the outcome through OnAfterBackUp. While work runs, SetBusy
 * disables the buttons and holds a wait cursor, and reject is ignored as long as that cursor
 * exists, so event processing during the engine's work cannot close the dialog. A restore first
 * copies the chosen archive into a fresh staging folder and unpacks it from there.
 */
#include "core/TfrmBackUp.h"

#include "core/BackUpEngine.h"
#include "core/BackUpStaging.h"
#include "core/TBackUp32.h"
#include "core/TdlgSelect.h"
#include "core/controls/FormBuild.h"
#include "core/controls/TRadioGroup.h"
#include "platform/ui/Clock.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QPushButton>
#include <QStatusBar>
#include <QStorageInfo>
#include <QVBoxLayout>

using B = ui::MessageBox::Button;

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
    // Index 0 is the default for each group: create a backup, on disk, with fast packing.
    rdgActionType->SetItemIndex(0);
    rdgMediaType->SetItemIndex(0);
    rdgPackType->SetItemIndex(0);
    // Linux has no diskette drives.
    rdgMediaType->Button(1)->setEnabled(false);

    btnDo = named(new QPushButton(QStringLiteral("&Wykonaj"), this), "btnDo");
    btnClose = named(new QPushButton(QStringLiteral("&Zamknij"), this), "btnClose");
    btnHelp = named(new QPushButton(QStringLiteral("&Pomoc"), this), "btnHelp");
    btnDo->setDefault(true);
    OpenHelpOnClick(btnHelp, 10700);
    ProgressBar = named(new QProgressBar(this), "ProgressBar");
    ProgressBar->hide();
    StatusBar = named(new QStatusBar(this), "StatusBar");
    StatusBar->setSizeGripEnabled(false);
    // Panel 0 carries status messages and stretches; panel 1 holds the "index/total" progress
    // counter.
    for (int i = 0; i < 2; ++i) {
        m_panels[i] = new QLabel(StatusBar);
        m_panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        m_panels[i]->setMinimumWidth(i == 0 ? 250 : 50);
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
    // Changing the media or packing choice clears the status message left by a previous run.
    connect(rdgMediaType, &TRadioGroup::clicked, this, [this] { SetPanel(0, QString()); });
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
    // Anything routed through reject, such as Escape, is ignored while the wait cursor exists.
    if (!m_wait)
        QDialog::reject();
}

void TfrmBackUp::rdgActionTypeClick()
{
    // A restore hides the packing choice and retitles the media group for the restore direction.
    const bool backup = rdgActionType->ItemIndex() == 0;
    rdgPackType->setVisible(backup);
    rdgMediaType->SetItemText(1, backup ? QStringLiteral("Dyskietce") : QStringLiteral("Dyskietki"));
    rdgMediaType->setTitle(backup ? QStringLiteral(" Wykonaj kopię na ") : QStringLiteral(" Odtwórz z "));
    SetPanel(0, QString());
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
    // Only one wait cursor is created however often busy is set. Clearing busy destroys it, which
    // lets reject close the dialog again.
    if (busy && !m_wait)
        m_wait = std::make_unique<ui::WaitCursor>();
    else if (!busy)
        m_wait.reset();
}

void TfrmBackUp::CleanUp()
{
    // Clears the progress display and the counter panel, then ends the busy state.
    ProgressBar->hide();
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
    // The bar is rescaled and shown only when the total changes. ShowProgress(3, 12) sets the
    // maximum to 12 and makes panel 1 read 3/12.
    if (ProgressBar->maximum() != total) {
        ProgressBar->setMaximum(total);
        ProgressBar->show();
    }
    ProgressBar->setValue(index);
    SetPanel(1, QStringLiteral("%1/%2").arg(index).arg(total));
}

void TfrmBackUp::DoBackup()
{
    // The flag is reset first, so a refused or failed run leaves it false.
    m_component.BackUpSucceeded = false;
    bool allow = true;
    if (m_component.OnBeforeBackUp)
        m_component.OnBeforeBackUp(this, allow);
    // A refusal ends here, before the busy state begins, so there is nothing to undo.
    if (!allow) {
        ui::MessageBox::error(QStringLiteral("Nie można wykonać kopii zapasowej. \r\nBazy danych nie zostały zamknięte."),
                              B::Ok, QString(), this);
        return;
    }
    SetBusy(true);
    backup::BackUpEngine engine = m_component.MakeEngine(this);
    engine.Status = [this](const QString& s) { SetPanel(0, s); };
    engine.Progress = [this](int i, int n) { ShowProgress(i, n); };
    // The engine calls this while it works, so dialog events keep running; this is why reject has
    // to check the wait cursor.
    engine.ProcessEvents = [] { QApplication::processEvents(); };
    try {
        // Dense packing (item 1) passes 1, any other choice passes 0; the current time goes along
        // with it.
        const QString path = engine.Backup(rdgPackType->ItemIndex() == 1 ? 1 : 0, ui::Clock::now());
        // An empty path ends quietly: no message box, busy cleared, and the hook told false.
        if (path.isEmpty()) {
            SetBusy(false);
            After(false);
            return;
        }
        SetPanel(0, QStringLiteral("Pakowanie zakończono pomyślnie"));
        // The flag is set and the hook runs before CleanUp, so during OnAfterBackUp the dialog is
        // still busy and BackUpSucceeded is already true.
        m_component.BackUpSucceeded = true;
        After(true);
        CleanUp();
        SetPanel(0, QStringLiteral("Operacja zakończona pomyślnie"));
    } catch (const backup::BackUpError& e) {
        // Any BackUpError shows its message and then the failure status. Here CleanUp runs before
        // the hook, the reverse of the success order.
        ui::MessageBox::error(QStringLiteral("Podczas tworzenia kopii zapasowej \r\nwystąpiły błędy.\r\n\r\n") + e.message(),
                              B::Ok, QString(), this);
        SetPanel(0, QStringLiteral("Tworzenie kopii zakończono niepomyślnie"));
        CleanUp();
        After(false);
    }
}

bool TfrmBackUp::FetchArchive(const QString& work, const QString& dest, QString& name)
{
    // On entry name holds the component's backup name, used as the mask prefix: prefix Name with
    // extension bak gives Name*.bak. On success name holds the chosen file name.
    name = TdlgSelect::SelectBackup(dest, name + QStringLiteral("*.") + m_component.BackUpExt(), this);
    if (name.isEmpty()) {
        ui::MessageBox::information(QStringLiteral("Kopia nie została wybrana."), B::Ok, QString(), this);
        return false;
    }
    const QString source = QDir(dest).filePath(name);
    if (!QFileInfo::exists(source)) {
        ui::MessageBox::error(QStringLiteral("Plik ") + QDir::toNativeSeparators(source) + QStringLiteral("\rnie istnieje"),
                              B::Abort, QString(), this);
        return false;
    }
    // The working folder's disk must have free space of at least twice the archive size, so a 40
    // MB archive needs 80 MB.
    if (QStorageInfo(work).bytesAvailable() < 2 * QFileInfo(source).size()) {
        ui::MessageBox::error(QStringLiteral("Zbyt mało miejsca na dysku."), B::Abort, QString(), this);
        return false;
    }
    try {
        // The archive is copied into the working folder under its own name. A copy error becomes a
        // message box and the result false.
        backup::CopyFileBlocks(source, QDir(work).filePath(name));
    } catch (const backup::BackUpError&) {
        ui::MessageBox::error(QStringLiteral("Nie udało się skopiować pliku do\r") + QDir::toNativeSeparators(work), B::Ok,
                              QString(), this);
        return false;
    }
    return true;
}

void TfrmBackUp::DoRestore()
{
    bool allow = true;
    if (m_component.OnBeforeBackUp)
        m_component.OnBeforeBackUp(this, allow);
    if (!allow) {
        ui::MessageBox::error(QStringLiteral("Nie można odtworzyć kopii zapasowej. \r\nBazy danych nie zostały zamknięte."),
                              B::Ok, QString(), this);
        return;
    }
    SetBusy(true);
    backup::BackUpEngine engine = m_component.MakeEngine(this);
    engine.Status = [this](const QString& s) { SetPanel(0, s); };
    engine.Progress = [this](int i, int n) { ShowProgress(i, n); };
    engine.ProcessEvents = [] { QApplication::processEvents(); };
    // This is the shared ending for failures: status text, CleanUp, then the hook, which is told
    // true only after a partial restore.
    const auto fail = [this](const QString& panel, bool dataRestored) {
        SetPanel(0, panel);
        CleanUp();
        After(dataRestored);
    };
    // The archive is fetched into the same private folder's disk that the
    // engine then unpacks it on.
    std::unique_ptr<backup::StagingFolder> work;
    try {
        // Leftovers under the engine's staging root, or the default root when it has none, are
        // removed before a new staging folder is made. A failure in either step ends the restore.
        backup::RemoveLeftovers(engine.StagingRoot.isEmpty() ? backup::DefaultStagingRoot() : engine.StagingRoot);
        work = std::make_unique<backup::StagingFolder>(engine.StagingRoot);
    } catch (const backup::BackUpError& e) {
        ui::MessageBox::error(e.message(), B::Ok, QString(), this);
        fail(QString(), false);
        return;
    }
    QString name = m_component.BackUpName;
    if (!FetchArchive(work->path(), m_component.DestDir(), name)) {
        fail(QString(), false);
        return;
    }
    try {
        // The restore unpacks the staged copy, never the archive in the destination folder.
        engine.Restore(work->filePath(name));
        After(true);
        CleanUp();
        SetPanel(0, QStringLiteral("Operacja zakończona pomyślnie"));
    } catch (const backup::PartialRestore& e) {
        ui::MessageBox::warning(e.message(), B::Ok, QString(), this);
        fail(QStringLiteral("Odtwarzanie zakończono częściowo"), true);
    } catch (const backup::BackUpError& e) {
        ui::MessageBox::error(QStringLiteral("Podczas odtwarzania z kopii zapasowej \r\nwystąpiły błędy.\r\n\r\n") + e.message()
                                  + QStringLiteral("\r\n\r\nDane nie zostały zmienione."),
                              B::Ok, QString(), this);
        // Any other BackUpError reports that the data was not changed and tells the hook false.
        fail(QStringLiteral("Odtwarzanie zakończono niepomyślnie"), false);
    }
}
