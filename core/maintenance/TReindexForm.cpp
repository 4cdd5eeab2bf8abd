/*
 * Runs the data-file rebuild in a dialog and shows its progress, then reports what came of it. The
 * constructor hooks TReindexTables' start, change and end callbacks to OnStart, OnChange and
 * OnEnd, which lock the buttons, swap the prompt for a gauge and put the window back. Wykonaj
 * checks that no record is being edited and frees the data file, runs Execute on it, then
 * reconnects and reports success or the collected failures. In forced mode, closing before any
 * run, or a failure before the upgrade, sets m_mustEnd, which Run turns into false so the caller
 * ends the program.
 */
#include "core/maintenance/TReindexForm.h"

#include "core/backup/BackUpStaging.h"
#include "core/maintenance/MaintenanceSql.h"
#include "core/startup/TMainForm.h"
#include "core/maintenance/TReindexTables.h"
#include "core/maintenance/TableStructure.h"
#include "core/maintenance/TableRebuild.h"
#include "core/controls/FormBuild.h"
#include "core/controls/TWin95Gauge.h"
#include "platform/db/Database.h"
#include "platform/ui/Help.h"
#include "platform/ui/MessageBox.h"

#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TReindexForm::TReindexForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ReindexForm"));
    setWindowTitle(QStringLiteral("Indeksowanie baz danych"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    Panel1 = named(new QFrame(this), "Panel1");
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setFrameShadow(QFrame::Sunken);
    lblStart = named(new QLabel(QStringLiteral("Aby zregenerować indeksy naciśnij przycisk &Wykonaj"), Panel1), "lblStart");
    lblStart->setAlignment(Qt::AlignCenter);
    lblStart->setWordWrap(true);
    lblDescription = named(new QLabel(Panel1), "lblDescription");
    lblDescription->setVisible(false);
    Gauge = named(new TWin95Gauge(Panel1), "Gauge");
    Gauge->SetBoxColor(palette().color(QPalette::Active, QPalette::Highlight));
    Gauge->setMinimumSize(300, 21);
    Gauge->setVisible(false);
    auto* inner = new QVBoxLayout(Panel1);
    inner->addWidget(lblStart);
    inner->addWidget(lblDescription);
    inner->addWidget(Gauge);

    btnHelp = named(new QPushButton(QStringLiteral("&Pomoc"), this), "btnHelp");
    OpenHelpOnClick(btnHelp, 29);
    btnWykonaj = named(new QPushButton(QStringLiteral("&Wykonaj"), this), "btnWykonaj");
    btnWykonaj->setDefault(true);
    connect(btnWykonaj, &QPushButton::clicked, this, &TReindexForm::Wykonaj);
    btnZamknij = named(new QPushButton(QStringLiteral("&Zamknij"), this), "btnZamknij");
    connect(btnZamknij, &QPushButton::clicked, this, &TReindexForm::reject);
    // The label's "&Wykonaj" underlines the button's letter, as the button does.
    lblStart->setBuddy(btnWykonaj);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp);
    buttons->addStretch();
    buttons->addWidget(btnWykonaj);
    buttons->addWidget(btnZamknij);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel1);
    layout->addLayout(buttons);

    ReindexTables1 = new TReindexTables(this);
    ReindexTables1->setObjectName(QStringLiteral("ReindexTables1"));
    // Execute calls these on its own stack; Step runs processEvents between them, so the gauge and
    // label repaint during the run.
    ReindexTables1->OnStartProgress = [this] { OnStart(); };
    ReindexTables1->OnChangeProgress = [this] { OnChange(); };
    ReindexTables1->OnEndProgress = [this] { OnEnd(); };

    setMinimumWidth(380);
    CentreOnScreen(*this);
}

QString TReindexForm::SuccessText()
{
    return QStringLiteral("Operacja indeksowania baz danych zakończona poprawnie.");
}

QString TReindexForm::EditingText()
{
    return QStringLiteral("Nie można wykonać indeksowania baz danych: trwa edycja rekordu.\r\n"
                          "Zapisz lub anuluj wprowadzane zmiany i ponów indeksowanie.");
}

QString TReindexForm::ForcedCloseText()
{
    return QStringLiteral("Przed uruchomieniem Quillmere konieczne jest wykonanie operacji indeksowania bazy danych. "
                          "Program zostanie zamknięty.");
}

void TReindexForm::OnStart()
{
    btnHelp->setEnabled(false);
    btnWykonaj->setEnabled(false);
    btnZamknij->setEnabled(false);
    lblStart->setVisible(false);
    lblDescription->setVisible(true);
    // Sized from MaxProgress once per run; Step scales Position to that same maximum.
    Gauge->SetMaxValue(ReindexTables1->MaxProgress);
    Gauge->setVisible(true);
}

void TReindexForm::OnChange()
{
    lblDescription->setText(ReindexTables1->Description);
    Gauge->SetProgress(ReindexTables1->Position);
}

