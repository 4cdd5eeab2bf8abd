/*
 * Registers a hook that, once the main form exists, binds three of its named actions to the
 * payment windows.
 */
#include "payments/InstallPayments.h"

#include "core/startup/Startup.h"
#include "core/startup/TMainForm.h"
#include "platform/db/GuardedRun.h"
#include "payments/cashdesk/TfrmKasa.h"
#include "payments/transfers/TPrzelewForm.h"
#include "payments/transfers/TfrmPrzelewPrev.h"

void InstallPayments(TStartup& startup)
{
    startup.addMainFormHook([](TMainForm& m) {
        m.setAction(QStringLiteral("CashDesk"), [] { TfrmKasa::ShowDesk(MainForm); });
        m.setAction(QStringLiteral("NewTransfer"), [] {
            // The transfer form is made on first use and kept; after a new transfer, an open
            // transfer list is refreshed inside GuardedRun.
            if (!PrzelewForm)
                PrzelewForm = new TPrzelewForm(MainForm);
            PrzelewForm->NewTransfer();
            if (frmPrzelewPrev)
                GuardedRun(frmPrzelewPrev, [] { frmPrzelewPrev->RefreshList(); });
        });
        m.setAction(QStringLiteral("TransferList"), [] { TfrmPrzelewPrev::ShowList(MainForm); });
    });
}
