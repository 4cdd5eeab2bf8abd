#include "payments/InstallPayments.h"

#include "core/Startup.h"
#include "core/TMainForm.h"
#include "platform/db/GuardedRun.h"
#include "payments/TfrmKasa.h"
#include "payments/TPrzelewForm.h"
#include "payments/TfrmPrzelewPrev.h"

void InstallPayments(TStartup& startup)
{
    startup.addMainFormHook([](TMainForm& m) {
        m.setAction(QStringLiteral("CashDesk"), [] { TfrmKasa::ShowDesk(MainForm); });
        m.setAction(QStringLiteral("NewTransfer"), [] {
            if (!PrzelewForm)
                PrzelewForm = new TPrzelewForm(MainForm);
            PrzelewForm->NewTransfer();
            if (frmPrzelewPrev)
                GuardedRun(frmPrzelewPrev, [] { frmPrzelewPrev->RefreshList(); });
        });
        m.setAction(QStringLiteral("TransferList"), [] { TfrmPrzelewPrev::ShowList(MainForm); });
    });
}
