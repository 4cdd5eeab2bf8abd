/*
 * Registers the customer goods, customer list and price list reports, and connects the customer
 * file and goods catalogue to them. Their list printouts go through DoReport with kinds 10 and 11,
 * and their labels go through PrintAddressLabels. After that, the print buttons of any windows
 * that already exist are enabled.
 */
#include "printing/reports/InstallListReports.h"

#include "documents/customers/TFirmyForm.h"
#include "documents/goods/TTowaryForm.h"
#include "printing/reports/AddressLabels.h"
#include "printing/reports/CustomerFileLabels.h"
#include "printing/reports/CustomerGoodsReport.h"
#include "printing/reports/CustomerListReport.h"
#include "printing/DoReport.h"
#include "printing/reports/PriceListReport.h"

#include <QPushButton>

void InstallListReports()
{
    RegisterCustomerGoodsReport();
    RegisterCustomerListReport();
    RegisterPriceListReport();
    TFirmyForm::PrintList = [](TFirmyForm& w) { DoReport(&w, 10); };
    TFirmyForm::PrintLabels = PrintAddressLabels;
    TTowaryForm::PrintList = [](TTowaryForm& w) { DoReport(&w, 11); };
    // Windows made before this point learn of their printouts now.
    if (FirmyForm && FirmyForm->btnDrukuj)
        FirmyForm->btnDrukuj->setEnabled(true);
    if (TowaryForm && TowaryForm->btnDrukuj)
        TowaryForm->btnDrukuj->setEnabled(true);
}
