#pragma once
// The customer file's rules that need no window: the list filter, the roles
// of a new customer, NIP spellings and the duplicate check, what a search text
// asks for, the operator's marks, deleting a customer, and the statement of
// the tools window.
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace db { class Database; }

// Items of cboFiltr, in their order.
enum TFirmyFiltr { ffWszyscy = 0, ffOdbiorcy = 1, ffDostawcy = 2 };

// The filter of the customer list: "Aktywny = 'T'" when inactive customers are
// hidden, then " and " and the role for "Odbiorcy" / "Dostawcy". Empty: all.
QString CustomerFilterText(bool hideInactive, int filterIndex);

// Odbiorca and Dostawca flags ("T"/"F") of a customer made under the filter.
struct CustomerRoles
{
    QString Odbiorca;
    QString Dostawca;
};
CustomerRoles NewCustomerRoles(int filterIndex);

// True when the text holds at least one digit; the duplicate check and the
// search leave texts without digits ("brak", "-") alone.
bool NipHasDigit(const QString& nip);
// The spellings a NIP is looked for in: as typed (trimmed), without dashes,
// and for ten or more digits 3-2-2-3, 3-2-3-2 and 3-3-2-2. Empty when the
// NIP holds no digit. No spelling repeats.
QStringList NipSpellings(const QString& nip);
// True when a customer other than kodFi holds the NIP in any of its spellings.
bool NipExists(const QString& nip, int kodFi);
bool NipExists(db::Database& database, const QString& nip, int kodFi);

// What Enter in the search box of the customer file looks for.
struct CustomerSearch
{
    enum Kind { Code, Nip, Symbol };
    Kind kind = Symbol;
    int code = 0;                 // Code
    QStringList nipSpellings;     // Nip: tried in this order
    QString symbol;               // Symbol: upper case
};
// The text loses its trailing blanks; up to 5 characters read as an integer
// (not -1) give a code; ten or thirteen digits once dashes are dropped give a
// NIP; anything else a symbol.
CustomerSearch ClassifyCustomerSearch(const QString& text);

// The operator's marks (table FirmyZnacz).
namespace CustomerMarks {
// Keys of the customers the operator has marked (one query).
QSet<int> Load(int operatorNo);
bool IsMarked(int operatorNo, int kodFi);
// Marks the customer, or removes the mark when there is one; true when marked now.
bool Toggle(int operatorNo, int kodFi);
// Marks every customer the condition lets through (code-written SQL over
// FIRMY with alias "t", its values in params); existing marks stay.
void MarkAll(int operatorNo, const QString& whereClause, const QVariantMap& params);
// Turns every mark of those customers the other way.
void Invert(int operatorNo, const QString& whereClause, const QVariantMap& params);
// Removes the operator's marks; other operators' marks stay.
void Clear(int operatorNo);
} // namespace CustomerMarks

// Why a customer cannot be deleted: the Polish warning, or empty when nothing
// names him (sales documents, cash documents, transfers).
QString CustomerDeleteRefusal(int kodFi);
// Deletes the customer's marks of every operator (inside the caller's transaction).
void DeleteCustomerMarks(int kodFi);

// The tools window: each group's choice is 0 "Nie zmieniaj", 1 "Nic" (null),
// 2 "Aktywny"/"Tak" ("T"), 3 "Nieaktywny"/"Nie" ("F").
struct CustomerToolsChoice
{
    int Aktywnosc = 0;
    int Dostawca = 0;
    int Odbiorca = 0;
    bool changesSomething() const { return Aktywnosc > 0 || Dostawca > 0 || Odbiorca > 0; }
};
// The statement as lines: "update FIRMY set", then one line per changed field,
// the last without its comma. Only the first line when nothing changes.
QStringList CustomerToolsStatement(const CustomerToolsChoice& choice);
// The question asked before the statement runs.
QString CustomerToolsConfirmation(const CustomerToolsChoice& choice);
// Runs the statement on every customer, in one transaction; returns the rows changed.
int ApplyCustomerTools(const CustomerToolsChoice& choice);
