/*
 * Reads one month of the sales VAT register and checks each row against its own columns, counting
 * the rows that add up and describing the first that does not. Lines outside VAT are summed per
 * document from FAKSPEC beforehand, because no register column carries them.
 */
#include "RegisterCheck.h"

#include "platform/db/Query.h"
#include "printing/reports/SalesVatRegister.h"

#include <QHash>

#include <cmath>

RegisterCheck CheckSalesRegister(db::Database& database, int year, int month)
{
    SalesVatRegister reg;
    reg.Read(database, year, month, {});

    // The gross of the lines outside VAT, per document: no rate column shows it.
    QHash<int, double> outsideVat;
    db::Query q(database);
    // Sums over every document in the file, not only the month; the rows look up their own.
    q.add("select DocumentNo, sum(Netto) as Gross from FAKSPEC where CzyVAT = 0 group by DocumentNo");
    q.open();
    for (; !q.eof(); q.next())
        outsideVat.insert(q.asInt("DocumentNo"), q.asDouble("Gross"));

    RegisterCheck check;
    for (const SalesVatRow& row : reg.Rows) {
        double net = 0, vat = 0;
        for (int k = 0; k < reg.Rates.size(); ++k) {
            // Register columns are 1-based, so 1 is subtracted to index Amounts.
            net += row.Amounts[size_t(reg.NetColumn(k) - 1)];
            // VatColumn returns 0 for a rate without a VAT column, adding nothing.
            if (const int vc = reg.VatColumn(k))
                vat += row.Amounts[size_t(vc - 1)];
        }
        double outside = outsideVat.value(row.DocumentNo);
        // A correction's row holds the change, so the corrected document's outside-VAT gross is
        // subtracted: 100 now against 80 before leaves 20.
        if (row.KorektaNo != 0)
            outside -= outsideVat.value(row.KorektaNo);
        const double gross = row.Amounts[size_t(reg.GrossColumn() - 1)];
        const double totalVat = row.Amounts[size_t(reg.TotalVatColumn() - 1)];
        ++check.rows;
        // Half a grosz of tolerance on both checks absorbs the rounding of doubles.
        if (std::fabs(net + vat + outside - gross) < 0.005 && std::fabs(vat - totalVat) < 0.005) {
            ++check.addingUp;
        } else if (check.firstOff.isEmpty()) {
            check.firstOff = QStringLiteral("%1: columns %2 + %3 + %4 outside VAT, gross %5, VAT %6")
                                 .arg(row.NumerStr)
                                 .arg(net, 0, 'f', 2)
                                 .arg(vat, 0, 'f', 2)
                                 .arg(outside, 0, 'f', 2)
                                 .arg(gross, 0, 'f', 2)
                                 .arg(totalVat, 0, 'f', 2);
        }
    }
    return check;
}
