#include "payments/InstallPayments.h"

#include "core/Startup.h"
#include "core/TMainForm.h"
#include "payments/TfrmKasa.h"

void InstallPayments(TStartup& startup)
{
    startup.addMainFormHook([](TMainForm& m) {
        m.setAction(QStringLiteral("CashDesk"), [] { TfrmKasa::ShowDesk(MainForm); });
    });
}