void TReindexForm::OnEnd()
{
    btnHelp->setEnabled(true);
    btnWykonaj->setEnabled(true);
    btnZamknij->setEnabled(true);
    lblDescription->setVisible(false);
    Gauge->setVisible(false);
    // Only success changes the prompt; after a failure the label shows its original text again,
    // and Wykonaj reports the failure.
    if (ReindexTables1->Succeeded())
        lblStart->setText(SuccessText());
    lblStart->setVisible(true);
}

void TReindexForm::Wykonaj()
{
    // processEvents inside the run can deliver a second click or a close; m_running turns both
    // Wykonaj and reject into no-ops until Execute returns.
    if (m_running)
        return;
    // The file of the program's own connection, whatever the settings say now.
    db::Database& database = MainForm ? MainForm->Database() : db::Database::main();
    // A record being typed is never thrown away: its table stays open.
    if (MainForm ? !MainForm->BeforeBackUp() : TMainForm::RecordBeingEdited(database)) {
        ui::MessageBox::error(EditingText(), ui::MessageBox::Button::Ok, QString(), this);
        return;
    }
    // Without a main form the tables are closed here, since Execute's exclusive connection fails
    // as busy while another connection holds the file.
    if (!MainForm)
        database.closeAll();
    m_running = true;
    // Read before the run: after a standalone run the database is reopened from it, and an empty
    // folder means nothing is reopened.
    const QString folder = database.folder();
    ReindexTables1->PathName = database.filePath();
    ReindexTables1->Forced = Forced;
    ReindexTables1->Execute();
    // Set even when the run failed, so a later close no longer gives the forced-mode warning.
    m_ran = true;
    if (MainForm) {
        MainForm->AfterBackUp();
    } else if (!folder.isEmpty()) {
        try {
            database.open(folder);
            emit database.reopened();
        } catch (const db::DbError& e) {
            ui::MessageBox::error(e.message(), ui::MessageBox::Button::Ok, QStringLiteral("Błąd bazy danych"));
        }
    }
    m_running = false;
    // Hidden before the result boxes, which then sit over the parent window.
    hide();

    const TReindexTables& r = *ReindexTables1;
    if (r.Succeeded()) {
        ui::MessageBox::information(SuccessText(), ui::MessageBox::Button::Ok, QString(), parentWidget());
        accept();
        return;
    }
    // Only a forced run that never got through the upgrade ends the program; for example, an
    // upgrade that succeeded followed by a failed copy still takes the accept path and the program
    // goes on.
    m_mustEnd = Forced && !r.Upgraded;
    QString text = QStringLiteral("Operacja indeksowania baz danych nie powiodła się:\r\r") + r.Failures.join(QLatin1Char('\r'))
        + QStringLiteral("\r\r")
        + (r.Upgraded ? QStringLiteral("Struktura tabel została zaktualizowana; poza tym dane pozostały bez zmian.")
                      : QStringLiteral("Dane pozostały bez zmian."));
    if (m_mustEnd)
        text += QStringLiteral("\r\rProgram zostanie zamknięty.");
    ui::MessageBox::error(text, ui::MessageBox::Button::Ok, QStringLiteral("Błąd bazy danych"), parentWidget());
    // The base reject is called directly so that the override does not repeat its warning.
    if (m_mustEnd)
        QDialog::reject();
    else
        accept();
}

void TReindexForm::reject()
{
    if (m_running)
        return;
    // A forced window closed before any run has not upgraded the file, so the program must end.
    if (Forced && !m_ran) {
        ui::MessageBox::warning(ForcedCloseText(), ui::MessageBox::Button::Ok, QString(), this);
        m_mustEnd = true;
    }
    QDialog::reject();
}

bool TReindexForm::Run(QWidget* parent, bool forced)
{
    TReindexForm form(parent);
    form.Forced = forced;
    form.exec();
    // m_mustEnd is only ever set in forced mode, so a normal run always returns true.
    return !form.ProgramMustEnd();
}

void RemoveWorkLeftovers(const QString& dataFolder, const QString& progFolder)
{
    const QString dataFile = db::Database::dataFilePath(dataFolder);
    if (QFile::exists(TReindexTables::CopyPath(dataFile))) {
        try {
            // A rebuild running elsewhere holds the data file: its copy stays.
            maint::Connection held(dataFile, true, 0);
            TReindexTables::RemoveCopy(dataFile);
        } catch (const db::DbError&) {
        }
    }
    // The default staging root, the data folder and the program folder are each cleared.
    backup::RemoveLeftovers(backup::DefaultStagingRoot());
    backup::RemoveLeftovers(dataFolder);
    backup::RemoveLeftovers(progFolder);
}

void InstallDatabaseMaintenance(TMainForm& form)
{
    // The hooks keep a reference to form, which must outlive them.
    form.UpgradeTables = [&form] { return RunUpgradeTables(form.Database(), &form); };
    form.StructureCheck = [&form] {
        // An up-to-date file skips the window; otherwise the forced run decides, and false ends
        // the start-up.
        if (!DatabaseNeedsUpdate(form.Database()))
            return true;
        return TReindexForm::Run(&form, true);
    };
    form.setAction(QStringLiteral("Rebuild"), [&form] { TReindexForm::Run(&form, false); });
}
