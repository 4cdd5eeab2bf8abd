/*
 * Drives the program's start. TStartup registers form factories and hooks, Start opens the data
 * and builds the windows, Run shows them and enters the event loop, and the destructor frees them.
 * Start first shows the splash, then, depending on the first argument, either builds only the
 * distributor dialog or recovers an interrupted restore, opens the database, checks again for a
 * pending restore, and creates the main form and each AtStart factory in FormOrder. Any failure
 * frees the windows, the splash and the connections and shows one message. Forms are kept in
 * creation order and deleted in reverse.
 */
#include "core/startup/Startup.h"

#include "core/backup/RestoreRecovery.h"
#include "core/startup/DataFolder.h"
#include "core/startup/InfoDistForm.h"
#include "core/startup/ProgressInfoForm.h"
#include "core/startup/Progress.h"
#include "core/operators/PasswordHash.h"
#include "core/startup/SplashForm.h"
#include "core/settings/TConfigForm.h"
#include "core/operators/TLoginForm.h"
#include "core/maintenance/TReindexForm.h"
#include "core/startup/TMainForm.h"
#include "core/startup/TSetup.h"
#include "core/operators/TUprawnieniaForm.h"
#include "platform/db/Database.h"
#include "platform/files/PendingRestore.h"
#include "platform/db/Table.h"
#include "platform/ini/Paths.h"
#include "platform/ui/Help.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <memory>

namespace {
// Lets the static EnsureCurrentForm reach the live TStartup. Only that instance's destructor
// clears it.
TStartup* CurrentStartup = nullptr;
}

QObject* TStartup::EnsureCurrentForm(const QString& formName)
{
    // Gives null when no TStartup exists.
    return CurrentStartup ? CurrentStartup->EnsureForm(formName) : nullptr;
}

TStartup::TStartup()
{
    CurrentStartup = this;
    // The forms this library holds; the others come from the layers above.
    setFactory(QStringLiteral("UprawnieniaForm"), [] {
        UprawnieniaForm = new TUprawnieniaForm;
        return UprawnieniaForm;
    });
    setFactory(QStringLiteral("frmProgressInfo"), [] {
        frmProgressInfo = new TfrmProgressInfo;
        return frmProgressInfo;
    });
    // These run on the main form once every start form exists.
    addMainFormHook(&InstallCoreWindows);
    addMainFormHook(&InstallDatabaseMaintenance);
}

void TStartup::InstallCoreWindows(TMainForm& form)
{
    // The lambdas hold the form by reference, so they are valid only while that main form lives.
    form.Login = [&form](db::Table& operators) { return TLoginForm::Login(operators, &form); };
    form.setAction(QStringLiteral("Operators"), [&form] {
        TOperForm editor(&form);
        editor.Execute(*form.datblOPERATOR);
    });
    form.setAction(QStringLiteral("Settings"), [&form] { TConfigForm::ShowModalDialog(&form); });
}

TStartup::~TStartup()
{
    if (CurrentStartup == this)
        CurrentStartup = nullptr;
    // Forms are freed before the splash, and the setup is freed only when Start created it.
    FreeForms();
    if (frmSplash)
        delete frmSplash;
    if (m_ownsSetup)
        TSetup::FreeGlobal();
}

TStartup::Mode TStartup::ModeFromArguments(const QStringList& arguments)
{
    // Only an exact "distributors" as the first argument after the program name selects that mode.
    return arguments.size() > 1 && arguments.at(1) == QLatin1String("distributors") ? Mode::Distributors
                                                                                     : Mode::Normal;
}

QStringList TStartup::FormOrder()
{
    return {
        QStringLiteral("MainForm"),
        QStringLiteral("FirmyForm"),
        QStringLiteral("SpecEditForm"),
        QStringLiteral("TowaryForm"),
        QStringLiteral("DocListFilterForm"),
        QStringLiteral("DocListForm"),
        QStringLiteral("SaveAsForm"),
        QStringLiteral("DokumentForm"),
        QStringLiteral("UprawnieniaForm"),
        QStringLiteral("dmRaport"),
        QStringLiteral("frmView"),
        QStringLiteral("frmKasaFiltr"),
        QStringLiteral("frmProgressInfo"),
    };
}

void TStartup::setFactory(const QString& formName, Factory factory, Creation when)
{
    // MainForm and names outside FormOrder are ignored: Start creates only names in that list, and
    // it builds the main form directly.
    if (formName == QLatin1String("MainForm") || !FormOrder().contains(formName))
        return;
    // An empty factory removes the name.
    if (factory) {
        m_factories.insert(formName, std::move(factory));
        m_creation.insert(formName, when);
    } else {
        m_factories.remove(formName);
        m_creation.remove(formName);
    }
}

void TStartup::addFormHook(const QString& formName, std::function<void(QObject&)> hook)
{
    if (hook)
        m_formHooks[formName] << std::move(hook);
}

