#pragma once
// Used only inside documents/sales/.
// The plain rules of the line editor: name lines, the notes of a price
// conversion and a discount, the commission line and the goods' price entries.
#include <QString>
#include <QStringList>

class TSpecItem;

// The name lines of the name memo's text (lines separated by CR LF): a line
// ending with a blank goes on on the next line, a closing line break makes no
// empty entry, and no break is made within the last four characters.
QStringList SplitNameLines(const QString& s);

// The memo lines added after a price conversion: an empty line, the base
// price with its currency and the rate with 4 decimals.
QStringList PriceConversionNote(const QString& symbol, double basePrice, double rate, const QString& docCurrency);

// The memo lines of the discount note: an empty line, the base price as its
// field shows it with the currency, and the discount as its field shows it.
QStringList DiscountNote(const QString& priceText, const QString& currencyText, const QString& discountText);
// Takes an earlier discount note (and the empty line in front of it) out of
// the lines; true when there was one.
bool RemoveDiscountNote(QStringList& lines);

// A commission line computed from line lineNo of a document: the name, the
// symbol "PROWIZJA", the price (of the net value, or of the gross value on a
// document with gross prices), quantity 1 and unit "-".
struct CommissionLine
{
    QStringList Nazwa;
    QString Symbol;
    double Cena = 0;
    double Ilosc = 1;
    QString jm;
    bool ClearDiscount = false;   // gross documents: the line carries no discount
};
CommissionLine MakeCommissionLine(const TSpecItem& source, int lineNo, double percent);

// The "&Ceny" entries of a goods' price list, in the list's order:
// FormatMoney(Cena) + " : " + Nazwa.
QStringList GoodsPriceEntries(int kodTw);
// The price an entry stands for (the text before the first ":"), rounded to
// grosze when asked to.
double PriceOfEntry(const QString& entry, bool round);
