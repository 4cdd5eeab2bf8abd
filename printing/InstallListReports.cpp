/*
 * Registers the customer goods, customer list and price list printouts with the report dispatcher.
 * It then points the customer window's list print at report kind 10, its label print at the
 * address labels, and the goods window's list print at kind 11.
 */
#include "printing/InstallListReports.h"

#include "documents/TFirmyForm.h"
#include "documents/TTowaryForm.h"
#include "printing/AddressLabels.h"
#include "printing/CustomerGoodsReport.h"
#include "printing/CustomerListReport.h"
#include "printing/DoReport.h"
#include "printing/PriceListReport.h"

#include <QPushButton>

void InstallListReports()
{
    RegisterCustomerGoodsReport();
    RegisterCustomerListReport();
    RegisterPriceListReport();
    // Both list hooks drop DoReport's result, so a cancelled or failed run passes silently.
    TFirmyForm::PrintList = [](TFirmyForm& w) { DoReport(&w, 10); };
    TFirmyForm::PrintLabels = PrintAddressLabels;
    TTowaryForm::PrintList = [](TTowaryForm& w) { DoReport(&w, 11); };
    // Windows made before this point learn of their printouts now.
    if (FirmyForm && FirmyForm->btnDrukuj)
        FirmyForm->btnDrukuj->setEnabled(true);
    if (TowaryForm && TowaryForm->btnDrukuj)
        TowaryForm->btnDrukuj->setEnabled(true);
}