QObject* TStartup::MakeForm(const QString& formName)
{
    const auto it = m_factories.constFind(formName);
    if (it == m_factories.constEnd())
        return nullptr;
    // A factory that returns null registers nothing, so EnsureForm will try again on the next
    // call.
    QObject* form = (*it)();
    if (form) {
        m_forms << form;
        m_made.insert(formName, form);
    }
    return form;
}

QObject* TStartup::EnsureForm(const QString& formName)
{
    // A form that was already made is returned as it is, and its hooks do not run again.
    if (QObject* made = m_made.value(formName))
        return made;
    // Before Start has finished, or without a main form, nothing is made on demand.
    if (!m_started || !MainForm)
        return nullptr;
    QObject* form = MakeForm(formName);
    if (form)
        for (const auto& hook : m_formHooks.value(formName))
            hook(*form);
    return form;
}

void TStartup::addMainFormHook(std::function<void(TMainForm&)> hook)
{
    if (hook)
        m_hooks << std::move(hook);
}

QList<QObject*> TStartup::Forms() const
{
    QList<QObject*> list;
    // The entries of forms deleted elsewhere read null and are left out.
    for (const auto& f : m_forms)
        if (f)
            list << f.data();
    return list;
}

QString TStartup::DataFolderErrorText(const QString& folder, const QString& reason)
{
    // \r breaks the message into lines, so the folder and the reason each stand as their own
    // paragraph.
    return QStringLiteral("Nie można otworzyć danych programu w folderze:\r%1\r\r%2\r\r"
                          "Folder danych wskazuje klucz Data_path w sekcji [Database] pliku QWIL.INI. "
                          "Program zostanie zamknięty.")
        .arg(QDir::toNativeSeparators(folder), reason);
}

backup::Recovery TStartup::RecoverDataFolders(const QString& dataFolder, const QString& progFolder, QString* told)
{
    // The window comes only when there is something to do.
    std::unique_ptr<TfrmProgressInfo> window;
    // Only the first call makes the window and starts the source, so a recovery with nothing to do
    // shows nothing.
    const auto progress = [&window](const QString& what, int done, int total) {
        if (!window) {
            window = std::make_unique<TfrmProgressInfo>();
            Progressor().StartAt(0, what);
        }
        Progressor().SetDescription(what);
        // A percentage, e.g. 3 of 12 gives 25. A zero total gives 0 and is never divided by.
        Progressor().SetPosition(total > 0 ? done * 100 / total : 0);
    };
    struct Finish
    {
        const std::unique_ptr<TfrmProgressInfo>& window;
        // Runs on every way out, exceptions included, and finishes only when a start happened. It
        // is declared after window, so it is destroyed before the window.
        ~Finish()
        {
            if (window)
                Progressor().Finish();
        }
    } finish{window};
    const backup::Recovery r = backup::RecoverInterruptedRestore(dataFolder, progFolder, told, progress);
    // Runs after the recovery, so files an interrupted restore still needs are not removed as
    // leftovers.
    RemoveWorkLeftovers(dataFolder, progFolder);
    return r;
}

