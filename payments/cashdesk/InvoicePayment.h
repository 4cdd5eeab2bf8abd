#pragma once
// The cash line that pays a sales document: its text by the document list's
// kind tab and its amount, a correction counted by its difference from the
// document it corrects.
#include <QString>
#include <QStringList>

namespace db { class Database; }

struct InvoicePayment
{
    QStringList Opis;
    double Kwota = 0;
    int OdbiorcaNo = 0;
    // Not empty when the document cannot be paid at the cash desk; the warning to show.
    QString Refusal;
};

// "fakturę VAT nr: " and the like for a kind tab (0 to 4); tab 4 uses its own caption.
QString PaymentKindText(int tab, const QString& tabCaption);

// The payment of the stored sales document. Raises DocumentError when it is not stored.
InvoicePayment PaymentOfSalesDocument(db::Database& database, int documentNo, int tab, const QString& tabCaption);
