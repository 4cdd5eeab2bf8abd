/*
 * Builds the cash line that pays one stored sales document. The document is read together with the
 * document it corrects, if any. Documents in another currency, and amounts the cash desk cannot
 * hold, come back with only Refusal filled. Otherwise the result carries one description entry,
 * the amount and the customer key.
 */
#include "payments/cashdesk/InvoicePayment.h"

#include "core/Util.h"
#include "documents/currencies/Currency.h"
#include "documents/sales/TSpecItem.h"
#include "payments/cashdesk/CashAmounts.h"
#include "payments/cashdesk/CashReports.h"
#include "platform/db/Query.h"

QString PaymentKindText(int tab, const QString& tabCaption)
{
    // Tabs 0 to 3 have fixed texts; any other value, negative included, falls back to the caption
    // followed by " nr: ".
    switch (tab) {
    case 0: return QStringLiteral("fakturę proforma nr: ");
    case 1: return QStringLiteral("fakturę VAT nr: ");
    case 2: return QStringLiteral("rachunek uproszczony nr: ");
    case 3: return QStringLiteral("fakturę korygującą nr: ");
    default: return tabCaption + QStringLiteral(" nr: ");
    }
}

InvoicePayment PaymentOfSalesDocument(db::Database& database, int documentNo, int tab, const QString& tabCaption)
{
    db::Query q(database);
    q.add(QStringLiteral("select d.NumerStr, d.TotalBrutto, d.Waluta, d.Korekta, d.OdbiorcaNo,"));
    q.add(QStringLiteral("  c.TotalBrutto as CorrectedBrutto, c.DocumentNo as CorrectedNo"));
    // The join matches only when d is a correction (Korekta = 1), so for any other document the c
    // columns are null and CorrectedNo below stays null.
    q.add(QStringLiteral("from Faktura d left join Faktura c on c.DocumentNo = d.KorektaNo and d.Korekta = 1"));
    q.add(QStringLiteral("where d.DocumentNo = :DocumentNo"));
    q.setParam(QStringLiteral("DocumentNo"), documentNo);
    q.open();
    if (q.isEmpty())
        throw DocumentError(QStringLiteral("Nie ma dokumentu o kluczu %1.").arg(documentNo));

    InvoicePayment p;
    // A blank currency is taken as zloty.
    const QString waluta = q.asString(QStringLiteral("Waluta")).trimmed();
    if (!waluta.isEmpty() && !IsZloty(waluta)) {
        p.Refusal = QStringLiteral("Dokument wystawiono w walucie %1.\rKasa przyjmuje tylko złote.").arg(waluta);
        return p;
    }
    // Example: a correction stored at 80 that corrects a document of 100 gives 80 - 100 = -20.
    double amount = q.asDouble(QStringLiteral("TotalBrutto"));
    // Reports count a correction by what it changes, so the cash desk does too.
    if (!q.isNull(QStringLiteral("CorrectedNo")))
        amount -= q.asDouble(QStringLiteral("CorrectedBrutto"));
    // A stored amount the cash desk cannot hold is told, never taken as a line.
    const QString refusal = CheckCashAmount(amount, p.Kwota);
    // p.Kwota is set only through CheckCashAmount's second argument; on refusal the caller shows
    // the text and ignores the amount.
    if (!refusal.isEmpty()) {
        p.Refusal = QStringLiteral("Kwoty dokumentu %1 nie można przyjąć do kasy.\r%2")
                        .arg(q.asString(QStringLiteral("NumerStr")), refusal);
        return p;
    }
    p.Opis << QStringLiteral("Zapłata za ") + PaymentKindText(tab, tabCaption) + q.asString(QStringLiteral("NumerStr"));
    p.OdbiorcaNo = q.asInt(QStringLiteral("OdbiorcaNo"));
    return p;
}