bool TStartup::Start(const QStringList& arguments)
{
    StartDir();   // remembers the folder the program was started in
    // A setup made elsewhere is used here and is not freed by this object.
    if (!Setup) {
        TSetup::CreateGlobal();
        m_ownsSetup = true;
    }
    ui::Help::setStartFolder(StartDir());
    ui::Help::installF1Handler();
    // The splash is shown before the slow steps, so it is on the screen while they block.
    TfrmSplash* splash = TfrmSplash::ShowSplash();

    m_mode = ModeFromArguments(arguments);
    if (m_mode == Mode::Distributors) {
        InfoDistForm = new TInfoDistForm;
        m_forms << InfoDistForm;
        // Distributor mode stops here: no data is opened and no other form is made.
        splash->CloseWhenShown(InfoDistForm);
        return true;
    }

    // No window is made on a connection that does not work.
    const QString folder = DataFolder();
    // Frees everything made so far and reports the folder with the exception text. It returns
    // false, which Start passes on.
    const auto refuse = [this, &folder](const std::exception& e) {
        FreeForms();
        delete frmSplash;   // its destructor clears the pointer
        db::Database::main().closeAll();
        ui::MessageBox::error(DataFolderErrorText(folder, QString::fromUtf8(e.what())), ui::MessageBox::Button::Ok,
                              TMainForm::ApplicationTitle());
        return false;
    };
    QElapsedTimer clock;
    clock.start();
    // Reports the time of each step in nanoseconds to onStepDone, if set, then restarts the clock,
    // so each figure covers only its own step.
    const auto stepDone = [this, &clock](const QString& step) {
        if (onStepDone)
            onStepDone(step, clock.nsecsElapsed());
        clock.restart();
    };
    // A restore stopped while it replaced files is finished or undone before
    // anything reads them, and before its kept files could pass for leftovers.
    // A refusal that says itself what waits and what to do: not a fault of Data_path.
    const auto wait = [this](const QString& text) {
        FreeForms();
        delete frmSplash;
        db::Database::main().closeAll();
        ui::MessageBox::error(text, ui::MessageBox::Button::Ok, TMainForm::ApplicationTitle());
        return false;
    };
    try {
        QString told;
        RecoverDataFolders(folder, QFileInfo(GetIniFileName()).absolutePath(), &told);
        if (!told.isEmpty()) {
            ui::MessageBox::information(told, ui::MessageBox::Button::Ok, TMainForm::ApplicationTitle());
            // Recorded only after the user has seen the message.
            backup::RecoveryMessageShown(folder);
        }
    } catch (const backup::RecoveryError& e) {
        // RecoveryError carries its own text for the user and is caught before the general
        // std::exception, which would blame Data_path.
        return wait(e.message());
    } catch (const std::exception& e) {
        return refuse(e);
    }
    try {
        db::Database::main().open(folder);
        // A restore begun between the look above and the opening would
        // replace files this start has already read: looked for again now
        // that the data file is held, from which point one begun later is
        // undone whole.
        QString unchecked;
        switch (db::FindPendingRestore(folder, &unchecked)) {
        case db::PendingRestore::None:
            break;
        case db::PendingRestore::Running:
            return wait(db::RestoreRunningText(folder, db::RestoreAsker::Start));
        case db::PendingRestore::Unknown:
            return wait(db::UncheckedRestoreText(folder, unchecked, db::RestoreAsker::Start));
        case db::PendingRestore::Interrupted:
            return wait(QStringLiteral("Odtwarzanie danych z kopii zapasowej w folderze\r\n%1\r\nzostało "
                                       "przerwane w chwili uruchamiania programu.\r\nProgram zostanie teraz "
                                       "zamknięty. Uruchom go ponownie: dokończy albo wycofa odtwarzanie.")
                            .arg(QDir::toNativeSeparators(folder)));
        }
        // Runs only once the check for a pending restore has passed.
        HashClearPasswords(db::Database::main());
        stepDone(QStringLiteral("data file"));
    } catch (const std::exception& e) {
        return refuse(e);
    }

    // A window that fails to read its data (a damaged page) ends the program
    // with the reason shown, never with an escaped exception.
    try {
        // The main form is built first, straight from FormOrder, and the splash is tied to it, so
        // the splash closes when the main window is first shown.
        for (const QString& name : FormOrder()) {
            if (name == QLatin1String("MainForm")) {
                m_forms << new TMainForm;
                splash->CloseWhenShown(MainForm);
                stepDone(name);
                continue;
            }
            // Forms registered with any other creation setting wait for EnsureForm.
            if (m_factories.contains(name) && m_creation.value(name) == Creation::AtStart) {
                MakeForm(name);
                stepDone(name);
            }
        }
        // Main-form hooks run first, then each made form's own hooks.
        for (const auto& hook : m_hooks)
            hook(*MainForm);
        for (auto it = m_made.constBegin(); it != m_made.constEnd(); ++it)
            if (it.value())
                for (const auto& hook : m_formHooks.value(it.key()))
                    hook(*it.value());
        // Only from here on may EnsureForm create forms.
        m_started = true;
        stepDone(QStringLiteral("menu hooks"));
    } catch (const std::exception& e) {
        return refuse(e);
    }
    return true;
}

void TStartup::FreeForms()
{
    // Cleared first, so EnsureForm makes nothing while forms are being deleted.
    m_started = false;
    m_made.clear();
    // Reverse creation order: later forms go before earlier ones, and the main form, added first
    // in a normal start, goes last. A form deleted elsewhere gives null here, and deleting null
    // does nothing.
    for (int i = static_cast<int>(m_forms.size()) - 1; i >= 0; --i)
        delete m_forms[i].data();
    m_forms.clear();
}

void TStartup::EndWithMainForm(TMainForm& form)
{
    // The main form closes only once every other window has agreed and
    // closed: the program then ends, with no window left to refuse a quit.
    QObject::connect(&form, &TMainForm::closed, qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    QObject::connect(&form, &TMainForm::terminateRequested, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

int TStartup::Run(QApplication& app)
{
    // Quitting is tied to the main form's signals or to the distributor dialog's finished signal,
    // not to the last window closing, such as the progress window hiding.
    app.setQuitOnLastWindowClosed(false);
    if (!Start(app.arguments()))
        return 1;
    if (m_mode == Mode::Distributors) {
        QObject::connect(InfoDistForm, &QDialog::finished, &app, &QCoreApplication::quit);
        InfoDistForm->show();
        return app.exec();
    }
    EndWithMainForm(*MainForm);
    MainForm->show();
    return app.exec();
}
