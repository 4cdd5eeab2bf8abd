/*
 * Registers the controls' windows with start-up. It installs a factory for the progress window and
 * a hook that, once the main window exists, creates its tip-of-the-day and about components and
 * binds them to the "TipOfTheDay" and "About" actions. Both components are children of the main
 * window, so they live as long as it does and the lambdas' captured pointers stay valid.
 */
#include "core/controls/CoreControlsWiring.h"

#include "core/Startup.h"
#include "core/TMainForm.h"
#include "core/TSetup.h"
#include "core/controls/ProgressInfoForm.h"
#include "core/controls/TAboutDialogVLM.h"
#include "core/controls/TTipDialogVLM.h"
#include "platform/ini/IniFile.h"

#include <QCoreApplication>

void InstallCoreControls(TStartup& startup)
{
    startup.setFactory(QStringLiteral("frmProgressInfo"), [] {
        // The new window is stored in the global as well as returned, so code using
        // frmProgressInfo reaches the same instance.
        frmProgressInfo = new TfrmProgressInfo;
        return frmProgressInfo;
    });
    startup.addMainFormHook(&InstallMainFormDialogs);
}

void InstallMainFormDialogs(TMainForm& form)
{
    auto* tip = new TTipDialogVLM(&form);
    tip->setObjectName(QStringLiteral("TipDialogVLM1"));
    tip->Tips = TTipDialogVLM::ProgramTips();
    form.setAction(QStringLiteral("TipOfTheDay"), [&form, tip] {
        // The form's setting goes into the dialog before it runs and is read back after, so the
        // user's choice in the dialog is kept by the form.
        tip->ShowAtStartup = form.ShowTipAtStartup;
        tip->Execute(&form);
        form.ShowTipAtStartup = tip->ShowAtStartup;
    });

    auto* about = new TAboutDialogVLM(&form);
    about->setObjectName(QStringLiteral("AboutDialogVLM1"));
    about->Caption = QStringLiteral("O programie");
    const QString version = QCoreApplication::applicationVersion();
    // Without an application version, placeholder texts are shown.
    about->Product = version.isEmpty() ? QStringLiteral("Quillmere faktur X.XX")
                                       : QStringLiteral("Quillmere faktur ") + version;
    about->RealVersion = version.isEmpty() ? QStringLiteral("----") : QStringLiteral("Wersja ") + version;
    about->Copyright = QStringLiteral("Copyright © Velmora");
    about->HelpContext = 73;
    about->FirmHelpCtx = 73;
    form.setAction(QStringLiteral("About"), [&form, about] {
        QString user;
        if (Setup && Setup->IniFile) {
            const QString name = Setup->IniFile->ReadString(QStringLiteral("User"), QStringLiteral("Name"), QString());
            const QString company = Setup->IniFile->ReadString(QStringLiteral("User"), QStringLiteral("Company"), QString());
            // Joined with a comma only when both are set; otherwise whichever one is set, or
            // empty. Name "A" and an empty company give "A".
            user = QStringList({name, company}).join(QStringLiteral(", "));
            if (name.isEmpty() || company.isEmpty())
                user = name + company;
        }
        // Rebuilt on each run, so the licence line follows the current ini values and is never
        // appended twice.
        about->Description = QStringLiteral("Faktury VAT, rachunki, polecenia przelewu i kasa małej firmy.");
        if (!user.isEmpty())
            about->Description += QStringLiteral("\nLicencja: ") + user;
        about->Execute(&form);
    });
}
